#pragma once

#include "agent/transfer/context.h"

namespace rvx {

/// Hands the outgoing folders to the server, kind by kind. What fails with one file is reported, and the file stays
/// for a later cycle. Any other failure throws.
void RunSendStage(const TransferContext& context);

}  // namespace rvx
