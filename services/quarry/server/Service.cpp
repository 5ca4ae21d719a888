#include "services/quarry/server/Service.h"

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "services/quarry/server/Access.h"
#include "services/quarry/server/Log.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

namespace Quarry::Server {

namespace {

using Setter = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

/// The command of kAdminRequest that answers a repository's schema.
constexpr std::string_view kSchemaCommand = "Schema";

std::string Text(Bytes bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

/// An accepted reply of one "Error" chunk with text, in the form of a batch's error.
std::string ErrorReply(std::string_view text) {
  Writer error;
  error.U32(0);
  error.Text(text);
  Writer chunks;
  chunks.AddChunk(kError, error.Get());
  return MakeReply(0, 1, chunks.Get());
}

/// An accepted reply of one chunk of key holding text as a message list, as
/// the account calls read their answers.
std::string MessageReply(std::uint32_t key, std::string_view text) {
  Writer messages;
  messages.Text(text);
  Writer chunks;
  chunks.AddChunk(key, messages.Get());
  return MakeReply(0, 1, chunks.Get());
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsHexName(std::string_view name) {
  if (name.size() != 8) return false;
  for (const char c : name)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

std::string BytesOf(Vantor::Data::Dynamic& record, std::uint32_t key) {
  const auto* entry = Setter::Find(record, Setter::AddressOf(Vantor::Key32(key)));
  if (!entry) return std::string();
  const Vantor::Array<unsigned char>& bytes = entry->GetValue();
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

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

std::string NameOfKey(std::uint32_t key) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string name;
  for (int i = 0; i < 4; ++i) {
    const unsigned int byte = key >> (8 * i) & 0xFF;
    name.push_back(kDigits[byte >> 4]);
    name.push_back(kDigits[byte & 15]);
  }
  return name;
}

std::optional<std::uint32_t> KeyOfName(std::string_view name) {
  if (!IsHexName(name)) return std::nullopt;
  std::uint32_t key = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string pair(name.substr(static_cast<std::size_t>(2 * i), 2));
    key |= static_cast<std::uint32_t>(std::stoul(pair, nullptr, 16)) << (8 * i);
  }
  return key;
}

std::string Service::Answer(Bytes body) {
  Envelope envelope;
  if (!ReadEnvelope(body, envelope) || envelope.chunks.empty()) return ErrorReply(kMalformed);
  const Chunk& first = envelope.chunks[0];
  const bool alone = envelope.chunks.size() == 1;
  if (first.key == kSignIn && alone) return SignIn(first);
  if (first.key == kSignOut && alone) return SignOut(envelope);
  if (first.key == kNewAccount && alone) return MessageReply(kError, kNoNewAccounts);
  if (first.key == kApiHeader) return AnswerBatch(envelope);
  if (first.key == kCustom && alone) return AnswerCustom(envelope);
  return ErrorReply(kMalformed);
}

std::optional<std::uint32_t> Service::UserOf(Bytes token) {
  if (token.empty()) return 0;
  return mStore.CheckToken(Text(token));
}

void Service::Note(std::uint32_t user, std::string_view what) {
  std::string line =
      user == 0 ? std::string("nobody") : "account " + std::to_string(user) + " " + mStore.GetEmail(user);
  line += " from " + mPeer + ": ";
  line.append(what);
  Log(line);
}

std::string Service::SignIn(const Chunk& chunk) {
  Vantor::Data::Dynamic credentials;
  if (!Vantor::File::ibinary.OnUnpack({chunk.bytes.data(), static_cast<unsigned int>(chunk.bytes.size())}, credentials,
                                      Vantor::File::ErrorHandler()))
    return MessageReply(kError, kWrongSignIn);
  const std::string email = BytesOf(credentials, kUserName);
  const auto now = SignInLimit::Clock::now();
  if (const SignInLimit::Milliseconds closed = mShared.signIns.Closed(mPeer, email, now); closed.count() > 0) {
    Log("a sign-in as " + email + " from " + mPeer + " refused: too many failures");
    const long long seconds = (closed.count() + 999) / 1000;
    return MessageReply(
        kError, std::string(kSignInsClosed) + std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"));
  }
  const std::optional<std::uint32_t> user = mStore.CheckPassword(email, BytesOf(credentials, kPassword));
  if (!user) {
    mShared.signIns.Failed(mPeer, email, now);
    Log("a sign-in as " + email + " from " + mPeer + " failed");
    return MessageReply(kError, kWrongSignIn);
  }
  mShared.signIns.Succeeded(mPeer, email);
  Note(*user, "signed in");
  Writer chunks;
  chunks.AddChunk(0, AsBytes(mStore.NewToken(*user, mShared.tokenLifetime)));
  return MakeReply(0, 1, chunks.Get());
}

std::string Service::SignOut(const Envelope& envelope) {
  if (const std::optional<std::uint32_t> user = mStore.EndToken(Text(envelope.token))) Note(*user, "signed out");
  Writer chunks;
  chunks.AddChunk(kSignOut, Bytes());
  return MakeReply(0, 1, chunks.Get());
}

std::string Service::AnswerBatch(const Envelope& envelope) {
  Batch batch;
  if (!ReadBatch(envelope.chunks, batch)) return ErrorReply(kMalformed);
  const std::optional<std::uint32_t> user = UserOf(envelope.token);
  if (!user) return ErrorReply(kAccessDenied);
  std::ostringstream line;
  line << "batch of " << batch.space << ":";
  for (const auto& request : batch.requests) line << " " << request.first;
  Writer log;
  log.U8(3);
  log.Text(line.str());
  Writer out;
  out.AddChunk(kLog, log.Get());
  std::uint32_t count = 1;
  for (const auto& [number, request] : batch.requests) {
    Writer marker;
    marker.U32(number);
    Writer answer;
    std::uint32_t answered = 0;
    const bool goOn = AnswerRequest(batch.space, *user, request, answer, answered);
    if (answered != 0 && goOn) {
      out.AddChunk(kClientMarker, marker.Get());
      ++count;
    }
    out.Append(answer.Get());
    count += answered;
    if (!goOn) break;
  }
  return MakeReply(0, count, out.Get());
}

bool Service::AnswerRequest(const std::string& space, std::uint32_t user, const Chunk& request, Writer& out,
                            std::uint32_t& count) {
  const auto fail = [&out, &count](std::string_view text) {
    Writer error;
    error.U32(0);
    error.Text(text);
    out.AddChunk(kError, error.Get());
    count = 1;
    return false;
  };
  if (request.key == kGetRepositories) {
    Writer entries;
    for (const auto& [key, schema] : mStore.GetRepositories(space)) {
      entries.U32(key);
      entries.U32(static_cast<std::uint32_t>(schema.size()));
      entries.Append(std::string_view(schema));
    }
    out.AddChunk(kGetRepositories, entries.Get());
    count = 1;
    return true;
  }
  if (request.key == kAdminRequest) {
    Reader reader(request.bytes);
    std::string command;
    std::uint32_t key = 0;
    if (!reader.Text(command) || !reader.U32(key)) return fail(kMalformed);
    const Bytes rest = reader.Rest();
    Vantor::Data::Dynamic arguments;
    if (!Vantor::File::ibinary.OnUnpack({rest.data(), static_cast<unsigned int>(rest.size())}, arguments,
                                        Vantor::File::ErrorHandler()))
      return fail(kMalformed);
    if (command != kSchemaCommand) return fail(kUnknownCommand);
    const std::optional<std::string> schema = mStore.FindRepository(space, key);
    if (!schema || !Grants(*schema, user, kAdminLevel)) return fail(kNotAllowed);
    out.AddChunk(kAdminRequest, AsBytes(*schema));
    count = 1;
    return true;
  }
  if (const std::optional<bool> goOn = AnswerDatabaseCommand(space, user, request, out, count)) return *goOn;
  if (const std::optional<bool> goOn = AnswerDriveCommand(space, user, request, out, count)) return *goOn;
  // Commands of other services: no answer, which a client takes as none.
  return true;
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
  if (!schema || !Grants(*schema, 0, kReadLevel)) return std::nullopt;
  return mStore.GetChunk(space, *repository, *record, *chunk);
}

bool Service::Seed(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path root(folder);
  bool ok = true;
  std::istringstream accounts(ReadFile(root / "accounts"));
  std::uint32_t id = 0;
  std::string email, password;
  while (accounts >> id >> email >> password) ok = mStore.PutAccount(id, email, password) && ok;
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
    if (space.parent_path() != root / "chunks") continue;
    const std::optional<std::uint32_t> keys[] = {KeyOfName(database.filename().string()),
                                                 KeyOfName(record.filename().string()),
                                                 KeyOfName(chunk.filename().string())};
    if (!keys[0] || !keys[1] || !keys[2]) continue;
    ok = mStore.PutChunk(space.filename().string(), *keys[0], *keys[1], *keys[2], ReadFile(chunk)) && ok;
  }
  return ok;
}

}  // namespace Quarry::Server
