#include "provider/remote/service.h"

#include <fmt/core.h>

#include "foundation/session.h"
#include "platform/desktop.h"
#include "provider/lists.h"

namespace rvx {
namespace {

constexpr std::string_view kErrorTag = "<error>";

StringList Names(std::string_view list) { return list.empty() ? StringList() : Split(list, ","); }

std::string TextBefore(std::string_view text, char mark) {
  const std::size_t position = text.find(mark);
  return position == std::string_view::npos ? "" : std::string(text.substr(0, position));
}

/// What follows the first ">" and one character more, which stands for the line break after an error element.
std::string AfterClosingTag(std::string_view text) {
  text.remove_prefix(text.find('>') + 1);
  return std::string(text.substr(CharSize(text)));
}

}  // namespace

XmlDocument RemoteReply::Document() const {
  return text.empty() ? XmlDocument::WithoutRoot() : XmlDocument::Parse(text);
}

RemoteReply RemoteService::Call(const RemoteRequest& request, const StringList& values,
                                const std::vector<XmlNode>& nodes, const std::function<void()>& before_reply) {
  const XmlNode root = Build(request, values);
  for (const XmlNode& node : nodes) {
    if (node) root.AddCopy(node);
  }
  return Send(request, request.service, root, before_reply);
}

RemoteReply RemoteService::CallAgain(const RemoteRequest& request, const StringList& values) {
  const XmlNode root = Build(request, values);
  for (const std::string& name : Names(request.repeated)) root.AddCopy(root.Child(name));
  return Send(request, request.second_service.empty() ? request.service : request.second_service, root);
}

bool RemoteService::ServersDiffer() const { return gf_.structURL != gf_.dataURL; }

bool RemoteService::HasStructureServer() const { return ServersDiffer() && !IsBlank(gf_.structURL); }

XmlDocument RemoteService::CallForList(const RemoteRequest& request, const StringList& values) {
  XmlDocument list = Call(request, values).Document();
  if (ServersDiffer()) AddMissingEntries(list, CallAgain(request, values).Document());
  return list;
}

void RemoteService::CompleteList(const XmlDocument& list, const RemoteRequest& request, const StringList& values) {
  if (HasStructureServer()) AddMissingEntries(list, Call(request, values).Document());
}

void RemoteService::DebugMessage(std::string_view text) {
  if (text.starts_with(kErrorTag)) {
    TraceLines(AfterClosingTag(text.substr(kErrorTag.size())));
  } else {
    TraceLines(text);
  }
}

XmlNode RemoteService::Build(const RemoteRequest& request, const StringList& values) const {
  XmlNode root = XmlDocument::WithRoot("root").Root();
  std::size_t next = 0;
  root.SetAttribute("qrnapp", gf_.AppName);
  if (!request.session.empty()) root.SetAttribute(request.session, gf_.SessionId);
  for (const std::string& name : Names(request.before_trace)) root.SetAttribute(name, values.at(next++));
  root.SetAttribute("trace", gf_.DoDebug.Active() ? "true" : "false");
  for (const std::string& name : Names(request.after_trace)) root.SetAttribute(name, values.at(next++));
  for (const std::string& name : Names(request.elements)) root.AddChild(name, values.at(next++));
  return root;
}

RemoteReply RemoteService::Send(const RemoteRequest& request, std::string_view service, const XmlNode& root,
                                const std::function<void()>& before_reply) {
  if (request.keeps_request) xmlstg = root.Xml();
  if (!service.empty()) gf_.DoDebug.Msg(fmt::format(">>Calling {}", service));
  if (request.traces_request) gf_.DoDebug.Msg(xmlstg);
  if (before_reply) before_reply();

  if (request.reply_from == ReplyFrom::EmptiedWorkingText) s.clear();
  std::string own_text;
  std::string& reply = request.reply_from == ReplyFrom::OwnText ? own_text : s;
  TraceReply(request.reply_trace, reply);
  const bool failed = request.on_error != OnError::Ignore && reply.starts_with(kErrorTag);
  if (failed) ReportError(request.on_error, reply);
  return {.text = reply, .failed = failed};
}

void RemoteService::TraceReply(ReplyTrace rule, std::string& reply) {
  const bool tracing = gf_.DoDebug.Active();
  if (rule == ReplyTrace::ServerMessage || rule == ReplyTrace::ServerMessageAndRest) {
    msg = TextBefore(reply, '~');
    reply.erase(0, reply.find('~') + 1);
    if (tracing) DebugMessage(msg);
  }
  if (rule == ReplyTrace::ServerMessageAndRest || (rule == ReplyTrace::Whole && tracing)) DebugMessage(reply);
}

void RemoteService::ReportError(OnError rule, std::string& reply) {
  reply.erase(0, kErrorTag.size());
  msg = TextBefore(reply, '<');
  if (rule == OnError::Throw) throw Exception(msg);
  if (rule == OnError::Trace) return gf_.DoDebug.Msg(msg);
  if (rule == OnError::Show) return CurrentDialogs().ShowMessage(msg);

  reply = AfterClosingTag(reply);
  if (gf_.DoDebug.Active()) {
    CurrentDialogs().ShowMessage(msg);
    TraceLines(reply);
  } else if (rule == OnError::ShowDetails) {
    CurrentDialogs().ShowMessage(reply);
  } else if (!msg.starts_with('~')) {
    CurrentDialogs().ShowMessage(msg);
  }
}

void RemoteService::TraceLines(std::string_view text) {
  for (const std::string& line : SplitLines(text)) gf_.DoDebug.Msg(line);
}

}  // namespace rvx
