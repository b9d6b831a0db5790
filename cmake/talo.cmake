# One library per folder, from every .cpp below it: static, or shared with TALO_SHARED_LIBS
# (the sanitizer build, where a static copy of every layer in each test program costs gigabytes).
# A folder with no sources yet gives an interface library, so layers can be linked before they exist.
function(talo_library folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_SOURCE_DIR}/${folder}/*.c)
  # Match main/ below the folder only: the source tree itself may sit under a "main" directory.
  set(kept "")
  foreach(s ${srcs})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/${folder} ${s})
    if(NOT rel MATCHES "(^|/)main/|_main\\.cpp$")
      list(APPEND kept ${s})
    endif()
  endforeach()
  set(srcs ${kept})
  if(srcs)
    if(TALO_SHARED_LIBS)
      add_library(talo_${folder} SHARED ${srcs})
    else()
      add_library(talo_${folder} STATIC ${srcs})
    endif()
    target_include_directories(talo_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
    if(ARGN)
      target_link_libraries(talo_${folder} PUBLIC ${ARGN})
    endif()
  else()
    add_library(talo_${folder} INTERFACE)
    target_include_directories(talo_${folder} INTERFACE ${CMAKE_SOURCE_DIR})
    if(ARGN)
      target_link_libraries(talo_${folder} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# Links outside libraries to a layer, whether it has sources yet or not.
function(talo_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()

# Shared test helpers (fixtures, image writers, Xvfb launcher) in tests/support.
function(talo_test_support)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  if(srcs)
    add_library(talo_testsupport STATIC ${srcs})
    target_link_libraries(talo_testsupport PUBLIC talo_platform GTest::gtest PNG::PNG)
  else()
    add_library(talo_testsupport INTERFACE)
    target_link_libraries(talo_testsupport INTERFACE GTest::gtest PNG::PNG)
  endif()
  target_include_directories(talo_testsupport INTERFACE ${CMAKE_SOURCE_DIR})
endfunction()

# Every tests/<folder>/*_test.cpp is its own test program, linked to its folder's library,
# so one layer's tests never wait on another's. *_slowtest.cpp programs (crash and soak
# loops) carry the ctest label "slow": make test leaves them out, make slow runs them.
function(talo_tests folder)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*_test.cpp
       ${CMAKE_SOURCE_DIR}/tests/${folder}/*_slowtest.cpp)
  foreach(t ${tests})
    get_filename_component(name ${t} NAME_WE)
    set(target test_${folder}_${name})
    string(REGEX REPLACE "_(slow)?test$" "" target ${target})
    set(labels "")
    if(name MATCHES "_slowtest$")
      set(labels LABELS slow)
    endif()
    add_executable(${target} ${t})
    target_link_libraries(${target} PRIVATE talo_${folder} talo_testsupport GTest::gtest GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE TALO_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    # A test's own resources: tests/<folder>/<name>_test.rc, checked and embedded as talo_res_<target>.
    get_filename_component(dir ${t} DIRECTORY)
    if(EXISTS ${dir}/${name}.rc)
      talo_embed_resources(${target} ${target} ${dir}/${name}.rc CHECK)
    endif()
    # Each property value must be a single word: the discovered tests' property list is split at
    # every ';', so a two-variable ENVIRONMENT would swallow the fixture that follows it.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
      PROPERTIES ${labels}
      FIXTURES_REQUIRED tempdir
      ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=1")
  endforeach()
endfunction()

# bench/<folder>_*.cpp links <folder>'s library.
function(talo_benchmarks)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(b ${benches})
    get_filename_component(name ${b} NAME_WE)
    string(REGEX MATCH "^[a-z]+" folder ${name})
    add_executable(bench_${name} ${b})
    target_link_libraries(bench_${name} PRIVATE talo_${folder} benchmark::benchmark benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY TALO_BENCHES bench_${name})
  endforeach()
endfunction()

# tests/fuzz/<folder>_*.cpp are libFuzzer targets linked to <folder>'s library.
function(talo_fuzzers)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(name ${f} NAME_WE)
    string(REGEX MATCH "^[a-z]+" folder ${name})
    add_executable(fuzz_${name} ${f})
    target_link_libraries(fuzz_${name} PRIVATE talo_${folder})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()
