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

/// The files of a listing that this cycle may fetch, handed out in order while places are left (see Places). A file
/// that is left to the copy of the agent for another range of sites takes a place too. A listing may hold hundreds of
/// thousands of names, so each is described only when it is handed out.
class DownloadBatch {
 public:
  struct Entry {
    std::string name;
    /// False for a file that another copy is to fetch.
    bool ours = true;
  };

  /// The context and the kind must outlive it.
  DownloadBatch(const TransferContext& context, const DownloadKind& kind, std::vector<Entry> entries, Places places)
      : context_(context), kind_(kind), entries_(std::move(entries)), places_(std::move(places)) {}

  /// Of the files that Next may hand out, valid while the batch is.
  std::vector<std::string_view> Names() const;
  /// Nothing once the places are taken or the listing is worked through. Valid until the next call.
  const IncomingFile* Next();
  /// Tells how the file that Next handed out fared.
  void Took(Fared fared) { places_.Took(current_.name, fared); }

 private:
  const TransferContext& context_;
  const DownloadKind& kind_;
  std::vector<Entry> entries_;
  Places places_;
  std::size_t next_ = 0;
  IncomingFile current_;
};

/// The batch of a listing. Names that cannot be used are reported; they and the `postponed` ones do not count toward
/// the limit. Nothing when the listing holds nothing for this site.
std::optional<DownloadBatch> ChooseDownloads(const TransferContext& context, const DownloadKind& kind,
                                             StringList listed, const std::set<std::string>& postponed);

}  // namespace rvx
