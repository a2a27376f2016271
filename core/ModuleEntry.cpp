#include "core/ModuleEntry.h"

#include "platform/iplug/igraphics/CairoCanvas.h"

std::atomic<HINSTANCE> gModuleHandle{nullptr};

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
  gModuleHandle.store(module, std::memory_order_relaxed);
  if (reason == DLL_PROCESS_ATTACH)
    iplug::igraphics::AttachCairo();
  else if (reason == DLL_PROCESS_DETACH)
    iplug::igraphics::DetachCairo();
  return TRUE;
}
