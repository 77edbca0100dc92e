// A connection number comes from a sequence on the kinds that have one, and else from the table connectinfo itself.

#include <fmt/core.h>

#include <algorithm>
#include <optional>

#include "data/all_or_nothing.h"
#include "data/manager/steps.h"
#include "platform/numbers.h"

namespace rvx {
namespace {

struct Allocation {
  int number;
  /// The running number of its next record id.
  double last;
};

struct NumberSource {
  std::string_view kind;
  /// The tags of its log lines.
  std::string_view allocation, source;
  /// Empty where a stored procedure answers.
  std::string_view next_value;
  std::string_view number_column;
  std::string_view now;
  /// The limits are the widest there are, not the session's.
  bool fixed_limits;
};

constexpr NumberSource kSources[] = {
    {"oracle", "OracleOpenConnection", "GetOraConnectNo", "select ConnectNoSeq.NextVal from Dual", "CONNECTNO",
     "sysdate", false},
    {"postgre", "PostGreOpenConnection", "GetPgaConnectNo", " Select nextval('connectnoseq') ",
     "CAST(CONNECTNO AS VARCHAR)", "now()", true},
    {"ms sql", "MsSqlOpenConnection", "GetMsSqlConnectNo", "", "CONNECTNO", "getdate()", false},
    {"mysql", "MySqlOpenConnection", "GetMySqlConnectNo", " Select nextval('connectno') ", "CONNECTNO", "sysdate()",
     true},
};

const NumberSource* SourceOf(const TConnection& connection) {
  const NumberSource* found = std::ranges::find(kSources, connection.DbType, &NumberSource::kind);
  return found == std::end(kSources) ? nullptr : found;
}

/// MariaDB has them from 10.3 on. As a decimal number, 10.11 would count as older.
bool HasSequences(TDBManager& dbm) {
  const auto [major, minor] = MariaDbVersion(dbm);
  return major > 10 || (major == 10 && minor >= 3);
}

int DrawNumber(TDBManager& dbm, const NumberSource& source) {
  if (source.next_value.empty()) return StrToInt(dbm.Connection->Sql().CallProcedure("GetNextVal", {}, 1).at(0));
  const bool has_sequences = source.kind == "mysql" && dbm.gf->dbase == "mariadb" && HasSequences(dbm);
  const auto query = dbm.BufferedQuery(has_sequences ? " Select nextval(connectno) " : source.next_value);
  query->open();
  return query->CDS->Fields().at(0).AsInteger();
}

/// The running number of a connection number, whose row is made on its first use.
double LastNumberOf(TDBManager& dbm, const NumberSource& source, int number) {
  const auto row =
      dbm.BufferedQuery(fmt::format("SELECT lastnumber FROM CONNECTINFO WHERE {} = :cno", source.number_column));
  row->AssignParam(0, std::to_string(number), "n");
  row->open();
  if (!row->CDS->IsEmpty()) return row->CDS->FieldByName("lastnumber").AsFloat();
  dbm.Execute(fmt::format("insert into connectinfo (connectno, lastnumber, lastupdated ) values ({},0,{})", number,
                          source.now));
  return 0;
}

void PreparePostgreSession(TConnection& connection) {
  try {
    connection.Sql().Execute("SET AUTOCOMMIT TO ON");
  } catch (const SqlError& failure) {
    // Current servers always commit on their own, and no longer know the setting.
    if (failure.ConnectionLost()) throw;
  }
  SetSearchPath(connection.Sql(), connection);
}

/// Logs a failure of `step` under `tag`, and answers whether there was none.
template <typename Step>
bool Succeeds(const TDBManager& dbm, std::string_view tag, Step step) {
  try {
    step();
    return true;
  } catch (const Exception& failure) {
    LogFailure(dbm, tag, failure.what());
    return false;
  }
}

/// A number is taken even when its row cannot be read: a client can do everything but make ids with it.
Allocation DrawOnce(TDBManager& dbm, const NumberSource& source) {
  Allocation drawn{-1, TConnection::kUnknownLastNo};
  if (!Succeeds(dbm, source.source, [&] { drawn.number = DrawNumber(dbm, source); }) || drawn.number < 0) {
    throw Exception("Error in getting connection.");
  }
  Succeeds(dbm, source.allocation, [&] { drawn.last = LastNumberOf(dbm, source, drawn.number); });
  if (source.kind == "postgre") Succeeds(dbm, source.allocation, [&] { PreparePostgreSession(*dbm.Connection); });
  return drawn;
}

Allocation FromSource(TDBManager& dbm, const NumberSource& source) {
  const double last_limit = source.fixed_limits ? 999999999 : dbm.gf->MaxLastNo;
  const double attempt_limit = source.fixed_limits ? 9999 : dbm.gf->MaxConnectNo;
  for (int attempt = 1;; ++attempt) {
    if (const Allocation drawn = DrawOnce(dbm, source); drawn.last < last_limit) return drawn;
    if (attempt > attempt_limit) throw Exception("All connections are exhausted.");
  }
}

std::string ReusableRows(const TDBManager& dbm) {
  std::string idle = "select * from connectinfo where (active = :act) OR (now()-LASTUPDATED > 1)";
  if (dbm.Connection->DbType == "access") return idle;
  if (dbm.Connection->DbType == "postgres") return idle + " " + dbm.gf->forupdate;
  return "select * from CONNECTINFO where connectno=(select MAX(connectno) from connectinfo where (ACTIVE = :act) OR "
         "(sysdate-LASTUPDATED > 1)) " +
         dbm.gf->forupdate;
}

/// None when every number is in use.
std::optional<Allocation> ClaimRow(TDBManager& dbm) {
  const auto highest = dbm.BufferedQuery("select max(connectno) as cno from connectinfo");
  highest->open();
  const int top = highest->CDS->FieldByName("cno").AsInteger();
  const auto reusable = dbm.BufferedQuery(ReusableRows(dbm));
  reusable->AssignParam(0, "F", "c");
  reusable->open();
  const std::string now = dbm.gf->DateLiteral(dbm.Connection->DbType, dbm.GetServerDateTime());

  if (reusable->CDS->IsEmpty()) {
    if (top >= dbm.gf->MaxConnectNo) return std::nullopt;
    dbm.Execute(fmt::format("insert into connectinfo (connectno, lastnumber, lastupdated, active) values ({},0,{},'T')",
                            top + 1, now));
    return Allocation{top + 1, 0};
  }
  Allocation taken{reusable->CDS->FieldByName("connectno").AsInteger(),
                   reusable->CDS->FieldByName("lastnumber").AsFloat()};
  if (taken.last > dbm.gf->MaxLastNo) taken.last = 0;
  dbm.Execute(fmt::format("update connectinfo set lastupdated={}, lastnumber={:.0f}, active='T' where connectno = {}",
                          now, taken.last, taken.number));
  return taken;
}

Allocation FromTable(TDBManager& dbm) {
  const bool gated = dbm.Connection->DbType == "access";
  try {
    // The gate is inside the unit, so that a client that is killed cannot leave it closed for good.
    AllOrNothing unit(dbm);
    if (gated && !dbm.Gateclose()) throw Exception("Failed in Gateclose");
    const std::optional<Allocation> taken = ClaimRow(dbm);
    if (gated) dbm.GateOpen();
    unit.Commit();
    if (!taken) throw Exception("Connections exhausted");
    return *taken;
  } catch (const Exception& failure) {
    LogFailure(dbm, "OpenConnection", failure.what());
    throw;
  }
}

}  // namespace

bool TDBManager::OpenConnection() {
  if (IsManagerTool(*gf) || gf->RapidDbConnection) return true;
  try {
    if (Connection == nullptr) throw Exception("There is no connection to the database");
    const NumberSource* source = SourceOf(*Connection);
    const Allocation taken = source != nullptr ? FromSource(*this, *source) : FromTable(*this);
    gf->SesCount = Connection->ConnectNo = taken.number;
    Connection->LastNo = taken.last;
    return true;
  } catch (const Exception& failure) {
    ErrorStr = failure.what();
    return false;
  }
}

void TDBManager::CloseConnection(TConnection* c) {
  if (IsManagerTool(*gf) || c->ConnectNo < 0 || c->DbType.empty() || SourceOf(*c) != nullptr) return;
  try {
    TXDS release("q2", c, *gf);
    release.SetSqlText(fmt::format("update connectinfo set active = 'F' where connectno = {}", c->ConnectNo));
    release.execsql();
  } catch (const Exception& failure) {
    LogFailure(*this, "CloseConnection", failure.what());
  }
}

bool TDBManager::Gateclose() {
  try {
    Persistently(*this, "GateClose", 100, [this] { Execute("create table connecttemp (connecttempid integer)"); });
    return true;
  } catch (const Exception&) {
    CurrentDialogs().ShowMessage("Unable to connect in GateClose.");
    return false;
  }
}

bool TDBManager::GateOpen() {
  Execute("drop table connecttemp");
  return false;
}

}  // namespace rvx
