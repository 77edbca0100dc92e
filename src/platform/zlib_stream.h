#pragma once

// zlib streams (RFC 1950), worked piece by piece in fixed memory.

#include <functional>
#include <string_view>

#include "platform/error.h"

namespace rvx {

/// Data that is not a whole compressed stream, or is too large to become one.
class ECompressError : public Exception {
 public:
  using Exception::Exception;
};

/// Answers the next piece, which stays valid until the next call and is below 4 GiB. Empty at the end.
using ByteSource = std::function<std::string_view()>;
using ByteSink = std::function<void(std::string_view)>;

/// Compresses at the default level.
void Deflate(const ByteSource& source, const ByteSink& sink);
/// Stops at the end of the stream. Throws ECompressError when it is corrupt, cut short or fails its check value;
/// what could be decoded has reached `sink` by then.
void Inflate(const ByteSource& source, const ByteSink& sink);

}  // namespace rvx
