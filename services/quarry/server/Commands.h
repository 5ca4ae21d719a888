#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The commands of quarry-server on a server folder, which holds:
//
//   file              what
//   ----------------  -----------------------------------------------------------
//   store.sqlite      accounts, tokens, repositories and their records (and its
//                     -wal and -shm files while it is open)
//   certificate.pem   the self-signed certificate clients trust (its names: the
//                     host's name and addresses, localhost and those given)
//   key.pem           the certificate's key, readable by its owner alone
//
// A repository is named by its namespace and its key, written as the eight
// hexadecimal digits of the key's bytes from the lowest (as the clients'
// logs and a seed's files name it): Nimbus/0a0b0c01.
//
// | command                                          | does                                           |
// |--------------------------------------------------|------------------------------------------------|
// | init FOLDER [--admin EMAIL] [--name NAME]...     | the folder, its certificate and store, and an  |
// |                                                  | administrator account (password asked)         |
// | account add FOLDER EMAIL                         | a new account (password asked); the address,   |
// |                                                  | in any letter case, has none yet               |
// | account list FOLDER                              | every account: id, e-mail address              |
// | account requests FOLDER                          | the requests for accounts made over the web    |
// | account refuse FOLDER EMAIL                      | the request of EMAIL goes (add answers it)     |
// | account reset FOLDER EMAIL                       | a new password; the account's tokens end       |
// | account remove FOLDER EMAIL                      | the account, its tokens and its grants go      |
// | repository add FOLDER NAMESPACE KEY SCHEMA.xml   | adds or replaces a repository's schema         |
// | repository list FOLDER                           | every repository with its access lists         |
// | grant FOLDER NAMESPACE KEY LEVEL EMAIL...        | adds the accounts to the read, write or admin  |
// |                                                  | list of the repository                         |
// | revoke FOLDER NAMESPACE KEY EMAIL...             | takes the accounts off every list of it        |
// | backup FOLDER FILE                               | the store, certificate.pem and key.pem in one  |
// |                                                  | file (Store::Backup), also while it serves     |
// | restore FOLDER FILE                              | a server folder of a backup: a new or empty    |
// |                                                  | folder made, or one's store, certificate and   |
// |                                                  | key replaced while it does not serve           |
//
// A password asked is read without echo on a terminal, else as the first line
// of the standard input; an empty one makes a password, printed once.
// Passwords have at least kMinPassword characters.

namespace Quarry::Server::Commands {

inline constexpr std::size_t kMinPassword = 8;
/// The length of a password made for the user.
inline constexpr std::size_t kMadePassword = 20;

/// The files of a server folder.
struct Folder {
  std::filesystem::path root;

  std::filesystem::path GetStore() const { return root / "store.sqlite"; }
  std::filesystem::path GetCertificate() const { return root / "certificate.pem"; }
  std::filesystem::path GetKey() const { return root / "key.pem"; }
};

/// Runs the command of arguments (its word first, then the folder and the
/// rest): the program's exit status, 0 done, 1 failed, 2 misused. What it
/// reports goes to the standard output, what fails to the standard error.
int Run(const std::vector<std::string>& arguments);
/// Whether word names one of the commands above.
bool IsCommand(const std::string& word);

}  // namespace Quarry::Server::Commands
