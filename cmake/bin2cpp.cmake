# cmake -DIN=file.res -DOUT=file.cpp -DSYMBOL=name -P bin2cpp.cmake
# Writes the bytes of IN as `const unsigned char SYMBOL[]` and its size as SYMBOL_size.
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR bytes "${n} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n" body "${body}")
file(WRITE ${OUT} "// Generated from ${IN}; do not edit.\n#include <cstddef>\n"
  "extern const unsigned char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}_size;\n"
  "alignas(4) const unsigned char ${SYMBOL}[] = {\n${body}0};\nconst std::size_t ${SYMBOL}_size = ${bytes};\n")
