// The DLL entry contract under the Windows loader: process attach after the static initialisers, thread
// attach and detach for a thread the host starts, process detach before the exit list, and the handle
// that the plug-in's module entry records.
#include "platform/win/ProcAddress.h"

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct ModuleEvent
{
  std::string mEvent;
  HINSTANCE mModule;
  DWORD mThread;
  bool operator==(const ModuleEvent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const ModuleEvent& e)
{
  return out << "{" << e.mEvent << ", " << static_cast<const void*>(e.mModule) << ", thread " << e.mThread
             << "}";
}

std::mutex gEventsMutex;
std::vector<ModuleEvent> gEvents;
} // namespace

extern "C" __declspec(dllexport) void RecordModuleEvent(const char* event, HINSTANCE module)
{
  std::lock_guard<std::mutex> lock(gEventsMutex);
  gEvents.push_back({event, module, GetCurrentThreadId()});
}

TEST(DllEntry, AttachFollowsStaticInitialisersThreadsAreAnnouncedAndDetachPrecedesExitList)
{
  gEvents.clear();
  const HMODULE module = LoadLibraryW(L"tulvo_entry_order_module.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  DWORD started = 0;
  std::thread([&] { started = GetCurrentThreadId(); }).join();
  ASSERT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleW(L"tulvo_entry_order_module.dll"), nullptr);

  // Threads that Wine starts for itself are announced too: only this one and the started one count.
  const DWORD self = GetCurrentThreadId();
  std::vector<ModuleEvent> events;
  for (const ModuleEvent& e : gEvents)
    if (e.mThread == self || e.mThread == started) events.push_back(e);

  // The atexit function is registered during attach, after the static object, so it runs first.
  const std::vector<ModuleEvent> expected = {
      {"static constructor", nullptr, self}, {"process attach", module, self},
      {"thread attach", module, started},    {"thread detach", module, started},
      {"process detach", module, self},      {"atexit", nullptr, self},
      {"static destructor", nullptr, self},
  };
  EXPECT_EQ(events, expected);
}

TEST(DllEntry, RecordedModuleHandleIsTheLoadLibraryHandleWhateverThreadsFollow)
{
  const HMODULE module = LoadLibraryW(L"tulvo_module_handle_module.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  using RecordedHandle = HINSTANCE (*)();
  const auto recorded = ProcAddress<RecordedHandle>(module, "TestRecordedModuleHandle");
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(recorded(), module);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] {});
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(recorded(), module);
  FreeLibrary(module);
}
