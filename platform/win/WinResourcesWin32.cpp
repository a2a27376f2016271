// The Windows resource lookup over the loader's resource functions.
#include "platform/win/WinResources.h"

#if defined(_WIN32)

// FROM_ADDRESS makes the call read `address` as a location inside a module rather than as a module
// name. UNCHANGED_REFCOUNT takes no reference, so the caller has nothing to release.
HINSTANCE ModuleHandleOf(const void* address)
{
  HMODULE module = nullptr;
  if (address == nullptr || !GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                    GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

HINSTANCE MainProgramHandle()
{
  // A null name asks for the executable that started the process.
  return GetModuleHandleW(nullptr);
}

bool FindModuleResource(HINSTANCE module, const char* name, const char* type, WinResourceData& out)
{
  if (name == nullptr || type == nullptr) return false;
  // The loader compares string names and types without regard to case.
  HRSRC info = FindResourceA(module, name, type);
  if (info == nullptr) return false;
  HGLOBAL loaded = LoadResource(module, info);
  if (loaded == nullptr) return false;
  const void* data = LockResource(loaded);
  const DWORD size = SizeofResource(module, info);
  // A resource of zero bytes counts as not found, so `out` is written only for a non-empty block.
  if (data == nullptr || size == 0) return false;
  out.data = static_cast<const unsigned char*>(data);
  out.size = size;
  return true;
}

#endif
