#pragma once
// Stand-in for the Windows run time's exit list of a DLL: functions run when the module that
// registered them is unloaded, or at exit if that comes first, in the reverse order of registration
// together with the module's static destructors.

#if defined(_WIN32)
#include <cstdlib>
#else
#include <cxxabi.h>

// This module's handle for the run time's exit lists; defined in every module by its start files.
extern "C" __attribute__((visibility("hidden"))) void* __dso_handle;
#endif

// Registers kFunction with the exit list of the module whose code calls this; 0 on success.
template <void (*kFunction)()> int AtModuleExit()
{
#if defined(_WIN32)
  // A DLL's atexit fills the DLL's own list, which the run time runs at process detach.
  return std::atexit(kFunction);
#else
  // On this loader atexit reaches the module's list only through a wrapper linked into the module;
  // a sanitizer that intercepts atexit registers with the process instead, and exit would call the
  // function after the module is gone. Naming the module's handle keeps it on the module's list.
  return abi::__cxa_atexit([](void*) { kFunction(); }, nullptr, &__dso_handle);
#endif
}
