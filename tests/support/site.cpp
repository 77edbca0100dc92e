#include "support/site.h"

#include <fmt/core.h>

#include <set>

#include "foundation/password.h"
#include "platform/sql/sql_literal.h"

namespace rvx::test {
namespace {

struct Kind {
  const char* schema_folder;
  const char* db;
  const char* driver;
};

/// What the manager's statements for Access need of the PostgreSQL database behind the ODBC source.
constexpr const char* kAccessVocabulary = R"(
create view dual as select 1 as one;
create function lcase(text) returns text return lower($1);
create function format(text, text) returns timestamp return to_timestamp($1, 'dd/mm/yyyy hh24:mi:ss')::timestamp;
create function exceeds_days(interval, integer) returns boolean return $1 > $2 * interval '1 day';
create operator > (leftarg = interval, rightarg = integer, function = exceeds_days);
)";

Kind KindOf(Engine engine) {
  if (engine == Engine::Odbc) return {"postgresql", "access", "ado"};
  if (engine == Engine::Sqlite) return {"sqlite", "access", "ado"};
  return engine == Engine::MariaDb ? Kind{"mariadb", "mariadb", "dbx"} : Kind{"postgresql", "postgre", "dbx"};
}

}  // namespace

Site::Site(Engine engine, int site_no) : database_(engine, folder_.path()), site_no_(site_no) { Prepare(); }

Site::Site(Engine engine, int site_no, const fs::path& parent)
    : folder_(parent), database_(engine, folder_.path()), site_no_(site_no) {
  Prepare();
}

Site::Site(DatabaseServer& server, int site_no) : database_(server), site_no_(site_no) { Prepare(); }

void Site::Prepare() {
  const Kind kind = KindOf(database_.engine());
  const fs::directory_iterator schema(fs::path(RVX_SOURCE_DIR) / "examples/schema" / kind.schema_folder);
  for (const fs::path& file : std::set<fs::path>(begin(schema), end(schema))) database_.Run(ReadFile(file));
  if (database_.engine() == Engine::Odbc) database_.Run(kAccessVocabulary);
  SetProperties("");

  const std::string user = database_.name().empty() ? kConnection : database_.name();
  WriteFile(folder_ / "qrprops.xml", "<root/>");
  WriteFile(folder_ / (user + ".pwd"), EncryptPwd(TestDatabase::kPassword));
  WriteFile(folder_ / "qrapps.xml", fmt::format("<connections><{0}><dbuser>{1}</dbuser><db>{2}</db><driver>{3}</"
                                                "driver><dbcon>{4}</dbcon></{0}></connections>",
                                                kConnection, user, kind.db, kind.driver, database_.host()));
}

void Site::SetProperties(std::string_view xml) {
  const std::string document =
      fmt::format("<root><props><envvar><siteno>{}</siteno></envvar>{}</props></root>", site_no_, xml);
  const std::string literal = SqlLiteral(KindOf(database_.engine()).db, document);
  database_.Rows("update qrprops set props = " + literal + " where name = 'app'");
}

Client::Client(const Site& site) {
  fs::current_path(site.folder());
  gf.StartPath = site.folder() / "";
  gf.QrProps = XmlDocument::Load("qrprops.xml");
  gf.LocalProps = gf.QrProps.Root();
  gf.connectionname = Site::kConnection;
  if (site.database().engine() == Engine::Odbc) {
    // The name of the Access source is fixed, so registering it would redirect every other site of the process.
    odbc_source_.emplace([&site](const SqlLogin&) { return site.database().Connect(); });
  }
  dbm_ = std::make_unique<TDBManager>();
  dbm_->SetMygf(gf);
  dbm_->ConnectToDatabase(Site::kConnection);
}

Client::~Client() {
  dbm_.reset();
  std::error_code ignored;
  fs::current_path(previous_folder_, ignored);
}

std::string Client::Log() const {
  const fs::path log = fs::path(gf.StartPath) / TDoDebug::kDefaultFile;
  return FileExists(log) ? ReadFile(log) : "";
}

}  // namespace rvx::test
