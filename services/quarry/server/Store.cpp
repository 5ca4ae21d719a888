#include "services/quarry/server/Store.h"

#include "services/quarry/server/Service.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <cstring>

namespace Quarry::Server {

namespace {

constexpr const char* kTables = R"(
CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, email TEXT UNIQUE NOT NULL,
                                     salt BLOB NOT NULL, digest BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (digest BLOB PRIMARY KEY, user INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS repositories (space TEXT NOT NULL, key INTEGER NOT NULL, schema BLOB NOT NULL,
                                         PRIMARY KEY (space, key));
CREATE TABLE IF NOT EXISTS events (space TEXT NOT NULL, repository INTEGER NOT NULL, revision INTEGER NOT NULL,
                                   log BLOB NOT NULL, PRIMARY KEY (space, repository, revision));
CREATE TABLE IF NOT EXISTS caches (space TEXT NOT NULL, repository INTEGER NOT NULL, revision INTEGER NOT NULL,
                                   cache BLOB NOT NULL, PRIMARY KEY (space, repository));
CREATE TABLE IF NOT EXISTS records (space TEXT NOT NULL, repository INTEGER NOT NULL, record INTEGER NOT NULL,
                                    owner INTEGER NOT NULL, removed INTEGER NOT NULL DEFAULT 0,
                                    PRIMARY KEY (space, repository, record));
CREATE TABLE IF NOT EXISTS chunks (db TEXT NOT NULL, record TEXT NOT NULL, chunk TEXT NOT NULL,
                                   bytes BLOB NOT NULL, PRIMARY KEY (db, record, chunk));
CREATE TABLE IF NOT EXISTS drive (id INTEGER PRIMARY KEY, space TEXT NOT NULL, repository INTEGER NOT NULL,
                                  folder BLOB NOT NULL, name BLOB NOT NULL, bytes BLOB NOT NULL,
                                  UNIQUE (space, repository, folder, name));
)";

/// Iterations of the password digest.
constexpr int kRounds = 100000;
constexpr int kSaltSize = 16;
/// Random bytes of a token after the user's id.
constexpr int kTokenBody = 24;

/// One prepared statement with its parameters bound in order.
class Statement {
 public:
  Statement(sqlite3* database, const char* sql) {
    if (sqlite3_prepare_v2(database, sql, -1, &mStatement, nullptr) != SQLITE_OK) mStatement = nullptr;
  }
  ~Statement() { sqlite3_finalize(mStatement); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(std::int64_t value) {
    sqlite3_bind_int64(mStatement, ++mIndex, value);
    return *this;
  }
  Statement& Bind(const std::string& text) {
    sqlite3_bind_text(mStatement, ++mIndex, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(Bytes bytes) {
    // A null pointer would bind NULL, not an empty blob.
    static const unsigned char kEmpty = 0;
    sqlite3_bind_blob(mStatement, ++mIndex, bytes.empty() ? &kEmpty : bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
    return *this;
  }
  Statement& BindBlob(const std::string& bytes) {
    sqlite3_bind_blob(mStatement, ++mIndex, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  /// Whether a row came.
  bool Step() { return mStatement && sqlite3_step(mStatement) == SQLITE_ROW; }
  bool Run() { return mStatement && sqlite3_step(mStatement) == SQLITE_DONE; }
  std::int64_t Integer(int column) { return sqlite3_column_int64(mStatement, column); }
  std::string Blob(int column) {
    const void* data = sqlite3_column_blob(mStatement, column);
    const int size = sqlite3_column_bytes(mStatement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
  }

 private:
  sqlite3_stmt* mStatement = nullptr;
  int mIndex = 0;
};

std::string Digest(const std::string& salt, const std::string& password) {
  unsigned char digest[32];
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), kRounds,
                    EVP_sha256(), sizeof digest, digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Sha256(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string Random(int count) {
  std::string bytes(static_cast<std::size_t>(count), '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), count);
  return bytes;
}

}  // namespace

Store::Store(const std::string& path) {
  if (sqlite3_open(path.c_str(), &mDatabase) != SQLITE_OK || !Execute(kTables)) {
    sqlite3_close(mDatabase);
    mDatabase = nullptr;
  }
}

Store::~Store() { sqlite3_close(mDatabase); }

bool Store::Execute(const char* sql) { return sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Store::AddAccount(std::uint32_t id, const std::string& email, const std::string& password) {
  const std::string salt = Random(kSaltSize);
  return Statement(mDatabase, "INSERT OR REPLACE INTO accounts (id, email, salt, digest) VALUES (?, ?, ?, ?)")
      .Bind(id)
      .Bind(email)
      .BindBlob(salt)
      .BindBlob(Digest(salt, password))
      .Run();
}

std::optional<std::uint32_t> Store::CheckPassword(const std::string& email, const std::string& password) {
  Statement query(mDatabase, "SELECT id, salt, digest FROM accounts WHERE email = ?");
  query.Bind(email);
  if (!query.Step()) return std::nullopt;
  const std::string stored = query.Blob(2);
  const std::string given = Digest(query.Blob(1), password);
  if (stored.size() != given.size() || CRYPTO_memcmp(stored.data(), given.data(), given.size()) != 0)
    return std::nullopt;
  return static_cast<std::uint32_t>(query.Integer(0));
}

std::string Store::NewToken(std::uint32_t user) {
  std::string token(4, '\0');
  for (int i = 0; i < 4; ++i) token[static_cast<std::size_t>(i)] = static_cast<char>(user >> (8 * i));
  token += Random(kTokenBody);
  Statement(mDatabase, "INSERT OR REPLACE INTO tokens (digest, user) VALUES (?, ?)").BindBlob(Sha256(token)).Bind(user).Run();
  return token;
}

std::optional<std::uint32_t> Store::CheckToken(const std::string& token) {
  Statement query(mDatabase, "SELECT user FROM tokens WHERE digest = ?");
  query.BindBlob(Sha256(token));
  if (!query.Step()) return std::nullopt;
  return static_cast<std::uint32_t>(query.Integer(0));
}

bool Store::PutRepository(const std::string& space, std::uint32_t key, const std::string& schema) {
  return Statement(mDatabase, "INSERT OR REPLACE INTO repositories (space, key, schema) VALUES (?, ?, ?)")
      .Bind(space)
      .Bind(key)
      .BindBlob(schema)
      .Run();
}

std::vector<std::pair<std::uint32_t, std::string>> Store::GetRepositories(const std::string& space) {
  Statement query(mDatabase, "SELECT key, schema FROM repositories WHERE space = ? ORDER BY key");
  query.Bind(space);
  std::vector<std::pair<std::uint32_t, std::string>> repositories;
  while (query.Step()) repositories.emplace_back(static_cast<std::uint32_t>(query.Integer(0)), query.Blob(1));
  return repositories;
}

std::optional<std::string> Store::FindRepository(std::uint32_t key) {
  Statement query(mDatabase, "SELECT schema FROM repositories WHERE key = ? LIMIT 1");
  query.Bind(key);
  if (!query.Step()) return std::nullopt;
  return query.Blob(0);
}

std::optional<std::string> Store::FindRepositorySpace(std::uint32_t key) {
  Statement query(mDatabase, "SELECT space FROM repositories WHERE key = ? LIMIT 1");
  query.Bind(key);
  if (!query.Step()) return std::nullopt;
  return query.Blob(0);
}

std::optional<std::string> Store::FindRepository(const std::string& space, std::uint32_t key) {
  Statement query(mDatabase, "SELECT schema FROM repositories WHERE space = ? AND key = ?");
  query.Bind(space).Bind(key);
  if (!query.Step()) return std::nullopt;
  return query.Blob(0);
}

Store::Outcome Store::ApplyWrite(const std::string& space, std::uint32_t repository, std::uint32_t user,
                                 unsigned int level, const std::vector<Action>& actions, std::uint32_t& revision) {
  if (!Execute("BEGIN IMMEDIATE")) return Outcome::kFailed;
  const Outcome outcome = ApplyActions(space, repository, user, level, actions, revision);
  if (outcome == Outcome::kStored && Execute("COMMIT")) return outcome;
  Execute("ROLLBACK");
  return outcome == Outcome::kStored ? Outcome::kFailed : outcome;
}

Store::Outcome Store::ApplyActions(const std::string& space, std::uint32_t repository, std::uint32_t user,
                                   unsigned int level, const std::vector<Action>& actions, std::uint32_t& revision) {
  Statement last(mDatabase, "SELECT COALESCE(MAX(revision), 0) FROM events WHERE space = ? AND repository = ?");
  if (!last.Bind(space).Bind(repository).Step()) return Outcome::kFailed;
  revision = static_cast<std::uint32_t>(last.Integer(0)) + 1;
  // Ids are never given twice: removed records keep their rows.
  Statement highest(mDatabase, "SELECT COALESCE(MAX(record), 0) FROM records WHERE space = ? AND repository = ?");
  if (!highest.Bind(space).Bind(repository).Step()) return Outcome::kFailed;
  std::uint32_t next = static_cast<std::uint32_t>(highest.Integer(0)) + 1;
  const std::string database = NameOfKey(repository);
  Writer log;
  for (const Action& given : actions) {
    Action action = given;
    if (action.code == kClear) {
      if (level < 2) return Outcome::kRefused;
      if (!Statement(mDatabase, "UPDATE records SET removed = 1 WHERE space = ? AND repository = ?")
               .Bind(space)
               .Bind(repository)
               .Run())
        return Outcome::kFailed;
      WriteEvent(log, action);
      continue;
    }
    if (action.code == kAdd) {
      if (level < 1 || next == 0) return Outcome::kRefused;
      action.record = next++;
      if (!Statement(mDatabase, "INSERT INTO records (space, repository, record, owner) VALUES (?, ?, ?, ?)")
               .Bind(space)
               .Bind(repository)
               .Bind(action.record)
               .Bind(user)
               .Run())
        return Outcome::kFailed;
    } else {
      Statement owner(mDatabase,
                      "SELECT owner FROM records WHERE space = ? AND repository = ? AND record = ? AND removed = 0");
      if (!owner.Bind(space).Bind(repository).Bind(action.record).Step()) return Outcome::kRefused;
      const bool own = static_cast<std::uint32_t>(owner.Integer(0)) == user;
      if (level < 1 || (level < 2 && !own)) return Outcome::kRefused;
      if (action.code == kRemove &&
          !Statement(mDatabase, "UPDATE records SET removed = 1 WHERE space = ? AND repository = ? AND record = ?")
               .Bind(space)
               .Bind(repository)
               .Bind(action.record)
               .Run())
        return Outcome::kFailed;
    }
    for (const Field& field : action.fields)
      if (!Statement(mDatabase, "INSERT OR REPLACE INTO chunks (db, record, chunk, bytes) VALUES (?, ?, ?, ?)")
               .Bind(database)
               .Bind(NameOfKey(action.record))
               .Bind(NameOfKey(field.key))
               .BindBlob(field.value)
               .Run())
        return Outcome::kFailed;
    WriteEvent(log, action);
  }
  const std::basic_string<unsigned char>& bytes = log.Get();
  if (!Statement(mDatabase, "INSERT INTO events (space, repository, revision, log) VALUES (?, ?, ?, ?)")
           .Bind(space)
           .Bind(repository)
           .Bind(revision)
           .BindBlob(Bytes(bytes.data(), bytes.size()))
           .Run())
    return Outcome::kFailed;
  return Outcome::kStored;
}

std::vector<std::pair<std::uint32_t, std::string>> Store::GetEvents(const std::string& space,
                                                                    std::uint32_t repository) {
  Statement query(mDatabase,
                  "SELECT revision, log FROM events WHERE space = ? AND repository = ? ORDER BY revision");
  query.Bind(space).Bind(repository);
  std::vector<std::pair<std::uint32_t, std::string>> events;
  while (query.Step()) events.emplace_back(static_cast<std::uint32_t>(query.Integer(0)), query.Blob(1));
  return events;
}

bool Store::ReplaceEvents(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                          const std::string& log) {
  if (!Execute("BEGIN IMMEDIATE")) return false;
  const bool done =
      Statement(mDatabase, "DELETE FROM events WHERE space = ? AND repository = ?").Bind(space).Bind(repository).Run() &&
      Statement(mDatabase, "INSERT INTO events (space, repository, revision, log) VALUES (?, ?, ?, ?)")
          .Bind(space)
          .Bind(repository)
          .Bind(revision)
          .BindBlob(log)
          .Run();
  if (done && Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

bool Store::PutCache(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                     const std::string& cache) {
  return Statement(mDatabase, "INSERT OR REPLACE INTO caches (space, repository, revision, cache) VALUES (?, ?, ?, ?)")
      .Bind(space)
      .Bind(repository)
      .Bind(revision)
      .BindBlob(cache)
      .Run();
}

std::optional<std::pair<std::uint32_t, std::string>> Store::GetCache(const std::string& space,
                                                                     std::uint32_t repository) {
  Statement query(mDatabase, "SELECT revision, cache FROM caches WHERE space = ? AND repository = ?");
  query.Bind(space).Bind(repository);
  if (!query.Step()) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(query.Integer(0)), query.Blob(1));
}

bool Store::PutChunk(const std::string& database, const std::string& record, const std::string& chunk,
                     const std::string& bytes) {
  return Statement(mDatabase, "INSERT OR REPLACE INTO chunks (db, record, chunk, bytes) VALUES (?, ?, ?, ?)")
      .Bind(database)
      .Bind(record)
      .Bind(chunk)
      .BindBlob(bytes)
      .Run();
}

std::optional<std::string> Store::GetChunk(const std::string& database, const std::string& record,
                                           const std::string& chunk) {
  Statement query(mDatabase, "SELECT bytes FROM chunks WHERE db = ? AND record = ? AND chunk = ?");
  query.Bind(database).Bind(record).Bind(chunk);
  if (!query.Step()) return std::nullopt;
  return query.Blob(0);
}

std::optional<std::pair<std::int64_t, std::string>> Store::GetFile(const std::string& space,
                                                                     std::uint32_t repository,
                                                                     const std::string& folder,
                                                                     const std::string& name) {
  Statement query(mDatabase,
                  "SELECT id, bytes FROM drive WHERE space = ? AND repository = ? AND folder = ? AND name = ?");
  query.Bind(space).Bind(repository).BindBlob(folder).BindBlob(name);
  if (!query.Step()) return std::nullopt;
  return std::make_pair(query.Integer(0), query.Blob(1));
}

std::optional<std::tuple<std::string, std::uint32_t, std::string>> Store::GetFileByID(std::int64_t id) {
  Statement query(mDatabase, "SELECT space, repository, bytes FROM drive WHERE id = ?");
  query.Bind(id);
  if (!query.Step()) return std::nullopt;
  return std::make_tuple(query.Blob(0), static_cast<std::uint32_t>(query.Integer(1)), query.Blob(2));
}

bool Store::PutFile(const std::string& space, std::uint32_t repository, const std::string& folder,
                    const std::string& name, Bytes bytes) {
  return Statement(mDatabase,
                   "INSERT INTO drive (space, repository, folder, name, bytes) VALUES (?, ?, ?, ?, ?) "
                   "ON CONFLICT (space, repository, folder, name) DO UPDATE SET bytes = excluded.bytes")
      .Bind(space)
      .Bind(repository)
      .BindBlob(folder)
      .BindBlob(name)
      .BindBlob(bytes)
      .Run();
}

bool Store::RenameFile(const std::string& space, std::uint32_t repository, const std::string& folder,
                       const std::string& name, const std::string& newName) {
  if (!GetFile(space, repository, folder, name)) return false;
  if (name == newName) return true;
  if (!Execute("BEGIN IMMEDIATE")) return false;
  const bool done =
      Statement(mDatabase, "DELETE FROM drive WHERE space = ? AND repository = ? AND folder = ? AND name = ?")
          .Bind(space)
          .Bind(repository)
          .BindBlob(folder)
          .BindBlob(newName)
          .Run() &&
      Statement(mDatabase, "UPDATE drive SET name = ? WHERE space = ? AND repository = ? AND folder = ? AND name = ?")
          .BindBlob(newName)
          .Bind(space)
          .Bind(repository)
          .BindBlob(folder)
          .BindBlob(name)
          .Run() &&
      sqlite3_changes(mDatabase) == 1;
  if (done && Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

bool Store::DeleteFile(const std::string& space, std::uint32_t repository, const std::string& folder,
                       const std::string& name) {
  return Statement(mDatabase, "DELETE FROM drive WHERE space = ? AND repository = ? AND folder = ? AND name = ?")
             .Bind(space)
             .Bind(repository)
             .BindBlob(folder)
             .BindBlob(name)
             .Run() &&
         sqlite3_changes(mDatabase) == 1;
}

}  // namespace Quarry::Server
