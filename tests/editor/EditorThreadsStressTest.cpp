// One instance driven from four threads at once for a bounded time, as a host drives it: the audio
// thread renders blocks, a host thread sets parameter values, another saves and restores the state,
// and the editor's thread (the one that created the instance, where its idle timer runs) opens the
// editor, gives it mouse input, runs its timers and closes it again. Built with ThreadSanitizer
// (scripts/test-tsan.sh) and with AddressSanitizer, any touch of the editor from another thread
// shows as a report; a deadlock trips the watchdog.
#include "core/Params.h"
#include "core/State.h"
#include "core/Tulvo.h"
#include "platform/aax/AAX_IAutomationDelegate.h"
#include "platform/aax/AAX_IController.h"
#include "platform/iplug/IPlugAAXDescribe.h"
#include "tests/core/TestHost.h"
#include "tests/editor/EditorFixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace editor_test
{
namespace
{
using Clock = std::chrono::steady_clock;

constexpr AAX_CTypeID kStateId = FourCharCode("R271");
// At least this long, this many openings of the editor (slow under the sanitizers) and a turn of
// every other thread, at most kMaxRunTime (which a loaded machine does not reach).
constexpr auto kRunTime = std::chrono::seconds(3);
constexpr int64_t kMinOpenings = 5;
constexpr auto kMaxRunTime = std::chrono::seconds(60);
// Far beyond the run time: only a deadlock lasts this long.
constexpr auto kWatchdogTime = std::chrono::seconds(180);

// The host: the controller, an automation delegate that answers every set-value request at once on
// the requesting thread, and the window that shows the editor. Its project lock is held around each
// chunk call and each answer, as a host that serialises changes to its project does; the instance
// must never make a thread that holds it wait for the editor's thread.
class StressHost final : public AAX_IController, public AAX_IAutomationDelegate, public AAX_IHostView
{
public:
  AAX_Result GetSampleRate(double* sampleRateHz) const override
  {
    *sampleRateHz = 48000.0;
    return AAX_SUCCESS;
  }
  AAX_Result SetSignalLatency(int32_t latencySamples) override
  {
    mLatency.store(latencySamples, std::memory_order_relaxed);
    return AAX_SUCCESS;
  }
  AAX_Result PostTouchRequest(AAX_CParamID) override { return AAX_SUCCESS; }
  AAX_Result PostSetValueRequest(AAX_CParamID parameterId, double normalizedValue) override
  {
    std::lock_guard<std::recursive_mutex> lock(mProjectLock);
    return mInstance->SetParameterNormalizedValue(parameterId, normalizedValue);
  }
  AAX_Result PostReleaseRequest(AAX_CParamID) override { return AAX_SUCCESS; }
  void SetInput(AAX_IViewInput* input) override { mInput = input; }
  void Present(const uint8_t*, int32_t, int32_t, int32_t) override { ++mFramesPresented; }

  std::recursive_mutex mProjectLock;
  AAX_IEffectParameters* mInstance = nullptr;
  AAX_IViewInput* mInput = nullptr; // editor thread
  int64_t mFramesPresented = 0;     // editor thread
  std::atomic<int32_t> mLatency{0};
};

std::vector<uint8_t> SaveState(AAX_IEffectParameters& instance)
{
  uint32_t size = 0;
  if (instance.ChunkSizeForId(kStateId, &size) != AAX_SUCCESS) return {};
  std::vector<uint8_t> storage(kAaxChunkDataOffset + size);
  AaxChunk* record = reinterpret_cast<AaxChunk*>(storage.data());
  if (instance.WriteChunk(kStateId, record) != AAX_SUCCESS) return {};
  return std::vector<uint8_t>(AaxChunkData(record), AaxChunkData(record) + record->mSize);
}

std::vector<uint8_t> ChunkRecord(const std::vector<uint8_t>& data)
{
  std::vector<uint8_t> storage(kAaxChunkDataOffset + data.size(), 0);
  AaxChunk* record = reinterpret_cast<AaxChunk*>(storage.data());
  record->mSize = int32_t(data.size());
  record->mChunkId = int32_t(kStateId);
  std::memcpy(AaxChunkData(record), data.data(), data.size());
  return storage;
}

// A state of 136 x 640 units at the given scale (0: no size) with the given values.
std::vector<uint8_t> StateWith(float scale, const double (&values)[kParamCount])
{
  StateChunk state{scale != 0.f ? 136 : 0, scale != 0.f ? 640 : 0, scale, {}};
  std::memcpy(state.paramValues, values, sizeof(values));
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&state);
  return std::vector<uint8_t>(bytes, bytes + sizeof(state));
}

// Aborts the process when the test has not finished in time: a deadlock would otherwise hang it.
class Watchdog
{
public:
  Watchdog()
      : mThread(
            [this]
            {
              std::unique_lock<std::mutex> lock(mMutex);
              if (!mDone.wait_for(lock, kWatchdogTime, [this] { return mFinished; }))
              {
                std::fputs("deadlock: the stress test did not finish\n", stderr);
                std::abort();
              }
            })
  {
  }
  ~Watchdog()
  {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mFinished = true;
    }
    mDone.notify_one();
    mThread.join();
  }

private:
  std::mutex mMutex;
  std::condition_variable mDone;
  bool mFinished = false;
  std::thread mThread;
};

struct Counts
{
  std::atomic<int64_t> blocks{0};
  std::atomic<int64_t> nonFiniteSamples{0};
  std::atomic<int64_t> hostValues{0};
  std::atomic<int64_t> restores{0};
  std::atomic<int64_t> badSaves{0};
  int64_t editorOpenings = 0;
  int64_t gestures = 0;
};

void RenderBlocks(iplug::IPlugAAX& plug, const std::atomic<bool>& stop, Counts& counts)
{
  constexpr int32_t kBlockSizes[] = {64, 512, 37, 1024, 4096, 128, 480};
  std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
  for (size_t i = 0; i < inL.size(); ++i)
  {
    inL[i] = float(0.5 * std::sin(0.031 * double(i)));
    inR[i] = float(0.5 * std::sin(0.017 * double(i)));
  }
  iplug::AAX_SIPlugPrivateData privateData;
  privateData.mPlug = &plug;
  for (int64_t block = 0; !stop.load(std::memory_order_relaxed); ++block)
  {
    // Paced a little, as the host's audio clock paces it, so that the other threads get their turns.
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    const int32_t nFrames = kBlockSizes[block % int64_t(std::size(kBlockSizes))];
    double masterBypass = 0.0;
    plug.GetParameterNormalizedValue(kAAX_ParamID_MasterBypass, &masterBypass);
    RenderThroughCallback(&privateData, {inL.data(), inR.data()}, {outL.data(), outR.data()}, nFrames,
                          masterBypass >= 0.5);
    int64_t nonFinite = 0;
    for (int32_t i = 0; i < nFrames; ++i)
      nonFinite += std::isfinite(outL[size_t(i)]) && std::isfinite(outR[size_t(i)]) ? 0 : 1;
    counts.nonFiniteSamples.fetch_add(nonFinite, std::memory_order_relaxed);
    counts.blocks.fetch_add(1, std::memory_order_relaxed);
  }
}

void SetHostValues(AAX_IEffectParameters& instance, const std::atomic<bool>& stop, Counts& counts)
{
  const char* const ids[] = {"1", "2", "3", "4", "5", "6", "7", kAAX_ParamID_MasterBypass};
  std::minstd_rand random(7);
  std::uniform_real_distribution<double> normalized(0.0, 1.0);
  for (int64_t n = 0; !stop.load(std::memory_order_relaxed); ++n)
  {
    instance.SetParameterNormalizedValue(ids[random() % std::size(ids)], normalized(random));
    counts.hostValues.fetch_add(1, std::memory_order_relaxed);
    if (n % 64 == 63) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// Saves, compares and restores, alternating between the state just saved and states that carry
// another editor scale (or none) and other values.
void SaveAndRestore(StressHost& host, AAX_IEffectParameters& instance, const std::atomic<bool>& stop,
                    Counts& counts)
{
  constexpr float kScales[] = {1.5f, 0.f, 0.5f, 2.f, 1.f};
  std::minstd_rand random(11);
  for (int64_t round = 0; !stop.load(std::memory_order_relaxed); ++round)
  {
    // The host's other work: the editor's requests get the project lock in between.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard<std::recursive_mutex> lock(host.mProjectLock);
    std::vector<uint8_t> state = SaveState(instance);
    if (state.size() != size_t(StateChunk::kSize))
    {
      counts.badSaves.fetch_add(1, std::memory_order_relaxed);
      continue;
    }
    if (round % 2 == 1)
    {
      const double values[kParamCount] = {
          double(random() % 11),        double(random() % 11), double(random() % 5), double(random() % 5),
          double(random() % 49) - 24.0, double(random() % 2),  double(random() % 2)};
      state = StateWith(kScales[size_t(round / 2) % std::size(kScales)], values);
    }
    std::vector<uint8_t> record = ChunkRecord(state);
    AAX_CBoolean equal = 0;
    instance.CompareChunk(reinterpret_cast<const AaxChunk*>(record.data()), &equal);
    instance.ReadChunk(kStateId, reinterpret_cast<const AaxChunk*>(record.data()));
    counts.restores.fetch_add(1, std::memory_order_relaxed);
  }
}

// One press on the control's centre, a few drags and the release, in window pixels of the editor's
// current size.
void Gesture(AAX_IEffectGUI& gui, StressHost& host, const IRECT& bounds, float dragUnits)
{
  int32_t widthPx = 0;
  int32_t heightPx = 0;
  gui.GetViewSize(&widthPx, &heightPx);
  if (host.mInput == nullptr || widthPx == 0) return;
  const float s = float(widthPx) / 136.f;
  const float x = bounds.MW() * s;
  float y = bounds.MH() * s;
  host.mInput->OnMouseOver(x, y, 0);
  host.mInput->OnMouseDown(x, y, 0);
  for (int i = 0; i < 3; ++i)
  {
    y -= dragUnits * s;
    host.mInput->OnMouseDrag(x, y, 0.f, -dragUnits * s, i == 1 ? kAAX_ViewModifier_Shift : 0);
  }
  host.mInput->OnMouseUp(x, y, 0);
  host.mInput->OnMouseOut();
}

// Runs the editor thread's due timers for about the given time.
void RunTimersFor(AAX_IEffectGUI& gui, std::chrono::milliseconds time)
{
  const Clock::time_point end = Clock::now() + time;
  do
  {
    gui.TimerWakeup();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (Clock::now() < end);
}

TEST(EditorThreads, AudioHostValuesStateAndEditorAtOnce)
{
  Watchdog watchdog;
  UseProgramResources();
  StressHost host;
  // Created on this thread, the editor's, where its idle timer runs.
  auto* instance = static_cast<AAX_IEffectParameters*>(iplug::CreateEffectCallback());
  ASSERT_NE(instance, nullptr);
  host.mInstance = instance;
  ASSERT_EQ(instance->Initialize(&host, &host), AAX_SUCCESS);
  auto* plug = dynamic_cast<iplug::IPlugAAX*>(instance);
  ASSERT_NE(plug, nullptr);
  auto* gui = static_cast<AAX_IEffectGUI*>(iplug::CreateGuiCallback());
  ASSERT_EQ(gui->Initialize(instance), AAX_SUCCESS);

  Counts counts;
  std::atomic<bool> stop{false};
  std::thread audio(RenderBlocks, std::ref(*plug), std::cref(stop), std::ref(counts));
  std::thread values(SetHostValues, std::ref(*instance), std::cref(stop), std::ref(counts));
  std::thread state(SaveAndRestore, std::ref(host), std::ref(*instance), std::cref(stop), std::ref(counts));

  std::minstd_rand random(3);
  AAX_ViewContainer view{nullptr, &host};
  const Clock::time_point start = Clock::now();
  const auto done = [&](Clock::time_point now)
  {
    return now >= start + kRunTime && counts.editorOpenings >= kMinOpenings && counts.blocks.load() > 0 &&
           counts.hostValues.load() > 0 && counts.restores.load() > 0;
  };
  for (Clock::time_point now = start; !done(now) && now < start + kMaxRunTime; now = Clock::now())
  {
    ASSERT_EQ(gui->SetViewContainer(&view), AAX_SUCCESS);
    ++counts.editorOpenings;
    for (int g = 0; g < 4; ++g)
    {
      // A control's centre (the background is control 0), or the corner handle.
      const int control = int(random() % 8);
      const IRECT bounds =
          control < 7 ? plug->GetUI()->GetControl(control + 1)->GetRECT() : IRECT(118.f, 622.f, 134.f, 638.f);
      Gesture(*gui, host, bounds, control < 7 ? 8.f : -6.f);
      ++counts.gestures;
      RunTimersFor(*gui, std::chrono::milliseconds(random() % 12));
    }
    ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
    RunTimersFor(*gui, std::chrono::milliseconds(random() % 5));
  }
  stop.store(true);
  audio.join();
  values.join();
  state.join();

  EXPECT_EQ(counts.nonFiniteSamples.load(), 0);
  EXPECT_EQ(counts.badSaves.load(), 0);
  EXPECT_GT(counts.blocks.load(), 0);
  EXPECT_GT(counts.hostValues.load(), 0);
  EXPECT_GT(counts.restores.load(), 0);
  EXPECT_GT(counts.editorOpenings, 1);
  EXPECT_GT(host.mFramesPresented, 0);
  for (int32_t i = 0; i < kParamCount; ++i)
  {
    const iplug::IParam& param = *plug->ParamAt(i);
    const double value = param.ParamValue();
    EXPECT_GE(value, param.GetMin()) << param.GetName();
    EXPECT_LE(value, param.GetMax()) << param.GetName();
    if (param.GetStepped())
    {
      EXPECT_EQ(value, std::round(value)) << param.GetName();
    }
  }
  std::printf("%lld blocks, %lld host values, %lld restores, %lld openings, %lld gestures\n",
              static_cast<long long>(counts.blocks.load()), static_cast<long long>(counts.hostValues.load()),
              static_cast<long long>(counts.restores.load()), static_cast<long long>(counts.editorOpenings),
              static_cast<long long>(counts.gestures));

  EXPECT_EQ(gui->Release(), 0u);
  instance->Uninitialize();
  EXPECT_EQ(instance->Release(), 0u);
}

} // namespace
} // namespace editor_test
