#pragma once

#include <string>
#include <string_view>

#include "provider/provider.h"

namespace rvx {

/// A value of a page's header: its column, its attribute in the definition's root, and where the provider keeps it.
struct PageHeaderField {
  std::string_view column;
  std::string_view attribute;
  std::string TQrProvider::*field;
};

/// The form type comes last, because only the reader without a user takes it.
constexpr PageHeaderField kPageHeader[] = {
    {"name", "name", &TQrProvider::GetPageName},        {"caption", "caption", &TQrProvider::GetPageCaption},
    {"img", "img", &TQrProvider::GetPageImg},           {"visible", "visible", &TQrProvider::GetPageVisible},
    {"type", "type", &TQrProvider::PageType},           {"ordno", "ordno", &TQrProvider::PageOrdNo},
    {"levelno", "levelno", &TQrProvider::PageLevelNo},  {"parent", "parent", &TQrProvider::PageParent},
    {"pagetype", "pgtype", &TQrProvider::PageFormType},
};

/// What a page that was not found leaves empty.
inline void ClearPageHeader(TQrProvider& provider) {
  provider.GetPageName = provider.GetPageCaption = provider.GetPageImg = provider.GetPageVisible = "";
}

/// The menu as the signed-in user may see it. Throws when their roles grant no page.
XmlDocument BuildPageOrder(ProviderState& state);

}  // namespace rvx
