#include <gmock/gmock.h>

#include <csignal>

#include "program/bare_site.h"
#include "support/site.h"
#include "support/virtual_display.h"
#include "support/web_server.h"

namespace rvx {
namespace {

using test::AgentProcess;
using test::BareSite;
using test::WaitUntil;
using testing::HasSubstr;

class Window : public testing::Test {
 protected:
  /// Waits until that many windows with the title are on the screen, and answers them.
  StringList Await(std::size_t count, const std::string& title = "RVX") {
    StringList windows;
    EXPECT_TRUE(WaitUntil([&] { return (windows = display_.VisibleWindows(title)).size() == count; }))
        << count << " x " << title;
    return windows;
  }

  void Press(const std::string& window, const std::string& keys) {
    display_.Do({"windowactivate", "--sync", window, "key", keys});
  }

  test::VirtualDisplay display_;
  const StringList on_display_ = {display_.variable()};
};

TEST_F(Window, ShowsItselfAndItsCloseButtonEndsTheProgram) {
  const BareSite site;
  AgentProcess agent(site.path(), on_display_);
  const std::string window = Await(1).at(0);
  EXPECT_THAT(display_.Do({"getwindowgeometry", window}), HasSubstr("388x429"));
  Press(window, "alt+F4");
  EXPECT_EQ(agent.process().Wait(), 0);
  EXPECT_EQ(agent.Output(), "");
}

TEST_F(Window, OffersMinimisingButNoMaximising) {
  const BareSite site;
  AgentProcess agent(site.path(), on_display_);
  const std::string window = Await(1).at(0);
  const std::string actions = display_.Run({"xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS"});
  EXPECT_THAT(actions, HasSubstr("_NET_WM_ACTION_MINIMIZE"));
  EXPECT_THAT(actions, testing::Not(HasSubstr("MAXIMIZE")));
  // Flags, functions and decorations, of which 16 and 64 would offer maximising.
  const StringList hints = Split(Split(display_.Run({"xprop", "-id", window, "_MOTIF_WM_HINTS"}), " = ").at(1), ", ");
  ASSERT_GE(hints.size(), 3U);
  EXPECT_EQ(std::stoi(hints[1], nullptr, 16) & 16, 0) << hints[1];
  EXPECT_EQ(std::stoi(hints[2], nullptr, 16) & 64, 0) << hints[2];
  EXPECT_EQ(std::stoi(hints[2], nullptr, 16) & (16 | 32), 16 | 32) << "A system menu and a minimise button";
  Press(window, "alt+F4");
  EXPECT_EQ(agent.process().Wait(), 0);
}

TEST_F(Window, NamesItsSiteAndStaysResponsiveWhileTransfersStall) {
  test::WebServer server;
  server.Answer("GetFiles", {.body = "half", .delivery = test::HttpReply::Delivery::Stalled});
  const test::Site site(test::Engine::Sqlite, 2);
  WriteFile(site.folder() / "qrprops.xml",
            "<root><clientlogin>site</clientlogin><maxruntime>600000</maxruntime><rvxtimeout>4000</rvxtimeout>"
            "<ishttp>true</ishttp><httpurl>" +
                server.url() + "</httpurl></root>");
  AgentProcess agent(site.folder(), on_display_);
  // Two stalled listings last longer than the watchdog would wait for an answer.
  ASSERT_TRUE(WaitUntil([&] { return server.Calls("GetFiles").size() >= 3; }));
  Press(Await(1, "RVX SiteNo. 2").at(0), "alt+F4");
  EXPECT_EQ(agent.process().Wait(), 0);
  EXPECT_FALSE(DirectoryExists(site.folder() / "Log"));
}

TEST_F(Window, InTrayModeItIsEitherAnIconOrAWindow) {
  display_.StartTray();
  const BareSite site("<trayapp>true</trayapp>");
  AgentProcess agent(site.path(), on_display_);
  for (int round = 0; round < 2; ++round) {
    const std::string icon = Await(1, "rvx").at(0);
    EXPECT_EQ(display_.VisibleWindows("RVX").size(), 0u);
    // The tray may still be moving the icon into place.
    ASSERT_TRUE(WaitUntil([&] {
      display_.Do({"mousemove", "--window", icon, "8", "8", "click", "1"});
      return display_.VisibleWindows("rvx").empty();
    }));
    const std::string window = Await(1).at(0);

    display_.Do({"windowminimize", window});
    EXPECT_TRUE(WaitUntil([&] {
      return !Contains(display_.Run({"xprop", "-id", window, "WM_STATE"}), "state: Iconic") &&
             display_.VisibleWindows("RVX").empty();
    })) << "The window should have left the task bar";
  }
  agent.process().Signal(SIGTERM);
  EXPECT_EQ(agent.process().Wait(), 0);
}

TEST_F(Window, InTrayModeWithoutATrayItStaysWithinReach) {
  const BareSite site("<trayapp>true</trayapp>");
  AgentProcess agent(site.path(), on_display_);
  EXPECT_TRUE(WaitUntil([&] { return Contains(display_.Run({"xprop", "-name", "RVX", "WM_STATE"}), "Iconic"); }));
}

TEST_F(Window, ASecondInstanceShowsABoxUntilItIsAnsweredOrSignalled) {
  const BareSite site;
  AgentProcess first(site.path());
  ASSERT_TRUE(first.WaitForOutput(test::kStarted));
  for (const bool answered : {true, false}) {
    AgentProcess second(site.path(), on_display_);
    for (const std::string& window : Await(2)) {
      const bool is_box = !Contains(display_.Do({"getwindowgeometry", window}), "388x429");
      if (answered && is_box) Press(window, "Return");
    }
    if (!answered) second.process().Signal(SIGTERM);
    EXPECT_EQ(second.process().Wait(), 1);
    Await(0);
  }
}

}  // namespace
}  // namespace rvx
