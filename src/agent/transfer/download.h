#pragma once

#include "agent/transfer/context.h"

namespace rvx {

/// Fetches what the server holds for this site, kind by kind. What fails with one file is reported, and the file stays
/// on the server for a later cycle. Any other failure throws.
void RunReceiveStage(const TransferContext& context);

}  // namespace rvx
