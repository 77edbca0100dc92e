#pragma once

// The replies of the web service: a JSON object whose "result" array starts with a text, which for most calls is a
// JSON object again. Each function throws StoreError for an unreadable reply.

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace rvx {

/// The result text of a status report. A reply that is no JSON counts as empty.
std::string StatusResultOf(std::string_view reply);

/// Throws the error that the reply names, if any; so do the functions below.
void CheckReply(std::string_view reply);
/// A text member of the inner object.
std::optional<std::string> MemberOfReply(std::string_view reply, const std::string& name);
/// Decodes the reply's file into `target`, with no further copy of it in memory. False when it holds none.
bool SaveFileOfReply(std::string_view reply, File& target);

}  // namespace rvx
