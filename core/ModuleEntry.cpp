/*
 * Stores the handle passed to every DllMain call; returns TRUE.
 */
#include "core/ModuleEntry.h"

std::atomic<HINSTANCE> gModuleHandle{nullptr};

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD, LPVOID)
{
  gModuleHandle.store(module, std::memory_order_relaxed);
  return TRUE;
}
