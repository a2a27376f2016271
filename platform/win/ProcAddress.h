// A DLL's exported function, typed.
#pragma once

#if defined(_WIN32)

#include "platform/win/Windows.h"

// The export `name` of `module` as a pointer to `Function`, or null. The cast goes through the generic
// function pointer type, as an export's type is known only to the caller.
template <typename Function> Function ProcAddress(HMODULE module, const char* name)
{
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

#endif
