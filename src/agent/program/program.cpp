#include "agent/program/program.h"

#include <optional>

#include "agent/agent.h"
#include "agent/program/cycle_timer.h"
#include "agent/program/instance_lock.h"
#include "agent/program/watchdog.h"
#include "foundation/session.h"

namespace rvx {
namespace {

using std::chrono::milliseconds;

/// The agent with everything that keeps it going.
class Program {
 public:
  explicit Program(Shell& shell) : shell_(shell) {}
  ~Program() { shell_.on_start_click = nullptr; }

  int Run() {
    try {
      FormCreate();
    } catch (const std::exception& error) {
      unattended_.ShowMessage(error.what());
      return 1;
    }
    shell_.Run();
    return 0;
  }

 private:
  void FormCreate() {
    agent_.ForceHang = [this] { ForceHang(agent_.RVXTimeOut); };
    agent_.LoadSettings([this] {
      RefuseSecondInstance();
      StartWatchdog();
    });
    shell_.Show(agent_.settings().TrayApp);
    cycles_.emplace(shell_, milliseconds(agent_.settings().timeinterval), [this] { agent_.RunCycle(); });
    shell_.on_start_click = [this] { return cycles_->btnStartClick(agent_.gf().AppTerminate); };
  }

  void RefuseSecondInstance() {
    if (lock_.emplace().is_first() || agent_.settings().qrmulsite) return;
    // A box that is left open must not keep the first copy from being restarted.
    lock_.reset();
    const std::string text = "Can't run more than one instance at a time.";
    shell_.Show(false);
    agent_.AddMsg(text);
    if (Dialogs* boxes = shell_.message_boxes()) boxes->ShowMessage(text);
    throw Exception(text);
  }

  void StartWatchdog() {
    if (!agent_.settings().watchdog) return;
    askThread1.emplace(shell_, agent_.RVXTimeOut, milliseconds(agent_.settings().max_runtime),
                       [this] { return !cycles_ || cycles_->IsFirstTime(); });
  }

  Shell& shell_;
  UnattendedDialogs unattended_{[this](const std::string& text) { agent_.Log(text); }};
  ScopedDesktop desktop_{shell_.message_boxes() != nullptr ? *shell_.message_boxes() : unattended_, shell_};
  /// Before the agent, so that it is held until the agent has let go of everything.
  std::optional<InstanceLock> lock_;
  TfmRVXMain agent_{shell_};
  std::optional<CycleTimer> cycles_;
  std::optional<TAskThread> askThread1;
};

}  // namespace

int RunProgram(Shell& shell) { return Program(shell).Run(); }

}  // namespace rvx
