#include "data/dataset/dataset_fixture.h"

#include <map>

#include "platform/files.h"

namespace rvx::test {
namespace {

struct Kind {
  std::string driver;
  std::string dbdateformat;
  std::string date_string;
};

const std::map<std::string, Kind> kKinds = {
    {"access", {"ado", "dd/mm/yyyy", "format(':value', 'dd/mm/yyyy hh:nn:ss')"}},
    {"ms sql", {"ado", "mm/dd/yyyy", "CONVERT(VARCHAR(23), ':value', 101)"}},
    {"oracle", {"dbx", "dd-mmm-yyyy", "to_date(':value','dd/mm/yyyy hh24:mi:ss')"}},
    {"mysql", {"dbx", "YYYY-MM-DD", "date_format(':value', '%Y-%m-%d %T')"}},
    {"postgre", {"dbx", "dd/mm/yyyy", "to_date(':value','dd/mm/yyyy hh24:mi:ss')"}},
};

std::string ContentOf(const fs::path& file) { return FileExists(file) ? ReadFile(file) : ""; }

}  // namespace

void DatasetFixture::Connect(const std::string& kind, const SqlLogin& login) {
  const Kind& row = kKinds.at(kind);
  gf.dbdateformat = row.dbdateformat;
  gf.DbDateString = row.date_string;
  gf.DoDebug.filename = "trace.txt";
  gf.DoDebug.SetActive(true);
  connection.DbType = kind;
  connection.Driver = login.connection_string.empty() ? row.driver : "ado";
  connection.Attach(ConnectSql(login));
  connection.ReConnectToDatabase = [this, login] {
    ++reconnects;
    if (reconnect_failure) throw *reconnect_failure;
    if (reconnect_succeeds) connection.Attach(ConnectSql(login));
    return reconnect_succeeds;
  };
}

std::unique_ptr<TXDS> DatasetFixture::Dataset(bool buffered) {
  auto x = std::make_unique<TXDS>("x", &connection, gf);
  x->SetBuffered(buffered);
  return x;
}

std::string DatasetFixture::Trace() const { return ContentOf("trace.txt"); }
std::string DatasetFixture::Log() const { return ContentOf(TDoDebug::kDefaultFile); }

void SetStatement(TXDS& x, std::string_view sql) {
  if (x.buffered()) {
    x.CDS->SetCommandText(sql);
  } else {
    x.SetSqlText(sql);
  }
}

StringList OpenRows(TXDS& x, std::string_view sql) {
  if (!sql.empty()) SetStatement(x, sql);
  x.open();
  StringList rows;
  for (; !(x.buffered() ? x.CDS->Eof() : x.eof()); x.buffered() ? x.CDS->Next() : x.next()) {
    StringList cells;
    for (const TField& field : x.buffered() ? x.CDS->Fields() : x.Fields()) cells.push_back(field.AsString());
    rows.push_back(Join(cells, "|"));
  }
  return rows;
}

}  // namespace rvx::test
