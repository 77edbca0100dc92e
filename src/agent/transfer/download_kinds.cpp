#include "agent/transfer/download_kinds.h"

namespace rvx {
namespace {

using Content = DownloadKind::Content;
using Row = DownloadKind::Row;

RemoteFolder From(StringList words) { return {std::move(words)}; }

constexpr std::string_view kNoPackets = "No packets to receive";

constexpr DownloadKind kKinds[] = {
    {.tag = "packets",
     .content = Content::Packet,
     .row = Row::Packet,
     .source =
         [](const std::string& site) {
           return From({site, "send"});
         },
     .folder = &FolderTree::recvpath,
     .subfolder = "xml",
     .verbose = true,
     .ftp = {"ReceivePacketsFTP", "No data packets to receive.", "FTP"},
     .http = {"ReceivePacketsHTTP", kNoPackets, "Server"}},

    {.tag = "images",
     .content = Content::Attachment,
     .source =
         [](const std::string& site) {
           return From({site, "send", "images"});
         },
     .folder = &FolderTree::RecvImgPath,
     .subfolder = "imgs",
     .ftp = {"ReceiveImagesFTP", "No images to receive.", "FTP"},
     .http = {"ReceiveImagesHTTP", kNoPackets, "server"}},

    {.tag = "attachments",
     .content = Content::Attachment,
     .source =
         [](const std::string& site) {
           return From({site, "send", "attachments"});
         },
     .folder = &FolderTree::RecvAttachPath,
     .subfolder = "attach",
     .ftp = {"ReceiveAttachmentsFTP", "No attachements to receive", "FTP"},
     .http = {"ReceiveAttachmentsHTTP", kNoPackets, "Server"}},

    {.tag = "fileattachments",
     .content = Content::Attachment,
     .row = Row::Attachment,
     .source =
         [](const std::string& site) {
           return From({site, "send", "fileattachments"});
         },
     .folder = &FolderTree::RecvFileAttachPath,
     .subfolder = "attach",
     .ftp = {"ReceiveFileAttachmentsFTP", "No file attachments to receive.", "FTP"},
     .http = {"ReceiveFileAttachmentsHTTP", kNoPackets, "Server"}},

    {.tag = "lost",
     .content = Content::LostMarker,
     .source = [](const std::string&) { return From({"lost"}); },
     .folder = &FolderTree::lostpath,
     .ftp = {"ReceiveLostPacketsFTP", "No Lost packets to receive.", "FTP"},
     .http = {"ReceiveLostPacketsHTTP", kNoPackets, "Server"}},

    {.tag = "patches",
     .content = Content::Patch,
     .source =
         [](const std::string& site) {
           return From({"patches", site});
         },
     .mask = "*.sql",
     .folder = &FolderTree::recvpatchpath,
     .ftp = {"ReceivePatchesFTP", "No patches to receive."},
     .http = {"ReceivePatchesHTTP", kNoPackets}},

    {.tag = "structs",
     .content = Content::Structure,
     .source =
         [](const std::string& site) {
           return From({"structs", site});
         },
     .mask = "*.*",
     .folder = &FolderTree::structspath,
     .verbose = true,
     .ftp = {"ReceiveStructsFTP", "No structures to receive.", "FTP"},
     .http = {"ReceiveStructsHTTP", kNoPackets, "Server"}},
};

}  // namespace

std::span<const DownloadKind> DownloadKinds() { return kKinds; }

}  // namespace rvx
