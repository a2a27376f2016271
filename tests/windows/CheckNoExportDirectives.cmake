# Fails when one of the static ARCHIVES (a list separated by "|") holds a linker directive that
# exports a symbol (" -export:name", which __declspec(dllexport) writes into an object's .drectve
# section): a DLL linked with the archive would export that symbol.
string(REPLACE "|" ";" archives "${ARCHIVES}")
foreach(archive ${archives})
  if(NOT EXISTS ${archive})
    message(FATAL_ERROR "${archive} does not exist")
  endif()
  file(STRINGS ${archive} directives REGEX "-export:")
  if(directives)
    list(GET directives 0 first)
    message(FATAL_ERROR "${archive} exports symbols: ${first}")
  endif()
endforeach()
