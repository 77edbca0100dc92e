#include "support/database.h"

#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

#include "platform/files.h"
#include "platform/sql/connection_string.h"
#include "platform/sql/sql_literal.h"
#include "platform/sql/sql_scanner.h"
#include "support/child_process.h"
#include "support/database_server.h"

namespace rvx::test {
namespace {

std::string NewName() {
  static int count = 0;
  return fmt::format("test{}n{}", getpid(), ++count);
}

std::unique_ptr<SqlDriver> Administrator(Engine engine, int port) {
  return ConnectNativeSql(AdministratorLogin(engine, port));
}

/// In a file of this process, which its children inherit.
void RegisterOdbcSource(const std::string& name, int port) {
  static const TempFolder folder;
  const fs::path file = folder / "odbc.ini";
  setenv("ODBCINI", file.c_str(), 1);
  // Debian's own entry for the driver leaves a log of every process in /tmp.
  setenv("ODBCSYSINI", folder.path().c_str(), 1);
  WriteFile(folder / "odbcinst.ini", "[PostgreSQL Unicode]\nDriver=psqlodbcw.so\n");
  AppendToFile(file, fmt::format("[{0}]\nDriver=PostgreSQL Unicode\nServername=127.0.0.1\nPort={1}\nDatabase={0}\n"
                                 "BoolsAsChar=0\nByteaAsLongVarBinary=1\n\n",
                                 name, port));
}

/// The body of an SQLite trigger holds ";" without any quoting.
bool IsOpenTrigger(std::string_view statement, SqlSyntax syntax) {
  return syntax == SqlSyntax::Bracketed && StartsWithText(TrimView(statement), "create trigger") &&
         !EndsWithText(TrimView(statement), "end");
}

StringList SplitScript(std::string_view script, SqlSyntax syntax) {
  constexpr std::string_view kDirective = "DELIMITER ";
  StringList statements(1);
  std::string delimiter = ";";
  for (auto [kind, text] : ScanSql(script, syntax)) {
    if (kind != SqlSpan::Kind::Code) statements.back() += kind == SqlSpan::Kind::Comment ? " " : text;
    while (kind == SqlSpan::Kind::Code && !text.empty()) {
      std::size_t taken = 1;
      if (StartsWithText(text, kDirective) && IsBlank(statements.back())) {
        taken = std::min(text.find('\n'), text.size());
        delimiter = Trim(text.substr(0, taken).substr(kDirective.size()));
      } else if (text.starts_with(delimiter) && !IsOpenTrigger(statements.back(), syntax)) {
        taken = delimiter.size();
        statements.emplace_back();
      } else {
        statements.back() += text[0];
      }
      text.remove_prefix(taken);
    }
  }
  std::erase_if(statements, [](const std::string& statement) { return IsBlank(statement); });
  return statements;
}

const char* KindOf(Engine engine) {
  return engine == Engine::MariaDb ? "mariadb" : engine == Engine::Sqlite ? "access" : "postgre";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, Engine engine) {
  return out << std::array{"Postgres", "MariaDb", "Sqlite", "Odbc"}.at(static_cast<std::size_t>(engine));
}

TestDatabase::TestDatabase(Engine engine, const fs::path& folder) : engine_(engine), name_(NewName()) {
  if (engine == Engine::Sqlite) {
    file_ = fs::absolute(folder.empty() ? folder_.path() : folder) / "TallowAccessDSN.db";
    WriteFile(file_, "");
  } else {
    port_ = SharedServerPort(engine);
    CreateOnServer();
  }
}

TestDatabase::TestDatabase(DatabaseServer& server) : engine_(server.engine()), name_(NewName()), port_(server.port()) {
  CreateOnServer();
}

void TestDatabase::CreateOnServer() {
  const auto administrator = Administrator(engine_, port_);
  if (engine_ == Engine::MariaDb) {
    administrator->Execute("CREATE DATABASE " + name_);
    administrator->Execute(fmt::format("GRANT ALL ON {0}.* TO {0} IDENTIFIED BY '{1}'", name_, password_));
  } else {
    administrator->Execute(fmt::format("CREATE USER {} PASSWORD '{}'", name_, password_));
    administrator->Execute(fmt::format("CREATE DATABASE {0} OWNER {0}", name_));
  }
  if (engine_ == Engine::Odbc) RegisterOdbcSource(name_, port_);
}

TestDatabase::~TestDatabase() {
  own_.reset();
  if (engine_ == Engine::Sqlite) return;
  try {
    DropConnections();
    const auto administrator = Administrator(engine_, port_);
    administrator->Execute("DROP DATABASE " + name_);
    administrator->Execute("DROP USER " + name_);
  } catch (const SqlError&) {
    // A server that the test has stopped takes the database with it.
  }
}

std::string TestDatabase::host() const { return fmt::format("127.0.0.1:{}", port_); }

SqlLogin TestDatabase::login() const {
  if (engine_ == Engine::Sqlite) {
    const std::string source = file_.parent_path() / file_.stem();
    return {.connection_string = "Provider=MSDASQL.1;Data Source=" + ConnectionStringValue(source)};
  }
  if (engine_ == Engine::Odbc) {
    return {.connection_string =
                fmt::format("Provider=MSDASQL.1;User ID={0};pwd={1};Initial Catalog={0};Data Source={0}", name_,
                            ConnectionStringValue(password_))};
  }
  return ServerLoginOf(engine_, port_, name_, name_, password_);
}

std::unique_ptr<SqlDriver> TestDatabase::Connect() const { return ConnectNativeSql(login()); }

SqlDriver& TestDatabase::Own() {
  if (!own_ || !own_->IsAlive()) own_ = Connect();
  return *own_;
}

void TestDatabase::Run(std::string_view script) {
  SqlDriver& driver = Own();
  for (const std::string& statement : SplitScript(script, SqlSyntaxOf(KindOf(engine_)))) driver.Execute(statement);
}

StringList TestDatabase::Rows(std::string_view sql) { return RowTexts(Own().Execute(sql)); }

std::string TestDatabase::Value(std::string_view sql) {
  const StringList rows = Rows(sql);
  return rows.empty() ? "" : rows.front();
}

void TestDatabase::DropConnections() {
  const auto administrator = Administrator(engine_, port_);
  if (engine_ == Engine::MariaDb) administrator->Execute("KILL USER " + name_);
  const std::string sessions = engine_ == Engine::MariaDb
                                   ? "SELECT id FROM information_schema.processlist WHERE user = :name"
                                   : "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = :name";
  if (!WaitUntil([&] { return administrator->Execute(sessions, {{SqlValue::Text(name_)}}).RowCount() == 0; })) {
    throw SqlError("The sessions of " + name_ + " did not end");
  }
}

void TestDatabase::SetPassword(const std::string& password) {
  Administrator(engine_, port_)
      ->Execute(fmt::format("ALTER USER {} {} {}", name_, engine_ == Engine::MariaDb ? "IDENTIFIED BY" : "PASSWORD",
                            SqlLiteral(KindOf(engine_), password)));
  password_ = password;
}

StringList RowTexts(const SqlResult& result) {
  StringList rows;
  for (std::size_t row = 0; row < result.RowCount(); ++row) {
    StringList cells;
    for (std::size_t column = 0; column < result.columns.size(); ++column) {
      cells.emplace_back(result.IsNull(row, column) ? "NULL" : result.Cell(row, column));
    }
    rows.push_back(Join(cells, "|"));
  }
  return rows;
}

}  // namespace rvx::test
