#pragma once

#include <cstdint>
#include <optional>
#include <string>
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

  /// Adds or replaces a chunk; database, record and chunk are their
  /// eight-digit file names.
  bool PutChunk(const std::string& database, const std::string& record, const std::string& chunk,
                const std::string& bytes);
  std::optional<std::string> GetChunk(const std::string& database, const std::string& record,
                                      const std::string& chunk);

 private:
  bool Execute(const char* sql);

  sqlite3* mDatabase = nullptr;
};

}  // namespace Quarry::Server
