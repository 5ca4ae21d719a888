// The drive of a repository: plain files keyed by (namespace, repository,
// folder, name) in the Store, never by a path.
//
// Drive payload: repository key; sub-command; folder and name (texts); the
// sub-command's extra bytes. The answer chunk Drive: the sub-command, folder
// and name echoed, then the result:
//
// | sub-command | level | extra bytes                            | result                           |
// |-------------|-------|----------------------------------------|----------------------------------|
// | Write       | write | size; 20 bytes (unused); size bytes    | nothing                          |
// | Read        | read  | none                                   | found byte; the file's bytes     |
// | GetURL      | read  | none                                   | found byte; the URL as a text    |
// | GetHash     | read  | none                                   | 20 bytes (zeros for no file)     |
// | Rename      | write | the new name (a text)                  | one byte, 1 done                 |
// | Delete      | write | none                                   | one byte, 1 done                 |
//
// The digest is chained SHA-1: from 20 zero bytes, digest = SHA-1(digest
// and the next block of at most 4 MiB). A URL is the server's address,
// "drive/" and the file's id as decimal digits.

#include "services/quarry/server/Access.h"
#include "services/quarry/server/KeyName.h"
#include "services/quarry/server/Service.h"

#include <openssl/sha.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <iterator>
#include <string>

namespace Quarry::Server {

namespace {

constexpr std::uint32_t kDrive = 0x0D0DD3DFu;
constexpr std::uint32_t kWrite = 0x0E65A530u;
constexpr std::uint32_t kRead = 0x7C8BC121u;
constexpr std::uint32_t kGetURL = 0xB4E204B8u;
constexpr std::uint32_t kGetHash = 0x511BC009u;
constexpr std::uint32_t kRename = 0xCE87AFFDu;
constexpr std::uint32_t kDelete = 0xADDE7058u;
constexpr std::size_t kHashBlock = 4u << 20;
constexpr std::size_t kHashSize = 20;
constexpr std::string_view kDrivePath = "/drive/";

std::string Chained(const std::string& bytes) {
  unsigned char digest[kHashSize] = {};
  std::string block;
  for (std::size_t at = 0; at < bytes.size(); at += kHashBlock) {
    block.assign(reinterpret_cast<const char*>(digest), kHashSize);
    block.append(bytes, at, std::min(kHashBlock, bytes.size() - at));
    SHA1(reinterpret_cast<const unsigned char*>(block.data()), block.size(), digest);
  }
  return std::string(reinterpret_cast<const char*>(digest), kHashSize);
}

/// One Drive command on a file of a repository: where its answer goes,
/// after the sub-command, folder and name echoed.
struct DriveCall {
  Store& store;
  /// Writes a line of the server's log about the caller.
  const std::function<void(std::string_view)>& note;
  const std::string& space;
  std::uint32_t repository;
  const std::string& folder;
  const std::string& name;
  /// The payload past the name: the sub-command's extra bytes.
  Reader& reader;
  Writer& answer;
  /// "https://host:port/", which the files' URLs begin with.
  const std::string& address;

  void Note(const std::string& what) const { note("Drive " + space + "/" + NameOfKey(repository) + " " + what); }
};

/// What a sub-command answers: nothing when its result is in the answer, else the text of its "Error".
using DriveOutcome = std::optional<std::string_view>;

DriveOutcome WriteFile(DriveCall& call) {
  std::uint32_t size = 0;
  Bytes unused, bytes;
  if (!call.reader.U32(size) || !call.reader.Take(kHashSize, unused) || !call.reader.Take(size, bytes) ||
      !call.reader.AtEnd())
    return Service::kMalformed;
  if (!call.store.PutFile(call.space, call.repository, call.folder, call.name, bytes)) return Service::kNotStored;
  call.Note("wrote a file of " + std::to_string(bytes.size()) + " bytes");
  return std::nullopt;
}

/// The file a sub-command without extra bytes reads; false when there are extra bytes.
bool FindFile(DriveCall& call, std::optional<std::pair<std::int64_t, std::string>>& file) {
  if (!call.reader.AtEnd()) return false;
  file = call.store.GetFile(call.space, call.repository, call.folder, call.name);
  return true;
}

DriveOutcome Read(DriveCall& call) {
  std::optional<std::pair<std::int64_t, std::string>> file;
  if (!FindFile(call, file)) return Service::kMalformed;
  call.answer.U8(file ? 1 : 0);
  if (file) call.answer.Append(std::string_view(file->second));
  return std::nullopt;
}

DriveOutcome GetURL(DriveCall& call) {
  std::optional<std::pair<std::int64_t, std::string>> file;
  if (!FindFile(call, file)) return Service::kMalformed;
  call.answer.U8(file ? 1 : 0);
  if (file) call.answer.Text(call.address + std::string(kDrivePath.substr(1)) + std::to_string(file->first));
  return std::nullopt;
}

DriveOutcome GetHash(DriveCall& call) {
  std::optional<std::pair<std::int64_t, std::string>> file;
  if (!FindFile(call, file)) return Service::kMalformed;
  call.answer.Append(std::string_view(file ? Chained(file->second) : std::string(kHashSize, '\0')));
  return std::nullopt;
}

DriveOutcome Rename(DriveCall& call) {
  std::string newName;
  if (!call.reader.Text(newName) || !call.reader.AtEnd()) return Service::kMalformed;
  const bool renamed = call.store.RenameFile(call.space, call.repository, call.folder, call.name, newName);
  if (renamed) call.Note("renamed a file");
  call.answer.U8(renamed ? 1 : 0);
  return std::nullopt;
}

DriveOutcome Delete(DriveCall& call) {
  if (!call.reader.AtEnd()) return Service::kMalformed;
  const bool deleted = call.store.DeleteFile(call.space, call.repository, call.folder, call.name);
  if (deleted) call.Note("deleted a file");
  call.answer.U8(deleted ? 1 : 0);
  return std::nullopt;
}

/// The sub-commands by their keys, each with the level it needs (the table above).
struct SubCommand {
  std::uint32_t key;
  Level level;
  DriveOutcome (*answer)(DriveCall&);
};
constexpr SubCommand kSubCommands[] = {
    {kWrite, kWriteLevel, WriteFile}, {kRead, kReadLevel, Read},       {kGetURL, kReadLevel, GetURL},
    {kGetHash, kReadLevel, GetHash},  {kRename, kWriteLevel, Rename}, {kDelete, kWriteLevel, Delete}};

}  // namespace

std::optional<bool> Service::AnswerDriveCommand(const std::string& space, std::uint32_t user, const Chunk& request,
                                                RequestAnswer& reply) {
  if (request.key != kDrive) return std::nullopt;
  Reader reader(request.bytes);
  std::uint32_t repository = 0, command = 0;
  std::string folder, name;
  if (!reader.U32(repository) || !reader.U32(command) || !reader.Text(folder) || !reader.Text(name))
    return reply.Fail(kMalformed);
  const auto sub = std::find_if(std::begin(kSubCommands), std::end(kSubCommands),
                                [command](const SubCommand& entry) { return entry.key == command; });
  const bool known = sub != std::end(kSubCommands);
  // Whoever may not read the repository learns nothing of it, not even which commands it knows.
  const std::optional<std::string> schema = mStore.FindRepository(space, repository);
  const int level = schema ? LevelOf(*schema, user) : -1;
  if (level < static_cast<int>(known ? sub->level : kReadLevel)) return reply.Fail(kNotAllowed);
  if (!known) return reply.Fail(kUnknownCommand);

  Writer answer;
  answer.U32(command);
  answer.Text(folder);
  answer.Text(name);
  const std::function<void(std::string_view)> note = [this, user](std::string_view what) { Note(user, what); };
  DriveCall call{mStore, note, space, repository, folder, name, reader, answer, mAddress};
  if (const DriveOutcome failed = sub->answer(call)) return reply.Fail(*failed);
  return reply.Give(kDrive, answer.Get());
}

std::optional<std::string> Service::GetDriveFile(std::string_view path) {
  if (path.substr(0, kDrivePath.size()) != kDrivePath) return std::nullopt;
  path.remove_prefix(kDrivePath.size());
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), id);
  if (error != std::errc() || end != path.data() + path.size() || path.empty()) return std::nullopt;
  const auto file = mStore.GetFileByID(id);
  if (!file) return std::nullopt;
  // Files of a repository whose readers are listed need a sign-in a GET cannot carry.
  const std::optional<std::string> schema = mStore.FindRepository(std::get<0>(*file), std::get<1>(*file));
  if (!schema || !Grants(*schema, 0, kReadLevel)) return std::nullopt;
  return std::get<2>(*file);
}

}  // namespace Quarry::Server
