#include "agent/folder_tree.h"

namespace rvx {

void FolderTree::Create() const {
  const fs::path leaves[] = {trace,
                             temp,
                             SendImgPath,
                             SendAttachPath,
                             SendFileAttachPath,
                             recvpath / "xml",
                             recvtracepath,
                             RecvImgPath / "imgs",
                             RecvImgPath / "log",
                             RecvAttachPath / "attach",
                             RecvAttachPath / "log",
                             RecvFileAttachPath / "attach",
                             RecvFileAttachPath / "log",
                             PatchesLogPath,
                             structspath / "xml",
                             StructsLogPath,
                             lostpath,
                             emptypath,
                             failpath};
  for (const fs::path& folder : leaves) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
  }
}

}  // namespace rvx
