#pragma once

#include "platform/files.h"

namespace rvx {

/// The folders that the agent shares with the platform's other components.
struct FolderTree {
  /// Creates the folders that are missing. One that cannot be made shows later, as failed transfers.
  void Create() const;

  fs::path start;

  fs::path trace = start / "trace/rvx/";
  /// Ours alone: the ping file, unfinished downloads, and the notes that let interrupted work be finished.
  fs::path temp = start / "temp/";

  fs::path sendpath = start / "sendpkts/";
  fs::path SendImgPath = sendpath / "images/";
  fs::path SendAttachPath = sendpath / "attachments/";
  fs::path SendFileAttachPath = sendpath / "fileattachments/";

  fs::path recvpath = start / "recvpkts/";
  fs::path RecvImgPath = recvpath / "images/";
  fs::path RecvAttachPath = recvpath / "attachments/";
  fs::path RecvFileAttachPath = recvpath / "fileattachments/";
  /// Traces of failed packets: those waiting to be sent, and those sent.
  fs::path sendfailedpktspath = recvpath / "log/";
  fs::path recvtracepath = sendfailedpktspath / "trace/";

  fs::path recvpatchpath = start / "recvpatches/";
  fs::path PatchesLogPath = recvpatchpath / "log/";
  fs::path structspath = start / "structs/";
  fs::path StructsLogPath = structspath / "log/";

  /// Markers of this site's packets that arrived empty elsewhere.
  fs::path lostpath = start / "lost/";
  /// Markers of packets that arrived empty here.
  fs::path emptypath = start / "empty/";
  fs::path failpath = start / "fail/";
};

/// One folder of any tree.
using Folder = fs::path FolderTree::*;

}  // namespace rvx
