// The drive of a repository: plain files keyed by (namespace, repository,
// folder, name) in the Store, never by a path.
//
// Drive payload: repository key; sub-command; folder and name (texts); the
// sub-command's extra bytes. The answer chunk Drive: the sub-command, folder
// and name echoed, then the result:
//
// | sub-command | level | extra bytes                            | result                           |
// |-------------|-------|----------------------------------------|----------------------------------|
// | Write       | 1     | size; 20 bytes (unused); size bytes    | nothing                          |
// | Read        | 0     | none                                   | found byte; the file's bytes     |
// | GetURL      | 0     | none                                   | found byte; the URL as a text    |
// | GetHash     | 0     | none                                   | 20 bytes (zeros for no file)     |
// | Rename      | 1     | the new name (a text)                  | one byte, 1 done                 |
// | Delete      | 1     | none                                   | one byte, 1 done                 |
//
// The digest is chained SHA-1: from 20 zero bytes, digest = SHA-1(digest
// and the next block of at most 4 MiB). A URL is the server's address,
// "drive/" and the file's id as decimal digits.

#include "services/quarry/server/Access.h"
#include "services/quarry/server/Service.h"

#include <openssl/sha.h>

#include <algorithm>
#include <charconv>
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

}  // namespace

std::optional<bool> Service::AnswerDriveCommand(const std::string& space, std::uint32_t user, const Chunk& request,
                                                RequestAnswer& reply) {
  if (request.key != kDrive) return std::nullopt;
  Reader reader(request.bytes);
  std::uint32_t repository = 0, command = 0;
  std::string folder, name;
  if (!reader.U32(repository) || !reader.U32(command) || !reader.Text(folder) || !reader.Text(name))
    return reply.Fail(kMalformed);
  const std::optional<std::string> schema = mStore.FindRepository(space, repository);
  const int level = schema ? LevelOf(*schema, user) : -1;
  const bool writes = command == kWrite || command == kRename || command == kDelete;
  if (level < (writes ? 1 : 0)) return reply.Fail(kNotAllowed);

  Writer answer;
  answer.U32(command);
  answer.Text(folder);
  answer.Text(name);
  switch (command) {
    case kWrite: {
      std::uint32_t size = 0;
      Bytes unused, bytes;
      if (!reader.U32(size) || !reader.Take(kHashSize, unused) || !reader.Take(size, bytes) || !reader.AtEnd())
        return reply.Fail(kMalformed);
      if (!mStore.PutFile(space, repository, folder, name, bytes)) return reply.Fail(kNotStored);
      Note(user, "Drive " + space + "/" + NameOfKey(repository) + " wrote a file of " + std::to_string(bytes.size()) +
                     " bytes");
      break;
    }
    case kRead:
    case kGetURL:
    case kGetHash: {
      if (!reader.AtEnd()) return reply.Fail(kMalformed);
      const auto file = mStore.GetFile(space, repository, folder, name);
      if (command == kGetHash) {
        answer.Append(std::string_view(file ? Chained(file->second) : std::string(kHashSize, '\0')));
        break;
      }
      answer.U8(file ? 1 : 0);
      if (!file) break;
      if (command == kRead)
        answer.Append(std::string_view(file->second));
      else
        answer.Text(mAddress + std::string(kDrivePath.substr(1)) + std::to_string(file->first));
      break;
    }
    case kRename: {
      std::string newName;
      if (!reader.Text(newName) || !reader.AtEnd()) return reply.Fail(kMalformed);
      const bool renamed = mStore.RenameFile(space, repository, folder, name, newName);
      if (renamed) Note(user, "Drive " + space + "/" + NameOfKey(repository) + " renamed a file");
      answer.U8(renamed ? 1 : 0);
      break;
    }
    case kDelete: {
      if (!reader.AtEnd()) return reply.Fail(kMalformed);
      const bool deleted = mStore.DeleteFile(space, repository, folder, name);
      if (deleted) Note(user, "Drive " + space + "/" + NameOfKey(repository) + " deleted a file");
      answer.U8(deleted ? 1 : 0);
      break;
    }
    default:
      return reply.Fail(kUnknownCommand);
  }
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
