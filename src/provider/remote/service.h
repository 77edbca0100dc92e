#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/strings.h"
#include "platform/xml.h"
#include "provider/remote/request.h"

namespace rvx {

class TGeneralFunctions;

struct RemoteReply {
  /// Without a server message, and without what the error rule has consumed.
  std::string text;
  /// The reply was an error that the request does not throw.
  bool failed = false;

  /// An empty text gives a document without a root element; any other must be well-formed.
  XmlDocument Document() const;
};

/// Builds requests for the platform's web service, traces them and applies their reply rules. There is no transport:
/// nothing is sent, and the reply is whatever the working text `s` holds at that moment.
class RemoteService {
 public:
  explicit RemoteService(TGeneralFunctions& gf) : gf_(gf) {}

  /// Copies of `nodes` follow the request's elements; empty handles among them are left out. `before_reply` runs once
  /// the request is built and traced.
  RemoteReply Call(const RemoteRequest& request, const StringList& values = {}, const std::vector<XmlNode>& nodes = {},
                   const std::function<void()>& before_reply = {});
  /// The second form of `request`, with the same values as the first.
  RemoteReply CallAgain(const RemoteRequest& request, const StringList& values);

  /// True when structures and data come from different addresses, so that a list is asked for twice.
  bool ServersDiffer() const;
  /// True when, beyond that, the structures have an address at all.
  bool HasStructureServer() const;
  /// The list that `request` answers, completed by a second request where the servers differ.
  XmlDocument CallForList(const RemoteRequest& request, const StringList& values);
  /// Completes a local list from the structure server, if there is one.
  void CompleteList(const XmlDocument& list, const RemoteRequest& request, const StringList& values);

  /// Writes a text of the service to the trace, line by line, without a leading error element.
  void DebugMessage(std::string_view text);

  /// The working text. The reply rules read it, and leave their changes in it.
  std::string s;
  /// The text of the last request.
  std::string xmlstg;
  /// The last server message or error text.
  std::string msg;

 private:
  XmlNode Build(const RemoteRequest& request, const StringList& values) const;
  RemoteReply Send(const RemoteRequest& request, std::string_view service, const XmlNode& root,
                   const std::function<void()>& before_reply = {});
  void TraceReply(ReplyTrace rule, std::string& reply);
  void ReportError(OnError rule, std::string& reply);
  void TraceLines(std::string_view text);

  TGeneralFunctions& gf_;
};

}  // namespace rvx
