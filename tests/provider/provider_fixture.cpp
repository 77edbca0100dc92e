#include "provider/provider_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace rvx::test {
namespace {

std::string TextOf(const fs::path& file) { return FileExists(file) ? ReadFile(file) : ""; }

/// Runs `save` each time the parent asks, and answers when it is over.
[[noreturn]] void SaveOnRequest(const Site& site, int id, int requests, int answers, const SaveStep& save) {
  try {
    Client client(site);
    client.gf.AppName = "app";
    client.gf.exeverno = "10.2.0.1";
    TQrProvider provider(client.dbm());
    if (id == 0) {
      // A slow disk: the other save can commit and write its copy while this one is still writing its own.
      SetFileStepHook([cache = client.gf.StartPath + "Structures/app"](FileStep step, const fs::path& path) {
        if (step == FileStep::Create && path.parent_path() == cache) usleep(5'000);
      });
    }
    char round = 0;
    while (read(requests, &round, 1) == 1) {
      try {
        save(provider, id, round);
      } catch (const Exception&) {
        // A save that loses to the other one leaves the rows as they were, and no copy.
      }
      if (write(answers, &round, 1) != 1) break;
    }
  } catch (const Exception&) {
  }
  _exit(0);
}

}  // namespace

ProviderSession::ProviderSession(TDBManager& manager)
    : dbm(manager), gf(*manager.gf), provider(manager), remote(provider.state().remote) {
  gf.AppName = "app";
  gf.username = "ann";
  gf.exeverno = "10.2.0.1";
  gf.DoDebug.filename = InSite("trace.txt");
  RestartTrace();
}

void ProviderSession::SetRoles(const std::string& roles) {
  gf.userroles = roles;
  gf.inuserroles = roles.empty() ? "" : "'" + ReplaceAll(roles, ",", "','") + "'";
}

void ProviderSession::RestartTrace() {
  gf.DoDebug.SetActive(false);
  gf.DoDebug.SetActive(true);
}

std::string ProviderSession::Trace() const { return TextOf(gf.DoDebug.filename); }

std::string ProviderSession::Log() const { return TextOf(InSite(TDoDebug::kDefaultFile)); }

fs::path ProviderSession::InSite(const std::string& relative) const {
  fs::path path = gf.StartPath + relative;
  ForceDirectories(path.parent_path());
  return path;
}

RecordedConnection::RecordedConnection() {
  WriteFile("qrapps.xml",
            "<connections><site><dbuser>u</dbuser><db>oracle</db><driver>dbx</driver><dbcon>host</dbcon></site></"
            "connections>");
  manager.gf->StartPath = folder / "";
  manager.gf->connectionname = "site";
  manager.remoteOpen = manager.SetDefaultValues = manager.GetServerDT = false;
  manager.ConnectToDatabase("site");
  database.statements.clear();
}

DeletionAfterStatement::DeletionAfterStatement(TestDatabase& db, const fs::path& trace, std::string statement,
                                               std::string deletion) {
  const std::size_t traced_before = SplitLines(TextOf(trace)).size();
  SetFileStepHook([&db, trace, traced_before, statement = std::move(statement), deletion = std::move(deletion),
                   done = false](FileStep step, const fs::path& path) mutable {
    if (done || step != FileStep::Create || path != trace) return;
    const StringList lines = SplitLines(ReadFile(path));
    if (lines.size() <= traced_before || !lines.back().starts_with(statement)) return;
    done = true;
    db.Run(deletion);
  });
}

DeletionAfterStatement::~DeletionAfterStatement() { SetFileStepHook({}); }

TwoSavers::TwoSavers(const Site& site, const SaveStep& save) {
  for (int id = 0; id < 2; ++id) {
    Saver& saver = savers_[id];
    if (pipe(saver.requests) != 0 || pipe(saver.answers) != 0) throw EOSError("pipe", errno);
    saver.pid = fork();
    if (saver.pid == 0) {
      // A saver sees the end of its requests only once the parent alone can write them.
      for (int own_or_earlier = 0; own_or_earlier <= id; ++own_or_earlier) {
        close(savers_[own_or_earlier].requests[1]);
        close(savers_[own_or_earlier].answers[0]);
      }
      SaveOnRequest(site, id, saver.requests[0], saver.answers[1], save);
    }
    close(saver.requests[0]);
    close(saver.answers[1]);
  }
}

TwoSavers::~TwoSavers() {
  for (const Saver& saver : savers_) {
    close(saver.requests[1]);
    int status = 0;
    waitpid(saver.pid, &status, 0);
  }
}

void TwoSavers::Round(int round) {
  const char byte = static_cast<char>(round % 100);
  for (const Saver& saver : savers_) ASSERT_EQ(write(saver.requests[1], &byte, 1), 1);
  for (const Saver& saver : savers_) {
    char answer = 0;
    ASSERT_EQ(read(saver.answers[0], &answer, 1), 1);
  }
}

XmlDocument Definition(const std::string& body) {
  XmlDocument definition = XmlDocument::WithRoot("root");
  definition.Root().AddChild("body", body);
  return definition;
}

std::string Body(const XmlDocument& definition) { return definition.Root().Child("body").Text(); }

std::string Noise(unsigned seed, std::size_t size) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

}  // namespace rvx::test
