# Writes a C++ source defining `std::string_view NAME()` that answers the
# bytes of INPUT (or nothing, when INPUT is empty or missing).
#   cmake -DINPUT=file.png -DOUTPUT=out.cpp -DNAME=faviconPng -DHEADER=server/Favicon.h -P EmbedFile.cmake
cmake_minimum_required(VERSION 3.25)
set(hex "")
if(INPUT AND EXISTS "${INPUT}")
  file(READ "${INPUT}" hex HEX)
endif()
string(LENGTH "${hex}" digits)
math(EXPR bytes "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${hex}")
# Sixteen bytes a line.
string(REGEX REPLACE "(('[^']*',){16})" "\\1\n    " body "${body}")
set(text "// Generated from ${INPUT} by EmbedFile.cmake: do not edit.\n#include \"${HEADER}\"\n\n")
if(bytes GREATER 0)
  string(APPEND text "namespace {\nconst char kBytes[${bytes}] = {\n    ${body}};\n}  // namespace\n\n"
         "std::string_view ${NAME}() { return std::string_view(kBytes, sizeof kBytes); }\n")
else()
  string(APPEND text "std::string_view ${NAME}() { return {}; }\n")
endif()
file(WRITE "${OUTPUT}.tmp" "${text}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
