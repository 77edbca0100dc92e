#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/connection.h"
#include "platform/xml.h"

namespace rvx {

/// The connections in use, made from their definitions in qrapps.xml of the current directory.
class TPConnect {
 public:
  static constexpr const char* QRAPPS = "qrapps.xml";

  /// Creates a missing file. One that cannot be read gives a message box and asks the program to end.
  TPConnect();

  /// Makes the named record, or refreshes its password, and leaves it in Connection. A record without a known driver,
  /// as that of a name that the file lacks, sets ErrorStr. Throws when the file cannot be read.
  void AddConnection(std::string_view ConnectionName);
  /// The same for a connection that is served remotely, and so has no definition.
  void RemoteConnect(std::string_view ConnectionName);
  /// Matches in any case and without surrounding blanks. Null and -1 when there is none.
  TConnection* GetConnectionRecord(std::string_view ConnectionName, int& Index) const;
  TConnection* GetConnectionRecord(std::string_view ConnectionName) const;
  void RemoveConnection(std::string_view ConnectionName);

  TConnection* Connection = nullptr;
  std::vector<std::unique_ptr<TConnection>> Connections;
  std::string ErrorStr;
  /// The definitions as last read.
  XmlDocument xml;
  /// One definition, which replaces the file when it is set.
  XmlDocument conXML;

  // New records get these.
  TOnReConnectToDatabase ReConnectToDatabase;
  TXServerDate ServerDateTime;
  int dbtimeout = 0;

 private:
  void Reload();
  TConnection& NewRecord(std::string_view name);
};

}  // namespace rvx
