#pragma once
// The module entry: records the module's instance handle, under which its resources are found.

#include "platform/win/Windows.h"

#include <atomic>

// Null until the first DllMain call, then this module's handle. Written by DllMain only, read on the
// editor's thread; relaxed ordering suffices, every store writes the same value.
extern std::atomic<HINSTANCE> gModuleHandle;

// The DLL entry, called by the run time under the loader lock. Stores module whatever the reason;
// makes cairo's locks at process attach and deletes them at detach; always TRUE.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);
