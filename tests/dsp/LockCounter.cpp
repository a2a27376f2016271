// Counts every mutex lock of the test process (std::mutex included); kept apart from the tests so
// that their inline lock wrappers bind to this definition.
#include <pthread.h>

#include <atomic>

std::atomic<long> gLocks{0};

extern "C" int TulvoTestRealMutexLock(pthread_mutex_t*);
__asm__(".symver TulvoTestRealMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");

extern "C" __attribute__((visibility("default"))) int pthread_mutex_lock(pthread_mutex_t* mutex)
{
  gLocks.fetch_add(1, std::memory_order_relaxed);
  return TulvoTestRealMutexLock(mutex);
}
