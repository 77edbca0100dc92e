#include "data/dataset/buffered_back_end.h"

#include <fmt/format.h>

#include "data/dataset/param_values.h"

namespace rvx {
namespace {

/// The failures after which an Oracle session serves no further statement.
bool IsSpentOracleSession(std::string_view message) {
  return ContainsText(message, "ora-") &&
         (ContainsText(message, "no new operations") || ContainsText(message, "string buffer too small"));
}

/// Runs a loop that recovers on its own, inside the loop of open or execsql. Whatever leaves it is final for theirs, a
/// failure of the reconnect included: taken there for a loss before sending, it would have the statement sent again.
template <typename Loop>
void AsFinal(const Loop& loop) {
  try {
    loop();
  } catch (const Exception& error) {
    if (IsLostConnection(error)) throw Exception(error.what());
    throw;
  }
}

}  // namespace

void ExecuteBuffered(TClientDataSet& cds, DatabaseLink& link, std::string_view tag) {
  AsFinal([&] {
    for (;;) {
      try {
        link.Trace("{}", cds.CommandText());
        cds.Execute();
        return;
      } catch (const Exception& error) {
        link.Log(tag, error.what());
        if (!link.Recovered(error)) throw;
        cds.Close();
      }
    }
  });
}

BufferedBackEnd::BufferedBackEnd(TClientDataSet& cds, QueryBackEnd& query, DatabaseLink& link)
    : cds_(cds), query_(query), link_(link) {
  cds_.SetProvider(*this);
}

void BufferedBackEnd::HandOverCommand(bool trace_params) {
  query_.SetText(cds_.CommandText());
  try {
    for (int position = 0; position < cds_.Params().Count(); ++position) {
      query_.params()[position] = cds_.Params()[position];
      if (trace_params) link_.TraceParam(query_.params()[position]);
    }
  } catch (const Exception& error) {
    link_.Log(query_.stack().copy_params, error.what());
    link_.Trace("{}", error.what());
  }
}

void BufferedBackEnd::Load() {
  cds_.Close();
  HandOverCommand(/*trace_params=*/true);
  query_.Fetch();
  cds_.Share(query_.rows());
}

std::int64_t BufferedBackEnd::ExecuteCommand() {
  HandOverCommand(/*trace_params=*/false);
  query_.Send();
  return link_.rows_affected();
}

void BufferedBackEnd::Open() {
  TGeneralFunctions& gf = link_.gf;
  Close();
  gf.sql_query.assign("csd query : ").append(cds_.CommandText());
  AsFinal([&] {
    for (;;) {
      try {
        link_.Trace("{}", cds_.CommandText());
        query_.SqlTimeout();
        Load();
        return;
      } catch (const Exception& error) {
        gf.sql_query.append(" $ Error msg : ").append(error.what());
        link_.Trace("CDS Open Error Msg : {}", gf.sql_query);
        if (gf.IsService && IsSpentOracleSession(error.what())) return ReplaceOracleSession();
        if (!gf.IsService) link_.Trace("CDS Open Error Msg : {}", LowerCase(error.what()));
        if (!link_.Recovered(error, &cds_.command())) throw;
      }
    }
  });
}

void BufferedBackEnd::ReplaceOracleSession() {
  Close();
  link_.Reconnect();
  link_.gf.ServiceReconnected = true;
  KillInactiveSession();
}

void BufferedBackEnd::KillInactiveSession() {
  if (query_.stack().ado) return;
  try {
    query_.SetText(
        fmt::format("SELECT s.sid,s.serial# FROM v$session s, v$process p WHERE s.username = {}"
                    " AND p.addr(+) = s.paddr and status = 'INACTIVE'ORDER BY s.last_call_et",
                    link_.Literal(UpperCase(link_.connection.ProjectName))));
    query_.Fetch();
    const std::vector<TField>& fields = query_.rows().Fields();
    if (query_.rows().IsEmpty() || fields.size() < 2) return query_.Close();
    const std::string session = fields[0].AsString() + "," + fields[1].AsString();
    query_.SetText(fmt::format("ALTER SYSTEM KILL SESSION {} IMMEDIATE", link_.Literal(session)));
    query_.Send();
  } catch (const Exception&) {
    // Tidying up is a courtesy to the server, and the user may lack the right.
  }
}

void BufferedBackEnd::Close() {
  query_.Close();
  cds_.Close();
}

void BufferedBackEnd::Execute() { ExecuteBuffered(cds_, link_, "cexecsql"); }

void BufferedBackEnd::AssignParam(int position, std::string_view value, std::string_view type) {
  if (AssignByLetter(cds_.command(), position, {value, TypeLetter(type)}, link_, "CAssignParam")) cds_.Close();
}

bool BufferedBackEnd::Write(const RowWrite& write) {
  if (!write.Ready()) return false;
  const RowLists lists = write.row.BuildParamLists();
  cds_.SetCommandText(lists.Statement(query_.TableName(write.table), write.where));
  BindParameters(*this, lists);
  ExecuteBuffered(cds_, link_, write.where ? "cupdate" : "cinsert");
  return true;
}

}  // namespace rvx
