#include "services/quarry/server/Protocol.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/Store.h"
#include "services/quarry/server/WriteLog.h"
#include "services/quarry/server/tests/ServerTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"
#include "framework/core/file/Library.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// The custom call that creates a product: who may make one, and what the
// repository's write log holds afterwards.

namespace Quarry::Server {
namespace {

using BytesSetter = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

constexpr std::uint32_t kCreateProduct = 0x435BA13Au;
constexpr std::uint32_t kProducts = 0x0A0B0C02u;
constexpr std::uint32_t kDatabaseField = 0x0059778Bu;
constexpr std::uint32_t kSchemaCode = 0xC8AD3A60u;
constexpr std::uint32_t kName = 0x7C898026u;
constexpr std::uint32_t kVolume = 0xD89083DDu;
constexpr std::uint32_t kProductID = 0xE0925153u;
constexpr std::uint32_t kMsg = 0x0B8891CCu;
constexpr std::uint32_t kStatus = 0x1C8A8D49u;
constexpr std::uint32_t kMetaData = 0x881F19A6u;

std::string Le32(std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

Vantor::Array<unsigned char> ArrayOf(const std::string& text) {
  Vantor::Array<unsigned char> bytes;
  for (const char c : text) bytes.Append(static_cast<unsigned char>(c));
  return bytes;
}

/// A custom-call body with the token in the envelope and command over fields.
std::string Call(const std::string& token, std::uint32_t command, const std::map<std::uint32_t, std::string>& fields) {
  return Testing::CustomCall(token, command, {fields.begin(), fields.end()});
}

struct Answer {
  std::uint32_t chunk = 0;
  int status = -1;
  std::string msg;
};

/// The reply's only chunk, its record's status byte and msg.
Answer Read(const std::string& reply) {
  Answer answer;
  Reader reader(AsBytes(reply));
  std::uint32_t magic = 0, result = 0, count = 0, length = 0;
  Bytes content;
  if (!reader.U32(magic) || !reader.U32(result) || !reader.U32(count) || count != 1 || !reader.U32(answer.chunk) ||
      !reader.U32(length) || !reader.Take(length, content))
    return answer;
  Vantor::Data::Dynamic record;
  if (!Vantor::File::ibinary.OnUnpack({content.data(), static_cast<unsigned int>(content.size())}, record,
                                      Vantor::File::ErrorHandler()))
    return answer;
  const auto* status = BytesSetter::Find(record, BytesSetter::AddressOf(Vantor::Key32(kStatus)));
  const auto* msg = BytesSetter::Find(record, BytesSetter::AddressOf(Vantor::Key32(kMsg)));
  if (status && status->GetValue().GetSize() == 1) answer.status = status->GetValue()[0];
  if (msg) answer.msg.assign(reinterpret_cast<const char*>(msg->GetValue().GetData()), msg->GetValue().GetSize());
  return answer;
}

class CustomCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(
        store.PutRepository("Kerf", kProducts, R"(<Schema><Properties title="P" write="34" admin="9"/></Schema>)"));
    adminToken = store.NewToken(9);
    writerToken = store.NewToken(34);
  }
  std::map<std::uint32_t, std::string> Product(const std::string& name) {
    return {{kDatabaseField, Le32(kProducts)}, {kSchemaCode, "pk"}, {kName, name}, {kVolume, "8b5c880b"}};
  }
  /// The fields of every record the repository's logs add, in order.
  std::vector<std::map<std::uint32_t, std::string>> Added() {
    std::vector<std::map<std::uint32_t, std::string>> added;
    for (const auto& [revision, log] : store.GetEvents("Kerf", kProducts)) {
      std::vector<Action> actions;
      EXPECT_TRUE(ReadEvents(AsBytes(log), actions));
      for (const Action& action : actions) {
        if (action.code != kAdd) continue;
        std::map<std::uint32_t, std::string>& fields = added.emplace_back();
        for (const Field& field : action.fields)
          fields[field.key].assign(reinterpret_cast<const char*>(field.value.data()), field.value.size());
      }
    }
    return added;
  }

  Vantor::Reference<Vantor::Library, false> core{&Vantor::AquireLibrary()};
  Vantor::Reference<Vantor::Object> files{&Vantor::File::AquireLibrary(*core)};
  Store store{":memory:"};
  Service::Shared shared;
  Service service{store, shared};
  std::string adminToken;
  std::string writerToken;
};

TEST_F(CustomCommandsTest, AnAdministratorMakesProductsWithIdsCountingUp) {
  for (const char* name : {"abc", "def"}) {
    const Answer answer = Read(service.Answer(AsBytes(Call(adminToken, kCreateProduct, Product(name)))));
    EXPECT_EQ(answer.chunk, kCustom);
    EXPECT_EQ(answer.status, 1) << answer.msg;
    EXPECT_EQ(answer.msg, std::string(Service::kProductCreated) + name);
  }
  const auto added = Added();
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[0].at(kName), "abc");
  EXPECT_EQ(added[0].at(kVolume), "8b5c880b");
  EXPECT_EQ(added[0].at(kProductID), Le32(1));
  EXPECT_EQ(added[0].at(kSchemaCode), "pk");
  EXPECT_EQ(added[1].at(kProductID), Le32(2));
}

TEST_F(CustomCommandsTest, AProductCarriesTheRecordClientsShowAndCountsIdsWrittenThere) {
  // A product written by a client holds its id inside its metadata record alone.
  Vantor::Data::Dynamic written;
  BytesSetter::Set(written, Vantor::Key32(kName), ArrayOf("Factory"));
  BytesSetter::Set(written, Vantor::Key32(kProductID), ArrayOf(Le32(7)));
  Vantor::Array<unsigned char> packed;
  Vantor::File::ibinary.OnPack(written, packed);
  Writer payload;
  payload.U32(kProducts);
  payload.U8(kAdd);
  payload.U8(1);
  payload.U32(kMetaData);
  payload.U32(packed.GetSize());
  payload.Append(Bytes(packed.GetData(), packed.GetSize()));
  WriteBatch batch;
  ASSERT_TRUE(ReadWriteBatch(payload.Get(), batch));
  std::uint32_t revision = 0;
  ASSERT_EQ(store.ApplyWrite("Kerf", kProducts, 9, 2, batch.actions, revision), Store::Outcome::kStored);

  const Answer answer = Read(service.Answer(AsBytes(Call(adminToken, kCreateProduct, Product("abc")))));
  ASSERT_EQ(answer.status, 1) << answer.msg;
  const auto added = Added();
  ASSERT_EQ(added.size(), 2u);
  EXPECT_EQ(added[1].at(kProductID), Le32(8)) << "one above the id the client's record holds";
  // Without the record the product reached the server but no client's table, whose rows are those records.
  Vantor::Data::Dynamic shown;
  const std::string& metadata = added[1].at(kMetaData);
  ASSERT_TRUE(Vantor::File::ibinary.OnUnpack(
      {reinterpret_cast<const unsigned char*>(metadata.data()), static_cast<unsigned int>(metadata.size())}, shown,
      Vantor::File::ErrorHandler()));
  const auto text = [&shown](std::uint32_t key) {
    const auto* entry = BytesSetter::Find(shown, BytesSetter::AddressOf(Vantor::Key32(key)));
    return entry ? std::string(entry->GetValue().begin(), entry->GetValue().end()) : "(absent)";
  };
  EXPECT_EQ(text(kName), "abc");
  EXPECT_EQ(text(kVolume), "8b5c880b");
  EXPECT_EQ(text(kProductID), Le32(8));
}

TEST_F(CustomCommandsTest, AnyoneButAnAdministratorIsRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::string token;
    std::uint32_t command;
    std::map<std::uint32_t, std::string> fields;
    std::string_view msg;
  };
  std::map<std::uint32_t, std::string> otherRepository = Product("abc");
  otherRepository[kDatabaseField] = Le32(0x0A0B0C09u);
  std::map<std::uint32_t, std::string> shortKey = Product("abc");
  shortKey[kDatabaseField] = "ab";
  const Case cases[] = {
      {"a writer", writerToken, kCreateProduct, Product("abc"), Service::kNotAllowed},
      {"nobody signed in", "", kCreateProduct, Product("abc"), Service::kNotAllowed},
      {"a forged token", std::string(4, '\x09') + "forged", kCreateProduct, Product("abc"), Service::kAccessDenied},
      {"another command", adminToken, 0x12345678u, Product("abc"), Service::kUnknownCommand},
      {"an unknown repository", adminToken, kCreateProduct, otherRepository, Service::kNotAllowed},
      {"a key of two bytes", adminToken, kCreateProduct, shortKey, Service::kMalformed},
      {"an empty name", adminToken, kCreateProduct, Product(""), Service::kNoName},
  };
  for (const Case& c : cases) {
    const Answer answer = Read(service.Answer(AsBytes(Call(c.token, c.command, c.fields))));
    EXPECT_EQ(answer.chunk, kCustom) << c.what;
    EXPECT_EQ(answer.status, 0) << c.what;
    EXPECT_EQ(answer.msg, c.msg) << c.what;
  }
  EXPECT_TRUE(Added().empty()) << "nothing refused is stored";
}

}  // namespace
}  // namespace Quarry::Server
