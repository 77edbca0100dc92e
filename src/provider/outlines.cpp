// TQrProvider: lists that come out of a definition.

#include "provider/lists.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/remote/structures.h"

namespace rvx {

XmlDocument TQrProvider::GetAllPages(const std::string& /*sname*/) {
  if (state_->gf.RemoteLogin) return RemoteGetStructure(*state_, "qrprops", "pageorder", "", "");
  return GetStructure("qrprops", "pageorder", "", "");
}

XmlDocument TQrProvider::GetTStructComp(const std::string& name, const std::string& cname) {
  if (state_->gf.RemoteLogin) {
    const RemoteReply reply = state_->remote.Call(requests::kGetTStructComp, {name, cname});
    return reply.failed ? XmlDocument() : reply.Document();
  }
  XmlDocument list = BareRoot();
  for (const XmlNode& component : GetStructure("tstructs", name, "", "").Root().Children()) {
    const std::string category = component.Attribute("cat");
    if (!cname.empty() && category != cname) continue;
    const XmlNode entry = list.Root().AddChild(component.Name(), component.Child("a2").Text());
    entry.SetAttribute("cat", category);
    if (cname == "field") entry.SetAttribute("ftype", component.Child("a3").Text());
    if (category == "dc") entry.SetAttribute("grid", component.Child("a6").Text());
  }
  return list;
}

}  // namespace rvx
