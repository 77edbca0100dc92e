#pragma once

#include <string_view>

namespace rvx {

/// Where the reply to a request is read from.
enum class ReplyFrom {
  /// The provider's working text, as it stands.
  WorkingText,
  /// The working text, emptied first.
  EmptiedWorkingText,
  /// A text of the request's own, which is always empty.
  OwnText,
};

/// What of a reply goes to the trace.
enum class ReplyTrace {
  Nothing,
  Whole,
  /// The text before the first "~" is a message of the server: it is traced and cut off.
  ServerMessage,
  ServerMessageAndRest,
};

/// What becomes of a reply that begins with "<error>".
enum class OnError {
  Throw,
  /// It is a reply like any other.
  Ignore,
  /// The error text goes to the trace.
  Trace,
  /// The error text goes to a message box.
  Show,
  /// While tracing, the error text is shown and what follows its element is traced. Otherwise what follows is shown.
  ShowDetails,
  /// While tracing, the same. Otherwise the error text is shown, unless it begins with "~".
  ShowUnlessMuted,
};

/// One request to the web service. Lists of names are separated by commas; a call gives their values in the order
/// `before_trace`, `after_trace`, `elements`.
struct RemoteRequest {
  /// The trace line after ">>Calling "; no line when empty.
  std::string_view service;
  /// The attribute that carries the session's id; none when empty.
  std::string_view session = "sessionid";
  /// Attributes of the root, on either side of its attribute `trace`.
  std::string_view before_trace = {};
  std::string_view after_trace = {};
  std::string_view elements = {};

  /// The request text is a trace line too.
  bool traces_request = false;
  /// False leaves the text of the previous request in place.
  bool keeps_request = true;
  ReplyFrom reply_from = ReplyFrom::WorkingText;
  ReplyTrace reply_trace = ReplyTrace::Whole;
  OnError on_error = OnError::Throw;

  /// The elements that a second request appends once more, and its trace line where that differs.
  std::string_view repeated = {};
  std::string_view second_service = {};
};

}  // namespace rvx
