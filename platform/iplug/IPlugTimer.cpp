// Stand-in for the plug-in framework kit: its periodic timer, driven by the event loop of the thread
// that created it.

#include "platform/iplug/IPlugTimer.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace iplug
{

// Recursive: a callback may stop its own or another timer of the same loop.
struct Timer::Loop
{
  std::recursive_mutex mMutex;
  std::vector<Timer*> mTimers;
};

namespace
{

// One loop per thread, shared with the timers so that a timer outliving its thread can still stop.
std::shared_ptr<Timer::Loop>& ThreadLoop()
{
  thread_local std::shared_ptr<Timer::Loop> loop = std::make_shared<Timer::Loop>();
  return loop;
}

} // namespace

Timer::Timer(Callback callback, uint32_t periodMs)
    : mCallback(std::move(callback)), mPeriodMs(periodMs),
      mNextDue(RunLoop::Clock::now() + std::chrono::milliseconds(periodMs))
{
}

std::unique_ptr<Timer> Timer::Create(Callback callback, uint32_t periodMs)
{
  std::unique_ptr<Timer> timer(new Timer(std::move(callback), periodMs));
  timer->mLoop = ThreadLoop();
  std::lock_guard<std::recursive_mutex> lock(timer->mLoop->mMutex);
  timer->mLoop->mTimers.push_back(timer.get());
  return timer;
}

Timer::~Timer()
{
  Stop();
}

void Timer::Stop()
{
  if (!mLoop) return;
  {
    std::lock_guard<std::recursive_mutex> lock(mLoop->mMutex);
    auto& timers = mLoop->mTimers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
  }
  mLoop.reset();
}

int32_t RunLoop::RunDue(Clock::time_point now)
{
  Timer::Loop& loop = *ThreadLoop();
  std::lock_guard<std::recursive_mutex> lock(loop.mMutex);
  const std::vector<Timer*> snapshot = loop.mTimers;
  int32_t ran = 0;
  for (Timer* timer : snapshot)
  {
    // A callback that ran before may have stopped this timer.
    if (std::find(loop.mTimers.begin(), loop.mTimers.end(), timer) == loop.mTimers.end()) continue;
    if (now < timer->mNextDue) continue;
    timer->mNextDue = now + std::chrono::milliseconds(timer->mPeriodMs);
    ++ran;
    if (timer->mCallback) timer->mCallback(*timer);
  }
  return ran;
}

int32_t RunLoop::CountTimers()
{
  Timer::Loop& loop = *ThreadLoop();
  std::lock_guard<std::recursive_mutex> lock(loop.mMutex);
  return int32_t(loop.mTimers.size());
}

} // namespace iplug
