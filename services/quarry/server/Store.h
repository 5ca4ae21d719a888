#pragma once

#include "services/quarry/server/WriteLog.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Quarry::Server {

/// One connection to the server's SQLite file: accounts, sign-in tokens,
/// repositories (their schema documents, whose "Properties" hold the access
/// lists), event logs with revisions, caches, chunks and drive files, every
/// one of them but the accounts and tokens keyed by its namespace and
/// repository. Every value reaches SQL as a bound parameter, never inside a
/// statement's text. Passwords are kept as salted PBKDF2 digests and tokens
/// as SHA-256 digests of their bodies, so the file gives neither away.
///
/// The file is in write-ahead-log mode: requests use Stores of their own,
/// readers never wait for a writer, and writers take turns (those of other
/// processes wait up to kBusyWait). A write does not copy the log into the
/// file itself: Checkpoint does, from a thread of its own, so that no write
/// waits for the disk. But that copy cannot start the log over while
/// readers keep reading it, so the log would grow while they do: the write
/// that brings the log past its limit copies it whole and starts it over,
/// holding the next writers and waiting for the readers of the old log
/// (each reads for a moment) as it does. One thread at a time per Store.
///
/// Layout versions (SQLite's user_version): 0 kept chunks by the repository
/// key's file name alone, and tokens without an end; 1 keys chunks by
/// namespace and repository and gives every token its end; 2 adds the
/// requests for accounts. Opening a file of version 0 moves its chunks to
/// every namespace holding a repository of their key (chunks of no
/// repository go) and ends its tokens; one of version 1 gains the table of
/// requests and changes in nothing else.
class Store {
 public:
  /// How long a writer waits for another writer's transaction, in ms.
  static constexpr int kBusyWait = 30000;
  /// A token's life unless the server is told otherwise: 30 days, in seconds.
  static constexpr std::int64_t kTokenLifetime = 30 * 24 * 3600;

  /// The write-ahead log's size at which a write starts it over, unless told otherwise.
  static constexpr std::size_t kLogLimit = 16u << 20;

  /// Opens or creates the file and its tables; IsOpen tells whether it
  /// worked. Its writes start the log over once it passes logLimit bytes.
  explicit Store(const std::string& path, std::size_t logLimit = kLogLimit);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  bool IsOpen() const noexcept { return mDatabase != nullptr; }

  struct Account {
    std::uint32_t id = 0;
    std::string email;
  };
  /// A new account of email and password: its id, one above every id ever
  /// given, so a removed account's id never comes back; nothing when the
  /// address has an account already, in any letter case.
  std::optional<std::uint32_t> AddAccount(const std::string& email, const std::string& password);
  /// Adds or replaces the account id with its e-mail address and password.
  bool PutAccount(std::uint32_t id, const std::string& email, const std::string& password);
  /// Every account in id order.
  std::vector<Account> GetAccounts();
  /// The account of email in any letter case, or nothing.
  std::optional<std::uint32_t> FindAccount(const std::string& email);
  /// The e-mail address of account id; empty for none.
  std::string GetEmail(std::uint32_t id);
  /// Gives account id a new password and ends its tokens; false without the account.
  bool SetPassword(std::uint32_t id, const std::string& password);
  /// Removes account id and its tokens; false without the account.
  bool RemoveAccount(std::uint32_t id);
  /// The id of the account whose e-mail address (in any letter case) and
  /// password these are. An unknown address costs the digest a known one does, so the time of
  /// the answer tells nobody which addresses have accounts.
  std::optional<std::uint32_t> CheckPassword(const std::string& email, const std::string& password);

  /// A request for an account, which the administrator makes or refuses.
  struct Request {
    std::string email;
    std::string name;
    /// Where it came from, and when (Unix seconds).
    std::string address;
    std::int64_t made = 0;
  };
  /// Requests kept from one address at most, and from all.
  static constexpr std::int64_t kRequestsPerAddress = 5;
  static constexpr std::int64_t kMaxRequests = 1000;
  enum class Asked { kStored, kKnown, kFull, kFailed };
  /// Keeps the request of email (kStored); kKnown, keeping nothing, when it
  /// has an account or a request already (in any letter case), kFull when
  /// address has kRequestsPerAddress waiting or kMaxRequests wait.
  Asked AddRequest(const std::string& email, const std::string& name, const std::string& address);
  /// The requests waiting, the oldest first.
  std::vector<Request> GetRequests();
  /// Whether email had a request, which is gone now.
  bool RemoveRequest(const std::string& email);

  /// A new token of user for lifetime seconds: its id (4 bytes) and a random body.
  std::string NewToken(std::uint32_t user, std::int64_t lifetime = kTokenLifetime);
  /// The user whose token this is; nothing for an unknown or ended one.
  std::optional<std::uint32_t> CheckToken(const std::string& token);
  /// Ends token; its user, or nothing when it was not a live token.
  std::optional<std::uint32_t> EndToken(const std::string& token);

  /// Adds or replaces the repository key of space with its schema document.
  bool PutRepository(const std::string& space, std::uint32_t key, const std::string& schema);
  /// The repositories of space in key order: (key, schema document).
  std::vector<std::pair<std::uint32_t, std::string>> GetRepositories(const std::string& space);
  /// The schema of repository key of space.
  std::optional<std::string> FindRepository(const std::string& space, std::uint32_t key);
  /// Every repository of key, whatever its namespace: (namespace, schema).
  std::vector<std::pair<std::string, std::string>> FindRepositories(std::uint32_t key);
  /// Every repository of every namespace: (namespace, key, schema).
  std::vector<std::tuple<std::string, std::uint32_t, std::string>> GetAllRepositories();

  enum class Outcome { kStored, kRefused, kFailed };
  /// Applies actions by user, who has level (a Level of Access.h) in
  /// repository of space, in one transaction: the records they add (new ids,
  /// owned by user), change, remove or clear, their fields as the records'
  /// chunks, and the actions, adds with their ids, as the event log of a new
  /// revision, given in revision. kRefused, changing nothing, when user may
  /// not do one of them: an add below kWriteLevel, a clear below kAdminLevel,
  /// a change or removal of a record that is not there or, below kAdminLevel,
  /// not the user's own.
  Outcome ApplyWrite(const std::string& space, std::uint32_t repository, std::uint32_t user, unsigned int level,
                     const std::vector<Action>& actions, std::uint32_t& revision);
  /// ApplyWrite of the actions make gives, made in the writer's turn, so
  /// that what they are made from cannot change before they are stored.
  Outcome ApplyWrite(const std::string& space, std::uint32_t repository, std::uint32_t user, unsigned int level,
                     const std::function<std::vector<Action>()>& make, std::uint32_t& revision);
  /// The event logs of repository of space in revision order, of the
  /// revisions after after up to last: (revision, log).
  std::vector<std::pair<std::uint32_t, std::string>> GetEvents(const std::string& space, std::uint32_t repository,
                                                               std::uint32_t after = 0,
                                                               std::uint32_t last = 0xFFFFFFFFu);
  /// The latest revision of repository of space; 0 before its first write.
  std::uint32_t GetLatestRevision(const std::string& space, std::uint32_t repository);
  /// Replaces the event logs of repository of space up to revision by log
  /// at revision, in one transaction; later ones stay.
  bool ReplaceEvents(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                     const std::string& log);
  /// Adds or replaces the cache of repository of space, made at revision.
  bool PutCache(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                const std::string& cache);
  /// The cache of repository of space: (revision, bytes).
  std::optional<std::pair<std::uint32_t, std::string>> GetCache(const std::string& space, std::uint32_t repository);

  /// Adds or replaces the chunk of record of repository of space.
  bool PutChunk(const std::string& space, std::uint32_t repository, std::uint32_t record, std::uint32_t chunk,
                const std::string& bytes);
  std::optional<std::string> GetChunk(const std::string& space, std::uint32_t repository, std::uint32_t record,
                                      std::uint32_t chunk);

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

  /// Copies what the write-ahead log holds into the file, as far as no
  /// reader still needs it; writers go on meanwhile.
  void Checkpoint();

  /// Files a backup carries beside the store: (name, bytes).
  using Files = std::vector<std::pair<std::string, std::string>>;
  /// Copies the whole file, as it is at one moment, into target (replaced)
  /// through SQLite's online backup, while other connections go on reading
  /// and writing, with files beside it in a table of the copy alone; what
  /// went wrong otherwise. The copy is readable by its owner alone, for the
  /// files may hold a key.
  std::optional<std::string> Backup(const std::string& target, const Files& files = {});
  /// The files a backup at source carries; nothing when it is no backup of
  /// quarry-server (an empty list for one made before backups held files).
  static std::optional<Files> ReadBackupFiles(const std::string& source);
  /// Replaces everything this file holds by the store of the backup at
  /// source; what went wrong otherwise (then nothing changed). No other
  /// connection may be open.
  std::optional<std::string> Restore(const std::string& source);

 private:
  class Statement;
  class Transaction;
  /// A statement prepared once on this connection, and whether one is using it now.
  struct Prepared {
    sqlite3_stmt* statement = nullptr;
    bool busy = false;
  };

  bool Execute(const char* sql);
  void Close();
  /// Whether database holds the tables of a store of quarry-server.
  static bool IsStore(sqlite3* database);
  /// SQLite's call after each commit, with the pages the log holds then.
  static int OnCommit(void* self, sqlite3* database, const char* name, int pages);
  /// Brings a file of an earlier layout to the current one.
  bool Upgrade();
  bool MoveChunksOfVersion0();
  /// The steps of ApplyWrite inside its transaction.
  Outcome ApplyActions(const std::string& space, std::uint32_t repository, std::uint32_t user, unsigned int level,
                       const std::vector<Action>& actions, std::uint32_t& revision);

  sqlite3* mDatabase = nullptr;
  std::size_t mLogLimit = kLogLimit;
  /// The bytes a page takes in the log: the page and its frame header.
  std::size_t mFrameSize = 0;
  /// By the address of their text: every statement's text is a literal.
  std::unordered_map<const char*, Prepared> mPrepared;
};

}  // namespace Quarry::Server
