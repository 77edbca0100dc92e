// TXDS: open, execsql and close.

#include <cmath>

#include "data/dataset.h"
#include "data/dataset/dataset_state.h"
#include "platform/desktop.h"

namespace rvx {
namespace {

TDateTime ServerTimeUnchecked(const DatabaseLink& link) {
  // The server's time comes through a dataset, which must not make the check again.
  struct Suspended {
    bool& check;
    ~Suspended() { check = true; }
  } suspended{link.gf.SysCrossDate};
  suspended.check = false;
  return link.connection.ServerDateTime();
}

/// Ends an interactive session whose login day has passed.
void CheckLoginDay(const DatabaseLink& link) {
  const TGeneralFunctions& gf = link.gf;
  if (gf.IsService || !link.connection.ServerDateTime) return;
  if (std::trunc(ServerTimeUnchecked(link)) <= std::trunc(gf.AppVarsLoadDateTime)) return;
  CurrentDialogs().ShowMessage("Logged in Quarne on " + DateToStr(gf.AppVarsLoadDateTime, gf.ShortDateFormat) +
                               ". Needs to login again...");
  CurrentEventPump().Terminate();
}

}  // namespace

void TXDS::open() {
  DatabaseLink& link = state_->link;
  BackEnd& back_end = state_->Statements();
  if (link.gf.SysCrossDate) CheckLoginDay(link);
  for (;;) {
    try {
      const Stopwatch watch;
      back_end.Open();
      link.gf.sqltimetaken = link.AddTimeTaken(watch);
      link.Trace("Time elapsed = {}", watch.Milliseconds());
      return;
    } catch (const Exception& error) {
      link.gf.sql_query.append(" $ Open Error msg : ").append(error.what());
      link.Log("open", error.what());
      if (!link.gf.IsService) link.Trace("XDS Open Error Msg : {}", LowerCase(error.what()));
      if (!IsLostConnection(error) || !link.Recovered(error, &back_end.command())) throw;
    }
  }
}

void TXDS::execsql() {
  DatabaseLink& link = state_->link;
  BackEnd& back_end = state_->Statements();
  for (bool executed = false;;) {
    try {
      const Stopwatch watch;
      back_end.Execute();
      executed = true;
      if (UpdateChanges) UpdateChanges(back_end.command().text());
      link.AddTimeTaken(watch);
      link.Trace("Time elapsed = {}", watch.Milliseconds());
      return;
    } catch (const Exception& error) {
      link.Log("execsql", error.what());
      if (executed || !link.Recovered(error)) throw;
    }
  }
}

void TXDS::close() { state_->Statements().Close(); }

}  // namespace rvx
