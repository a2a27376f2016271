// The built module as a host loads it: its dynamic symbols, its factory lock across threads and its
// unloading. Only the module's exports are called.
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/aax/AAX_IHostServices.h"
#include "platform/win/Windows.h"
#include "tests/module/AcceptingCollection.h"

#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
// One recorded call of the observer hook: what happened, to which section, and on which thread.
struct SectionEvent
{
  CriticalSectionEvent mEvent;
  const CRITICAL_SECTION* mSection;
  std::thread::id mThread;
};
std::mutex gEventsMutex;
// Filled by the observer under gEventsMutex, because the module may call it from several threads
// at once.
std::vector<SectionEvent> gSectionEvents;
// Set in a child process that reports each deleted section on standard error, up to its exit.
std::atomic<bool> gReportDeletions{false};
constexpr char kDeletionReport[] = "critical section deleted\n";

// Hands back every event recorded so far and leaves the log empty. Tests call it first to drop
// events from earlier tests.
std::vector<SectionEvent> TakeEvents()
{
  std::lock_guard<std::mutex> lock(gEventsMutex);
  return std::exchange(gSectionEvents, {});
}

size_t Count(const std::vector<SectionEvent>& events, CriticalSectionEvent kind)
{
  return size_t(std::count_if(events.begin(), events.end(),
                              [kind](const SectionEvent& e) { return e.mEvent == kind; }));
}

// One load of the module, registered through its exports.
class LoadedModule
{
public:
  LoadedModule()
  {
    // RTLD_LOCAL keeps the module's symbols out of the global namespace, as a host loading a
    // plug-in would.
    mLibrary = dlopen(TULVO_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!mLibrary) return;
    auto startup = reinterpret_cast<AAX_Result (*)(AAX_IHostServices*)>(dlsym(mLibrary, "ACFStartup"));
    auto registerPlugin =
        reinterpret_cast<AAX_Result (*)(AAX_ICollection*)>(dlsym(mLibrary, "ACFRegisterPlugin"));
    // Registration counts only if both entry points were found and both returned AAX_SUCCESS.
    // Startup gets no host services.
    mRegistered = startup && registerPlugin && startup(nullptr) == AAX_SUCCESS &&
                  registerPlugin(&mCollection) == AAX_SUCCESS;
  }
  ~LoadedModule() { Unload(); }

  bool Registered() const { return mLibrary && mRegistered; }
  AAX_IEffectParameters* CreateEffect()
  {
    // Calls the create callback that registration stored in the collection, so Registered() must
    // be true before this is used.
    return static_cast<AAX_IEffectParameters*>(
        mCollection.mCreateCallbacks[kAAX_ProcPtrID_Create_EffectParameters]());
  }
  // True when the module is gone from the process afterwards.
  bool Unload()
  {
    if (!mLibrary) return true;
    // Shutdown runs before dlclose, while the module's code is still mapped.
    if (auto shutdown = reinterpret_cast<AAX_Result (*)()>(dlsym(mLibrary, "ACFShutdown"))) shutdown();
    dlclose(std::exchange(mLibrary, nullptr));
    // With RTLD_NOLOAD, dlopen returns a handle only if the module is still mapped. That extra
    // reference is dropped at once, and a null result means the unload really happened.
    void* again = dlopen(TULVO_MODULE, RTLD_NOW | RTLD_NOLOAD);
    if (again) dlclose(again);
    return again == nullptr;
  }

private:
  void* mLibrary = nullptr;
  bool mRegistered = false;
  AcceptingCollection mCollection;
};
} // namespace

// C linkage and default visibility export the hook under its plain name from the test program.
// Each event is stamped with the calling thread, and a deletion is also printed when
// gReportDeletions is set.
extern "C" __attribute__((visibility("default"))) void
TulvoObserveCriticalSection(CriticalSectionEvent event, const CRITICAL_SECTION* section)
{
  std::lock_guard<std::mutex> lock(gEventsMutex);
  gSectionEvents.push_back({event, section, std::this_thread::get_id()});
  if (event == CriticalSectionEvent::kDelete && gReportDeletions) std::fputs(kDeletionReport, stderr);
}

TEST(Module, ExportsExactlyTheSevenEntryPoints)
{
  // nm -D --defined-only lists only symbols the module defines in its dynamic table, one line per
  // symbol: address, type letter, name.
  FILE* pipe = popen(TULVO_NM " -D --defined-only " TULVO_MODULE, "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char address[64], type[8], name[256];
  // The field widths leave room for the terminator in each buffer. The loop stops at the first
  // line that does not give three fields.
  while (std::fscanf(pipe, "%63s %7s %255s", address, type, name) == 3)
    symbols.insert(name);
  // A zero status means nm itself ran and exited normally.
  ASSERT_EQ(pclose(pipe), 0);
  const std::set<std::string> expected = {"ACFRegisterPlugin",   "ACFStartup",      "ACFShutdown",
                                          "ACFGetClassFactory",  "ACFCanUnloadNow", "ACFGetSDKVersion",
                                          "ACFRegisterComponent"};
  EXPECT_EQ(symbols, expected);
}

TEST(Module, UnloadWithoutFactoryCallsTouchesNoLock)
{
  TakeEvents();
  {
    LoadedModule module;
    ASSERT_TRUE(module.Registered());
    ASSERT_TRUE(module.Unload());
  }
  EXPECT_TRUE(TakeEvents().empty());
}

TEST(Module, ConcurrentFirstCreationsShareOneLockDeletedOnceAtUnload)
{
  TakeEvents();
  LoadedModule module;
  ASSERT_TRUE(module.Registered());

  constexpr int kThreads = 4;
  // The barrier holds all four threads until each is ready, so the first creations race for the
  // lock.
  std::barrier start(kThreads);
  std::vector<AAX_IEffectParameters*> instances(kThreads, nullptr);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(
        [&, i]
        {
          start.arrive_and_wait();
          instances[size_t(i)] = module.CreateEffect();
        });
  for (std::thread& thread : threads)
    thread.join();
  const std::vector<SectionEvent> created = TakeEvents();

  // Four distinct pointers mean each thread got its own instance.
  ASSERT_EQ(std::set<AAX_IEffectParameters*>(instances.begin(), instances.end()).size(), size_t(kThreads));
  for (AAX_IEffectParameters* instance : instances)
    ASSERT_NE(instance, nullptr);
  ASSERT_EQ(Count(created, CriticalSectionEvent::kInitialize), 1u);
  ASSERT_EQ(created.front().mEvent, CriticalSectionEvent::kInitialize);
  const CRITICAL_SECTION* lock = created.front().mSection;
  // Every creation holds the lock on its own thread, and no two holdings interleave.
  ASSERT_EQ(created.size(), 1u + 2u * kThreads);
  std::set<std::thread::id> holders;
  // Events alternate from index 1. Each odd index must be an enter that is directly followed by
  // the leave of the same thread.
  for (size_t i = 1; i < created.size(); i += 2)
  {
    EXPECT_EQ(created[i].mEvent, CriticalSectionEvent::kEnter);
    EXPECT_EQ(created[i + 1].mEvent, CriticalSectionEvent::kLeave);
    EXPECT_EQ(created[i].mThread, created[i + 1].mThread);
    EXPECT_EQ(created[i].mSection, lock);
    holders.insert(created[i].mThread);
  }
  EXPECT_EQ(holders.size(), size_t(kThreads));

  // Each instance must drop to zero references, or the module could still be in use when it is
  // unloaded.
  for (IACFUnknown* instance : instances)
    EXPECT_EQ(instance->Release(), 0u);
  ASSERT_TRUE(module.Unload());
  const std::vector<SectionEvent> unloaded = TakeEvents();
  ASSERT_EQ(unloaded.size(), 1u);
  EXPECT_EQ(unloaded[0].mEvent, CriticalSectionEvent::kDelete);
  EXPECT_EQ(unloaded[0].mSection, lock);
}

// The factory lock is deleted once, at unload or at exit, whichever comes first; exit after unload
// calls nothing of the module. The instance is made on a worker thread, as a host's are.
TEST(Module, FactoryLockIsDeletedOnceAtUnloadOrAtExit)
{
  // The threadsafe style re-runs the test binary for the child, which is needed because the child
  // starts a thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case
  {
    const char* mName;
    bool mUnloadBeforeExit;
  };
  const Case cases[] = {{"unload, then exit", true}, {"exit with the module loaded", false}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.mName);
    const auto createUnloadAndExit = [&c]
    {
      // Set only inside the child, so the parent's own deletions are never printed.
      gReportDeletions = true;
      // Never destroyed: without the unload, the module stays loaded through exit.
      static LoadedModule* const module = new LoadedModule;
      // Each failing step exits with its own code (3, 4 or 5). Only a clean run exits with 0,
      // which the expectation requires.
      if (!module->Registered()) std::_Exit(3);
      std::thread worker(
          []
          {
            IACFUnknown* instance = module->CreateEffect();
            if (!instance || instance->Release() != 0) std::_Exit(4);
          });
      worker.join();
      if (c.mUnloadBeforeExit && !module->Unload()) std::_Exit(5);
      // std::exit runs static destructors and atexit handlers, so a lock still held at exit can be
      // deleted and reported.
      std::exit(0);
    };
    const auto deletions = [](const std::string& err)
    {
      size_t count = 0;
      // Restarting the search one character after each match counts every report line.
      for (size_t at = err.find(kDeletionReport); at != std::string::npos;
           at = err.find(kDeletionReport, at + 1))
        ++count;
      return count;
    };
    // Passes only if the child exits with 0 and its standard error holds exactly one deletion
    // report.
    EXPECT_EXIT(createUnloadAndExit(), testing::ExitedWithCode(0), testing::ResultOf(deletions, 1u));
  }
}
