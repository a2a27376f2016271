// Real-time safety of the processing: no allocation, no lock and no exception in any block, counted
// with replaced global allocation functions and mutex lock (this binary only).
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <random>
#include <type_traits>
#include <vector>

#include "dsp/ChannelProcessor.h"
#include "tests/dsp/FakeHost.h"

namespace
{
std::atomic<long> gAllocations{0};
} // namespace

#if defined(TULVO_COUNT_LOCKS)
extern std::atomic<long> gLocks; // LockCounter.cpp
#else
std::atomic<long> gLocks{0};
#endif

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; its hooks see every allocation, operator new included.
extern "C" void __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*));
namespace
{
void CountMalloc(const volatile void*, size_t)
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
const bool gHooksInstalled = (__sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree), true);
} // namespace
#else
// Exported, so that the shared libraries of the process call them too.
#pragma GCC visibility push(default)
extern "C"
{
  void* __libc_malloc(size_t);
  void* __libc_calloc(size_t, size_t);
  void* __libc_realloc(void*, size_t);
  void __libc_free(void*);

  void* malloc(size_t size)
  {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
  }
  void* calloc(size_t n, size_t size)
  {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
  }
  void* realloc(void* p, size_t size)
  {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
  }
  void free(void* p)
  {
    __libc_free(p);
  }
}

void* operator new(size_t size)
{
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = __libc_malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size)
{
  return operator new(size);
}
void operator delete(void* p) noexcept
{
  __libc_free(p);
}
void operator delete[](void* p) noexcept
{
  __libc_free(p);
}
void operator delete(void* p, size_t) noexcept
{
  __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept
{
  __libc_free(p);
}
#pragma GCC visibility pop
#endif

namespace
{
static_assert(noexcept(std::declval<ChannelProcessor&>().ProcessAudioBlock(std::declval<ProcessingHost&>(),
                                                                           nullptr, nullptr, 0)));
static_assert(noexcept(std::declval<ChannelProcessor&>().ResetProcessing()));

TEST(RealTime, CountersSeeAllocationsAndLocks)
{
  // Volatile, so that the compiler cannot elide the pairs.
  static std::vector<int>* volatile vector;
  static void* volatile raw;
  const long allocations = gAllocations.load();
  vector = new std::vector<int>(100);
  delete vector;
  raw = std::malloc(16);
  std::free(raw);
  EXPECT_EQ(gAllocations.load() - allocations, 3);

#if defined(TULVO_COUNT_LOCKS)
  const long locks = gLocks.load();
  std::mutex m;
  m.lock();
  m.unlock();
  EXPECT_EQ(gLocks.load() - locks, 1);
#endif
}

struct Case
{
  double sampleRateHz;
  int32_t oversample;
  int32_t active;
};

TEST(RealTime, BlocksOfEverySizeAllocateNothing)
{
  constexpr int kMaxFrames = 4096;
  std::vector<double> inL(kMaxFrames), inR(kMaxFrames), outL(kMaxFrames), outR(kMaxFrames);
  std::mt19937 gen(5);
  std::uniform_real_distribution<double> dist(-1.0, 1.0);
  for (int i = 0; i < kMaxFrames; ++i)
  {
    inL[i] = dist(gen);
    inR[i] = dist(gen);
  }
  inL[700] = std::numeric_limits<double>::quiet_NaN(); // the mend runs too
  const double* inputs[2] = {inL.data(), inR.data()};
  double* outputs[2] = {outL.data(), outR.data()};
  const Case cases[] = {{48000.0, 0, 1}, {48000.0, 2, 1}, {44100.0, 2, 0}, {32000.0, 2, 1}, {8000.0, 0, 1}};
  const int32_t sizes[] = {0, 1, 3, 17, 511, 513, kMaxFrames, -1};

  auto* processor = new ChannelProcessor;
  FakeHost host;
  for (const Case& c : cases)
  {
    host.mSampleRateHz = c.sampleRateHz; // a new rate recomputes the low-pass corner on the audio thread
    const long before = gAllocations.load();
    const long locksBefore = gLocks.load();
    processor->mOversampleFactor.store(c.oversample);
    processor->mOversampleLatency.store(c.oversample == 2 ? 64 : 0);
    processor->mActive.store(c.active);
    processor->mLowGainDb.store(c.active ? 15.0 : -3.0);
    processor->ResetProcessing();
    for (int32_t n : sizes)
      processor->ProcessAudioBlock(host, inputs, outputs, n);
    EXPECT_EQ(gAllocations.load() - before, 0) << c.sampleRateHz << " Hz, oversample " << c.oversample;
    EXPECT_EQ(gLocks.load() - locksBefore, 0) << c.sampleRateHz << " Hz, oversample " << c.oversample;
  }
  delete processor;
}
} // namespace
