// `tulvo-host editor --window` on a virtual X11 display (Xvfb), driven by xdotool: the pointer's
// input reaches the editor and the window follows the editor's size.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/editor/ChildProcess.h"

namespace
{
using host_test::Child;
using host_test::FindProgram;
using host_test::ProcessResult;
using host_test::RunProgram;
using Clock = std::chrono::steady_clock;

// The deadline of every wait on the editor or the display, far beyond what a loaded machine needs.
constexpr double kPatienceSeconds = 60.0;
constexpr auto kPatience = std::chrono::seconds(int(kPatienceSeconds));

double PrintedValue(const std::string& out, const std::string& name)
{
  const size_t at = out.find(name + " = ");
  if (at == std::string::npos) return NAN;
  return std::strtod(out.c_str() + at + name.size() + 3, nullptr);
}

// A virtual display on a free display number, stopped with the fixture.
class EditorWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    const std::string xvfb = FindProgram("Xvfb");
    mXdotool = FindProgram("xdotool");
    if (xvfb.empty() || mXdotool.empty()) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    mXvfbPid = fork();
    if (mXvfbPid == 0)
    {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x1400x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
      number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    mDisplay = "DISPLAY=:" + number;
  }
  void TearDown() override
  {
    if (mXvfbPid > 0)
    {
      kill(mXvfbPid, SIGTERM);
      waitpid(mXvfbPid, nullptr, 0);
    }
  }

  ProcessResult Xdotool(std::vector<std::string> args)
  {
    args.insert(args.begin(), mXdotool);
    return RunProgram(args, kPatienceSeconds, {mDisplay});
  }

  // xdotool's commands on the window once it is mapped: its events then reach the window, in order.
  ProcessResult OnMappedWindow(const std::string& window, std::vector<std::string> commands)
  {
    commands.insert(commands.begin(), {"windowmap", "--sync", window});
    return Xdotool(std::move(commands));
  }

  // Waits for the editor's "window: 0x..." line.
  std::string WaitForWindow(const Child& editor)
  {
    const auto end = Clock::now() + kPatience;
    while (Clock::now() < end)
    {
      const std::string out = editor.Out();
      const size_t at = out.find("window: ");
      if (at != std::string::npos && out.find('\n', at) != std::string::npos)
        return std::to_string(std::stoul(out.substr(at + 8), nullptr, 16));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }

  // The window's size from xdotool, "WxH".
  std::string WindowSize(const std::string& window)
  {
    const std::string out = Xdotool({"getwindowgeometry", window}).out;
    const size_t at = out.find("Geometry: ");
    return at == std::string::npos ? "" : out.substr(at + 10, out.find('\n', at) - at - 10);
  }

  // The window's size once it is the expected one, or the last one read when the deadline passes.
  std::string WaitForWindowSize(const std::string& window, const std::string& expected)
  {
    const auto end = Clock::now() + kPatience;
    std::string size = WindowSize(window);
    while (size != expected && Clock::now() < end)
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      size = WindowSize(window);
    }
    return size;
  }

  std::string mXdotool;
  std::string mDisplay;
  pid_t mXvfbPid = -1;
};

TEST_F(EditorWindowTest, DragOnAKnobChangesItsParameter)
{
  Child editor({TULVO_HOST_PATH, "editor", "--window", "--seconds", "30", "--set", "Drive=-24"}, {mDisplay});
  const std::string window = WaitForWindow(editor);
  ASSERT_FALSE(window.empty()) << "no window appeared";
  EXPECT_EQ(WindowSize(window), "136x640");

  // Up by 50 pixels on the drive knob at scale 1: half its 100-unit sweep, then the window closed.
  // The editor command, stopped meanwhile, reads the drag and the close at once, as it may on a
  // loaded machine, and ends with the close.
  ASSERT_EQ(kill(editor.Pid(), SIGSTOP), 0);
  const ProcessResult drag =
      OnMappedWindow(window, {"mousemove", "--window", window, "19", "620", "mousedown", "1", "mousemove",
                              "--window", window, "19", "570", "mouseup", "1", "windowclose", window});
  ASSERT_EQ(kill(editor.Pid(), SIGCONT), 0);
  ASSERT_EQ(drag.exitCode, 0) << drag.err;

  const ProcessResult r = editor.Finish(0, kPatienceSeconds);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NEAR(PrintedValue(r.out, "Drive"), 0.0, 1e-4) << r.out;
}

TEST_F(EditorWindowTest, CornerHandleScalesTheWindow)
{
  Child editor({TULVO_HOST_PATH, "editor", "--window", "--seconds", "30"}, {mDisplay});
  const std::string window = WaitForWindow(editor);
  ASSERT_FALSE(window.empty()) << "no window appeared";

  // The editor command, stopped meanwhile, reads the whole drag at once and resizes the window later.
  ASSERT_EQ(kill(editor.Pid(), SIGSTOP), 0);
  const ProcessResult drag =
      OnMappedWindow(window, {"mousemove", "--window", window, "126", "630", "mousedown", "1", "mousemove",
                              "--window", window, "400", "1300", "mouseup", "1"});
  ASSERT_EQ(kill(editor.Pid(), SIGCONT), 0);
  ASSERT_EQ(drag.exitCode, 0) << drag.err;
  EXPECT_EQ(WaitForWindowSize(window, "272x1280"), "272x1280");

  // A stop signal ends the command as closing the window does, with the values printed.
  const ProcessResult r = editor.Finish(SIGTERM, kPatienceSeconds);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(std::isnan(PrintedValue(r.out, "Drive"))) << r.out;
}
} // namespace
