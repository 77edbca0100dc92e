#pragma once

#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/strings.h"

namespace rvx {

/// A folder of the central file store.
struct RemoteFolder {
  /// The folder names below the root folder "quarne", such as {"site01", "send"}.
  StringList words;

  /// From the root folder on, with `separator` after every name: "quarne/site01/send/".
  std::string Text(std::string_view separator) const;
};

struct RemotePath {
  RemoteFolder folder;
  std::string name;

  /// Throws StoreError for a name that is no plain file name or that holds `separator`.
  std::string Text(std::string_view separator) const;
};

/// A request that the store refused or answered unreadably. Failures of the network are NetError.
class StoreError : public Exception {
 public:
  using Exception::Exception;
};

/// The web service answered a download with neither a file nor an error.
class NoFileInReply : public StoreError {
 public:
  using StoreError::StoreError;
};

/// What a listing showed.
struct Listing {
  StringList names;
  /// False when the server answered in words that are taken for "no files", but that may also mean that it would not
  /// show the folder: the names may be there all the same.
  bool whole = true;
};

/// The central file store. Operations handle the program's events while they wait. They throw an Exception when they
/// fail, when they stall, and from a moment after the program was asked to close.
class FileStore {
 public:
  virtual ~FileStore() = default;

  /// The names that match `mask` ("*.pkt", "*.*") in the server's order and spelling: they may begin with a folder,
  /// and they are not to be trusted.
  virtual StringList List(const RemoteFolder& folder, std::string_view mask) = 0;
  /// List, and whether the names are all that there are.
  virtual Listing Survey(const RemoteFolder& folder, std::string_view mask) { return {List(folder, mask)}; }
  /// Stores all of `source`, in place of any file of that name. A failure may leave a part of it on the server.
  virtual void Put(File& source, const RemotePath& target) = 0;
  /// Writes the file to `target`. A failure may leave a part of it there, so pass the file of an AtomicFile.
  virtual void Get(const RemotePath& source, File& target) = 0;
  virtual void Delete(const RemotePath& path) = 0;
};

}  // namespace rvx
