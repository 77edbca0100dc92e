// TQrProvider: the log of service calls.

#include <cmath>

#include "data/db_manager.h"
#include "provider/checked_input.h"
#include "provider/provider.h"
#include "provider/provider_state.h"

namespace rvx {
namespace {

long long MillisecondsBetween(TDateTime a, TDateTime b) {
  constexpr double kMillisecondsPerDay = 24 * 60 * 60 * 1000;
  return std::llround(std::abs(a - b) * kMillisecondsPerDay);
}

}  // namespace

void TQrProvider::SaveToLog(const std::string& servicename, const std::string& structname,
                            const std::string& serviceresult, double recordid) {
  TGeneralFunctions& gf = state_->gf;
  if (!gf.Qrn_Quarnelog) return;
  gf.DoDebug.Msg("# 1#Saving to log");
  try {
    const std::unique_ptr<TXDS> row = state_->NewDataset();
    row->Append("quarnelog");
    row->Submit("sessionid", gf.d_sessionid, "c");
    row->Submit("username", gf.username, "c");
    row->Submit("calledon", DateTimeToStr(dbm.GetServerDateTime()), "d");
    row->Submit("callfinished", DateTimeToStr(Now()), "d");
    row->Submit("structname", structname, "c");
    row->Submit("recordid", RecordIdText(recordid), "n");
    row->Submit("servicename", servicename, "c");
    row->Submit("serviceresult", serviceresult, "c");
    row->Submit("timetaken", std::to_string(MillisecondsBetween(Now(), dbm.GetServerDateTime())), "n");
    row->Submit("dbtimetaken", std::to_string(gf.dbtimetaken), "n");
    state_->SparingTransaction([&] { row->Post(); });
  } catch (const Exception& error) {
    gf.DoDebug.Msg(std::string("Quarne Log Error msg : ") + error.what());
  }
}

}  // namespace rvx
