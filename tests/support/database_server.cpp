#include "support/database_server.h"

#include <fmt/format.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <map>

#include "platform/files.h"
#include "platform/numbers.h"
#include "support/child_process.h"

namespace rvx::test {
namespace {

constexpr std::string_view kAdministrator = "administrator";
constexpr std::string_view kAdministratorPassword = "test-administrator";

/// How a server is run, from its folder. The arguments may hold {folder}, {port} and {postgres}.
struct Recipe {
  std::string_view initialise;
  std::string_view serve;
  std::string_view data_folder_query;
  int stop_signal;
};

constexpr Recipe kPostgres{
    "{postgres}/initdb -D {folder}/data -U administrator --pwfile=password -A scram-sha-256 -E UTF8 --locale=C.UTF-8 "
    "--no-sync",
    "{postgres}/postgres -D {folder}/data -p {port} -h 127.0.0.1 -c unix_socket_directories= -c fsync=off "
    "-c synchronous_commit=off -c full_page_writes=off -c autovacuum=off -c jit=off -c max_connections=200 "
    "-c shared_buffers=64MB -c dynamic_shared_memory_type=mmap",
    "SHOW data_directory", SIGINT};

constexpr Recipe kMariaDb{
    "mariadb-install-db --no-defaults --datadir={folder}/data --tmpdir={folder} --skip-test-db --skip-name-resolve "
    "--innodb-log-file-size=8M --innodb-use-native-aio=0 --debug-no-sync",
    "mariadbd --no-defaults --datadir={folder}/data --tmpdir={folder} --port={port} --bind-address=127.0.0.1 "
    "--socket={folder}/socket --init-file={folder}/init.sql --skip-name-resolve --character-set-server=utf8mb4 "
    "--innodb-log-file-size=8M --innodb-use-native-aio=0 --debug-no-sync --innodb-flush-log-at-trx-commit=0 "
    "--innodb-doublewrite=0 --innodb-file-per-table=0 --innodb-flush-method=nosync --max-allowed-packet=64M "
    "--max-connections=200",
    "SELECT @@datadir", SIGTERM};

const Recipe& RecipeFor(Engine engine) { return engine == Engine::MariaDb ? kMariaDb : kPostgres; }

/// The programs of the newest installed version.
std::string PostgresPrograms() {
  const fs::path versions = "/usr/lib/postgresql";
  int newest = 0;
  for (const FolderEntry& entry : ListFolder(versions)) newest = std::max(newest, TryStrToInt(entry.name).value_or(0));
  return versions / std::to_string(newest) / "bin";
}

/// The servers refuse to run as root.
const passwd* UnprivilegedUser() { return geteuid() == 0 ? getpwnam("nobody") : nullptr; }

Command ServerCommand(std::string_view pattern, const fs::path& folder, int port) {
  Command command{.arguments = {"setpriv", "--pdeathsig=QUIT"}, .folder = folder, .output = folder / "log"};
  if (const passwd* user = UnprivilegedUser()) {
    command.arguments.insert(command.arguments.end(), {fmt::format("--reuid={}", user->pw_uid),
                                                       fmt::format("--regid={}", user->pw_gid), "--clear-groups"});
  }
  command.environment = {"PATH=/usr/sbin:/usr/bin:/sbin:/bin", "LC_ALL=C.UTF-8"};
  for (const std::string& argument : Split(pattern, " ")) {
    command.arguments.push_back(fmt::format(fmt::runtime(argument), fmt::arg("folder", folder.string()),
                                            fmt::arg("port", port), fmt::arg("postgres", PostgresPrograms())));
  }
  return command;
}

/// Another test's server may have taken the port, so a login alone proves nothing.
bool Serves(Engine engine, int port, const fs::path& folder) {
  try {
    const auto driver = ConnectNativeSql(AdministratorLogin(engine, port));
    return Contains(driver->Execute(RecipeFor(engine).data_folder_query).Cell(0, 0), folder.filename().string());
  } catch (const SqlError&) {
    return false;
  }
}

/// 0 when this process is not a test of a CTest run with the fixture.
int FixturePort(Engine engine) {
  const fs::path file = FixtureFile(getppid());
  if (!FileExists(file)) return 0;
  const auto value = ValueOfName(SplitLines(ReadFile(file)), engine == Engine::MariaDb ? "mariadb" : "postgres");
  const int port = StrToInt(value.value_or("0"));
  return IsListening(port) ? port : 0;
}

}  // namespace

DatabaseServer::DatabaseServer(Engine engine) : engine_(engine) {
  Initialise();
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = FreePort();
    if (TryStart()) return;
  }
  throw Exception("The database server did not start:\n" + ReadFile(folder_ / "log"));
}

DatabaseServer::~DatabaseServer() {
  // PostgreSQL has shared memory to give back.
  if (engine_ != Engine::MariaDb) Stop();
}

void DatabaseServer::Initialise() {
  WriteFile(folder_ / "password", kAdministratorPassword);
  WriteFile(folder_ / "init.sql",
            fmt::format("GRANT ALL ON *.* TO {}@'127.0.0.1' IDENTIFIED BY '{}' WITH GRANT OPTION;\n", kAdministrator,
                        kAdministratorPassword));
  if (const passwd* user = UnprivilegedUser()) {
    for (const fs::path& path : {folder_.path(), folder_ / "password", folder_ / "init.sql"}) {
      if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0)
        throw EOSError("Cannot hand over " + path.string(), errno);
    }
  }
  if (ChildProcess(ServerCommand(RecipeFor(engine_).initialise, folder_.path(), 0)).Wait(2 * kPatience) != 0) {
    throw Exception("The database server could not be set up:\n" + ReadFile(folder_ / "log"));
  }
}

bool DatabaseServer::TryStart() {
  process_ = std::make_unique<ChildProcess>(ServerCommand(RecipeFor(engine_).serve, folder_.path(), port_));
  return WaitUntil([&] {
           return !process_->IsRunning() || (process_->ListensOn(port_) && Serves(engine_, port_, folder_.path()));
         }) &&
         process_->IsRunning();
}

void DatabaseServer::Stop() {
  if (!process_) return;
  process_->Signal(RecipeFor(engine_).stop_signal);
  process_->Wait();
  process_.reset();
}

void DatabaseServer::Restart() {
  Stop();
  if (!WaitUntil([&] { return TryStart(); })) {
    throw Exception("The database server did not start again:\n" + ReadFile(folder_ / "log"));
  }
}

SqlLogin ServerLoginOf(Engine engine, int port, std::string_view database, std::string_view user,
                       std::string_view password) {
  return {engine == Engine::MariaDb ? "DevartMySQL" : "DevartPostgreSQL",
          {fmt::format("HostName=127.0.0.1:{}", port), fmt::format("Database={}", database),
           fmt::format("User_Name={}", user), fmt::format("Password={}", password)}};
}

SqlLogin AdministratorLogin(Engine engine, int port) {
  return ServerLoginOf(engine, port, engine == Engine::MariaDb ? "mysql" : "postgres", kAdministrator,
                       kAdministratorPassword);
}

fs::path FixtureFile(pid_t runner) { return fs::temp_directory_path() / fmt::format("rvx-databases-{}", runner); }

int SharedServerPort(Engine engine) {
  if (engine == Engine::Odbc) engine = Engine::Postgres;
  if (const int port = FixturePort(engine)) return port;
  static std::map<Engine, DatabaseServer> own_servers;
  return own_servers.try_emplace(engine, engine).first->second.port();
}

}  // namespace rvx::test
