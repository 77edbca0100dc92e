#include "platform/sql/adapters/login_route.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/numbers.h"

namespace rvx {
namespace {

/// Reads "host", "host:port" and "[address]:port". A bare IPv6 address has no port.
ServerLogin ReadAddress(std::string_view address) {
  ServerLogin login;
  address = TrimView(address);
  const std::size_t colon = address.rfind(':');
  const bool has_port = colon != std::string_view::npos && IsDigits(address.substr(colon + 1)) &&
                        (address.find(':') == colon || address[colon - 1] == ']');
  if (has_port) {
    login.port = TryStrToInt(address.substr(colon + 1)).value_or(0);
    if (login.port < 1 || login.port > 65535) throw SqlError(fmt::format("The port of \"{}\" is not valid", address));
    address = address.substr(0, colon);
  }
  const bool bracketed = address.starts_with('[') && address.ends_with(']');
  login.host = bracketed ? address.substr(1, address.size() - 2) : address;
  return login;
}

/// Empty for an empty value.
std::string Pair(std::string_view key, std::string_view value) {
  return value.empty() ? "" : fmt::format("{}={};", key, OdbcStringValue(value));
}

bool IsRegistered(std::string_view source, const OdbcSetup& setup) {
  return std::ranges::any_of(setup.sources, [&](const std::string& name) { return SameText(name, source); });
}

/// The last by name of those that hold `word`, which among versions of one driver is the newest; empty for none.
std::string FindDriver(std::string_view word, const OdbcSetup& setup) {
  std::string found;
  for (const std::string& name : setup.drivers) {
    if (ContainsText(name, word)) found = std::max(found, name);
  }
  return found;
}

std::string SqlServerPairs(const ConnectionString& settings, const OdbcSetup& setup) {
  std::string driver = FindDriver("SQL Server", setup);
  if (driver.empty()) driver = FindDriver("FreeTDS", setup);
  if (driver.empty()) {
    throw SqlError(fmt::format("Provider {} cannot be found: \"{}\" is no ODBC source, and no driver is installed",
                               settings["Provider"], settings["Data Source"]));
  }
  const ServerLogin server = ReadAddress(settings["Data Source"]);
  return Pair("DRIVER", driver) +
         Pair("SERVER", server.port == 0 ? server.host : fmt::format("{},{}", server.host, server.port));
}

}  // namespace

ServerLogin ReadServerLogin(const StringList& parameters) {
  const auto value = [&](std::string_view name) { return ValueOfName(parameters, name).value_or(""); };
  ServerLogin login = ReadAddress(value("HostName"));
  login.database = value("Database");
  login.user = value("User_Name");
  login.password = value("Password");
  login.schema = value("SchemaName");
  return login;
}

std::optional<std::string> OdbcStringFor(const ConnectionString& settings, const OdbcSetup& setup) {
  if (std::string given = settings["Extended Properties"]; !given.empty()) return given;
  const std::string source = settings["Data Source"];
  const std::string login = Pair("UID", settings["User ID"]) + Pair("PWD", settings["pwd"]) +
                            Pair("Trusted_Connection", settings["Integrated Security"].empty() ? "" : "Yes") +
                            Pair("DATABASE", settings["Initial Catalog"]);
  if (IsRegistered(source, setup)) return Pair("DSN", source) + login;
  if (login.empty() && StartsWithText(settings["Provider"], "MSDASQL")) return std::nullopt;
  return SqlServerPairs(settings, setup) + login;
}

std::string OracleOdbcString(const ServerLogin& login, const OdbcSetup& setup) {
  const std::string user = Pair("UID", login.user) + Pair("PWD", login.password);
  if (IsRegistered(login.database, setup)) return Pair("DSN", login.database) + user;
  const std::string driver = FindDriver("Oracle", setup);
  if (driver.empty()) {
    throw SqlError("No ODBC driver for Oracle is installed", SqlError::Cause::NotConnected,
                   SqlError::kClientLibraryMissing);
  }
  return Pair("DRIVER", driver) + Pair("DBQ", login.database) + user;
}

}  // namespace rvx
