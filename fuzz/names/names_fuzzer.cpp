// The names of a server's listing, one a line. Whatever is chosen for download must land in the folder of its kind.

#include <cstdlib>

#include "agent/packet_names.h"
#include "agent/store/http_store.h"
#include "agent/transfer/download_batch.h"
#include "data/db_manager.h"
#include "fuzz.h"

namespace rvx {
namespace {

void Ignore(const std::string&) {}

void Check(const TransferContext& context, const DownloadKind& kind, const IncomingFile& file) {
  const fs::path folder = (context.folders.*kind.folder / "").lexically_normal();
  const fs::path target = file.target.lexically_normal();
  if (!IsPlainFileName(file.name) || !IsPlainFileName(target.filename().native())) std::abort();
  if (!target.native().starts_with(folder.native())) std::abort();
  if (kind.row == DownloadKind::Row::Attachment) AttachmentRecord::FromName(file.name, context.site_width);
}

}  // namespace

void Fuzz(std::string_view input) {
  static TDBManager dbm;
  static TConnection never_opened{};
  dbm.Connection = &never_opened;
  static StatusTables tables(dbm, false, Ignore);
  static WebService service({}, Ignore);
  static HttpStore store(service);
  static const FolderTree folders{.start = "site"};
  if (input.empty()) return;

  const int mode = static_cast<unsigned char>(input.front());
  Settings settings;
  settings.IsHttp = (mode & 1) != 0;
  settings.qrmulsite = (mode & 2) != 0;
  settings.Esiteno = 50;
  const TransferContext context{settings, folders, store, service, tables, 1, mode / 4 % 5, Ignore};
  for (const DownloadKind& kind : DownloadKinds()) {
    const auto batch = ChooseDownloads(context, kind, Split(input.substr(1), "\n"), {});
    for (const IncomingFile& file : batch.value_or(std::vector<IncomingFile>())) Check(context, kind, file);
  }
}

}  // namespace rvx
