// TQrProvider: roles and their grants.

#include <fmt/core.h>

#include "data/all_or_nothing.h"
#include "data/db_manager.h"
#include "foundation/text.h"
#include "platform/files.h"
#include "provider/lists.h"
#include "provider/provider.h"
#include "provider/provider_state.h"
#include "provider/remote/requests.h"
#include "provider/role_filter.h"

namespace rvx {

void TQrProvider::SetRoles(const std::string& sname, const std::string& filename, const std::string& rolename) {
  if (state_->gf.RemoteLogin) {
    state_->remote.Call(requests::kSetRoles, {sname, rolename, filename.empty() ? "" : UploadFile("roles", filename)});
    return;
  }
  const std::string where = "rolename =" + state_->Literal(rolename);
  const std::unique_ptr<TXDS> dataset = state_->NewDataset();
  dataset->Submit("rolename", rolename, "c");
  dataset->Submit("blobno", "1", "n");
  dataset->Submit("updatedon", state_->ServerStamp(), "c");

  AllOrNothing save(dbm);
  // The further rows of a long access definition must keep their numbers.
  dataset->AddOrEdit(sname, where + " and (blobno=1 or blobno is null)");
  if (!filename.empty()) dbm.WriteMemo("roleaccess", sname, where, LocalPath(filename));
  save.Commit();
}

void TQrProvider::SavetoUserAccess(const std::string& sname, const std::string& stype) {
  const std::unique_ptr<TXDS> dataset = state_->NewDataset();
  for (const std::string& role : LeadingFields(state_->gf.userroles)) {
    if (role == kDefaultRole) continue;
    const std::string sql = fmt::format("insert into qruseraccess(rname,sname,stype,blobno) values ({},{},{},'1')",
                                        state_->Literal(role), state_->Literal(sname), state_->Literal(stype));
    const Failure failure = state_->Attempt("SavetoUserAccess", [&] {
      if (state_->gf.RemoteLogin) {
        OpenBuffered(*dataset, sql);
      } else {
        PrepareBuffered(*dataset, sql).Execute();
      }
    });
    state_->gf.DoDebug.Msg("Firing SQL " + sql + (failure ? " <error> " + *failure : " <OK>"));
  }
}

void TQrProvider::RemoteSetUserGroups(const std::string& grpno, const std::string& grpName, const std::string& roles) {
  state_->remote.Call(requests::kSetUserGroups, {"qrusergroups", grpno, grpName, roles});
}

void TQrProvider::RemoteSetUsers(const XmlNode& n) { state_->remote.Call(requests::kSetUsers, {}, {n}); }

std::string TQrProvider::SaveRoles(const std::string& XML) {
  XmlDocument::Parse(XML);
  return "";
}

}  // namespace rvx
