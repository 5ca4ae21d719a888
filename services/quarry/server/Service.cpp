#include "services/quarry/server/Service.h"

#include "framework/core/Array.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/XML.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace Quarry::Server {

namespace {

using Setter = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

/// The access lists of the levels, lowest first.
constexpr std::string_view kLevels[] = {"read", "write", "admin"};
/// The command of kAdminRequest that answers a repository's schema.
constexpr std::string_view kSchemaCommand = "Schema";

std::string Text(Bytes bytes) { return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()); }

/// An accepted reply of one "Error" chunk with text.
std::string ErrorReply(std::string_view text) {
  Writer error;
  error.U32(0);
  error.Text(text);
  Writer chunks;
  chunks.AddChunk(kError, error.Get());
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

bool Grants(const std::string& schema, std::uint32_t user, unsigned int level) {
  if (level >= std::size(kLevels)) return false;
  Vantor::Data::Dynamic document;
  Vantor::File::kXML.OnReset(document);
  Vantor::File::kXML.OnUnpack(
      {reinterpret_cast<const unsigned char*>(schema.data()), static_cast<unsigned int>(schema.size())}, document,
      Vantor::File::ErrorHandler());
  // The document's first element, its key map aside.
  Vantor::Data::Dynamic* root = nullptr;
  Vantor::File::PropertySheet::Format::ForEach(
      document, Vantor::RunTimeTypeIndex<Vantor::Data::Dynamic>::value, [&root](Vantor::Key32 key, Vantor::Object& child) {
        if (!root && key != Vantor::File::PropertySheet::kKeyMapKey) root = static_cast<Vantor::Data::Dynamic*>(&child);
      });
  if (!root) return false;
  Vantor::Data::Dynamic* properties = Vantor::File::XML::GetChildByTag(*root, Vantor::CStringView("Properties", 10));
  if (!properties) return false;
  bool askedEmpty = false;
  for (unsigned int l = level; l < std::size(kLevels); ++l) {
    const Vantor::CStringView list = Vantor::File::PropertySheet::Format::GetString(
        *properties, Vantor::Key32(Vantor::CStringView(kLevels[l].data(), static_cast<unsigned int>(kLevels[l].size()))));
    if (list.Empty()) {
      askedEmpty = askedEmpty || l == level;
      continue;
    }
    for (const Vantor::CStringView piece : Vantor::Explode<char>(list, ';'))
      if (static_cast<std::uint32_t>(Vantor::ToInt(piece)) == user) return true;
  }
  return askedEmpty && level == 0;
}

std::string Service::Answer(Bytes body) {
  Envelope envelope;
  if (!ReadEnvelope(body, envelope) || envelope.chunks.empty()) return ErrorReply(kMalformed);
  const Chunk& first = envelope.chunks[0];
  if (first.key == kSignIn && envelope.chunks.size() == 1) return SignIn(first);
  if (first.key == kApiHeader) return AnswerBatch(envelope);
  if (first.key == kCustom && envelope.chunks.size() == 1) return AnswerCustom(envelope);
  return ErrorReply(kMalformed);
}

std::string Service::SignIn(const Chunk& chunk) {
  Vantor::Data::Dynamic credentials;
  const bool read = Vantor::File::ibinary.OnUnpack(
      {chunk.bytes.data(), static_cast<unsigned int>(chunk.bytes.size())}, credentials, Vantor::File::ErrorHandler());
  const std::optional<std::uint32_t> user =
      read ? mStore.CheckPassword(BytesOf(credentials, kUserName), BytesOf(credentials, kPassword)) : std::nullopt;
  Writer chunks;
  if (!user) {
    Writer messages;
    messages.Text(kWrongSignIn);
    chunks.AddChunk(kError, messages.Get());
  } else {
    chunks.AddChunk(0, AsBytes(mStore.NewToken(*user)));
  }
  return MakeReply(0, 1, chunks.Get());
}

std::string Service::AnswerBatch(const Envelope& envelope) {
  Batch batch;
  if (!ReadBatch(envelope.chunks, batch)) return ErrorReply(kMalformed);
  std::uint32_t user = 0;
  if (!envelope.token.empty()) {
    const std::optional<std::uint32_t> known = mStore.CheckToken(Text(envelope.token));
    if (!known) return ErrorReply(kAccessDenied);
    user = *known;
  }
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
    const bool goOn = AnswerRequest(batch.space, user, request, answer, answered);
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
    const std::optional<std::string> schema = mStore.FindRepository(key);
    if (!schema || !Grants(*schema, user, 2)) return fail(kNotAllowed);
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
  constexpr std::string_view kPrefix = "/nimbus/";
  if (path.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  path.remove_prefix(kPrefix.size());
  // A name may follow the chunk's own as a last segment, for the file a download makes;
  // the chunk alone is looked up.
  if (path.size() > 27 && path[26] == '/') {
    const std::string_view name = path.substr(27);
    if (name.find('/') != std::string_view::npos || name == "." || name == "..") return std::nullopt;
    path = path.substr(0, 26);
  }
  if (path.size() != 26 || path[8] != '/' || path[17] != '/') return std::nullopt;
  const std::string database(path.substr(0, 8)), record(path.substr(9, 8)), chunk(path.substr(18, 8));
  if (!IsHexName(database) || !IsHexName(record) || !IsHexName(chunk)) return std::nullopt;
  // Chunks of a repository whose readers are listed need a sign-in a GET cannot carry.
  if (const std::optional<std::string> schema = mStore.FindRepository(*KeyOfName(database)))
    if (!Grants(*schema, 0, 0)) return std::nullopt;
  return mStore.GetChunk(database, record, chunk);
}

bool Service::Seed(const std::string& folder) {
  namespace fs = std::filesystem;
  const fs::path root(folder);
  bool ok = true;
  std::istringstream accounts(ReadFile(root / "accounts"));
  std::uint32_t id = 0;
  std::string email, password;
  while (accounts >> id >> email >> password) ok = mStore.AddAccount(id, email, password) && ok;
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
    if (database.parent_path() != root / "chunks") continue;
    const std::string names[] = {database.filename().string(), record.filename().string(), chunk.filename().string()};
    if (!IsHexName(names[0]) || !IsHexName(names[1]) || !IsHexName(names[2])) continue;
    ok = mStore.PutChunk(names[0], names[1], names[2], ReadFile(chunk)) && ok;
  }
  return ok;
}

}  // namespace Quarry::Server
