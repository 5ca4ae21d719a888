// The custom calls, answered from the Store. A call names its user by the
// envelope's sign-in token (the call's own copy of the token body is not
// trusted); no token is the user 0. Every answer is one kCustom chunk
// holding a record of byte arrays: status (1 byte, 1 done, 0 refused) and
// msg (a text for the user).
//
// | command                   | fields                                | level | what it does           |
// |---------------------------|---------------------------------------|-------|------------------------|
// | CreateProduct 0x435BA13A  | db (the repository key, 4 bytes LE),  | 2     | adds a product record: |
// |                           | the schema code 0xC8AD3A60, kName,    |       | the fields as sent, a  |
// |                           | kVolume                               |       | new kProductID, and    |
// |                           |                                       |       | kMetaData of kName,    |
// |                           |                                       |       | kVolume, kProductID    |
//
// The kMetaData chunk is the record the clients' tables show (a record of
// byte arrays in the binary property-set format): without it the product
// reached the server but no client's product list.
//
// A call names no namespace: CreateProduct goes to the one repository of
// its key whose "admin" list names the caller; with none the call is not
// allowed, with more it is refused as ambiguous.
//
// The new product id is one above the highest kProductID of 4 bytes the
// repository's write logs hold, as a field or inside a kMetaData record (1
// for the first).

#include "framework/core/Dynamic.h"
#include "services/quarry/server/Access.h"
#include "services/quarry/server/KeyName.h"
#include "services/quarry/server/Record.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/WriteLog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace Quarry::Server {

namespace {

constexpr std::uint32_t kCreateProduct = 0x435BA13Au;
constexpr std::uint32_t kDatabaseField = 0x0059778Bu;
constexpr std::uint32_t kSchemaCode = 0xC8AD3A60u;
constexpr std::uint32_t kName = 0x7C898026u;
constexpr std::uint32_t kVolume = 0xD89083DDu;
constexpr std::uint32_t kProductID = 0xE0925153u;
constexpr std::uint32_t kMsg = 0x0B8891CCu;
constexpr std::uint32_t kStatus = 0x1C8A8D49u;
constexpr std::uint32_t kMetaData = 0x881F19A6u;

/// The reply body of a call: one kCustom chunk of status and msg.
std::string CustomReply(bool done, std::string_view msg) {
  Vantor::Data::Dynamic record;
  const char status = done ? 1 : 0;
  SetField(record, kStatus, std::string_view(&status, 1));
  SetField(record, kMsg, msg);
  return MakeChunkReply(kCustom, AsBytes(PackRecord(record)));
}

/// The kProductID of 4 bytes field holds, directly or as a kMetaData record's field; 0 for none.
std::uint32_t ProductIDOf(const Field& field) {
  std::string value;
  if (field.key == kProductID) {
    value.assign(reinterpret_cast<const char*>(field.value.data()), field.value.size());
  } else if (field.key == kMetaData) {
    Vantor::Data::Dynamic record;
    if (UnpackRecord(field.value, record)) value = GetField(record, kProductID);
  }
  std::uint32_t id = 0;
  if (value.size() == sizeof id) std::memcpy(&id, value.data(), sizeof id);
  return id;
}

/// One above the highest 4-byte kProductID in logs.
std::uint32_t NextProductID(const std::vector<std::pair<std::uint32_t, std::string>>& logs) {
  std::uint32_t highest = 0;
  for (const auto& [revision, log] : logs) {
    std::vector<Action> actions;
    if (!ReadEvents(AsBytes(log), actions)) continue;
    for (const Action& action : actions)
      for (const Field& field : action.fields) highest = std::max(highest, ProductIDOf(field));
  }
  return highest + 1;
}

/// The metadata record of a product: its name, volume and id as the product table's columns hold them.
std::string ProductMetaData(const std::string& name, const std::string& volume, const std::string& id) {
  Vantor::Data::Dynamic record;
  SetField(record, kName, name);
  if (!volume.empty()) SetField(record, kVolume, volume);
  SetField(record, kProductID, id);
  return PackRecord(record);
}

}  // namespace

std::string Service::AnswerCustom(const Envelope& envelope) {
  Reader reader(envelope.chunks[0].bytes);
  std::uint32_t tokenSize = 0, command = 0;
  Bytes tokenBody;
  if (!reader.U32(tokenSize) || !reader.Take(tokenSize, tokenBody) || !reader.U32(command))
    return CustomReply(false, kMalformed);
  Vantor::Data::Dynamic record;
  if (!UnpackRecord(reader.Rest(), record)) return CustomReply(false, kMalformed);
  const std::optional<std::uint32_t> user = UserOf(envelope.token);
  if (!user) return CustomReply(false, kAccessDenied);
  if (command != kCreateProduct) return CustomReply(false, kUnknownCommand);

  const std::string database = GetField(record, kDatabaseField);
  if (database.size() != 4) return CustomReply(false, kMalformed);
  std::uint32_t repository = 0;
  std::memcpy(&repository, database.data(), sizeof repository);
  const std::string code = GetField(record, kSchemaCode);
  // The call names no namespace: the repository is the one of its key that
  // the caller administers, and only when there is one.
  std::vector<std::string> spaces;
  for (const auto& [space, schema] : mStore.FindRepositories(repository))
    if (Grants(schema, *user, kAdminLevel)) spaces.push_back(space);
  if (spaces.empty()) return CustomReply(false, kNotAllowed);
  if (spaces.size() > 1) return CustomReply(false, kAmbiguous);
  const std::string name = GetField(record, kName);
  if (name.empty()) return CustomReply(false, kNoName);

  const std::string volume = GetField(record, kVolume);
  std::uint32_t productID = 0;
  std::string id, metadata;
  // The id is counted from the logs in the writer's turn: two calls at once get two ids.
  const auto make = [&]() {
    productID = NextProductID(mStore.GetEvents(spaces[0], repository));
    id.assign(reinterpret_cast<const char*>(&productID), sizeof productID);
    metadata = ProductMetaData(name, volume, id);
    Action add;
    add.code = kAdd;
    for (const auto& [key, value] : {std::pair<std::uint32_t, const std::string*>{kName, &name},
                                     {kVolume, &volume},
                                     {kProductID, &id},
                                     {kDatabaseField, &database},
                                     {kSchemaCode, &code},
                                     {kMetaData, &metadata}})
      add.fields.push_back(Field{key, AsBytes(*value)});
    return std::vector<Action>{add};
  };
  std::uint32_t revision = 0;
  if (mStore.ApplyWrite(spaces[0], repository, *user, kAdminLevel, make, revision) != Store::Outcome::kStored)
    return CustomReply(false, kNotStored);
  Note(*user,
       "CreateProduct " + spaces[0] + "/" + NameOfKey(repository) + " made product " + std::to_string(productID));
  return CustomReply(true, std::string(kProductCreated) + name);
}

}  // namespace Quarry::Server
