// The DLL entry contract on this loader: attach after the static initialisers, detach before the exit
// list, and the handle that the plug-in's module entry records.
#include "platform/win/Windows.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<std::string, const void*>> gEvents;

const void* LoadAddress(void* library)
{
  link_map* map = nullptr;
  if (dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return nullptr;
  return reinterpret_cast<const void*>(map->l_addr);
}
} // namespace

extern "C" __attribute__((visibility("default"))) void RecordModuleEvent(const char* event,
                                                                         const void* handle)
{
  gEvents.emplace_back(event, handle);
}

TEST(DllEntry, AttachFollowsStaticInitialisersAndDetachPrecedesExitList)
{
  gEvents.clear();
  void* library = dlopen(TULVO_ENTRY_ORDER_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const void* base = LoadAddress(library);
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(dlclose(library), 0);

  // The exit-list function is registered during attach, after the static object, so it runs first.
  const std::vector<std::pair<std::string, const void*>> expected = {
      {"static constructor", nullptr}, {"process attach", base},       {"process detach", base},
      {"exit list", nullptr},          {"static destructor", nullptr},
  };
  EXPECT_EQ(gEvents, expected);
}

TEST(DllEntry, ModuleHandleIsTheLoadAddress)
{
  void* library = dlopen(TULVO_MODULE_HANDLE_MODULE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  using RecordedHandle = HINSTANCE (*)();
  auto recorded = reinterpret_cast<RecordedHandle>(dlsym(library, "TestRecordedModuleHandle"));
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(static_cast<const void*>(recorded()), LoadAddress(library));
  EXPECT_NE(recorded(), nullptr);
  dlclose(library);
}
