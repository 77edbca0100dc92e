#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/dataset.h"
#include "foundation/session.h"
#include "platform/leftovers.h"
#include "provider/remote/service.h"
#include "provider/structure_cache.h"

namespace rvx {

class TDBManager;

/// The message of a failure that has been logged; nothing after a success.
using Failure = std::optional<std::string>;

/// What the operations of one TQrProvider share.
struct ProviderState {
  explicit ProviderState(TDBManager& manager);

  const std::string& DbType() const;
  /// `text` as an SQL literal of the connected database.
  std::string Literal(std::string_view text) const;
  /// The database's lower-case function applied to `expression`.
  std::string Lower(std::string_view expression) const;
  /// `column`, `equals` and the literal of `text`. An empty text matches null as well, for rows store it so.
  std::string Equals(std::string_view column, std::string_view text, std::string_view equals = "=") const;
  /// A literal to compare with a lower-cased column.
  std::string LowerLiteral(std::string_view text) const;
  /// The server's time, as the definition tables store it.
  std::string ServerStamp() const;

  std::unique_ptr<TXDS> NewDataset() const;
  /// For work whose failure the provider swallows: on some databases a failed statement would otherwise spoil the
  /// transaction that the caller has open. The failure is thrown on.
  void SparingTransaction(const std::function<void()>& work) const;
  /// Runs `work` that way, and logs a failure under `operation` instead of throwing it.
  Failure Attempt(std::string_view operation, const std::function<void()>& work) const;

  /// The folder of that name in the start folder, created when it is missing. The provider counts as a writer of the
  /// folder "temp" from the first time it names it.
  std::filesystem::path Folder(std::string_view name) const;
  void LogFailure(std::string_view operation, std::string_view message) const;

  TDBManager& dbm;
  TGeneralFunctions& gf;
  /// For the queries on the definition tables and for row writes.
  const std::unique_ptr<TXDS> x;
  /// For statements.
  const std::unique_ptr<TXDS> q;
  /// For work through a client dataset.
  const std::unique_ptr<TXDS> forcds;
  RemoteService remote;
  /// Registers the provider as a writer of the folder "temp", whose scratch files killed providers leave.
  mutable FolderWriting temp_writing;
  StructureCache cache;
  /// The last structure that was read came from the cache.
  bool readlocal = false;
  /// The stamp of the last save, when that was a local one.
  std::string servertime;
  /// The stamps of the row that IsStructExists last found.
  std::string CreatedOn, CreatedBy, ImportedOn, ImportedBy;
};

/// Closes `dataset` and runs `sql`, which returns no rows.
void Execute(TXDS& dataset, std::string_view sql);
/// Closes `dataset`, switches it to buffered mode and gives its client dataset the command `sql`.
TClientDataSet& PrepareBuffered(TXDS& dataset, std::string_view sql);
/// The same, and opens it.
TClientDataSet& OpenBuffered(TXDS& dataset, std::string_view sql);

}  // namespace rvx
