// Stand-in for the Windows critical-section services, over a recursive POSIX mutex.
#include "platform/win/Windows.h"

#if !defined(_WIN32)

#include <cstdlib>

namespace
{
void Report(CriticalSectionEvent event, const CRITICAL_SECTION* section)
{
  if (TulvoObserveCriticalSection) TulvoObserveCriticalSection(event, section);
}

// Windows raises no error from these calls; a failing mutex call here means a broken section.
void Check(int pthreadResult)
{
  if (pthreadResult != 0) std::abort();
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
  pthread_mutexattr_t attributes;
  Check(pthread_mutexattr_init(&attributes));
  Check(pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE));
  Check(pthread_mutex_init(&section->mMutex, &attributes));
  pthread_mutexattr_destroy(&attributes);
  Report(CriticalSectionEvent::kInitialize, section);
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
  Check(pthread_mutex_lock(&section->mMutex));
  Report(CriticalSectionEvent::kEnter, section);
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
  Report(CriticalSectionEvent::kLeave, section);
  Check(pthread_mutex_unlock(&section->mMutex));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
  Report(CriticalSectionEvent::kDelete, section);
  Check(pthread_mutex_destroy(&section->mMutex));
}

#endif
