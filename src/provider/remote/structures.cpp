#include "provider/remote/structures.h"

#include <fmt/core.h>

#include "provider/provider_state.h"
#include "provider/remote/requests.h"

namespace rvx {
namespace {

XmlDocument AskForStructure(RemoteService& remote, const StringList& values) {
  XmlDocument definition = remote.Call(requests::kGetStructure, values).Document();
  const XmlNode root = definition.Root();
  if (root.FirstChild() || !IsBlank(root.Text())) return definition;
  return remote.CallAgain(requests::kGetStructure, values).Document();
}

bool MustExist(std::string_view sname) { return sname == "tstructs" || sname == "iviews" || sname == "lviews"; }

}  // namespace

Exception StructureNotAvailable(std::string_view sname, std::string_view name) {
  return Exception(fmt::format("{} [{}] is not available...", sname, name));
}

XmlDocument RemoteGetAllStructures(ProviderState& state, const std::string& sname) {
  return state.remote.CallForList(requests::kGetAllStructures, {sname, state.gf.userroles});
}

XmlDocument RemoteGetStructure(ProviderState& state, const std::string& sname, const std::string& name,
                               const std::string& caption, std::string uname) {
  state.readlocal = false;
  if (sname == "lviews") uname = state.gf.username;
  const std::string file = name + "." + sname + (uname.empty() ? "" : "." + uname);
  if (XmlDocument cached = state.cache.Load(file, name)) {
    state.readlocal = true;
    return cached;
  }
  XmlDocument definition = name == "pageorder" ? RemoteGetAllStructures(state, "qrpages")
                                               : AskForStructure(state.remote, {sname, name, caption, uname});
  // No reply at all says as much as the bare root, and leaves nothing to cache.
  const XmlNode root = definition.Root();
  if (MustExist(sname) && (!root || root.Xml() == "<root/>")) throw StructureNotAvailable(sname, name);
  if (!root) return definition;
  try {
    state.cache.Store(file, definition);
  } catch (const Exception& failure) {
    // The definition has come, and the next read only asks for it again.
    state.LogFailure("GetStructure", failure.what());
  }
  return definition;
}

std::string RemoteSetStructure(ProviderState& state, const std::string& sname, const std::string& name,
                               const std::string& caption, const std::string& uname, const XmlDocument& xml) {
  state.remote.s = xml.Xml();
  return state.remote.Call(requests::kSetStructure, {sname, name, caption, uname, state.remote.s}).text;
}

}  // namespace rvx
