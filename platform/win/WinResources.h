// The Windows resource lookup: a module's data found under that module's handle. On Windows the
// module's own resources (compiled by windres); elsewhere a stand-in over data embedded in a module.
#pragma once

#include "platform/win/Windows.h"

#include <cstddef>

#if !defined(_WIN32)
// One embedded resource. Names and types are compared without regard to ASCII case, as the Windows
// loader does for string identifiers.
struct WinResourceEntry
{
  const char* name;
  const char* type;
  const unsigned char* data;
  size_t size;
};

// A module's resource section: a static object of this type in a module's generated resource source
// makes its entries findable under the handle of the module that holds them (the binary into which
// `entries` is linked). Constructed and destroyed by the loader's static initialisation and
// termination, which run on one thread.
class WinResourceTable
{
public:
  WinResourceTable(const WinResourceEntry* entries, size_t count) noexcept;
  ~WinResourceTable();
  WinResourceTable(const WinResourceTable&) = delete;
  WinResourceTable& operator=(const WinResourceTable&) = delete;

  const WinResourceEntry* mEntries;
  size_t mCount;
  WinResourceTable* mNext = nullptr;
};
#endif

// The bytes of a found resource; they live as long as the module that holds them.
struct WinResourceData
{
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// The handle of the module (executable or shared object) that contains `address`: its load address.
// Null when the address lies in no loaded module.
HINSTANCE ModuleHandleOf(const void* address);

// The handle of the host executable, which a null module handle stands for.
HINSTANCE MainProgramHandle();

// Finds the resource `name` of `type` among the resources held by `module`; a null `module` means the
// host executable. Returns false, with `out` untouched, when that module holds no such resource.
bool FindModuleResource(HINSTANCE module, const char* name, const char* type, WinResourceData& out);
