/*
 * Counts, per thread, the heap allocations and mutex locks made while a RealTimeGuard is alive,
 * and keeps a process-wide tally of blocks live through the global operator new. Allocations are
 * counted at the C library's entry points, or through the sanitizer's hooks when a sanitizer owns
 * malloc. Locks are counted by a pthread_mutex_lock that forwards to the next definition. A
 * thread-local flag, set by the guard's constructor and cleared by its destructor, gates both
 * counts, so other threads never add to them. The live-block tally moves only in the replaced
 * operator new and delete, not in malloc or free.
 */
#include "tests/RealTimeGuard.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{

// Thread-local, so a guard counts only its own thread's calls. Zero-initialised, so nothing is
// counted before a guard exists.
thread_local bool tCounting = false;
thread_local int64_t tAllocations = 0;
thread_local int64_t tLocks = 0;
// Shared by all threads, hence atomic; only its total is ever read.
std::atomic<int64_t> gLiveBlocks{0};

void CountAllocation() noexcept
{
  if (tCounting) ++tAllocations;
}

} // namespace

// Allocations are counted where the C library makes them, so that malloc, calloc and realloc count
// as well as operator new (which allocates with malloc).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer owns malloc; its hooks see every allocation.
extern "C" void __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*));
namespace
{
void CountMalloc(const volatile void*, size_t)
{
  CountAllocation();
}
void IgnoreFree(const volatile void*) {}
// Installs the hooks during static initialisation; the flag only gives the call a place to run.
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
    CountAllocation();
    // Forwards to the C library's allocator, so the replacement changes only the count.
    return __libc_malloc(size);
  }
  void* calloc(size_t n, size_t size)
  {
    CountAllocation();
    return __libc_calloc(n, size);
  }
  void* realloc(void* p, size_t size)
  {
    CountAllocation();
    return __libc_realloc(p, size);
  }
  void free(void* p)
  {
    // Frees are not counted.
    __libc_free(p);
  }
}
#pragma GCC visibility pop
#endif

namespace
{

void* Allocate(std::size_t size)
{
  // A zero-byte request still gets a distinct non-null block, as operator new must return one.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment)
{
  void* block = nullptr;
  // posix_memalign needs an alignment that is a multiple of sizeof(void*), so smaller requested
  // alignments are raised to it. For example, 4 becomes 8 on a 64-bit target.
  if (posix_memalign(&block, std::max(sizeof(void*), std::size_t(alignment)), size == 0 ? 1 : size) != 0)
    throw std::bad_alloc();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  CountAllocation(); // the C library's posix_memalign is not replaced above
#endif
  gLiveBlocks.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void Free(void* block)
{
  if (block == nullptr) return;
  // A null delete leaves the tally alone, matching the allocating side, which counts only blocks
  // actually returned.
  gLiveBlocks.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

using MutexLockFunction = int (*)(pthread_mutex_t*);

MutexLockFunction RealMutexLock()
{
  // Looked up once, in the objects after this one, so the call reaches the C library's lock rather
  // than this file's replacement.
  static const MutexLockFunction real =
      reinterpret_cast<MutexLockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
  return real;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  // Counted before locking, so a lock that has to wait still counts once.
  if (tCounting) ++tLocks;
  return RealMutexLock()(mutex);
}

void* operator new(std::size_t size)
{
  return Allocate(size);
}
void* operator new[](std::size_t size)
{
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return Allocate(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try
  {
    return Allocate(size);
  }
  catch (...)
  {
    return nullptr;
  }
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
  return AllocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return AllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept
{
  Free(block);
}
void operator delete[](void* block) noexcept
{
  Free(block);
}
void operator delete(void* block, std::size_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
  Free(block);
}
void operator delete(void* block, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept
{
  Free(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept
{
  Free(block);
}

RealTimeGuard::RealTimeGuard()
{
  // Each guard starts from zero, and counts left by an earlier guard on this thread are discarded.
  tAllocations = 0;
  tLocks = 0;
  tCounting = true;
}

RealTimeGuard::~RealTimeGuard()
{
  tCounting = false;
}

int64_t RealTimeGuard::Allocations() const
{
  // Reads the calling thread's counter, so it must be called on the thread that built the guard.
  return tAllocations;
}

int64_t RealTimeGuard::Locks() const
{
  return tLocks;
}

int64_t LiveHeapBlocks()
{
  return gLiveBlocks.load(std::memory_order_relaxed);
}
