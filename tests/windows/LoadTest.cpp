// Tulvo.dll as a host loads it, through LoadLibraryW and its exports only: its factory lock is a
// Windows critical section, made by the first creation and deleted once at unload. The module's
// calls of the critical-section functions are watched through its import address table.
#include "platform/aax/AAX_ICollection.h"
#include "platform/aax/AAX_IEffectGUI.h"
#include "platform/aax/AAX_IEffectParameters.h"
#include "platform/aax/AAX_IHostServices.h"
#include "platform/win/ProcAddress.h"
#include "tests/module/AcceptingCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
enum class SectionCall
{
  kInitialize,
  kEnter, // recorded once the section is held
  kLeave, // recorded while the section is still held
  kDelete,
};

struct SectionEvent
{
  SectionCall mCall;
  const CRITICAL_SECTION* mSection;
  DWORD mThread;
};

std::mutex gEventsMutex;
std::vector<SectionEvent> gEvents;

void Record(SectionCall call, const CRITICAL_SECTION* section)
{
  std::lock_guard<std::mutex> lock(gEventsMutex);
  gEvents.push_back({call, section, GetCurrentThreadId()});
}

std::vector<SectionEvent> TakeEvents()
{
  std::lock_guard<std::mutex> lock(gEventsMutex);
  return std::exchange(gEvents, {});
}

void WINAPI WatchedInitialize(LPCRITICAL_SECTION section)
{
  InitializeCriticalSection(section);
  Record(SectionCall::kInitialize, section);
}
void WINAPI WatchedEnter(LPCRITICAL_SECTION section)
{
  EnterCriticalSection(section);
  Record(SectionCall::kEnter, section);
}
void WINAPI WatchedLeave(LPCRITICAL_SECTION section)
{
  Record(SectionCall::kLeave, section);
  LeaveCriticalSection(section);
}
void WINAPI WatchedDelete(LPCRITICAL_SECTION section)
{
  Record(SectionCall::kDelete, section);
  DeleteCriticalSection(section);
}

// Points the module's import of `function` from KERNEL32.dll at `replacement`. False when the module
// does not import it.
bool RedirectImport(HMODULE module, const char* function, const void* replacement)
{
  auto* base = reinterpret_cast<unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
       entry->Name != 0; ++entry)
  {
    if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "KERNEL32.dll") != 0) continue;
    auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots)
    {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protection = 0;
      if (!VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection))
        return false;
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      return true;
    }
  }
  return false;
}

constexpr const char* kExports[] = {"ACFRegisterPlugin",   "ACFStartup",      "ACFShutdown",
                                    "ACFGetClassFactory",  "ACFCanUnloadNow", "ACFGetSDKVersion",
                                    "ACFRegisterComponent"};

// Where a loaded module's image lies; kept to tell its addresses after it is unloaded.
struct ImageRange
{
  explicit ImageRange(HMODULE module)
  {
    if (!module) return;
    const auto* base = reinterpret_cast<const unsigned char*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    mBegin = base;
    mEnd = base + nt->OptionalHeader.SizeOfImage;
  }
  bool Holds(const void* address) const
  {
    const auto* p = static_cast<const unsigned char*>(address);
    return p >= mBegin && p < mEnd;
  }

  const unsigned char* mBegin = nullptr;
  const unsigned char* mEnd = nullptr;
};

// One load of Tulvo.dll with its critical-section calls watched, registered through its exports.
class LoadedModule
{
public:
  LoadedModule()
  {
    mModule = LoadLibraryW(L"Tulvo.dll");
    if (!mModule) return;
    mWatched =
        RedirectImport(mModule, "InitializeCriticalSection",
                       reinterpret_cast<const void*>(&WatchedInitialize)) &&
        RedirectImport(mModule, "EnterCriticalSection", reinterpret_cast<const void*>(&WatchedEnter)) &&
        RedirectImport(mModule, "LeaveCriticalSection", reinterpret_cast<const void*>(&WatchedLeave)) &&
        RedirectImport(mModule, "DeleteCriticalSection", reinterpret_cast<const void*>(&WatchedDelete));
    auto startup = ProcAddress<AAX_Result (*)(AAX_IHostServices*)>(mModule, "ACFStartup");
    auto registerPlugin = ProcAddress<AAX_Result (*)(AAX_ICollection*)>(mModule, "ACFRegisterPlugin");
    mRegistered = startup && registerPlugin && startup(nullptr) == AAX_SUCCESS &&
                  registerPlugin(&mCollection) == AAX_SUCCESS;
  }
  ~LoadedModule() { Unload(); }

  HMODULE Module() const { return mModule; }
  bool Ready() const { return mModule && mWatched && mRegistered; }
  const AcceptingCollection& Registration() const { return mCollection; }
  AAX_IEffectParameters* CreateEffect()
  {
    return static_cast<AAX_IEffectParameters*>(
        mCollection.mCreateCallbacks[kAAX_ProcPtrID_Create_EffectParameters]());
  }
  AAX_IEffectGUI* CreateEditor()
  {
    return static_cast<AAX_IEffectGUI*>(mCollection.mCreateCallbacks[kAAX_ProcPtrID_Create_EffectGUI]());
  }
  // True when the module is gone from the process afterwards.
  bool Unload()
  {
    if (!mModule) return true;
    if (auto shutdown = ProcAddress<AAX_Result (*)()>(mModule, "ACFShutdown")) shutdown();
    FreeLibrary(std::exchange(mModule, nullptr));
    return GetModuleHandleW(L"Tulvo.dll") == nullptr;
  }

private:
  HMODULE mModule = nullptr;
  bool mWatched = false;
  bool mRegistered = false;
  AcceptingCollection mCollection;
};

// The sections in the module's own image (its static storage) that it initialised among the events.
// The statically linked run time makes sections of its own on the heap as threads first use it.
std::set<const CRITICAL_SECTION*> InitialisedSections(const ImageRange& image,
                                                      const std::vector<SectionEvent>& events)
{
  std::set<const CRITICAL_SECTION*> sections;
  for (const SectionEvent& e : events)
    if (e.mCall == SectionCall::kInitialize && image.Holds(e.mSection)) sections.insert(e.mSection);
  return sections;
}

// The events on one section.
std::vector<SectionEvent> EventsOn(const std::vector<SectionEvent>& events, const CRITICAL_SECTION* section)
{
  std::vector<SectionEvent> on;
  std::copy_if(events.begin(), events.end(), std::back_inserter(on),
               [section](const SectionEvent& e) { return e.mSection == section; });
  return on;
}
} // namespace

// A host's view that keeps nothing of what the editor shows.
class IgnoringView final : public AAX_IHostView
{
public:
  void SetInput(AAX_IViewInput*) override {}
  void Present(const uint8_t*, int32_t, int32_t, int32_t) override {}
};

TEST(Module, GivesItsSevenEntryPointsAndRegistersTheEffectWithItsEditor)
{
  LoadedModule module;
  ASSERT_TRUE(module.Ready());
  for (const char* name : kExports)
    EXPECT_NE(GetProcAddress(module.Module(), name), nullptr) << name;
  EXPECT_NE(module.Registration().mCreateCallbacks[kAAX_ProcPtrID_Create_EffectParameters], nullptr);
  EXPECT_NE(module.Registration().mCreateCallbacks[kAAX_ProcPtrID_Create_EffectGUI], nullptr);
  EXPECT_EQ(module.Registration().mComponents, 2);
}

// cairo makes its locks when a static cairo would otherwise make them at first use, unguarded: two
// editors opening at once on two threads could both start making them.
TEST(Module, DrawingLocksAreMadeAtLoadNotWhenEditorsOpen)
{
  LoadedModule module;
  ASSERT_TRUE(module.Ready());
  const ImageRange image(module.Module());
  // The factory lock made first. Instances are made on threads that end, which keep the module
  // loaded no longer.
  std::thread([&] { module.CreateEffect()->Release(); }).join();
  TakeEvents();

  constexpr int kEditors = 2;
  std::vector<AAX_IEffectParameters*> effects(kEditors, nullptr);
  std::barrier start(kEditors);
  std::vector<AAX_IEffectGUI*> editors(kEditors, nullptr);
  std::vector<IgnoringView> views(kEditors);
  std::vector<AAX_ViewContainer> containers(kEditors);
  std::vector<int> opened(kEditors, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kEditors; ++i)
    threads.emplace_back(
        [&, i]
        {
          effects[size_t(i)] = module.CreateEffect();
          AAX_IEffectGUI*& editor = editors[size_t(i)];
          editor = module.CreateEditor();
          containers[size_t(i)] = AAX_ViewContainer{nullptr, &views[size_t(i)]};
          start.arrive_and_wait();
          opened[size_t(i)] = editor && editor->Initialize(effects[size_t(i)]) == AAX_SUCCESS &&
                              editor->SetViewContainer(&containers[size_t(i)]) == AAX_SUCCESS &&
                              editor->TimerWakeup() == AAX_SUCCESS;
          if (editor)
          {
            editor->SetViewContainer(nullptr);
            editor->Uninitialize();
            editor->Release();
          }
          effects[size_t(i)]->Release();
        });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(opened, std::vector<int>(kEditors, 1));
  EXPECT_TRUE(InitialisedSections(image, TakeEvents()).empty());
  EXPECT_TRUE(module.Unload());
}

TEST(Module, UnloadWithoutFactoryCallsMakesAndDeletesNoLock)
{
  TakeEvents();
  LoadedModule module;
  ASSERT_TRUE(module.Ready());
  const ImageRange image(module.Module());
  ASSERT_TRUE(module.Unload());
  const std::vector<SectionEvent> events = TakeEvents();
  // The run time deletes the sections that it made at load, before the watch began; the module made
  // none after load, so it deletes none of its own.
  EXPECT_TRUE(InitialisedSections(image, events).empty());
}

TEST(Module, ConcurrentFirstCreationsShareOneLockDeletedOnceAtUnload)
{
  LoadedModule module;
  ASSERT_TRUE(module.Ready());
  const ImageRange image(module.Module());
  TakeEvents();

  constexpr int kThreads = 4;
  std::barrier start(kThreads);
  std::vector<AAX_IEffectParameters*> instances(kThreads, nullptr);
  std::vector<DWORD> threadIds(kThreads, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(
        [&, i]
        {
          threadIds[size_t(i)] = GetCurrentThreadId();
          start.arrive_and_wait();
          instances[size_t(i)] = module.CreateEffect();
        });
  for (std::thread& thread : threads)
    thread.join();
  const std::vector<SectionEvent> created = TakeEvents();

  ASSERT_EQ(std::set<AAX_IEffectParameters*>(instances.begin(), instances.end()).size(), size_t(kThreads));
  for (AAX_IEffectParameters* instance : instances)
    ASSERT_NE(instance, nullptr);
  const std::set<const CRITICAL_SECTION*> made = InitialisedSections(image, created);
  ASSERT_EQ(made.size(), 1u);
  const CRITICAL_SECTION* lock = *made.begin();
  // Made once, then every creation holds it on its own thread, and no two holdings interleave.
  const std::vector<SectionEvent> onLock = EventsOn(created, lock);
  ASSERT_EQ(onLock.size(), 1u + 2u * kThreads);
  EXPECT_EQ(onLock.front().mCall, SectionCall::kInitialize);
  std::set<DWORD> holders;
  for (size_t i = 1; i < onLock.size(); i += 2)
  {
    EXPECT_EQ(onLock[i].mCall, SectionCall::kEnter);
    EXPECT_EQ(onLock[i + 1].mCall, SectionCall::kLeave);
    EXPECT_EQ(onLock[i].mThread, onLock[i + 1].mThread);
    holders.insert(onLock[i].mThread);
  }
  EXPECT_EQ(holders, std::set<DWORD>(threadIds.begin(), threadIds.end()));

  // A later creation takes the same lock and makes none. On a thread of its own too: a creating
  // thread's timer loop is a thread-local object of the module, which keeps it loaded until that
  // thread ends.
  AAX_IEffectParameters* later = nullptr;
  std::thread([&] { later = module.CreateEffect(); }).join();
  ASSERT_NE(later, nullptr);
  const std::vector<SectionEvent> again = TakeEvents();
  EXPECT_TRUE(InitialisedSections(image, again).empty());
  EXPECT_EQ(EventsOn(again, lock).size(), 2u);
  instances.push_back(later);

  for (IACFUnknown* instance : instances)
    EXPECT_EQ(instance->Release(), 0u);
  TakeEvents();
  ASSERT_TRUE(module.Unload());
  const std::vector<SectionEvent> onUnload = EventsOn(TakeEvents(), lock);
  ASSERT_EQ(onUnload.size(), 1u);
  EXPECT_EQ(onUnload[0].mCall, SectionCall::kDelete);
}
