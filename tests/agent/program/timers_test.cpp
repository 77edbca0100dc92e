#include <gtest/gtest.h>

#include <thread>

#include "agent/program/cycle_timer.h"
#include "agent/program/watchdog.h"
#include "support/child_process.h"
#include "support/errors.h"

namespace rvx {
namespace {

using namespace std::chrono_literals;

TEST(MainLoop, TimersTickWithinLongWorkAndNotAfterTheEnd) {
  MainLoop loop;
  int ticks = 0;
  TTimer inner(loop, [&] { ++ticks; });
  TTimer outer(loop, [&] {
    outer.Disable();
    inner.Enable(1ms);
    while (ticks < 3) loop.ProcessMessages();
    loop.Terminate();
    std::this_thread::sleep_for(5ms);
    loop.ProcessMessages();
  });
  outer.Enable(1ms);
  loop.Run();
  EXPECT_EQ(ticks, 3);
}

TEST(CycleTimer, TheStartButtonStopsAndResumesTheCycles) {
  MainLoop loop;
  int cycles = 0;
  CycleTimer timer(loop, 0ms, [&] { ++cycles; });
  const auto pumped = [&] {
    loop.ProcessMessages();
    return cycles;
  };
  EXPECT_TRUE(timer.IsFirstTime());
  ASSERT_TRUE(test::WaitUntil([&] { return pumped() == 2; }));
  EXPECT_FALSE(timer.IsFirstTime());

  EXPECT_EQ(timer.btnStartClick(false), "Start");
  EXPECT_EQ(pumped(), 2);
  EXPECT_EQ(timer.btnStartClick(false), "Stop");
  EXPECT_EQ(pumped(), 4);

  timer.btnStartClick(false);
  timer.btnStartClick(true);
  EXPECT_EQ(pumped(), 5);
}

TEST(TAskThread, ThereIsOnlyOne) {
  MainLoop loop;
  std::atomic<int> timeout_ms = 30000;
  const TAskThread first(loop, timeout_ms, 1h, nullptr);
  EXPECT_EQ(test::ErrorOf([&] { TAskThread(loop, timeout_ms, 1h, nullptr); }),
            "Create Failed - There can only be one instance of TAskThread");
}

}  // namespace
}  // namespace rvx
