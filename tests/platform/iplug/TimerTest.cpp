/*
 * Checks iplug::Timer on iplug::RunLoop. A timer registers with the loop of the thread that
 * created it and ticks only when that thread runs RunDue at a time a full period after its last
 * tick. Destroying the timer removes it from the loop, from any thread and even from inside
 * another timer's callback.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/iplug/IPlugTimer.h"

namespace
{

using iplug::RunLoop;
using iplug::Timer;

TEST(Timer, TicksOnlyFromItsThreadsLoopOncePerPeriod)
{
  int ticks = 0;
  const auto start = RunLoop::Clock::now();
  auto timer = Timer::Create([&](Timer&) { ++ticks; }, 20);
  EXPECT_EQ(RunLoop::CountTimers(), 1);
  // At the creation time nothing is due. At 25 ms one tick is due, at 30 ms none, and at 50 ms one
  // more.
  EXPECT_EQ(RunLoop::RunDue(start), 0) << "not due before one period";
  EXPECT_EQ(RunLoop::RunDue(start + std::chrono::milliseconds(25)), 1);
  EXPECT_EQ(RunLoop::RunDue(start + std::chrono::milliseconds(30)), 0);
  EXPECT_EQ(RunLoop::RunDue(start + std::chrono::milliseconds(50)), 1);
  EXPECT_EQ(ticks, 2);

  // Another thread's loop does not run this thread's timer.
  int otherThreadRan = -1;
  // An hour later on a fresh thread, that thread's own loop has no timers.
  std::thread([&] { otherThreadRan = RunLoop::RunDue(start + std::chrono::hours(1)); }).join();
  EXPECT_EQ(otherThreadRan, 0);
  EXPECT_EQ(ticks, 2);
}

TEST(Timer, DestroyingStopsAndRemovesIt)
{
  int ticks = 0;
  auto timer = Timer::Create([&](Timer&) { ++ticks; }, 20);
  timer.reset();
  EXPECT_EQ(RunLoop::CountTimers(), 0);
  EXPECT_EQ(RunLoop::RunDue(RunLoop::Clock::now() + std::chrono::hours(1)), 0);
  EXPECT_EQ(ticks, 0);
}

TEST(Timer, MayBeDestroyedOnAnotherThread)
{
  auto timer = Timer::Create([](Timer&) {}, 20);
  std::thread([&] { timer.reset(); }).join();
  EXPECT_EQ(RunLoop::CountTimers(), 0);
}

TEST(Timer, ACallbackMayStopAnotherTimerOfTheLoop)
{
  std::unique_ptr<Timer> second;
  int secondTicks = 0;
  auto first = Timer::Create([&](Timer&) { second.reset(); }, 20);
  second = Timer::Create([&](Timer&) { ++secondTicks; }, 20);
  // The first callback destroys the second timer, so only one callback runs and one timer remains.
  EXPECT_EQ(RunLoop::RunDue(RunLoop::Clock::now() + std::chrono::hours(1)), 1);
  EXPECT_EQ(secondTicks, 0);
  EXPECT_EQ(RunLoop::CountTimers(), 1);
}

} // namespace
