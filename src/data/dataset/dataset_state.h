#pragma once

#include <memory>
#include <optional>
#include <set>

#include "data/dataset/buffered_back_end.h"
#include "data/dataset/database_link.h"
#include "data/dataset/query_back_end.h"
#include "data/dataset/remote_back_end.h"
#include "data/dataset/submitted_row.h"
#include "data/value_holders.h"

namespace rvx {

/// The collaborators of one TXDS.
struct DatasetState {
  DatasetState(TConnection& connection, TGeneralFunctions& gf)
      : link(connection, gf), xfield(gf, connection), XParam(gf, connection) {}

  // These throw when the dataset has no back end for the operation.
  QueryBackEnd& Query();
  BackEnd& Statements();
  BackEnd& Rows();

  DatabaseLink link;
  SubmittedRow submitted{link};
  /// The connection's list of its datasets.
  std::shared_ptr<std::set<TXDS*>> datasets = link.connection.datasets;
  TXField xfield;
  TXParam XParam;

  std::optional<QueryBackEnd> query;
  std::optional<BufferedBackEnd> buffered;
  std::optional<RemoteBackEnd> remote;
};

}  // namespace rvx
