# Writes OUTPUT, a C++ source holding the files of RESOURCES ("type|name|file|..." triples) as a
# WinResourceTable.
string(REPLACE "|" ";" resources "${RESOURCES}")
list(LENGTH resources n)
math(EXPR last "${n} - 1")

set(arrays "")
set(entries "")
set(index 0)
foreach(i RANGE 0 ${last} 3)
  math(EXPR iname "${i} + 1")
  math(EXPR ifile "${i} + 2")
  list(GET resources ${i} type)
  list(GET resources ${iname} name)
  list(GET resources ${ifile} file)
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hexLength)
  if(hexLength EQUAL 0)
    message(FATAL_ERROR "Resource file is empty: ${file}")
  endif()
  # 32 bytes a line.
  string(REPEAT "[0-9a-f]" 64 line)
  string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND arrays "alignas(16) const unsigned char kResource${index}[] = {\n${bytes}};\n\n")
  string(APPEND entries "  {\"${name}\", \"${type}\", kResource${index}, sizeof(kResource${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated from the files in resources/ and the Roboto font; do not edit.
#include \"platform/win/WinResources.h\"

namespace
{
${arrays}const WinResourceEntry kEntries[] = {
${entries}};

WinResourceTable gResourceTable(kEntries, sizeof(kEntries) / sizeof(kEntries[0]));
} // namespace
")
file(WRITE ${OUTPUT}.tmp "${content}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
