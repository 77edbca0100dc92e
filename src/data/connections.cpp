#include "data/connections.h"

#include "platform/desktop.h"
#include "platform/files.h"

namespace rvx {

TPConnect::TPConnect() {
  if (!FileExists(QRAPPS)) XmlDocument::WithRoot("connections").Save(QRAPPS);
  try {
    Reload();
  } catch (const Exception& failure) {
    CurrentDialogs().ShowMessage(failure.what());
    CurrentEventPump().Terminate();
  }
}

void TPConnect::Reload() {
  if (FileExists(QRAPPS)) xml = XmlDocument::Load(QRAPPS);
}

TConnection& TPConnect::NewRecord(std::string_view name) {
  Connection = Connections.emplace_back(std::make_unique<TConnection>()).get();
  Connection->ConnectionName = name;
  return *Connection;
}

void TPConnect::AddConnection(std::string_view ConnectionName) {
  if (conXML) {
    xml = conXML;
  } else {
    Reload();
  }
  const XmlNode definition = conXML ? xml.Root() : xml.Root().Child(ConnectionName);
  const auto text = [&](std::string_view name) { return definition.Child(name).Text(); };

  Connection = GetConnectionRecord(ConnectionName);
  if (Connection == nullptr) {
    TConnection& record = NewRecord(ConnectionName);
    record.DbUser = text("dbuser");
    record.ProjectName = LowerCase(record.DbUser);
    record.DbType = LowerCase(text("db"));
    record.MsDBverno = Trim(text("version"));
    record.DbName = LowerCase(text("dbcon"));
    record.Driver = LowerCase(text("driver"));
    record.ServerDateTime = ServerDateTime;
    record.ReConnectToDatabase = ReConnectToDatabase;
    if (record.Driver == "ado") record.dbtimeout = dbtimeout;
    if (record.Driver != "ado" && record.Driver != "dbx") ErrorStr = "Improper Driver";
  }
  Connection->PWord = text("pwd");
}

void TPConnect::RemoteConnect(std::string_view ConnectionName) {
  Reload();
  Connection = GetConnectionRecord(ConnectionName);
  if (Connection == nullptr) NewRecord(ConnectionName);
}

TConnection* TPConnect::GetConnectionRecord(std::string_view ConnectionName, int& Index) const {
  Index = 0;
  for (const auto& record : Connections) {
    if (SameText(TrimView(record->ConnectionName), TrimView(ConnectionName))) return record.get();
    ++Index;
  }
  Index = -1;
  return nullptr;
}

TConnection* TPConnect::GetConnectionRecord(std::string_view ConnectionName) const {
  int ignored = 0;
  return GetConnectionRecord(ConnectionName, ignored);
}

void TPConnect::RemoveConnection(std::string_view ConnectionName) {
  int index = 0;
  if (GetConnectionRecord(ConnectionName, index) == nullptr) return;
  Connections.erase(Connections.begin() + index);
  Connection = nullptr;
}

}  // namespace rvx
