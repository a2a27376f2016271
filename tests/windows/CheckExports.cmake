# Fails unless MODULE's export table, as OBJDUMP -p prints it, names exactly the seven
# component-framework functions.
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()
# The name table: lines "[   n] Name" after "[Ordinal/Name Pointer] Table", up to the blank line.
string(REGEX MATCH "\\[Ordinal/Name Pointer\\] Table\n([^\n]+\n)*" table "${dump}")
string(REPLACE "[Ordinal/Name Pointer] Table" "" table "${table}")
string(REGEX MATCHALL "\\[ *[0-9]+\\] [A-Za-z_][A-Za-z0-9_]*" entries "${table}")
set(names)
foreach(entry ${entries})
  string(REGEX REPLACE "^.*\\] " "" name "${entry}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected ACFCanUnloadNow ACFGetClassFactory ACFGetSDKVersion ACFRegisterComponent ACFRegisterPlugin
    ACFShutdown ACFStartup)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exports of ${MODULE}: '${names}', expected '${expected}'")
endif()
