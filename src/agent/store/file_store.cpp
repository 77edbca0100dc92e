#include "agent/store/file_store.h"

#include <fmt/core.h>

namespace rvx {

std::string RemoteFolder::Text(std::string_view separator) const {
  std::string text = "quarne";
  text += separator;
  for (const std::string& word : words) text.append(word).append(separator);
  return text;
}

std::string RemotePath::Text(std::string_view separator) const {
  if (!IsPlainFileName(name) || Contains(name, separator)) {
    throw StoreError(fmt::format("\"{}\" cannot be the name of a file on the server.", name));
  }
  return folder.Text(separator) + name;
}

}  // namespace rvx
