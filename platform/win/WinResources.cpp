// Stand-in for the Windows resource loader: data embedded in a module, found under that module's handle.
#include "platform/win/WinResources.h"

#if !defined(_WIN32)

#include <dlfcn.h>
#include <sys/auxv.h>

namespace
{
// Zero-initialised before any static constructor runs, so tables may register from any module's
// static initialisation regardless of order. Each binary that links this file has its own list.
constinit WinResourceTable* gFirstResourceTable = nullptr;

char ToUpperAscii(char c)
{
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(const char* a, const char* b)
{
  for (; *a && *b; ++a, ++b)
  {
    if (ToUpperAscii(*a) != ToUpperAscii(*b)) return false;
  }
  return *a == *b;
}
} // namespace

WinResourceTable::WinResourceTable(const WinResourceEntry* entries, size_t count) noexcept
    : mEntries(entries), mCount(count), mNext(gFirstResourceTable)
{
  gFirstResourceTable = this;
}

WinResourceTable::~WinResourceTable()
{
  for (WinResourceTable** link = &gFirstResourceTable; *link; link = &(*link)->mNext)
  {
    if (*link == this)
    {
      *link = mNext;
      break;
    }
  }
}

HINSTANCE ModuleHandleOf(const void* address)
{
  Dl_info info{};
  if (address == nullptr || dladdr(address, &info) == 0) return nullptr;
  return static_cast<HINSTANCE>(info.dli_fbase);
}

HINSTANCE MainProgramHandle()
{
  // The program headers are mapped with the executable's first segment.
  return ModuleHandleOf(reinterpret_cast<const void*>(getauxval(AT_PHDR)));
}

bool FindModuleResource(HINSTANCE module, const char* name, const char* type, WinResourceData& out)
{
  if (name == nullptr || type == nullptr) return false;
  if (module == nullptr) module = MainProgramHandle();
  if (module == nullptr) return false;

  for (const WinResourceTable* table = gFirstResourceTable; table; table = table->mNext)
  {
    for (size_t i = 0; i < table->mCount; ++i)
    {
      const WinResourceEntry& entry = table->mEntries[i];
      if (EqualIgnoringCase(entry.name, name) && EqualIgnoringCase(entry.type, type) &&
          ModuleHandleOf(entry.data) == module)
      {
        out.data = entry.data;
        out.size = entry.size;
        return true;
      }
    }
  }
  return false;
}

#endif
