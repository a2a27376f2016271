# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model, which has std::mutex
# and std::thread). The run time is linked statically, so the binaries import only Windows' own DLLs;
# tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TULVO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TULVO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TULVO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TULVO_MINGW_TRIPLE}-windres)
set(CMAKE_OBJDUMP ${TULVO_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${TULVO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -static)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -static)

# Debian's wine64 package puts the loader and the server outside PATH (the wine package links them
# there).
find_program(TULVO_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TULVO_WINE64 NAMES wine64 wine REQUIRED)
find_program(TULVO_WINESERVER NAMES wineserver64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TULVO_WINESERVER NAMES wineserver REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TULVO_WINE64})
