#include "provider/provider_fixture.h"

#include <random>

namespace rvx::test {
namespace {

std::string TextOf(const fs::path& file) { return FileExists(file) ? ReadFile(file) : ""; }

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
