/*
 * Answers request bodies sent from mPeer, and looks up chunks by path. Answer reads the envelope
 * and picks a handler by the first chunk's key; a batch goes through AnswerBatch, which finds the
 * user behind the token once and hands the requests to AnswerRequest in order. Accounts, tokens,
 * schemas and chunks are kept by mStore, while mShared holds the sign-in limit and the token
 * lifetime. Refusals come back as reply bodies carrying an error chunk. Seed fills the store from
 * a folder instead.
 */
#include "services/quarry/server/Service.h"

#include "framework/core/Dynamic.h"
#include "services/quarry/server/Access.h"
#include "services/quarry/server/Email.h"
#include "services/quarry/server/Host.h"
#include "services/quarry/server/KeyName.h"
#include "services/quarry/server/Log.h"
#include "services/quarry/server/Record.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace Quarry::Server {

namespace {

/// The command of kAdminRequest that answers a repository's schema.
constexpr std::string_view kSchemaCommand = "Schema";

// A file that cannot be opened reads as empty, which the caller cannot tell from an empty file.
// Binary mode keeps line ends as they are.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The bytes of a name a request for an account gives, at most.
constexpr std::uint32_t kMaxName = 254;

/// text with its control bytes as "?": it goes to the administrator's terminal.
std::string Printable(std::string text) {
  // The cast matters where char is signed: bytes of 0x80 and up, as in UTF-8 names, would be
  // negative there and turn into "?".
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

// Gives at least one segment and keeps empty ones: "a//b" gives "a", "" and "b". The segments are
// views into path, which must outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> segments;
  for (std::size_t start = 0;;) {
    const std::size_t end = path.find('/', start);
    segments.push_back(path.substr(start, end - start));
    if (end == std::string_view::npos) return segments;
    start = end + 1;
  }
}

}  // namespace

std::string Service::Answer(Bytes body) {
  Envelope envelope;
  if (!ReadEnvelope(body, envelope) || envelope.chunks.empty()) return MakeErrorReply(kMalformed);
  const Chunk& first = envelope.chunks[0];
  const bool alone = envelope.chunks.size() == 1;
  if (first.key == kSignIn && alone) return SignIn(first);
  if (first.key == kSignOut && alone) return SignOut(envelope);
  if (first.key == kNewAccount && alone) return AskForAccount(first);
  if (first.key == kApiHeader) return AnswerBatch(envelope);
  if (first.key == kCustom && alone) return AnswerCustom(envelope);
  return MakeErrorReply(kMalformed);
}

std::optional<std::uint32_t> Service::UserOf(Bytes token) {
  // No token means user 0, nobody, which is a valid result; an empty optional is left for a token
  // that CheckToken does not accept.
  if (token.empty()) return 0;
  return mStore.CheckToken(AsText(token));
}

void Service::Note(std::uint32_t user, std::string_view what, LogLevel level) {
  // Tested first, so a line that is left out costs no email lookup.
  if (!IsLogged(level)) return;
  std::string line =
      user == 0 ? std::string("nobody") : "account " + std::to_string(user) + " " + mStore.GetEmail(user);
  line += " from " + mPeer + ": ";
  line.append(what);
  Log(line, level);
}

std::string Service::SignIn(const Chunk& chunk) {
  Vantor::Data::Dynamic credentials;
  if (!UnpackRecord(chunk.bytes, credentials)) return MakeMessageReply(kError, kWrongSignIn);
  const std::string email = GetField(credentials, kUserName);
  const auto now = SignInLimit::Clock::now();
  // Asked before the password is checked: while the limit is closed, even the right password is
  // refused, and the refused try is not reported to Failed.
  if (const SignInLimit::Milliseconds closed = mShared.signIns.Closed(mPeer, email, now); closed.count() > 0) {
    Log("a sign-in as " + email + " from " + mPeer + " refused: too many failures");
    // Rounded up, so a wait is never given as 0 seconds: 1 ms becomes 1 and 1500 ms becomes 2.
    const long long seconds = (closed.count() + 999) / 1000;
    return MakeMessageReply(
        kError, std::string(kSignInsClosed) + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"));
  }
  const std::optional<std::uint32_t> user = mStore.CheckPassword(email, GetField(credentials, kPassword));
  if (!user) {
    mShared.signIns.Failed(mPeer, email, now);
    Log("a sign-in as " + email + " from " + mPeer + " failed");
    return MakeMessageReply(kError, kWrongSignIn);
  }
  mShared.signIns.Succeeded(mPeer, email);
  Note(*user, "signed in");
  return MakeChunkReply(0, AsBytes(mStore.NewToken(*user, mShared.tokenLifetime)));
}

std::string Service::SignOut(const Envelope& envelope) {
  if (const std::optional<std::uint32_t> user = mStore.EndToken(AsText(envelope.token))) Note(*user, "signed out");
  // The reply is the same whether or not EndToken found a user.
  return MakeChunkReply(kSignOut, Bytes());
}

std::string Service::AskForAccount(const Chunk& chunk) {
  Reader reader(chunk.bytes);
  std::string texts[3];
  // Three texts with 32-bit counts, unlike the 16-bit ones Reader::Text reads. A count of 254
  // passes, and 255 is refused before its bytes are taken.
  for (std::string& text : texts) {
    std::uint32_t size = 0;
    Bytes bytes;
    if (!reader.U32(size) || size > kMaxName || !reader.Take(size, bytes)) return MakeMessageReply(kError, kMalformed);
    text = AsText(bytes);
  }
  if (!reader.AtEnd()) return MakeMessageReply(kError, kMalformed);
  const std::string& email = texts[0];
  if (!IsEmail(email)) return MakeMessageReply(kError, kNoEmail);
  // The same answer whether or not the address has an account: it tells nobody which have one.
  switch (mStore.AddRequest(email, Printable(texts[1] + " " + texts[2]), KeyOfAddress(mPeer))) {
    case Store::Asked::kStored:
      Log("an account for " + email + " asked for from " + mPeer);
      return MakeMessageReply(kNewAccount, kRequestSent);
    case Store::Asked::kKnown:
      return MakeMessageReply(kNewAccount, kRequestSent);
    case Store::Asked::kFull:
      Log("an account for " + email + " asked for from " + mPeer + " refused: too many requests");
      return MakeMessageReply(kError, kRequestsFull);
    case Store::Asked::kFailed:
      break;
  }
  return MakeMessageReply(kError, kNotStored);
}

std::string Service::AnswerBatch(const Envelope& envelope) {
  Batch batch;
  if (!ReadBatch(envelope.chunks, batch)) return MakeErrorReply(kMalformed);
  const std::optional<std::uint32_t> user = UserOf(envelope.token);
  // Tests for a missing value, not for 0: a batch from nobody goes on, and the handlers behind
  // AnswerRequest get user 0.
  if (!user) return MakeErrorReply(kAccessDenied);
  std::ostringstream line;
  line << "batch of " << batch.space << ":";
  for (const auto& request : batch.requests) line << " " << request.first;
  Writer out;
  AddLog(out, line.str());
  // The log chunk above is the first. If one request then gives a single chunk and the next a log
  // and an answer, the total is 1 + 2 + 3 = 6, markers included.
  std::uint32_t count = 1;
  for (const auto& [number, request] : batch.requests) {
    RequestAnswer answer;
    const bool goOn = AnswerRequest(batch.space, *user, request, answer);
    // The marker goes ahead of the answer it numbers. A request without chunks gets none, and
    // neither does a failed one, whose error stands for the rest of the batch.
    if (answer.GetCount() != 0 && goOn) {
      Writer marker;
      marker.U32(number);
      out.AddChunk(kClientMarker, marker.Get());
      ++count;
    }
    out.Append(answer.GetChunks());
    count += answer.GetCount();
    if (!goOn) break;
  }
  return MakeReply(0, count, out.Get());
}

bool Service::AnswerRequest(const std::string& space, std::uint32_t user, const Chunk& request, RequestAnswer& answer) {
  if (request.key == kGetRepositories) return ListRepositories(space, answer);
  if (request.key == kAdminRequest) return AnswerAdminRequest(space, user, request, answer);
  // A handler returns an empty optional for a command that is not its own, so the next is asked; a
  // value says whether the batch goes on.
  if (const std::optional<bool> goOn = AnswerDatabaseCommand(space, user, request, answer)) return *goOn;
  if (const std::optional<bool> goOn = AnswerDriveCommand(space, user, request, answer)) return *goOn;
  // Commands of other services: no answer, which a client takes as none.
  return true;
}

bool Service::ListRepositories(const std::string& space, RequestAnswer& answer) {
  Writer entries;
  for (const auto& [key, schema] : mStore.GetRepositories(space)) {
    entries.U32(key);
    entries.U32(static_cast<std::uint32_t>(schema.size()));
    entries.Append(std::string_view(schema));
  }
  return answer.Give(kGetRepositories, entries.Get());
}

bool Service::AnswerAdminRequest(const std::string& space, std::uint32_t user, const Chunk& request, RequestAnswer& answer) {
  Reader reader(request.bytes);
  std::string command;
  std::uint32_t key = 0;
  Vantor::Data::Dynamic arguments;
  if (!reader.Text(command) || !reader.U32(key) || !UnpackRecord(reader.Rest(), arguments))
    return answer.Fail(kMalformed);
  if (command != kSchemaCommand) return answer.Fail(kUnknownCommand);
  const std::optional<std::string> schema = mStore.FindRepository(space, key);
  // An unknown repository and a missing right get the same answer, so it does not reveal which
  // repositories exist.
  if (!schema || !Grants(*schema, user, kAdminLevel)) return answer.Fail(kNotAllowed);
  return answer.Give(kAdminRequest, AsBytes(*schema));
}

std::optional<std::string> Service::GetChunk(std::string_view path) {
  constexpr std::string_view kContentPrefix = "/nimbus/", kAnyPrefix = "/chunks/";
  std::vector<std::string_view> parts;
  std::string space;
  if (path.substr(0, kContentPrefix.size()) == kContentPrefix) {
    space = kContentSpace;
    parts = Segments(path.substr(kContentPrefix.size()));
  } else if (path.substr(0, kAnyPrefix.size()) == kAnyPrefix) {
    parts = Segments(path.substr(kAnyPrefix.size()));
    if (parts.empty() || parts[0].empty()) return std::nullopt;
    space = parts[0];
    // Leaves the same parts as the other prefix does: "/chunks/s/r/c/k" has s taken off, and r, c
    // and k remain as repository, record and chunk.
    parts.erase(parts.begin());
  } else {
    return std::nullopt;
  }
  // A name may follow the chunk's own as a last segment, for the file a
  // download makes; the chunk alone is looked up.
  if (parts.size() == 4 && (parts[3].empty() || parts[3] == "." || parts[3] == "..")) return std::nullopt;
  if (parts.size() != 3 && parts.size() != 4) return std::nullopt;
  const std::optional<std::uint32_t> repository = KeyOfName(parts[0]);
  const std::optional<std::uint32_t> record = KeyOfName(parts[1]);
  const std::optional<std::uint32_t> chunk = KeyOfName(parts[2]);
  if (!repository || !record || !chunk) return std::nullopt;
  // Chunks of a repository whose readers are listed need a sign-in a GET cannot carry.
  const std::optional<std::string> schema = mStore.FindRepository(space, *repository);
  // User 0 is nobody, so this asks what a caller without a sign-in may read. A refusal gives the
  // same empty result as a bad path.
  if (!schema || !Grants(*schema, 0, kReadLevel)) return std::nullopt;
  return mStore.GetChunk(space, *repository, *record, *chunk);
}

bool Service::Seed(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path root(folder);
  // Cleared by a failed put while the loading goes on: the calls stand to the left of "&& ok", so
  // they run even after an earlier failure.
  bool ok = true;
  std::istringstream accounts(ReadFile(root / "accounts"));
  std::uint32_t id = 0;
  std::string email, password;
  while (accounts >> id >> email >> password) ok = mStore.PutAccount(id, email, password) && ok;
  // With an error code, a folder that is missing gives an empty loop instead of an exception.
  std::error_code error;
  for (const auto& space : fs::directory_iterator(root / "repositories", error)) {
    for (const auto& file : fs::directory_iterator(space.path(), error)) {
      const std::optional<std::uint32_t> key = KeyOfName(file.path().stem().string());
      if (!key || file.path().extension() != ".xml") continue;
      ok = mStore.PutRepository(space.path().filename().string(), *key, ReadFile(file.path())) && ok;
    }
  }
  for (const auto& file : fs::recursive_directory_iterator(root / "chunks", error)) {
    if (!file.is_regular_file()) continue;
    const fs::path chunk = file.path();
    const fs::path record = chunk.parent_path();
    const fs::path database = record.parent_path();
    const fs::path space = database.parent_path();
    // Takes files exactly at chunks/space/repository/record/chunk. For chunks/a/b/c, one level
    // less, space is the chunks folder itself and its parent is root, so the file is skipped.
    if (space.parent_path() != root / "chunks") continue;
    const std::optional<std::uint32_t> keys[] = {KeyOfName(database.filename().string()),
                                                 KeyOfName(record.filename().string()),
                                                 KeyOfName(chunk.filename().string())};
    // Names that give no key are passed over and do not count as a failure.
    if (!keys[0] || !keys[1] || !keys[2]) continue;
    ok = mStore.PutChunk(space.filename().string(), *keys[0], *keys[1], *keys[2], ReadFile(chunk)) && ok;
  }
  return ok;
}

}  // namespace Quarry::Server
