#pragma once

#include "services/quarry/server/Log.h"
#include "services/quarry/server/Protocol.h"
#include "services/quarry/server/SignInLimit.h"
#include "services/quarry/server/Store.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Quarry::Server {

/// What the record store server answers, over a Store; the HTTP side is
/// HttpServer.cpp's. Every body goes through the bounded readers of Protocol.h
/// first: what they refuse changes nothing. A Service answers one request on
/// one thread; the workers' Services share one Shared.
///
/// POST bodies by their first chunk:
///
/// | first chunk | answer                                                          |
/// |-------------|-----------------------------------------------------------------|
/// | kSignIn     | a chunk of key 0 holding a new token, or kError with a text     |
/// | kSignOut    | kSignOut, empty: the envelope's token has ended                 |
/// | kNewAccount | kNewAccount, a message: the request went to the administrator, |
/// |             | who makes the account (Store::AddRequest); or kError with a text |
/// | kApiHeader  | a "Log" chunk naming the request numbers, then per answered     |
/// |             | request its marker and one answer chunk; "Error" ends it        |
/// | kCustom     | one kCustom chunk: the command's reply record (CustomCommands)  |
/// | other       | "Error" "Malformed Request"                                     |
///
/// An unknown or ended token gets "Error" "Access Denied"; no token is the
/// user 0. Every repository a request names is looked up in the namespace
/// of its batch only. Administration commands (kAdminRequest) name a
/// repository by their key: "Schema" answers its schema document to whoever
/// its "admin" list names, anyone else gets "Error" "Not Allowed". The
/// commands of cloud databases are DatabaseCommands.cpp's, the drive's
/// DriveCommands.cpp's.
class Service {
 public:
  /// What every worker's Service shares: safe to use from every thread.
  struct Shared {
    Shared() = default;
    Shared(std::int64_t lifetime, SignInLimit::Milliseconds firstDelay)
        : tokenLifetime(lifetime), signIns(firstDelay) {}

    /// How long a token lives, in seconds.
    std::int64_t tokenLifetime = Store::kTokenLifetime;
    SignInLimit signIns;
  };

  /// A Service answering peer (the address a request came from, for the
  /// sign-in limit and the log) at address ("https://host:port/", which the
  /// drive's URLs begin with).
  Service(Store& store, Shared& shared, std::string peer = "local", std::string address = "https://127.0.0.1/")
      : mStore(store), mShared(shared), mPeer(std::move(peer)), mAddress(std::move(address)) {}

  /// The reply body to a POST body.
  std::string Answer(Bytes body);
  /// The stored chunk of a GET of "/nimbus/<db>/<record>/<chunk>", a chunk
  /// of the namespace kContentSpace (the path the content client's previews
  /// and downloads ask for), or of "/chunks/<namespace>/<db>/<record>/<chunk>",
  /// db, record and chunk eight lower-case hexadecimal digits; nothing for any
  /// other path, an unknown chunk, or one of a repository whose "read" list
  /// is not open. A file name may follow as a last segment.
  std::optional<std::string> GetChunk(std::string_view path);
  /// The bytes of a drive file by a GET of "/drive/<id>" (the id the file's
  /// URL names); nothing for any other path or a repository whose "read"
  /// list is not open.
  std::optional<std::string> GetDriveFile(std::string_view path);

  /// Adds what folder holds: "accounts" (lines of id, e-mail address and
  /// password), "repositories/<namespace>/<key>.xml" schema documents and
  /// "chunks/<namespace>/<db>/<record>/<chunk>" files. False when something
  /// could not be read or stored.
  bool Seed(const std::string& folder);

  /// The namespace of the content client, whose chunks "/nimbus/" paths name.
  static constexpr std::string_view kContentSpace = "Nimbus";
  static constexpr std::string_view kAccessDenied = "Access Denied";
  static constexpr std::string_view kMalformed = "Malformed Request";
  static constexpr std::string_view kNotAllowed = "Not Allowed";
  static constexpr std::string_view kUnknownCommand = "Unknown Command";
  static constexpr std::string_view kNotStored = "Not Stored";
  static constexpr std::string_view kWrongSignIn = "Wrong e-mail address or password";
  static constexpr std::string_view kSignInsClosed = "Too many failed sign-ins: try again in ";
  static constexpr std::string_view kRequestSent =
      "Your request went to the server's administrator, who makes your account and gives you its password";
  static constexpr std::string_view kNoEmail = "This is no e-mail address";
  static constexpr std::string_view kRequestsFull =
      "The server takes no more requests for accounts now: ask its administrator";
  static constexpr std::string_view kNoName = "A product needs a name";
  static constexpr std::string_view kProductCreated = "Product created: ";
  static constexpr std::string_view kAmbiguous = "More than one repository has this key";

 private:
  std::string SignIn(const Chunk& chunk);
  std::string SignOut(const Envelope& envelope);
  /// A request for an account: an e-mail address, a first and a last name,
  /// each a 32-bit length and the bytes.
  std::string AskForAccount(const Chunk& chunk);
  /// The custom call of a body whose only chunk is kCustom (CustomCommands.cpp).
  std::string AnswerCustom(const Envelope& envelope);
  std::string AnswerBatch(const Envelope& envelope);
  /// The commands of a cloud database (SetSchema, Write, GetChunks,
  /// Compact, CompileCaches, Synchronise), each under the access lists of
  /// the repository its first word names: whether the batch goes on (false
  /// after an "Error" chunk); nothing when request is none of them.
  std::optional<bool> AnswerDatabaseCommand(const std::string& space, std::uint32_t user, const Chunk& request,
                                            RequestAnswer& answer);
  /// The Drive command (DriveCommands.cpp); nothing for another.
  std::optional<bool> AnswerDriveCommand(const std::string& space, std::uint32_t user, const Chunk& request,
                                         RequestAnswer& answer);
  /// The answer of one request; false after an "Error" chunk.
  bool AnswerRequest(const std::string& space, std::uint32_t user, const Chunk& request, RequestAnswer& answer);
  /// The answers of kGetRepositories and kAdminRequest.
  bool ListRepositories(const std::string& space, RequestAnswer& answer);
  bool AnswerAdminRequest(const std::string& space, std::uint32_t user, const Chunk& request, RequestAnswer& answer);
  /// The user of a token; nothing for an unknown or ended one, 0 for none.
  std::optional<std::uint32_t> UserOf(Bytes token);
  /// Logs what user did at level: "account <id> <e-mail> from <peer>: what".
  void Note(std::uint32_t user, std::string_view what, LogLevel level = LogLevel::kInfo);

  Store& mStore;
  Shared& mShared;
  std::string mPeer;
  std::string mAddress;
};

}  // namespace Quarry::Server
