// A DLL that holds the editor's images and font as its resources and looks them up from inside.
#include "platform/win/WinResources.h"

extern "C" __declspec(dllexport) bool TestModuleFindResource(HINSTANCE module, const char* name,
                                                             const char* type, const unsigned char** data,
                                                             size_t* size)
{
  WinResourceData found;
  if (!FindModuleResource(module, name, type, found)) return false;
  *data = found.data;
  *size = found.size;
  return true;
}

extern "C" __declspec(dllexport) HINSTANCE TestModuleHandle()
{
  return ModuleHandleOf(reinterpret_cast<const void*>(&TestModuleHandle));
}
