#pragma once

#include <gmock/gmock.h>
#include <sys/types.h>

#include <functional>

#include "data/all_or_nothing.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "support/recording_database.h"
#include "support/recording_dialogs.h"
#include "support/site.h"

namespace rvx::test {

/// A provider of the application "app" for the user "ann", with tracing on.
class ProviderSession {
 protected:
  explicit ProviderSession(TDBManager& manager);

  void SetRoles(const std::string& roles);
  void RestartTrace();
  std::string Trace() const;
  std::string Log() const;
  /// A path in the start folder, whose parent folder exists.
  fs::path InSite(const std::string& relative) const;

  RecordingDialogs dialogs;
  TDBManager& dbm;
  TGeneralFunctions& gf;
  TQrProvider provider;
  RemoteService& remote;
};

struct ConnectedSite {
  explicit ConnectedSite(Engine engine) : site(engine) {}

  Site site;
  Client client{site};
  TestDatabase& db = site.database();
};

class ProviderOnServer : public testing::TestWithParam<Engine>, protected ConnectedSite, protected ProviderSession {
 protected:
  ProviderOnServer() : ConnectedSite(GetParam()), ProviderSession(client.dbm()) {}
};

inline const auto kServers = testing::Values(Engine::Postgres, Engine::MariaDb, Engine::Sqlite);

struct RecordedConnection {
  RecordedConnection();

  WorkingFolder folder;
  RecordingDatabase database;
  TDBManager manager;
};

/// For the kinds of database that cannot run in a test, and for operations that need none.
class RecordedProvider : public testing::Test, protected RecordedConnection, protected ProviderSession {
 protected:
  RecordedProvider() : ProviderSession(manager) {}

  void SetKind(const std::string& kind) { dbm.Connection->DbType = kind; }
};

/// Runs `deletion` once, as soon as anything is traced to `trace` after a statement that begins with `statement`: a
/// deletion that commits between the statements of a read.
class DeletionAfterStatement {
 public:
  DeletionAfterStatement(TestDatabase& db, const fs::path& trace, std::string statement, std::string deletion);
  DeletionAfterStatement(const DeletionAfterStatement&) = delete;
  DeletionAfterStatement& operator=(const DeletionAfterStatement&) = delete;
  ~DeletionAfterStatement();
};

/// What each of TwoSavers runs on the parent's word: `id` is 0 or 1.
using SaveStep = std::function<void(TQrProvider& provider, int id, int round)>;

/// Two processes, each with a provider of the application "app" on `site`, that run `save` at once on the parent's
/// word. The first has a slow disk for the copies of definitions. A save that throws has lost to the other one.
class TwoSavers {
 public:
  TwoSavers(const Site& site, const SaveStep& save);
  TwoSavers(const TwoSavers&) = delete;
  TwoSavers& operator=(const TwoSavers&) = delete;
  ~TwoSavers();

  /// Both save once; returns when both are done.
  void Round(int round);

 private:
  struct Saver {
    int requests[2], answers[2];
    pid_t pid;
  };
  Saver savers_[2];
};

/// A definition whose root holds `body` as the text of its one element, and that text back.
XmlDocument Definition(const std::string& body);
std::string Body(const XmlDocument& definition);

/// Several chunks of every byte value, which differ with `seed` and do not compress.
std::string Noise(unsigned seed, std::size_t size = 70'000);

}  // namespace rvx::test
