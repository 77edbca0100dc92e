#include <fmt/core.h>

#include <cmath>

#include "data/manager/steps.h"
#include "foundation/text.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

/// More digits do not survive the way through a text and back.
constexpr double kFirstInexactId = 1e15;
constexpr int kAttempts = 99;

std::string Digits(double whole_number) { return fmt::format("{:.0f}", whole_number); }

int WidthOf(double whole_number) { return static_cast<int>(Digits(whole_number).size()); }

void RequireNumbers(const TConnection* c) {
  if (c == nullptr || c->ConnectNo < 0) throw Exception("The connection has no connection number");
  // Any guess could repeat the ids of an earlier client with the same number.
  if (c->LastNo == TConnection::kUnknownLastNo) {
    throw Exception(
        fmt::format("The running number of connection {} could not be read from connectinfo", c->ConnectNo));
  }
}

std::string IdText(const TGeneralFunctions& gf, const TConnection& c) {
  const std::string start =
      std::to_string(c.SiteNo) + LeftPad(std::to_string(c.ConnectNo), WidthOf(gf.MaxConnectNo), '0');
  if (gf.NewGen) return start + Digits(c.LastNo);
  if (gf.MaxSiteNo != 999) return start + LeftPad(Digits(c.LastNo), WidthOf(gf.MaxLastNo), '0');
  return start + (start.back() == '0' ? '1' : start.back()) + LeftPad(Digits(c.LastNo), WidthOf(gf.MaxLastNo) - 1, '0');
}

void Update(TDBManager& dbm, TConnection& c, std::string_view sql) {
  TXDS update("q2", &c, *dbm.gf);
  update.SetSqlText(sql);
  if (Contains(sql, ":lc")) update.parambyname("lc").SetAsFloat(c.LastNo);
  update.parambyname("cn").SetAsInteger(c.ConnectNo);
  update.execsql();
}

/// Traces a moment and its day, and answers the day.
TDateTime TracedDay(TGeneralFunctions& gf, const std::string& label, TDateTime moment) {
  gf.DoDebug.Msg("Actual " + label + DateTimeToStr(moment));
  gf.DoDebug.Msg(label + DateToStr(moment, gf.ShortDateFormat));
  return std::trunc(moment);
}

void SaveByDay(TDBManager& dbm, TConnection& c) {
  const TDateTime now = dbm.GetServerDateTime();
  const TDateTime today = TracedDay(*dbm.gf, "Server Date time : ", now);
  if (c.DbType == "access") {
    const auto row =
        dbm.BufferedQuery(fmt::format("select lastupdated from connectinfo where connectno = {}", c.ConnectNo));
    row->open();
    // A number that has been idle for so long may have been given to another client.
    const TDateTime used =
        TracedDay(*dbm.gf, "Last updated time : ", row->CDS->FieldByName("lastupdated").AsDateTime());
    if (today - used > 1) throw Exception("Invalid connection");
  }
  // With the time of day: stamped midnight, a number in use would look idle to other clients a moment after the next.
  Update(dbm, c,
         fmt::format("update connectinfo set lastupdated={},lastnumber=:lc where connectno = :cn",
                     dbm.gf->DateLiteral(c.DbType, now)));
}

}  // namespace

void TDBManager::SaveToConnectInfo(TConnection* c) {
  RequireNumbers(c);
  const auto save_at = [&](std::string_view now) {
    Update(*this, *c, fmt::format("update connectinfo set lastnumber=:lc,lastupdated={} where connectno = :cn", now));
  };
  if (c->DbType == "oracle") return save_at("sysdate");
  if (c->DbType == "ms sql") return save_at("getdate()");
  if (c->DbType == "postgre") {
    return Update(*this, *c,
                  "update connectinfo set lastnumber= " + Digits(c->LastNo) +
                      ",lastupdated=now() WHERE CAST(CONNECTNO AS VARCHAR) = :cn");
  }
  Persistently(*this, "SaveToConnectInfo", kAttempts,
               [&] { c->DbType == "mysql" ? save_at("sysdate()") : SaveByDay(*this, *c); });
}

double TDBManager::Gen_id(TConnection* c) {
  RequireNumbers(c);
  const std::string text = IdText(*gf, *c);
  const double id = StrToFloat(text);
  if (id >= kFirstInexactId) throw Exception("The record id " + text + " has too many digits to stay exact");
  ++c->LastNo;
  SaveToConnectInfo(c);
  return id;
}

}  // namespace rvx
