# Resource scripts: windres compiles a .rc into a .res (the preprocessor is the
# host's cpp: no Windows compiler is installed), the build check refuses bad
# dialogs, and the bytes become a generated source defining
# `const unsigned char <symbol>[]` and `<symbol>_size`.
find_program(TALO_WINDRES NAMES x86_64-w64-mingw32-windres REQUIRED)

# talo_resource_image(<symbol> <rc file> <out .res variable>): the windres step alone.
function(talo_resource_image symbol rc out)
  get_filename_component(rc_dir ${rc} DIRECTORY)
  file(GLOB pictures CONFIGURE_DEPENDS ${rc_dir}/*.bmp ${rc_dir}/*.ico ${rc_dir}/*.cur)
  set(res ${CMAKE_BINARY_DIR}/res/${symbol}.res)
  add_custom_command(OUTPUT ${res}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/res
    COMMAND ${TALO_WINDRES} -O res --preprocessor=cpp --preprocessor-arg=-DRC_INVOKED
            -I ${CMAKE_SOURCE_DIR} -o ${res} ${rc}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DEPENDS ${rc} ${pictures} ${CMAKE_SOURCE_DIR}/platform/res/rcdefs.h
    COMMENT "windres ${symbol}")
  set(${out} ${res} PARENT_SCOPE)
endfunction()

# talo_embed_resources(<target> <symbol> <rc file> [CHECK]): adds the generated
# source to the target; with CHECK the build fails on a dialog the check refuses.
function(talo_embed_resources target symbol rc)
  cmake_parse_arguments(ARG "CHECK" "" "" ${ARGN})
  talo_resource_image(${symbol} ${rc} res)
  set(cpp ${CMAKE_BINARY_DIR}/res/${symbol}.cpp)
  set(check_cmd "")
  set(check_dep "")
  if(ARG_CHECK)
    set(check_cmd COMMAND rccheck ${res})
    set(check_dep rccheck)
  endif()
  add_custom_command(OUTPUT ${cpp}
    ${check_cmd}
    COMMAND ${CMAKE_COMMAND} -DIN=${res} -DOUT=${cpp} -DSYMBOL=talo_res_${symbol} -P ${CMAKE_SOURCE_DIR}/cmake/bin2cpp.cmake
    DEPENDS ${res} ${check_dep} ${CMAKE_SOURCE_DIR}/cmake/bin2cpp.cmake
    COMMENT "embed ${symbol}")
  target_sources(${target} PRIVATE ${cpp})
endfunction()
