#pragma once

#include <string>

#include "platform/files.h"
#include "platform/strings.h"
#include "support/agent_process.h"
#include "support/temp_folder.h"

namespace rvx::test {

/// The line that shows that a start has got past the instance lock.
inline constexpr const char* kStarted = "Getting FTP details";

/// A site's folder with nothing but settings: the program starts, and each of its cycles fails to find a database.
class BareSite : public TempFolder {
 public:
  /// `settings` are elements of qrprops.xml.
  explicit BareSite(const std::string& settings = {}) {
    WriteFile(*this / "qrprops.xml", "<root>" + settings + "<clientlogin>site</clientlogin><ftp>h,u,p</ftp></root>");
  }
};

}  // namespace rvx::test
