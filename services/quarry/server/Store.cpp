/*
 * Keeps accounts, tokens, repositories with their events, records and chunks, and drive files in
 * one SQLite database, and copies it whole to and from backups. Reads go straight through a
 * Statement; writes first take the process's writers' turn, by Writing for a single statement or
 * by Transaction where several must stand or fall together. The constructor opens the file, sets
 * up its log, upgrades its layout and then installs the checkpoint hook, closing the connection
 * again if a step before that fails. The prepared statements have no lock of their own, so a Store
 * is used by one thread at a time.
 */
#include "services/quarry/server/Store.h"

#include "services/quarry/server/Access.h"
#include "services/quarry/server/KeyName.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

namespace Quarry::Server {

namespace {

/// The tables of layout version 2.
constexpr const char* kTables = R"(
CREATE TABLE IF NOT EXISTS accounts (id INTEGER PRIMARY KEY, email TEXT UNIQUE NOT NULL,
                                     salt BLOB NOT NULL, digest BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS counters (name TEXT PRIMARY KEY, value INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (digest BLOB PRIMARY KEY, user INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS repositories (space TEXT NOT NULL, key INTEGER NOT NULL, schema BLOB NOT NULL,
                                         PRIMARY KEY (space, key));
CREATE TABLE IF NOT EXISTS events (space TEXT NOT NULL, repository INTEGER NOT NULL, revision INTEGER NOT NULL,
                                   log BLOB NOT NULL, PRIMARY KEY (space, repository, revision));
CREATE TABLE IF NOT EXISTS caches (space TEXT NOT NULL, repository INTEGER NOT NULL, revision INTEGER NOT NULL,
                                   cache BLOB NOT NULL, PRIMARY KEY (space, repository));
CREATE TABLE IF NOT EXISTS records (space TEXT NOT NULL, repository INTEGER NOT NULL, record INTEGER NOT NULL,
                                    owner INTEGER NOT NULL, removed INTEGER NOT NULL DEFAULT 0,
                                    PRIMARY KEY (space, repository, record));
CREATE TABLE IF NOT EXISTS chunks (space TEXT NOT NULL, repository INTEGER NOT NULL, record INTEGER NOT NULL,
                                   chunk INTEGER NOT NULL, bytes BLOB NOT NULL,
                                   PRIMARY KEY (space, repository, record, chunk));
CREATE TABLE IF NOT EXISTS drive (id INTEGER PRIMARY KEY, space TEXT NOT NULL, repository INTEGER NOT NULL,
                                  folder BLOB NOT NULL, name BLOB NOT NULL, bytes BLOB NOT NULL,
                                  UNIQUE (space, repository, folder, name));
CREATE TABLE IF NOT EXISTS requests (email TEXT PRIMARY KEY COLLATE NOCASE, name TEXT NOT NULL,
                                     address TEXT NOT NULL, made INTEGER NOT NULL);
)";
constexpr int kLayoutVersion = 2;
/// The account of an e-mail address in any letter case (NOCASE folds ASCII
/// letters, as FoldEmail does); of two that a store made before kept apart
/// by case alone, the one of the very spelling, else the oldest.
constexpr const char* kFindAccount =
    "SELECT id, salt, digest FROM accounts WHERE email = ?1 COLLATE NOCASE ORDER BY email = ?1 DESC, id LIMIT 1";
/// The counter of account ids: the highest ever given.
constexpr const char* kAccountCounter = "account";

/// Iterations of the password digest.
constexpr int kRounds = 100000;
constexpr int kSaltSize = 16;
constexpr int kDigestSize = 32;
/// Random bytes of a token after the user's id.
constexpr int kTokenBody = 24;
/// The header of each page's frame in the write-ahead log.
constexpr std::size_t kFrameHeader = 24;

/// Holds the process's one writer: the workers' connections queue here
/// rather than meet SQLite's busy wait, which sleeps whole milliseconds. An
/// upgrade writes chunks inside its own transaction, hence recursive.
class Writing {
 public:
  Writing() : mLock(Mutex()) {}

 private:
  // One mutex for every Store of the process, whichever file it has open. Writers of other
  // processes are not held by it; they meet SQLite's own lock and the busy timeout.
  static std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
  }
  std::lock_guard<std::recursive_mutex> mLock;
};

}  // namespace

/// One statement with its parameters bound in order: the connection's own
/// prepared one, reset when done, unless that one is in use (or the
/// connection is another), when it is prepared for this use alone.
class Store::Statement {
 public:
  // A second Statement of the same text, made while the first still lives, has to get one of its
  // own: sharing would reset the first in the middle of its rows. The entry's address is kept
  // until the destructor, so entries of mPrepared must neither move nor go while a Statement uses
  // them.
  Statement(Store& store, const char* sql) {
    Prepared& prepared = store.mPrepared[sql];
    if (!prepared.busy && (prepared.statement ||
                           sqlite3_prepare_v2(store.mDatabase, sql, -1, &prepared.statement, nullptr) == SQLITE_OK)) {
      prepared.busy = true;
      mPrepared = &prepared;
      mStatement = prepared.statement;
      return;
    }
    Prepare(store.mDatabase, sql);
  }
  // For a database other than the store's, such as a backup: nothing is cached, and the statement
  // has to end before that database is closed.
  Statement(sqlite3* database, const char* sql) { Prepare(database, sql); }
  ~Statement() {
    if (!mPrepared) {
      sqlite3_finalize(mStatement);
      return;
    }
    // The reset ends the statement's read, which would otherwise stay open and keep the log from
    // starting over. Clearing the bindings keeps the next user of this text from running with
    // values of this one.
    sqlite3_reset(mStatement);
    sqlite3_clear_bindings(mStatement);
    mPrepared->busy = false;
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // SQLite numbers parameters from 1, so the index goes up before it is used. The calls have to
  // follow the order of the question marks in the text.
  Statement& Bind(std::int64_t value) {
    sqlite3_bind_int64(mStatement, ++mIndex, value);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the argument may be a temporary that is
  // gone when the statement runs.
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
  Statement& BindBlob(const std::string& bytes) { return BindBlob(AsBytes(bytes)); }
  /// Whether a row came.
  bool Step() { return mStatement && sqlite3_step(mStatement) == SQLITE_ROW; }
  // True when the statement ended without giving a row. With LIMIT 0 a query reads nothing, and
  // Run then tells whether it could be prepared, that is, whether its table and columns exist;
  // Upgrade and IsStore ask that way.
  bool Run() { return mStatement && sqlite3_step(mStatement) == SQLITE_DONE; }
  std::int64_t Integer(int column) { return sqlite3_column_int64(mStatement, column); }
  // Copies the bytes, since SQLite's pointer ends with the next step or reset. It serves text
  // columns too, such as e-mail addresses. SQLite gives a null pointer for an empty blob as for
  // NULL, and both come back as an empty string.
  std::string Blob(int column) {
    const void* data = sqlite3_column_blob(mStatement, column);
    const int size = sqlite3_column_bytes(mStatement, column);
    return data ? std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)) : std::string();
  }

 private:
  void Prepare(sqlite3* database, const char* sql) {
    // A null statement makes Step and Run return false, so a text that does not prepare looks to
    // callers like one that failed or found no row.
    if (sqlite3_prepare_v2(database, sql, -1, &mStatement, nullptr) != SQLITE_OK) mStatement = nullptr;
  }

  // Null when the statement belongs to this object alone; the destructor tells by it whether to
  // finalize or to give back.
  Prepared* mPrepared = nullptr;
  sqlite3_stmt* mStatement = nullptr;
  int mIndex = 0;
};

/// A write transaction over the writers' turn: begun with it (Begun tells
/// whether it was), rolled back at its end unless Commit went through, so
/// that no early return leaves a half-done write open.
class Store::Transaction {
 public:
  // BEGIN IMMEDIATE takes SQLite's write lock at once, so what is read inside the transaction
  // still holds when it writes. The writers' mutex may be taken again by its holder, but SQLite
  // does not nest BEGIN: a second Transaction on a Store that has one open does not begin.
  explicit Transaction(Store& store) : mStore(store), mOpen(store.Execute("BEGIN IMMEDIATE")) {}
  ~Transaction() {
    if (mOpen) mStore.Execute("ROLLBACK");
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool Begun() const noexcept { return mOpen; }
  /// Commits when done: whether everything since the start is stored.
  bool Commit(bool done) {
    // A COMMIT that fails leaves mOpen set, so the destructor still rolls back.
    if (done && mOpen && mStore.Execute("COMMIT")) mOpen = false;
    // mOpen is false after a commit but also when the transaction never began. So done has to be
    // false in that case, which callers see to by testing Begun() first.
    return done && !mOpen;
  }

 private:
  // Declared first, so the turn is taken before mOpen's BEGIN and given up after the destructor's
  // ROLLBACK.
  const Writing mWriting;
  Store& mStore;
  bool mOpen;
};

namespace {

// Neither the rounds nor the size are stored beside a digest. Changing kRounds or kDigestSize
// therefore makes every password stored before fail its check, unless the old values are kept for
// old accounts.
std::string Digest(const std::string& salt, const std::string& password) {
  unsigned char digest[kDigestSize];
  PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                    reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), kRounds,
                    EVP_sha256(), sizeof digest, digest);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

// For tokens, which are looked up by their digest: the same token has to give the same bytes each
// time, so no salt goes in as it does for passwords.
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

// Wall clock seconds, because expiry times are stored and have to mean the same after a restart.
std::int64_t Now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// CRYPTO_memcmp takes the same time wherever the first difference lies. The sizes are compared
// first, as it reads a.size() bytes of both.
bool Equal(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

/// The table of the files a backup carries beside the store.
constexpr const char* kFilesTable = "CREATE TABLE server_files (name TEXT PRIMARY KEY, bytes BLOB NOT NULL)";

/// Makes path an empty file that its owner alone may read and write.
bool MakePrivateFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file || std::fclose(file) != 0) return false;
  std::error_code error;
  // Replaces the whole mode, so nothing the umask allowed to the group or to others remains.
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
  return !error;
}

/// Opens the backup at path to read, as a file nothing changes: without
/// locks and without the log and shared memory files a store in WAL mode
/// makes beside it (which a backup made before had), so that it neither
/// leaves files beside the backup nor needs to write where it lies. A copy
/// of a store with its log beside it is read with its log.
bool OpenBackup(const std::string& path, sqlite3*& backup) {
  // An immutable file is read without its log, so a copy with one beside it goes the ordinary way;
  // what was committed only to the log would be missed otherwise.
  if (std::filesystem::exists(path + "-wal"))
    return sqlite3_open_v2(path.c_str(), &backup, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string uri = "file:";
  // A question mark, a number sign or a percent sign in the path would be read as part of the
  // URI's syntax, so every byte outside the plain set is written as two hexadecimal digits: "a
  // b.db" becomes "file:a%20b.db?immutable=1".
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
      uri.push_back(c);
      continue;
    }
    uri += '%';
    uri.push_back(kDigits[byte >> 4]);
    uri.push_back(kDigits[byte & 15]);
  }
  uri += "?immutable=1";
  // SQLite usually hands out a connection even when opening fails, to carry the error text, so
  // callers read the message from it and close it in either case.
  return sqlite3_open_v2(uri.c_str(), &backup, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
}

/// Runs a copy from one open database to another in one step, so the copy
/// is of one moment of the source; what went wrong otherwise.
std::optional<std::string> Copy(sqlite3* from, sqlite3* to) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) return std::string(sqlite3_errmsg(to));
  // Minus one copies all pages in this call. The finish has to follow even a failed step, to free
  // the backup object. A busy or locked source shows in the step's result and not in the finish's,
  // so the step is looked at first.
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  if (stepped != SQLITE_DONE) return std::string(sqlite3_errstr(stepped));
  if (finished != SQLITE_OK) return std::string(sqlite3_errmsg(to));
  return std::nullopt;
}

}  // namespace

// The constructor does not report failure itself: it leaves mDatabase null.
Store::Store(const std::string& path, std::size_t logLimit) : mLogLimit(logLimit) {
  const bool opened = sqlite3_open(path.c_str(), &mDatabase) == SQLITE_OK;
  if (opened) sqlite3_busy_timeout(mDatabase, kBusyWait);
  // The log left after it starts over is cut back to the limit.
  const std::string settings = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=" +
                               std::to_string(logLimit);
  if (!opened || !Execute(settings.c_str()) || !Upgrade()) {
    Close();
    return;
  }
  Statement pageSize(*this, "PRAGMA page_size");
  // What one page takes in the log: with pages of 4096 bytes, 4096 + 24 = 4120.
  mFrameSize = (pageSize.Step() ? static_cast<std::size_t>(pageSize.Integer(0)) : 4096) + kFrameHeader;
  // In place of SQLite's own checkpoint after commits (wal_autocheckpoint).
  sqlite3_wal_hook(mDatabase, &Store::OnCommit, this);
}

// SQLite calls this after each commit with the pages now in the log. At 4120 bytes a frame and a
// limit of 1 MiB, 254 pages make 1046480 bytes and pass, while 255 make 1050600 and start a
// checkpoint. RESTART also waits for readers, so that the next writer begins the log from its
// start.
int Store::OnCommit(void* self, sqlite3* database, const char*, int pages) {
  const Store& store = *static_cast<Store*>(self);
  // The committing writer still holds the writers' turn, so no other write
  // of this process adds to the log while it is copied. Should a reader
  // hold it past the busy wait, the next write tries again.
  if (static_cast<std::size_t>(pages) * store.mFrameSize >= store.mLogLimit)
    sqlite3_wal_checkpoint_v2(database, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  // Whatever became of the checkpoint, the commit stands; an error returned here would reach the
  // writer as a failure of its own statement.
  return SQLITE_OK;
}

Store::~Store() { Close(); }

// The statements go first, because sqlite3_close refuses a connection that still has some. It may
// run twice, after a failed constructor and again in the destructor: the map is then empty, and
// closing null does nothing.
void Store::Close() {
  for (auto& [sql, prepared] : mPrepared) sqlite3_finalize(prepared.statement);
  mPrepared.clear();
  sqlite3_close(mDatabase);
  mDatabase = nullptr;
}

// Takes several statements parted by semicolons and stops at the first that fails. Rows are
// dropped.
bool Store::Execute(const char* sql) { return sqlite3_exec(mDatabase, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Store::Upgrade() {
  const Writing writing;
  // Reads the number anew at each call, and its statement has ended when it returns. An unreadable
  // number counts as -1, which leads into the upgrade and not past it.
  const auto version = [this] {
    Statement query(*this, "PRAGMA user_version");
    return query.Step() ? query.Integer(0) : -1;
  };
  // Asked without a transaction first, so that opening a store that is up to date needs no write
  // lock.
  if (version() >= kLayoutVersion) return true;
  Transaction transaction(*this);
  if (!transaction.Begun()) return false;
  // Another connection may have upgraded the file while this one waited.
  bool done = version() >= kLayoutVersion;
  if (!done) {
    // A chunks table with a db column marks the oldest layout. A new file has no such table and a
    // later layout no such column, so for both the query does not prepare and old is false.
    const bool old = Statement(*this, "SELECT db FROM chunks LIMIT 0").Run();
    // The order matters: the old table gives up its name before kTables creates the new one, the
    // chunks move once that exists, and the old table is dropped after the move. The version comes
    // last, in the same transaction, so a file that fails midway keeps its old layout and number.
    // Existing tokens get the expiry 0, which CheckToken takes for ended, so their users sign in
    // again.
    done = (!old || (Execute("ALTER TABLE chunks RENAME TO chunks_0") &&
                     Execute("ALTER TABLE tokens ADD COLUMN expires INTEGER NOT NULL DEFAULT 0"))) &&
           Execute(kTables) && (!old || (MoveChunksOfVersion0() && Execute("DROP TABLE chunks_0"))) &&
           Execute(("PRAGMA user_version = " + std::to_string(kLayoutVersion)).c_str());
  }
  return transaction.Commit(done);
}

// The old table names no namespace, so a chunk is copied into each namespace that has a repository
// of its key. Rows whose names are not keys, or whose repository is in no namespace, are passed
// over. PutChunk takes the writers' turn once more inside Upgrade's.
bool Store::MoveChunksOfVersion0() {
  Statement rows(*this, "SELECT db, record, chunk, bytes FROM chunks_0");
  while (rows.Step()) {
    const std::optional<std::uint32_t> repository = KeyOfName(rows.Blob(0));
    const std::optional<std::uint32_t> record = KeyOfName(rows.Blob(1));
    const std::optional<std::uint32_t> chunk = KeyOfName(rows.Blob(2));
    if (!repository || !record || !chunk) continue;
    for (const auto& [space, schema] : FindRepositories(*repository))
      if (!PutChunk(space, *repository, *record, *chunk, rows.Blob(3))) return false;
  }
  return true;
}

// Returns nothing when the address has an account already, in any letter case, when the ids have
// run out, or when the store could not be written.
std::optional<std::uint32_t> Store::AddAccount(const std::string& email, const std::string& password) {
  const std::string salt = Random(kSaltSize);
  // The digest is made before the writer's turn: nobody waits for it.
  const std::string digest = Digest(salt, password);
  Transaction transaction(*this);
  // Looked for inside the transaction: no other process adds it meanwhile.
  if (!transaction.Begun() || FindAccount(email)) return std::nullopt;
  // The counter remembers ids of removed accounts, and the table knows those PutAccount stored
  // without touching the counter. With a counter of 7 and a highest account of 5, the new id is 8.
  Statement highest(*this,
                    "SELECT MAX(COALESCE((SELECT value FROM counters WHERE name = ?), 0), "
                    "COALESCE((SELECT MAX(id) FROM accounts), 0))");
  const bool read = highest.Bind(std::string(kAccountCounter)).Step();
  // After the highest 32-bit id the sum wraps to 0, which stands for no user, and the account is
  // refused.
  const auto id = read ? static_cast<std::uint32_t>(highest.Integer(0) + 1) : 0;
  const bool done = read && id != 0 &&
                    Statement(*this, "INSERT INTO accounts (id, email, salt, digest) VALUES (?, ?, ?, ?)")
                        .Bind(id)
                        .Bind(email)
                        .BindBlob(salt)
                        .BindBlob(digest)
                        .Run() &&
                    Statement(*this, "INSERT OR REPLACE INTO counters (name, value) VALUES (?, ?)")
                        .Bind(std::string(kAccountCounter))
                        .Bind(id)
                        .Run();
  if (!transaction.Commit(done)) return std::nullopt;
  return id;
}

// Takes the id as given and leaves the counter alone, as AddAccount looks at the table too.
// REPLACE removes a row that has the same id and also one that has the same spelling of the
// address under another id. Tokens are not ended here.
bool Store::PutAccount(std::uint32_t id, const std::string& email, const std::string& password) {
  const std::string salt = Random(kSaltSize);
  const std::string digest = Digest(salt, password);
  const Writing writing;
  return Statement(*this, "INSERT OR REPLACE INTO accounts (id, email, salt, digest) VALUES (?, ?, ?, ?)")
      .Bind(id)
      .Bind(email)
      .BindBlob(salt)
      .BindBlob(digest)
      .Run();
}

std::vector<Store::Account> Store::GetAccounts() {
  Statement query(*this, "SELECT id, email FROM accounts ORDER BY id");
  std::vector<Account> accounts;
  while (query.Step()) accounts.push_back(Account{static_cast<std::uint32_t>(query.Integer(0)), query.Blob(1)});
  return accounts;
}

std::optional<std::uint32_t> Store::FindAccount(const std::string& email) {
  Statement query(*this, kFindAccount);
  if (!query.Bind(email).Step()) return std::nullopt;
  return static_cast<std::uint32_t>(query.Integer(0));
}

// An id without an account gives an empty string, not an error.
std::string Store::GetEmail(std::uint32_t id) {
  Statement query(*this, "SELECT email FROM accounts WHERE id = ?");
  return query.Bind(id).Step() ? query.Blob(0) : std::string();
}

// False for an unknown id: the UPDATE then succeeds but changes no row. That count is read before
// the DELETE, which would overwrite it. The user's tokens go in the same transaction, so nobody
// stays signed in by the old password.
bool Store::SetPassword(std::uint32_t id, const std::string& password) {
  const std::string salt = Random(kSaltSize);
  const std::string digest = Digest(salt, password);
  Transaction transaction(*this);
  const bool done = transaction.Begun() &&
                    Statement(*this, "UPDATE accounts SET salt = ?, digest = ? WHERE id = ?")
                        .BindBlob(salt)
                        .BindBlob(digest)
                        .Bind(id)
                        .Run() &&
                    sqlite3_changes(mDatabase) == 1 &&
                    Statement(*this, "DELETE FROM tokens WHERE user = ?").Bind(id).Run();
  return transaction.Commit(done);
}

// The counter rises but never falls: removing account 3 at a counter of 9 leaves 9, while removing
// an account 12 that PutAccount stored raises it to 12. An unknown id changes no account row, so
// the transaction rolls back and the counter stays as it was.
bool Store::RemoveAccount(std::uint32_t id) {
  Transaction transaction(*this);
  // The counter keeps the id, so that no later account inherits what it was granted.
  const bool done =
      transaction.Begun() &&
      Statement(*this,
                "INSERT OR REPLACE INTO counters (name, value) VALUES (?, MAX(?, COALESCE((SELECT value FROM "
                "counters WHERE name = ?), 0)))")
          .Bind(std::string(kAccountCounter))
          .Bind(id)
          .Bind(std::string(kAccountCounter))
          .Run() &&
      Statement(*this, "DELETE FROM accounts WHERE id = ?").Bind(id).Run() && sqlite3_changes(mDatabase) == 1 &&
      Statement(*this, "DELETE FROM tokens WHERE user = ?").Bind(id).Run();
  return transaction.Commit(done);
}

// Checks and insertion share one transaction, so two requests arriving together cannot both take
// the last free place.
Store::Asked Store::AddRequest(const std::string& email, const std::string& name, const std::string& address) {
  Transaction transaction(*this);
  if (!transaction.Begun()) return Asked::kFailed;
  // An empty value binds nothing, for the query that has no parameter. A count that cannot be read
  // comes back as kMaxRequests, so the limits refuse rather than admit.
  const auto count = [this](const char* sql, const std::string& value) {
    Statement query(*this, sql);
    if (!value.empty()) query.Bind(value);
    return query.Step() ? query.Integer(0) : kMaxRequests;
  };
  Asked asked = Asked::kStored;
  // Known addresses are looked for before the limits, so someone who asks again hears kKnown even
  // when the list is full.
  if (FindAccount(email) || count("SELECT COUNT(*) FROM requests WHERE email = ?", email) != 0)
    asked = Asked::kKnown;
  else if (count("SELECT COUNT(*) FROM requests WHERE address = ?", address) >= kRequestsPerAddress ||
           count("SELECT COUNT(*) FROM requests", std::string()) >= kMaxRequests)
    asked = Asked::kFull;
  else if (!Statement(*this, "INSERT INTO requests (email, name, address, made) VALUES (?, ?, ?, ?)")
                .Bind(email)
                .Bind(name)
                .Bind(address)
                .Bind(Now())
                .Run())
    asked = Asked::kFailed;
  // The other outcomes have stored nothing, and their transaction is rolled back on return.
  if (asked == Asked::kStored && !transaction.Commit(true)) return Asked::kFailed;
  return asked;
}

std::vector<Store::Request> Store::GetRequests() {
  Statement query(*this, "SELECT email, name, address, made FROM requests ORDER BY made, email");
  std::vector<Request> requests;
  while (query.Step()) requests.push_back(Request{query.Blob(0), query.Blob(1), query.Blob(2), query.Integer(3)});
  return requests;
}

// The column's NOCASE collation finds the request in any letter case. False when there was none.
bool Store::RemoveRequest(const std::string& email) {
  const Writing writing;
  return Statement(*this, "DELETE FROM requests WHERE email = ?").Bind(email).Run() && sqlite3_changes(mDatabase) > 0;
}

std::optional<std::uint32_t> Store::CheckPassword(const std::string& email, const std::string& password) {
  // An address without an account is checked against a salt of its own and
  // a digest no password gives: the same work, the same refusal.
  static const std::string kNobodysSalt = Random(kSaltSize);
  static const std::string kNobodysDigest(kDigestSize, '\0');
  std::optional<std::uint32_t> id;
  std::string salt = kNobodysSalt, stored = kNobodysDigest;
  {
    // The statement ends before the digest, so that no read stays open through it.
    Statement query(*this, kFindAccount);
    if (query.Bind(email).Step()) {
      id = static_cast<std::uint32_t>(query.Integer(0));
      salt = query.Blob(1);
      stored = query.Blob(2);
    }
  }
  // Runs for unknown addresses as well; an early return above would make their refusal quicker
  // than that of a wrong password.
  const bool matches = Equal(stored, Digest(salt, password));
  // Without an account id stays empty, so the refusal does not rest on the digest comparison
  // alone.
  return matches && id ? id : std::nullopt;
}

// A token is 28 bytes: the user's id, lowest byte first, so that user 258 begins 02 01 00 00, and
// then 24 random ones. The id in it decides nothing here, as CheckToken takes the user from the
// table. The table holds the digest alone, so the token itself leaves only by the return value.
std::string Store::NewToken(std::uint32_t user, std::int64_t lifetime) {
  const Writing writing;
  std::string token(4, '\0');
  for (int i = 0; i < 4; ++i) token[static_cast<std::size_t>(i)] = static_cast<char>(user >> (8 * i));
  token += Random(kTokenBody);
  const std::int64_t now = Now();
  // Removes ended tokens of all users, to keep the table small; CheckToken would refuse them
  // anyway.
  Statement(*this, "DELETE FROM tokens WHERE expires <= ?").Bind(now).Run();
  Statement(*this, "INSERT OR REPLACE INTO tokens (digest, user, expires) VALUES (?, ?, ?)")
      .BindBlob(Sha256(token))
      .Bind(user)
      .Bind(now + lifetime)
      .Run();
  return token;
}

std::optional<std::uint32_t> Store::CheckToken(const std::string& token) {
  // The comparison is strict: a token made at second 1000 to live 60 is good through 1059 and
  // refused at 1060, just when NewToken's sweep may delete it.
  Statement query(*this, "SELECT user FROM tokens WHERE digest = ? AND expires > ?");
  if (!query.BindBlob(Sha256(token)).Bind(Now()).Step()) return std::nullopt;
  return static_cast<std::uint32_t>(query.Integer(0));
}

std::optional<std::uint32_t> Store::EndToken(const std::string& token) {
  // The look-up and the removal happen in one turn, so of two workers ending the same token only
  // one gets the user back.
  const Writing writing;
  const std::optional<std::uint32_t> user = CheckToken(token);
  if (!user || !Statement(*this, "DELETE FROM tokens WHERE digest = ?").BindBlob(Sha256(token)).Run())
    return std::nullopt;
  return user;
}

// Replaces the schema of an existing key; the repository's events, records and chunks stay as they
// are.
bool Store::PutRepository(const std::string& space, std::uint32_t key, const std::string& schema) {
  const Writing writing;
  return Statement(*this, "INSERT OR REPLACE INTO repositories (space, key, schema) VALUES (?, ?, ?)")
      .Bind(space)
      .Bind(key)
      .BindBlob(schema)
      .Run();
}

std::vector<std::pair<std::uint32_t, std::string>> Store::GetRepositories(const std::string& space) {
  Statement query(*this, "SELECT key, schema FROM repositories WHERE space = ? ORDER BY key");
  query.Bind(space);
  std::vector<std::pair<std::uint32_t, std::string>> repositories;
  while (query.Step()) repositories.emplace_back(static_cast<std::uint32_t>(query.Integer(0)), query.Blob(1));
  return repositories;
}

std::optional<std::string> Store::FindRepository(const std::string& space, std::uint32_t key) {
  Statement query(*this, "SELECT schema FROM repositories WHERE space = ? AND key = ?");
  query.Bind(space).Bind(key);
  if (!query.Step()) return std::nullopt;
  return query.Blob(0);
}

// A key is unique within its namespace only, so several may come back, and the caller has to
// decide what more than one means.
std::vector<std::pair<std::string, std::string>> Store::FindRepositories(std::uint32_t key) {
  Statement query(*this, "SELECT space, schema FROM repositories WHERE key = ? ORDER BY space");
  query.Bind(key);
  std::vector<std::pair<std::string, std::string>> found;
  while (query.Step()) found.emplace_back(query.Blob(0), query.Blob(1));
  return found;
}

std::vector<std::tuple<std::string, std::uint32_t, std::string>> Store::GetAllRepositories() {
  Statement query(*this, "SELECT space, key, schema FROM repositories ORDER BY space, key");
  std::vector<std::tuple<std::string, std::uint32_t, std::string>> found;
  while (query.Step()) found.emplace_back(query.Blob(0), static_cast<std::uint32_t>(query.Integer(1)), query.Blob(2));
  return found;
}

// Any outcome but kStored returns with the transaction open, and its destructor undoes the actions
// already applied. The revision may have been set by then, so it counts only with kStored.
Store::Outcome Store::ApplyWrite(const std::string& space, std::uint32_t repository, std::uint32_t user,
                                 unsigned int level, const std::vector<Action>& actions, std::uint32_t& revision) {
  Transaction transaction(*this);
  if (!transaction.Begun()) return Outcome::kFailed;
  const Outcome outcome = ApplyActions(space, repository, user, level, actions, revision);
  if (outcome == Outcome::kStored && !transaction.Commit(true)) return Outcome::kFailed;
  return outcome;
}

Store::Outcome Store::ApplyWrite(const std::string& space, std::uint32_t repository, std::uint32_t user,
                                 unsigned int level, const std::function<std::vector<Action>()>& make,
                                 std::uint32_t& revision) {
  // The turn is held while make runs, so no other writer of this process can change what make
  // reads before its actions are applied. The transaction itself begins after make has returned.
  const Writing writing;
  return ApplyWrite(space, repository, user, level, make(), revision);
}

// Works inside the caller's transaction and relies on it to undo a write that is refused or fails
// halfway. All actions of one call become one event under one revision, and an empty list makes an
// event too.
Store::Outcome Store::ApplyActions(const std::string& space, std::uint32_t repository, std::uint32_t user,
                                   unsigned int level, const std::vector<Action>& actions, std::uint32_t& revision) {
  Statement last(*this, "SELECT COALESCE(MAX(revision), 0) FROM events WHERE space = ? AND repository = ?");
  if (!last.Bind(space).Bind(repository).Step()) return Outcome::kFailed;
  revision = static_cast<std::uint32_t>(last.Integer(0)) + 1;
  // Ids are never given twice: removed records keep their rows.
  Statement highest(*this, "SELECT COALESCE(MAX(record), 0) FROM records WHERE space = ? AND repository = ?");
  if (!highest.Bind(space).Bind(repository).Step()) return Outcome::kFailed;
  // With records 1 to 3, of which 3 is removed, the next id is 4. Past the highest 32-bit id this
  // becomes 0, and kAdd below refuses.
  std::uint32_t next = static_cast<std::uint32_t>(highest.Integer(0)) + 1;
  Writer log;
  for (const Action& given : actions) {
    // A copy, because a new record's id is filled in here and the event has to name the id that
    // was given.
    Action action = given;
    // Marks the records and keeps their rows, so their ids stay taken. It names no single record,
    // hence no owner check.
    if (action.code == kClear) {
      if (level < kAdminLevel) return Outcome::kRefused;
      if (!Statement(*this, "UPDATE records SET removed = 1 WHERE space = ? AND repository = ?")
               .Bind(space)
               .Bind(repository)
               .Run())
        return Outcome::kFailed;
      WriteEvent(log, action);
      continue;
    }
    if (action.code == kAdd) {
      if (level < kWriteLevel || next == 0) return Outcome::kRefused;
      action.record = next++;
      if (!Statement(*this, "INSERT INTO records (space, repository, record, owner) VALUES (?, ?, ?, ?)")
               .Bind(space)
               .Bind(repository)
               .Bind(action.record)
               .Bind(user)
               .Run())
        return Outcome::kFailed;
    } else {
      // A record that is unknown or already removed is refused just like one the user may not
      // touch.
      Statement owner(*this,
                      "SELECT owner FROM records WHERE space = ? AND repository = ? AND record = ? AND removed = 0");
      if (!owner.Bind(space).Bind(repository).Bind(action.record).Step()) return Outcome::kRefused;
      const bool own = static_cast<std::uint32_t>(owner.Integer(0)) == user;
      // At kWriteLevel user 7 may change a record of user 7 but not one of user 8; from
      // kAdminLevel on, either. Below kWriteLevel owning the record does not help.
      if (level < kWriteLevel || (level < kAdminLevel && !own)) return Outcome::kRefused;
      if (action.code == kRemove &&
          !Statement(*this, "UPDATE records SET removed = 1 WHERE space = ? AND repository = ? AND record = ?")
               .Bind(space)
               .Bind(repository)
               .Bind(action.record)
               .Run())
        return Outcome::kFailed;
    }
    // Only the chunks the action names are written; the record's others keep their bytes.
    for (const Field& field : action.fields)
      if (!Statement(*this,
                     "INSERT OR REPLACE INTO chunks (space, repository, record, chunk, bytes) VALUES (?, ?, ?, ?, ?)")
               .Bind(space)
               .Bind(repository)
               .Bind(action.record)
               .Bind(field.key)
               .BindBlob(field.value)
               .Run())
        return Outcome::kFailed;
    WriteEvent(log, action);
  }
  // A reference into log, which therefore has to outlive the insertion.
  const std::basic_string<unsigned char>& bytes = log.Get();
  if (!Statement(*this, "INSERT INTO events (space, repository, revision, log) VALUES (?, ?, ?, ?)")
           .Bind(space)
           .Bind(repository)
           .Bind(revision)
           .BindBlob(Bytes(bytes.data(), bytes.size()))
           .Run())
    return Outcome::kFailed;
  return Outcome::kStored;
}

// The first bound is left out and the second included: after 3 and last 6 give revisions 4, 5 and
// 6. A reader that is up to date gets an empty list.
std::vector<std::pair<std::uint32_t, std::string>> Store::GetEvents(const std::string& space, std::uint32_t repository,
                                                                    std::uint32_t after, std::uint32_t last) {
  Statement query(*this,
                  "SELECT revision, log FROM events WHERE space = ? AND repository = ? AND revision > ? AND "
                  "revision <= ? ORDER BY revision");
  query.Bind(space).Bind(repository).Bind(after).Bind(last);
  std::vector<std::pair<std::uint32_t, std::string>> events;
  while (query.Step()) events.emplace_back(static_cast<std::uint32_t>(query.Integer(0)), query.Blob(1));
  return events;
}

// 0 for a repository without events, as the first write gets revision 1.
std::uint32_t Store::GetLatestRevision(const std::string& space, std::uint32_t repository) {
  Statement query(*this, "SELECT COALESCE(MAX(revision), 0) FROM events WHERE space = ? AND repository = ?");
  return query.Bind(space).Bind(repository).Step() ? static_cast<std::uint32_t>(query.Integer(0)) : 0;
}

// Puts one log in place of all events up to revision, under that same number. With events 1 to 10
// and revision 8, what remains is 8, holding log, then 9 and 10. Both steps share a transaction,
// so no reader finds the history gone between them.
bool Store::ReplaceEvents(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                          const std::string& log) {
  Transaction transaction(*this);
  const bool done = transaction.Begun() &&
                    Statement(*this, "DELETE FROM events WHERE space = ? AND repository = ? AND revision <= ?")
                        .Bind(space)
                        .Bind(repository)
                        .Bind(revision)
                        .Run() &&
                    Statement(*this, "INSERT INTO events (space, repository, revision, log) VALUES (?, ?, ?, ?)")
                        .Bind(space)
                        .Bind(repository)
                        .Bind(revision)
                        .BindBlob(log)
                        .Run();
  return transaction.Commit(done);
}

// A repository has one cache row, so this takes the place of the one before, whatever its
// revision. The revision tells a reader which events the cache already covers.
bool Store::PutCache(const std::string& space, std::uint32_t repository, std::uint32_t revision,
                     const std::string& cache) {
  const Writing writing;
  return Statement(*this, "INSERT OR REPLACE INTO caches (space, repository, revision, cache) VALUES (?, ?, ?, ?)")
      .Bind(space)
      .Bind(repository)
      .Bind(revision)
      .BindBlob(cache)
      .Run();
}

std::optional<std::pair<std::uint32_t, std::string>> Store::GetCache(const std::string& space,
                                                                     std::uint32_t repository) {
  Statement query(*this, "SELECT revision, cache FROM caches WHERE space = ? AND repository = ?");
  query.Bind(space).Bind(repository);
  if (!query.Step()) return std::nullopt;
  return std::make_pair(static_cast<std::uint32_t>(query.Integer(0)), query.Blob(1));
}

// Writes the bytes alone: no row in records, and so no owner, and no event or new revision.
bool Store::PutChunk(const std::string& space, std::uint32_t repository, std::uint32_t record, std::uint32_t chunk,
                     const std::string& bytes) {
  const Writing writing;
  return Statement(*this,
                   "INSERT OR REPLACE INTO chunks (space, repository, record, chunk, bytes) VALUES (?, ?, ?, ?, ?)")
      .Bind(space)
      .Bind(repository)
      .Bind(record)
      .Bind(chunk)
      .BindBlob(bytes)
      .Run();
}

// Looks in the chunks table only, so a mark on the record as removed makes no difference here.
// Nothing means no such chunk, and an empty string one without bytes.
std::optional<std::string> Store::GetChunk(const std::string& space, std::uint32_t repository, std::uint32_t record,
                                           std::uint32_t chunk) {
  Statement query(*this, "SELECT bytes FROM chunks WHERE space = ? AND repository = ? AND record = ? AND chunk = ?");
  query.Bind(space).Bind(repository).Bind(record).Bind(chunk);
  if (!query.Step()) return std::nullopt;
  return query.Blob(0);
}

// Folder and name are blobs and compare byte by byte, so letter case counts, unlike in e-mail
// addresses.
std::optional<std::pair<std::int64_t, std::string>> Store::GetFile(const std::string& space,
                                                                     std::uint32_t repository,
                                                                     const std::string& folder,
                                                                     const std::string& name) {
  Statement query(*this, "SELECT id, bytes FROM drive WHERE space = ? AND repository = ? AND folder = ? AND name = ?");
  query.Bind(space).Bind(repository).BindBlob(folder).BindBlob(name);
  if (!query.Step()) return std::nullopt;
  return std::make_pair(query.Integer(0), query.Blob(1));
}

// The namespace and repository come along because an id alone does not say whose access list
// applies.
std::optional<std::tuple<std::string, std::uint32_t, std::string>> Store::GetFileByID(std::int64_t id) {
  Statement query(*this, "SELECT space, repository, bytes FROM drive WHERE id = ?");
  query.Bind(id);
  if (!query.Step()) return std::nullopt;
  return std::make_tuple(query.Blob(0), static_cast<std::uint32_t>(query.Integer(1)), query.Blob(2));
}

// An update on conflict rather than REPLACE, which would delete the row and give the file a new
// id. The id stays through an overwrite, and so does a URL that names it.
bool Store::PutFile(const std::string& space, std::uint32_t repository, const std::string& folder,
                    const std::string& name, Bytes bytes) {
  const Writing writing;
  return Statement(*this,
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
  const Writing writing;
  // Looked for before anything is deleted, so a wrong name does not cost the file that has
  // newName.
  if (!GetFile(space, repository, folder, name)) return false;
  // The deletion below would otherwise remove the very file to be renamed.
  if (name == newName) return true;
  Transaction transaction(*this);
  // A file already called newName has to go first, as the table allows a name once in a folder.
  // The renamed file keeps its id. Should the UPDATE change no row, the rollback brings the
  // deleted file back.
  const bool done =
      transaction.Begun() &&
      Statement(*this, "DELETE FROM drive WHERE space = ? AND repository = ? AND folder = ? AND name = ?")
          .Bind(space)
          .Bind(repository)
          .BindBlob(folder)
          .BindBlob(newName)
          .Run() &&
      Statement(*this, "UPDATE drive SET name = ? WHERE space = ? AND repository = ? AND folder = ? AND name = ?")
          .BindBlob(newName)
          .Bind(space)
          .Bind(repository)
          .BindBlob(folder)
          .BindBlob(name)
          .Run() &&
      sqlite3_changes(mDatabase) == 1;
  return transaction.Commit(done);
}

// False also when there was no such file, since a DELETE that finds nothing still succeeds.
bool Store::DeleteFile(const std::string& space, std::uint32_t repository, const std::string& folder,
                       const std::string& name) {
  const Writing writing;
  return Statement(*this, "DELETE FROM drive WHERE space = ? AND repository = ? AND folder = ? AND name = ?")
             .Bind(space)
             .Bind(repository)
             .BindBlob(folder)
             .BindBlob(name)
             .Run() &&
         sqlite3_changes(mDatabase) == 1;
}

// PASSIVE copies as much of the log as it can without waiting for readers or writers, so part of
// it may remain.
void Store::Checkpoint() { sqlite3_wal_checkpoint_v2(mDatabase, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr); }

std::optional<std::string> Store::Backup(const std::string& target, const Files& files) {
  // The copy is made beside the target and takes its name once whole, so
  // that a backup cut short never passes for one; it is its owner's alone
  // before anything goes into it (SQLite gives its journal the same mode).
  const std::string partial = target + ".partial";
  // Clears what an interrupted backup may have left under this name.
  std::remove(partial.c_str());
  std::optional<std::string> failure;
  if (!MakePrivateFile(partial)) return "cannot make " + partial;
  // From here failure holds the first thing that went wrong: later steps are passed over once it
  // is set, and the closing and clean-up at the end serve every case.
  sqlite3* copy = nullptr;
  if (sqlite3_open(partial.c_str(), &copy) != SQLITE_OK)
    failure = std::string(sqlite3_errmsg(copy));
  else
    failure = Copy(mDatabase, copy);
  // The copy took the store's log mode: a backup reads whole as one file without a log beside it.
  if (!failure && (sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK ||
                   sqlite3_exec(copy, kFilesTable, nullptr, nullptr, nullptr) != SQLITE_OK))
    failure = std::string(sqlite3_errmsg(copy));
  for (const auto& [name, bytes] : files) {
    if (failure) break;
    // Made anew for each file, so that it is finalized before the copy is closed; an open
    // statement would make sqlite3_close fail.
    Statement insert(copy, "INSERT INTO server_files (name, bytes) VALUES (?, ?)");
    if (!insert.Bind(name).BindBlob(bytes).Run()) failure = std::string(sqlite3_errmsg(copy));
  }
  if (sqlite3_close(copy) != SQLITE_OK && !failure) failure = "the copy did not close";
  // Comes after the close, when the copy is complete. Until this rename an earlier backup at
  // target is untouched, so a failed run does not cost it.
  if (!failure && std::rename(partial.c_str(), target.c_str()) != 0) failure = "cannot name the copy " + target;
  if (failure) std::remove(partial.c_str());
  return failure;
}

// Asks for the tables and columns and reads no row, so an empty store passes and a database of
// some other kind does not.
bool Store::IsStore(sqlite3* database) {
  return Statement(database, "SELECT space, key, schema FROM repositories LIMIT 0").Run() &&
         Statement(database, "SELECT id, email FROM accounts LIMIT 0").Run();
}

// Nothing means that source is no readable store; an empty list means a store that carries no
// files, including one without the server_files table.
std::optional<Store::Files> Store::ReadBackupFiles(const std::string& source) {
  sqlite3* backup = nullptr;
  std::optional<Files> files;
  if (OpenBackup(source, backup) && IsStore(backup)) {
    // Set before the query, so that a store without files is told apart from a failure.
    files.emplace();
    Statement query(backup, "SELECT name, bytes FROM server_files ORDER BY name");
    while (query.Step()) files->emplace_back(query.Blob(0), query.Blob(1));
  }
  sqlite3_close(backup);
  return files;
}

std::optional<std::string> Store::Restore(const std::string& source) {
  // Held from the copy to the upgrade, so no writer of this process gets in between; Upgrade takes
  // the turn again within it. IsStore comes before the copy, because the copy overwrites
  // everything the store holds.
  const Writing writing;
  sqlite3* backup = nullptr;
  std::optional<std::string> failure;
  if (!OpenBackup(source, backup))
    failure = std::string(sqlite3_errmsg(backup));
  else if (!IsStore(backup))
    failure = source + " is no store of quarry-server";
  else
    failure = Copy(backup, mDatabase);
  // After the messages have been copied, since their text belongs to the connection.
  sqlite3_close(backup);
  // The files stay out of the store, which the server and its commands open.
  if (!failure && !Execute("DROP TABLE IF EXISTS server_files")) failure = "the restored store keeps its backup's files";
  // A backup of an earlier layout is brought up to date like any file.
  if (!failure && !Upgrade()) failure = "the restored store cannot be brought to this layout";
  return failure;
}

}  // namespace Quarry::Server
