#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "agent/transfer/context.h"
#include "agent/transfer/download_kinds.h"

namespace rvx {

/// A listed file whose name has been checked.
struct IncomingFile {
  std::string name;
  /// Where the component that reads it looks for it.
  fs::path target;
  bool compressed = false;
};

/// True when the packet's sending site lies in the range of multi-site mode. Throws when it is no number.
bool IsSiteInRange(std::string_view base, const Settings& settings, int site_width);

/// The files of a listing that this cycle is to fetch, in order. Names that cannot be used are reported; they and the
/// `postponed` ones do not count toward the limit. Nothing when the listing holds nothing for this site.
std::optional<std::vector<IncomingFile>> ChooseDownloads(const TransferContext& context, const DownloadKind& kind,
                                                         StringList listed, const std::set<std::string>& postponed);

}  // namespace rvx
