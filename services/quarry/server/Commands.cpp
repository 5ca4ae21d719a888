/*
 * Carries out the administrator's commands on a server folder, from the words of the command line
 * to an exit status. Run hands the words to a function, which checks their count and opens a Store
 * of its own; Existing stands before that in every command but init and restore, which may fill a
 * new folder. Helpers here that return an optional have already reported their failure, so callers
 * just return 1. Access lists live inside a repository's schema text: GetAccessList reads them,
 * SetAccessList gives a changed text, and PutRepository stores it.
 */
#include "services/quarry/server/Commands.h"

#include "framework/core/UTF8.h"
#include "framework/core/file/Lock.h"
#include "services/quarry/server/Access.h"
#include "services/quarry/server/Certificate.h"
#include "services/quarry/server/Email.h"
#include "services/quarry/server/Host.h"
#include "services/quarry/server/KeyName.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/Store.h"

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>

namespace Quarry::Server::Commands {

namespace {

namespace fs = std::filesystem;
using Arguments = std::vector<std::string>;

constexpr const char* kDefaultAdmin = "admin@kerf.local";

int Fail(const std::string& text) {
  std::fprintf(stderr, "quarry-server: %s\n", text.c_str());
  return 1;
}

int Misused(const char* usage) {
  std::fprintf(stderr, "usage: quarry-server %s\n", usage);
  return 2;
}

/// A password of kMadePassword letters and digits.
std::string MakePassword() {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
  // The alphabet has 57 characters without the terminating null, leaving out I, O, l, 0 and 1,
  // which are easily misread. 256 / 57 * 57 is 228, so bytes from 228 up are drawn again; byte 60
  // gives 60 % 57 = 3, the letter D.
  constexpr unsigned int kCount = sizeof kAlphabet - 1;
  std::string password;
  while (password.size() < kMadePassword) {
    unsigned char byte = 0;
    RAND_bytes(&byte, 1);
    // Bytes past the last whole multiple of the alphabet would favour its first letters.
    if (byte < 256 / kCount * kCount) password.push_back(kAlphabet[byte % kCount]);
  }
  return password;
}

/// The password for email: asked (twice on a terminal), or made and printed
/// when the answer is empty; nothing when the answers differ or are too short.
std::optional<std::string> AskPassword(const std::string& email) {
  const std::optional<std::string> given = ReadSecret("Password for " + email + " (empty: make one): ");
  // No answer at all, such as at the end of the input, counts as an empty one.
  if (!given || given->empty()) {
    const std::string made = MakePassword();
    std::printf("The password of %s is %s (shown once: keep it)\n", email.c_str(), made.c_str());
    return made;
  }
  if (given->size() < kMinPassword) {
    Fail("a password has at least " + std::to_string(kMinPassword) + " characters");
    return std::nullopt;
  }
  // The second question is asked on a terminal alone, so piped input needs just one line. The
  // optionals are compared whole: a second answer that is missing differs too.
  if (InputIsTerminal() && ReadSecret("The same again: ") != given) {
    Fail("the two passwords differ");
    return std::nullopt;
  }
  return given;
}

/// The store of a folder made by init; nothing (and said why) otherwise.
std::optional<Folder> Existing(const std::string& root) {
  const Folder folder{root};
  // The store's file is what marks a server folder; the certificate and key are not looked for
  // here.
  if (!fs::exists(folder.GetStore())) {
    Fail(root + " is no server folder: make one with quarry-server init " + root);
    return std::nullopt;
  }
  return folder;
}

std::optional<std::uint32_t> ParseKey(const std::string& name) {
  const std::optional<std::uint32_t> key = KeyOfName(name);
  if (!key) Fail(name + " is no repository key: eight lower-case hexadecimal digits, as 0a0b0c01");
  return key;
}

std::optional<int> ParseLevel(const std::string& name) {
  // The level is the index of its name in kLevelNames, and the search starts at kReadLevel, so a
  // name at a lower index is not accepted.
  for (int level = kReadLevel; level <= static_cast<int>(kAdminLevel); ++level)
    if (name == kLevelNames[level]) return level;
  Fail(name + " is no level: read, write or admin");
  return std::nullopt;
}

/// The ids of the accounts of emails; nothing (and said which is missing) when one has none.
std::optional<std::vector<std::uint32_t>> AccountsOf(Store& store, Arguments::const_iterator begin,
                                                     Arguments::const_iterator end) {
  // Ids keep the order of the addresses, and an address given twice yields its id twice, which
  // Grant copes with.
  std::vector<std::uint32_t> ids;
  for (auto at = begin; at != end; ++at) {
    const std::optional<std::uint32_t> id = store.FindAccount(*at);
    if (!id) {
      Fail(*at + " has no account");
      return std::nullopt;
    }
    ids.push_back(*id);
  }
  return ids;
}

/// The names the certificate of this host holds: the host's name, localhost,
/// the host's addresses and the names given.
std::vector<std::string> CertificateNames(const Arguments& given) {
  std::vector<std::string> names;
  // Skips empty names and those already held, such as a given localhost. Names given come first
  // because the first one becomes the certificate's common name: with --name a.example on a host
  // called b, the list starts a.example, b, localhost.
  const auto add = [&names](const std::string& name) {
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  };
  for (const std::string& name : given) add(name);
  add(GetHostName());
  add("localhost");
  add("127.0.0.1");
  add("::1");
  for (const std::string& address : GetHostAddresses()) add(address);
  return names;
}

int Init(const Arguments& arguments) {
  constexpr const char* kUsage = "init FOLDER [--admin EMAIL] [--name NAME]...";
  // The command and folder are two words and each option adds two, so the count must be even: init
  // FOLDER --admin has three words and is misused.
  if (arguments.size() < 2 || arguments.size() % 2 != 0) return Misused(kUsage);
  const Folder folder{arguments[1]};
  std::string admin = kDefaultAdmin;
  Arguments names;
  for (std::size_t i = 2; i + 1 < arguments.size(); i += 2) {
    if (arguments[i] == "--admin")
      admin = arguments[i + 1];
    else if (arguments[i] == "--name")
      names.push_back(arguments[i + 1]);
    else
      return Misused(kUsage);
  }
  // Both checks come before anything is written, so a refused init leaves the disk as it was.
  if (!IsEmail(admin)) return Fail(admin + " is no e-mail address");
  if (fs::exists(folder.GetStore())) return Fail(arguments[1] + " holds a server already");
  std::error_code error;
  fs::create_directories(folder.root, error);
  // The folder is closed to other users before the key and the store come into it.
  fs::permissions(folder.root, fs::perms::owner_all, error);
  if (error) return Fail("cannot make " + arguments[1] + ": " + error.message());
  const std::vector<std::string> certified = CertificateNames(names);
  if (const auto failure = MakeCertificate(certified, folder.GetCertificate(), folder.GetKey())) return Fail(*failure);
  const std::optional<std::string> password = AskPassword(admin);
  if (!password) return 1;
  // The store is made last. An init that stops at the certificate or the password leaves no store
  // file, so it can simply be run again.
  Store store(folder.GetStore());
  if (!store.IsOpen() || !store.AddAccount(admin, *password)) return Fail("cannot make the store's first account");
  std::printf("A server in %s: its administrator %s; its certificate %s names", arguments[1].c_str(), admin.c_str(),
              folder.GetCertificate().c_str());
  for (const std::string& name : certified) std::printf(" %s", name.c_str());
  std::printf(".\nStart it with: quarry-server run %s\n", arguments[1].c_str());
  return 0;
}

/// Takes id off every access list of every repository.
bool Ungrant(Store& store, std::uint32_t id) {
  // The parts are copies because schema is rewritten as the loop goes: each level's change is made
  // on the text the previous level left, and the repository is stored once at the end. On a
  // failure it stops, with the repositories before it already changed.
  for (auto [space, key, schema] : store.GetAllRepositories()) {
    bool changed = false;
    for (unsigned int level = kReadLevel; level <= kAdminLevel; ++level) {
      std::vector<std::uint32_t> users = GetAccessList(schema, level);
      // std::erase returns how many ids it removed; zero leaves this list and the schema
      // untouched.
      if (std::erase(users, id) == 0) continue;
      const std::optional<std::string> written = SetAccessList(schema, level, users);
      if (!written) return false;
      schema = *written;
      changed = true;
    }
    if (changed && !store.PutRepository(space, key, schema)) return false;
  }
  return true;
}

/// account requests: the requests for accounts waiting, the oldest first.
void ListRequests(Store& store) {
  for (const Store::Request& request : store.GetRequests()) {
    const std::time_t made = static_cast<std::time_t>(request.made);
    std::tm utc{};
    // gmtime_r fills the caller's own tm, in UTC, as the printed line says.
    gmtime_r(&made, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M", &utc);
    std::printf("%s %s, from %s at %s UTC\n", request.email.c_str(), request.name.c_str(), request.address.c_str(),
                stamp);
  }
}

int AddAccount(Store& store, const std::string& email) {
  if (!IsEmail(email)) return Fail(email + " is no e-mail address");
  // Checked before the password is asked, so nobody types one for an account that cannot be added.
  if (store.FindAccount(email)) return Fail(email + " has an account already");
  const std::optional<std::string> password = AskPassword(email);
  if (!password) return 1;
  const std::optional<std::uint32_t> made = store.AddAccount(email, *password);
  if (!made) return Fail("cannot add the account of " + email);
  // Its request, if it asked over the web, has been answered.
  store.RemoveRequest(email);
  std::printf("%u %s\n", *made, email.c_str());
  return 0;
}

// The folder and store are opened before the verb is examined, so a wrong verb on a missing folder
// reports the folder and returns 1, not 2.
int Account(const Arguments& arguments) {
  constexpr const char* kUsage =
      "account (add | reset | remove | refuse) FOLDER EMAIL, or account (list | requests) FOLDER";
  if (arguments.size() < 3) return Misused(kUsage);
  const std::string& verb = arguments[1];
  const std::optional<Folder> folder = Existing(arguments[2]);
  if (!folder) return 1;
  Store store(folder->GetStore());
  if (!store.IsOpen()) return Fail("cannot open " + folder->GetStore().string());
  if (verb == "list" && arguments.size() == 3) {
    for (const Store::Account& account : store.GetAccounts()) std::printf("%u %s\n", account.id, account.email.c_str());
    return 0;
  }
  if (verb == "requests" && arguments.size() == 3) {
    ListRequests(store);
    return 0;
  }
  // The verbs left all take an address; list or requests with a word too many passes this check
  // and ends at the misuse below.
  if (arguments.size() != 4) return Misused(kUsage);
  const std::string& email = arguments[3];
  if (verb == "add") return AddAccount(store, email);
  if (verb == "refuse") return store.RemoveRequest(email) ? 0 : Fail(email + " has no request");
  if (verb != "reset" && verb != "remove") return Misused(kUsage);
  const std::optional<std::uint32_t> id = store.FindAccount(email);
  if (!id) return Fail(email + " has no account");
  if (verb == "reset") {
    const std::optional<std::string> password = AskPassword(email);
    if (!password) return 1;
    return store.SetPassword(*id, *password) ? 0 : Fail("cannot change the password of " + email);
  }
  // The grants go first. If removing the account then fails, its address still finds the id and
  // the command can be repeated; the other way round, the lists could keep an id that no address
  // leads to.
  return Ungrant(store, *id) && store.RemoveAccount(*id) ? 0 : Fail("cannot remove the account of " + email);
}

// A file that cannot be opened gives an empty text, just as an empty file does; Repository treats
// both as unreadable.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Repository(const Arguments& arguments) {
  constexpr const char* kUsage = "repository add FOLDER NAMESPACE KEY SCHEMA.xml, or repository list FOLDER";
  if (arguments.size() < 3) return Misused(kUsage);
  const std::optional<Folder> folder = Existing(arguments[2]);
  if (!folder) return 1;
  Store store(folder->GetStore());
  if (!store.IsOpen()) return Fail("cannot open " + folder->GetStore().string());
  if (arguments[1] == "list" && arguments.size() == 3) {
    for (const auto& [space, key, schema] : store.GetAllRepositories()) {
      // Each repository takes one line: ids 1 and 2 at a level print as 1;2 after the level's name
      // and equals sign, and an empty list prints nothing after it.
      std::printf("%s/%s", space.c_str(), NameOfKey(key).c_str());
      for (unsigned int level = kReadLevel; level <= kAdminLevel; ++level) {
        std::printf(" %s=", kLevelNames[level]);
        const char* separator = "";
        for (const std::uint32_t id : GetAccessList(schema, level)) {
          std::printf("%s%u", separator, id);
          separator = ";";
        }
      }
      std::printf("\n");
    }
    return 0;
  }
  if (arguments[1] != "add" || arguments.size() != 6) return Misused(kUsage);
  const std::optional<std::uint32_t> key = ParseKey(arguments[4]);
  if (!key) return 1;
  const std::string schema = ReadText(arguments[5]);
  if (schema.empty()) return Fail("cannot read " + arguments[5]);
  // The read list is set to what it already is, purely to learn whether the schema has a place for
  // access lists. The result is dropped, and the text is stored as it was read.
  if (!SetAccessList(schema, kReadLevel, GetAccessList(schema, kReadLevel)))
    return Fail(arguments[5] + " is no schema: it has no Properties element");
  return store.PutRepository(arguments[3], *key, schema) ? 0 : Fail("cannot store the repository");
}

/// grant and revoke: the accounts added to one list, or taken off every list.
int Grant(const Arguments& arguments) {
  const bool grant = arguments[0] == "grant";
  // The index of the first address. Grant has the level at index 4, so its addresses start at 5;
  // revoke has no level and starts at 4. A count no greater than this means that no address was
  // given.
  const std::size_t first = grant ? 5 : 4;
  if (arguments.size() <= first)
    return Misused(grant ? "grant FOLDER NAMESPACE KEY (read | write | admin) EMAIL..."
                         : "revoke FOLDER NAMESPACE KEY EMAIL...");
  const std::optional<Folder> folder = Existing(arguments[1]);
  // Each step runs its parser only if the one before succeeded, so one mistake gives one message.
  // For revoke the level is merely a filler that passes the check below, as the loop does not use
  // it.
  const std::optional<std::uint32_t> key = folder ? ParseKey(arguments[3]) : std::nullopt;
  const std::optional<int> level = grant && key ? ParseLevel(arguments[4]) : std::optional<int>(kReadLevel);
  if (!folder || !key || !level) return 1;
  Store store(folder->GetStore());
  if (!store.IsOpen()) return Fail("cannot open " + folder->GetStore().string());
  std::optional<std::string> schema = store.FindRepository(arguments[2], *key);
  if (!schema) return Fail(arguments[2] + "/" + arguments[3] + " is no repository of this server");
  // All addresses are resolved before any list changes, so one unknown address leaves the
  // repository as it was.
  const std::optional<std::vector<std::uint32_t>> ids = AccountsOf(store, arguments.begin() + first, arguments.end());
  if (!ids) return 1;
  // Grant changes the single list of its level, while revoke goes through them all. The loop ends
  // early once SetAccessList gives no schema.
  for (unsigned int l = kReadLevel; l <= kAdminLevel && schema; ++l) {
    if (grant && l != static_cast<unsigned int>(*level)) continue;
    std::vector<std::uint32_t> users = GetAccessList(*schema, l);
    for (const std::uint32_t id : *ids) {
      // Erasing before adding keeps an id from standing twice in a list, even if its address was
      // given twice. Granting 2 on the list 1, 2, 3 gives 1, 3, 2.
      std::erase(users, id);
      if (grant) users.push_back(id);
    }
    schema = SetAccessList(*schema, l, users);
  }
  // The lists are stored together in one write, so a revoke that fails midway has stored none of
  // its changes.
  if (!schema || !store.PutRepository(arguments[2], *key, *schema)) return Fail("cannot store the access lists");
  return 0;
}

/// The files of a folder a backup carries beside its store.
std::vector<fs::path> ServerFiles(const Folder& folder) { return {folder.GetCertificate(), folder.GetKey()}; }

/// Writes bytes into path whole (replaced); a secret one is its owner's
/// alone before anything goes into it.
bool WriteWhole(const fs::path& path, const std::string& bytes, bool secret) {
  // The bytes go into a file beside the target that then takes its name, so a failed write leaves
  // the old file whole. Being in the same folder, the rename stays within one file system.
  const fs::path partial = path.string() + ".partial";
  std::error_code error;
  std::ofstream out(partial, std::ios::binary | std::ios::trunc);
  // The permissions belong to the file and stay with it through the rename. If they cannot be set,
  // nothing is written.
  if (secret) fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, error);
  if (!error) out << bytes;
  // Closing flushes the last bytes, so the stream is tested only after it.
  out.close();
  const bool written = !error && out;
  if (written) fs::rename(partial, path, error);
  if (written && !error) return true;
  fs::remove(partial, error);
  return false;
}

int Backup(const Arguments& arguments) {
  if (arguments.size() != 3) return Misused("backup FOLDER FILE");
  const std::optional<Folder> folder = Existing(arguments[1]);
  if (!folder) return 1;
  Store::Files files;
  // The certificate and key are read before the store is opened; if either is unreadable, no
  // backup is begun.
  for (const fs::path& path : ServerFiles(*folder)) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot read " + path.string());
    // The name is kept without its folder, so the backup can be restored into a folder elsewhere.
    files.emplace_back(path.filename().string(),
                       std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  Store store(folder->GetStore());
  if (!store.IsOpen()) return Fail("cannot open " + folder->GetStore().string());
  if (const auto failure = store.Backup(arguments[2], files)) return Fail("the backup failed: " + *failure);
  return 0;
}

/// The folder restore fills: a server folder, or one it makes (made then
/// true) where there is none or an empty one; nothing (and said why) for any other.
std::optional<Folder> RestoredFolder(const std::string& root, bool& made) {
  const Folder folder{root};
  std::error_code error;
  // A missing store file is what sets made, even when the folder itself exists; an existing server
  // folder is returned untouched.
  made = !fs::exists(folder.GetStore());
  if (!made) return folder;
  if (fs::exists(folder.root) && !fs::is_empty(folder.root, error)) {
    Fail(root + " is no server folder and not empty: restore into a server folder or an empty one");
    return std::nullopt;
  }
  fs::create_directories(folder.root, error);
  fs::permissions(folder.root, fs::perms::owner_all, error);
  if (error) {
    Fail("cannot make " + root + ": " + error.message());
    return std::nullopt;
  }
  return folder;
}

int Restore(const Arguments& arguments) {
  if (arguments.size() != 3) return Misused("restore FOLDER FILE");
  const std::string& source = arguments[2];
  if (!fs::is_regular_file(source)) return Fail("cannot read " + source);
  // The backup is read before the folder is made or changed, so a wrong file costs the folder
  // nothing.
  const std::optional<Store::Files> files = Store::ReadBackupFiles(source);
  if (!files) return Fail("the restore failed: " + source + " is no backup of quarry-server");
  bool made = false;
  const std::optional<Folder> folder = RestoredFolder(arguments[1], made);
  if (!folder) return 1;
  // A backup made before backups held the certificate and key makes no server of an empty folder.
  if (made && files->empty()) {
    std::error_code ignored;
    // For a directory, remove succeeds only on an empty one, so it takes nothing else with it.
    fs::remove(folder->root, ignored);
    return Fail(source + " holds no certificate and key: make the folder with quarry-server init, then restore");
  }
  Vantor::WString path;
  Vantor::DecodeUTF8(Vantor::CStringView(folder->GetStore().c_str()), path);
  // The server holds this lock while it serves: a store changed under it would not be what it reads.
  const Vantor::File::Detail::Lock lock(path.GetView(), true);
  // The lock is held until this function returns, so it covers the certificate and key as well as
  // the store.
  if (!lock.locked) return Fail(arguments[1] + " is serving: stop quarry-server first");
  for (const fs::path& file : ServerFiles(*folder)) {
    // Entries are matched by file name. A file the backup lacks is skipped, so an existing server
    // keeps its own certificate and key when restoring a backup without them.
    const auto found = std::find_if(files->begin(), files->end(),
                                    [&file](const auto& entry) { return entry.first == file.filename().string(); });
    if (found != files->end() && !WriteWhole(file, found->second, file == folder->GetKey()))
      return Fail("cannot write " + file.string());
  }
  Store store(folder->GetStore());
  if (!store.IsOpen()) return Fail("cannot open " + folder->GetStore().string());
  if (const auto failure = store.Restore(source)) return Fail("the restore failed: " + *failure);
  return 0;
}

}  // namespace

bool IsCommand(const std::string& word) {
  // These words must match those Run tells apart: a word listed here alone would end in Run's
  // final 2 with no message.
  for (const char* command : {"init", "account", "repository", "grant", "revoke", "backup", "restore"})
    if (word == command) return true;
  return false;
}

// An empty list and an unknown word give 2 without printing usage; that is left to the caller.
int Run(const Arguments& arguments) {
  if (arguments.empty()) return 2;
  const std::string& word = arguments[0];
  if (word == "init") return Init(arguments);
  if (word == "account") return Account(arguments);
  if (word == "repository") return Repository(arguments);
  if (word == "grant" || word == "revoke") return Grant(arguments);
  if (word == "backup") return Backup(arguments);
  if (word == "restore") return Restore(arguments);
  return 2;
}

}  // namespace Quarry::Server::Commands
