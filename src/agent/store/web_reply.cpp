#include "agent/store/web_reply.h"

#include <fmt/core.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "agent/store/file_store.h"
#include "platform/net/base64.h"

namespace rvx {
namespace {

using nlohmann::json;

constexpr std::size_t kNone = std::string_view::npos;

[[noreturn]] void FailUnreadable(std::string_view reply) {
  std::string start = CopyChars(reply.substr(0, 400), 1, 100);
  std::replace_if(
      start.begin(), start.end(), [](char c) { return IsBlank(c); }, ' ');
  throw StoreError("The reply of the web service cannot be read: " + start);
}

/// A discarded value when the text is no JSON.
json Parse(std::string_view text) { return json::parse(text, nullptr, false); }

/// Bytes that are not UTF-8 would make the whole reply unreadable for the sake of one name.
json ParseReply(std::string_view reply) {
  return IsValidUtf8(reply) ? Parse(reply) : Parse(EncodeUtf8(DecodeUtf8(reply)));
}

std::string ResultOf(json envelope, std::string_view reply) {
  if (!envelope.is_object()) FailUnreadable(reply);
  const auto result = envelope.find("result");
  if (result == envelope.end()) return {};
  if (!result->is_array() || result->empty() || !result->front().is_string()) FailUnreadable(reply);
  return std::move(result->front().get_ref<std::string&>());
}

std::optional<std::string> TakeMember(json& object, const std::string& name, std::string_view reply) {
  const auto member = object.find(name);
  if (member == object.end() || member->is_null()) return std::nullopt;
  if (!member->is_string()) FailUnreadable(reply);
  return std::move(member->get_ref<std::string&>());
}

/// The inner object of a reply that names no error.
json InnerObject(std::string_view reply) {
  if (reply.empty()) return json::object();
  json inner = Parse(ResultOf(ParseReply(reply), reply));
  if (inner.is_discarded()) return json::object();
  if (!inner.is_object()) FailUnreadable(reply);
  const std::string error = TakeMember(inner, "error", reply).value_or("");
  if (!error.empty()) throw StoreError(error);
  return inner;
}

/// The text of the inner member "file" where it lies in the reply, still escaped twice. Parsing it along with the rest
/// would hold it in memory four times over. Nothing when the reply is not written in the usual way.
std::optional<std::string_view> EscapedFileText(std::string_view reply) {
  constexpr std::string_view kName = R"(\"file\")";
  const std::size_t name = reply.find(kName);
  if (name == kNone) return std::nullopt;
  const std::size_t opening = reply.find('"', name + kName.size());
  if (opening == kNone) return std::nullopt;
  const std::size_t closing = reply.find('"', opening + 1);
  if (closing == kNone || reply[closing - 1] != '\\') return std::nullopt;

  // With a mark in its place, the parser checks the rest and confirms that we found the right text.
  const std::string rest = fmt::format("{}@{}", reply.substr(0, opening + 1), reply.substr(closing - 1));
  if (Parse(rest).is_discarded() || MemberOfReply(rest, "file") != "@") return std::nullopt;
  return reply.substr(opening + 1, closing - opening - 2);
}

/// About 64 KB from the start of `text`, without cutting an escape in two.
std::string_view FirstSlice(std::string_view text) {
  constexpr std::size_t kLongestEscape = 12;
  std::size_t end = 64 * 1024;
  for (; end < text.size(); ++end) {
    const bool starts_escape = text[end] == '\\' && text[end - 1] != '\\';
    if (starts_escape || !Contains(text.substr(end - kLongestEscape, kLongestEscape), "\\")) break;
  }
  return text.substr(0, end);
}

std::string Unescaped(std::string_view text) {
  if (!Contains(text, "\\")) return std::string(text);
  json parsed = Parse(fmt::format("\"{}\"", text));
  if (!parsed.is_string()) FailUnreadable(text);
  return std::move(parsed.get_ref<std::string&>());
}

}  // namespace

std::string StatusResultOf(std::string_view reply) {
  json envelope = ParseReply(reply);
  return envelope.is_discarded() ? "" : ResultOf(std::move(envelope), reply);
}

void CheckReply(std::string_view reply) { InnerObject(reply); }

std::optional<std::string> MemberOfReply(std::string_view reply, const std::string& name) {
  json inner = InnerObject(reply);
  return TakeMember(inner, name, reply);
}

bool SaveFileOfReply(std::string_view reply, File& target) {
  std::optional<std::string_view> rest = EscapedFileText(reply);
  if (!rest) {
    const std::optional<std::string> text = MemberOfReply(reply, "file");
    if (text) target.Write(DecodeBase64(*text));
    return text.has_value();
  }
  Base64Decoder decoder;
  while (!rest->empty()) {
    const std::string_view slice = FirstSlice(*rest);
    target.Write(decoder.Add(Unescaped(Unescaped(slice))));
    rest->remove_prefix(slice.size());
  }
  target.Write(decoder.Finish());
  return true;
}

}  // namespace rvx
