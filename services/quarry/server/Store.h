#pragma once

#include "services/quarry/server/WriteLog.h"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct sqlite3;

namespace Quarry::Server {

/// The server's SQLite file: accounts, sign-in tokens, repositories (their
/// schema documents, whose "Properties" hold the access lists), event logs
/// with revisions, caches, chunks and drive files. Every value reaches SQL
/// as a bound parameter, never inside a statement's text. Passwords are
/// kept as salted PBKDF2 digests and tokens as SHA-256 digests of their
/// bodies, so the file gives neither away. One thread at a time.
class Store {
 public:
  /// Opens or creates the file and its tables; IsOpen tells whether it worked.
  explicit Store(const std::string& path);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool IsOpen() const noexcept { return mDatabase != nullptr; }

  /// Adds or replaces the account id with its e-mail address and password.
  bool AddAccount(std::uint32_t id, const std::string& email, const std::string& password);
  /// The id of the account whose e-mail address and password these are.
  std::optional<std::uint32_t> CheckPassword(const std::string& email, const std::string& password);
  /// A new token of user: its id (4 bytes) and a random body.
  std::string NewToken(std::uint32_t user);
  /// The user whose token this is; nothing for an unknown one.
  std::optional<std::uint32_t> CheckToken(const std::string& token);

  /// Adds or replaces the repository key of space with its schema document.
  bool PutRepository(const std::string& space, std::uint32_t key, const std::string& schema);
  /// The repositories of space in key order: (key, schema document).
  std::vector<std::pair<std::uint32_t, std::string>> GetRepositories(const std::string& space);
  /// The schema of repository key in any namespace.
  std::optional<std::string> FindRepository(std::uint32_t key);

  /// The namespace of repository key; nothing when there is none.
  std::optional<std::string> FindRepositorySpace(std::uint32_t key);

  /// The schema of repository key of space.
  std::optional<std::string> FindRepository(const std::string& space, std::uint32_t key);

  enum class Outcome { kStored, kRefused, kFailed };
  /// Applies actions by user, who has level (0 read, 1 write, 2 admin) in
  /// repository of space, in one transaction: the records they add (new ids,
  /// owned by user), change, remove or clear, their fields as the records'
  /// chunks, and the actions, adds with their ids, as the event log of a new
  /// revision, given in revision. kRefused, changing nothing, when user may
  /// not do one of them: an add below level 1, a clear below level 2, a
  /// change or removal of a record that is not there or, below level 2, not
  /// the user's own.
  Outcome ApplyWrite(const std::string& space, std::uint32_t repository, std::uint32_t user, unsigned int level,
                     const std::vector<Action>& actions, std::uint32_t& revision);
  /// The event logs of repository of space in revision order: (revision, log).
  std::vector<std::pair<std::uint32_t, std::string>> GetEvents(const std::string& space, std::uint32_t repository);
  /// Replaces every event log of repository of space by log at revision, in one transaction.
  bool ReplaceEvents(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                     const std::string& log);
  /// Adds or replaces the cache of repository of space, made at revision.
  bool PutCache(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                const std::string& cache);
  /// The cache of repository of space: (revision, bytes).
  std::optional<std::pair<std::uint32_t, std::string>> GetCache(const std::string& space, std::uint32_t repository);

  /// Adds or replaces a chunk; database, record and chunk are their
  /// eight-digit file names.
  bool PutChunk(const std::string& database, const std::string& record, const std::string& chunk,
                const std::string& bytes);
  std::optional<std::string> GetChunk(const std::string& database, const std::string& record,
                                      const std::string& chunk);

  /// A drive file of repository of space, keyed by folder and name: (its id, bytes).
  std::optional<std::pair<std::int64_t, std::string>> GetFile(const std::string& space, std::uint32_t repository,
                                                              const std::string& folder, const std::string& name);
  /// A drive file by its id: (space, repository, bytes).
  std::optional<std::tuple<std::string, std::uint32_t, std::string>> GetFileByID(std::int64_t id);
  /// Adds or replaces a drive file.
  bool PutFile(const std::string& space, std::uint32_t repository, const std::string& folder, const std::string& name,
               Bytes bytes);
  /// Whether the file was there and now goes by the new name (replacing a file of that name).
  bool RenameFile(const std::string& space, std::uint32_t repository, const std::string& folder,
                  const std::string& name, const std::string& newName);
  /// Whether the file was there.
  bool DeleteFile(const std::string& space, std::uint32_t repository, const std::string& folder,
                  const std::string& name);

 private:
  bool Execute(const char* sql);
  /// The steps of ApplyWrite inside its transaction.
  Outcome ApplyActions(const std::string& space, std::uint32_t repository, std::uint32_t user, unsigned int level,
                       const std::vector<Action>& actions, std::uint32_t& revision);

  sqlite3* mDatabase = nullptr;
};

}  // namespace Quarry::Server
