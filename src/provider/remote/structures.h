#pragma once

// Definitions in a remote login.

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/xml.h"

namespace rvx {

struct ProviderState;

Exception StructureNotAvailable(std::string_view sname, std::string_view name);

XmlDocument RemoteGetAllStructures(ProviderState& state, const std::string& sname);
/// From the cache, or else from the service and into the cache. Throws StructureNotAvailable for a transaction
/// definition or a view that the service answers with the bare root.
XmlDocument RemoteGetStructure(ProviderState& state, const std::string& sname, const std::string& name,
                               const std::string& caption, std::string uname);
/// Answers the reply. The definition's text passes through the working text, and so is that reply.
std::string RemoteSetStructure(ProviderState& state, const std::string& sname, const std::string& name,
                               const std::string& caption, const std::string& uname, const XmlDocument& xml);

}  // namespace rvx
