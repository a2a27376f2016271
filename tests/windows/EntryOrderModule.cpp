// A DLL that reports its static initialiser, its DLL entry calls and its exit list to the loading test,
// through the function that the test program exports.
#include "platform/win/ProcAddress.h"

#include <cstdlib>

namespace
{
using RecordFunction = void (*)(const char* event, HINSTANCE module);

// Looked up by the first static initialiser, before the entry runs.
RecordFunction Recorder()
{
  static const auto record = ProcAddress<RecordFunction>(GetModuleHandleW(nullptr), "RecordModuleEvent");
  return record;
}

void Record(const char* event, HINSTANCE module = nullptr)
{
  if (RecordFunction record = Recorder()) record(event, module);
}

struct StaticObject
{
  StaticObject() { Record("static constructor"); }
  ~StaticObject() { Record("static destructor"); }
};
StaticObject gStaticObject;

void AtExit()
{
  Record("atexit");
}

const char* ReasonName(DWORD reason)
{
  switch (reason)
  {
  case DLL_PROCESS_ATTACH:
    return "process attach";
  case DLL_THREAD_ATTACH:
    return "thread attach";
  case DLL_THREAD_DETACH:
    return "thread detach";
  case DLL_PROCESS_DETACH:
    return "process detach";
  default:
    return "other";
  }
}
} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
  static const bool registered = (std::atexit(AtExit), true);
  (void)registered;
  Record(ReasonName(reason), module);
  return TRUE;
}
