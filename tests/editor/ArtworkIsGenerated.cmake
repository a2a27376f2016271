# The committed image strips are exactly what the artwork generator writes.
# -DGENERATOR=... -DFONT=... -DRESOURCES=... -DWORK=...
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${GENERATOR} ${WORK} ${FONT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the generator failed: ${result}")
endif()
foreach(strip BG BKNOB SKNOB BY OVER DRV)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${RESOURCES}/${strip}@2x.png ${WORK}/${strip}@2x.png
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "resources/${strip}@2x.png is not what the generator writes; run the artwork target")
  endif()
endforeach()
