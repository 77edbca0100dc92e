#include "provider/lists.h"

#include <algorithm>
#include <unordered_set>

#include "data/dataset.h"

namespace rvx {

void AddEntries(const XmlNode& parent, TXDS& dataset, std::string_view sql, std::string_view text_column) {
  dataset.SetSqlText(sql);
  for (dataset.open(); !dataset.eof(); dataset.next()) {
    const XmlNode entry = parent.AddChild(dataset.fieldbyname("name").AsString());
    if (!text_column.empty()) entry.SetText(dataset.fieldbyname(text_column).AsString());
  }
  dataset.close();
}

void AddMissingEntries(const XmlDocument& list, const XmlDocument& other) {
  const XmlNode root = list.Root();
  if (!root) return;
  std::unordered_set<std::string> names;
  for (const XmlNode& entry : root.Children()) names.insert(entry.Name());
  for (const XmlNode& entry : other.Root().Children()) {
    if (names.insert(entry.Name()).second) root.AddChild(entry.Name(), entry.Text());
  }
}

}  // namespace rvx
