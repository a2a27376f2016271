// Stand-in for the Windows run time's DLL entry point, on the ELF loader. Linked into a module after
// everything else, so that its load hook runs after the module's static initialisers; its unload
// hook runs before the module's exit list (static destructors and AtModuleExit functions), which the
// run time's finaliser runs last.
#include "platform/win/Windows.h"

#if !defined(_WIN32)

#include <dlfcn.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

namespace
{
// The module's load address, as a Windows instance handle is.
HINSTANCE ThisModule()
{
  Dl_info info{};
  dladdr(reinterpret_cast<const void*>(&ThisModule), &info);
  return static_cast<HINSTANCE>(info.dli_fbase);
}

__attribute__((constructor)) void ProcessAttach()
{
  DllMain(ThisModule(), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void ProcessDetach()
{
  DllMain(ThisModule(), DLL_PROCESS_DETACH, nullptr);
}
} // namespace

#endif
