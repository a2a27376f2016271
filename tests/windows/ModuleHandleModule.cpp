// A DLL with the plug-in's module entry that shows its recorded handle to the loading test.
#include "core/ModuleEntry.h"

extern "C" __declspec(dllexport) HINSTANCE TestRecordedModuleHandle()
{
  return gModuleHandle.load(std::memory_order_relaxed);
}
