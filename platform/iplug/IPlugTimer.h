#pragma once
// Stand-in for the plug-in framework kit: its periodic timer, driven by the event loop of the thread
// that created it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace iplug
{

// The calling thread's run loop. The host's event loop on that thread calls RunDue regularly; every
// timer created on the thread runs its callback there, never on another thread.
class RunLoop
{
public:
  using Clock = std::chrono::steady_clock;

  // Runs, on the calling thread, the callback of each of this thread's timers whose period has
  // elapsed at `now`; returns how many ran.
  static int32_t RunDue(Clock::time_point now = Clock::now());
  // Timers currently registered with the calling thread's loop.
  static int32_t CountTimers();
};

class Timer
{
public:
  using Callback = std::function<void(Timer&)>;

  // Registers a timer with the calling thread's run loop; its first tick is due one period on.
  static std::unique_ptr<Timer> Create(Callback callback, uint32_t periodMs);

  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  // Stops the timer; may run on any thread and waits for a tick in progress on the owning thread.
  ~Timer();

  void Stop();
  uint32_t PeriodMs() const { return mPeriodMs; }

  // The run loop of one thread (defined with the implementation).
  struct Loop;

private:
  friend class RunLoop;

  Timer(Callback callback, uint32_t periodMs);

  Callback mCallback;
  uint32_t mPeriodMs;
  RunLoop::Clock::time_point mNextDue;
  std::shared_ptr<Loop> mLoop;
};

} // namespace iplug
