#include "services/quarry/server/KeyName.h"
#include "services/quarry/server/Service.h"
#include "services/quarry/server/tests/ServerFolderTesting.h"

#include "framework/core/Dynamic.h"
#include "framework/core/file/BinaryPropertySetFormat.h"

#include <string>
#include <vector>

// One repository key in two namespaces: Kerf/0a0b0c03 readable and writable
// by its keeper alone, Other/0a0b0c03 open to all and written by another
// account. Every command and GET made in Other, by nobody and by the other
// account, must neither show nor change what Kerf's repository holds. They
// used to: chunks were keyed by the repository key alone, so a GetChunks in
// Other read Kerf's record and a write in Other overwrote it, and the GET's
// read check and the custom call found the key in any namespace.

namespace Quarry::Server::Testing {
namespace {

constexpr char kKey[] = "0a0b0c03";
constexpr std::uint32_t kRepository = 0x030C0B0Au;
constexpr char kKeptSchema[] = R"(<Schema><Properties name="Kept" read="2" write="2" admin="2"/><Structure/></Schema>)";
constexpr char kOpenSchema[] = R"(<Schema><Properties name="Open" write="3" admin="3"/><Structure/></Schema>)";
/// What Kerf's repository holds; no answer in Other may carry any of it.
constexpr char kSecretMetadata[] = "kerf-metadata-secret";
constexpr char kSecretChunk[] = "kerf-chunk-secret";
constexpr char kSecretFile[] = "kerf-file-secret";
constexpr std::uint32_t kCreateProduct = 0x435BA13Au;

std::string Text(std::string_view text) {
  Writer writer;
  writer.Text(text);
  return ToString(writer.Get());
}

/// The administration request asking for the schema of repository.
std::string AskSchema(std::uint32_t repository) {
  Vantor::Data::Dynamic none;
  Vantor::Array<unsigned char> packed;
  Vantor::File::ibinary.OnPack(none, packed);
  return Text("Schema") + Le32(repository) +
         std::string(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize());
}

/// A custom call creating a product named name in the repository of key.
std::string CreateProduct(const std::string& token, std::uint32_t repository, const std::string& name) {
  return CustomCall(
      token, kCreateProduct,
      {{0x0059778Bu, Le32(repository)}, {0xC8AD3A60u, "pk"}, {0x7C898026u, name}, {0xD89083DDu, "8b5c880b"}});
}

class NamespacesTest : public ServerFolderTest {
 protected:
  void SetUp() override {
    ServerFolderTest::SetUp();
    ASSERT_EQ(AddAccount("keeper@example.com", "keeper-password"), 2u);
    ASSERT_EQ(AddAccount("other@example.com", "other-password"), 3u);
    AddRepository("Kerf", kKey, kKeptSchema);
    AddRepository("Other", kKey, kOpenSchema);
    mServer = std::make_unique<RunningServer>(mFolder);
    ASSERT_NE(mServer->GetPort(), 0) << mServer->GetLog();
    mClient = std::make_unique<Client>(mServer->GetPort(), GetCertificate());
    mKeeper = mClient->SignIn("keeper@example.com", "keeper-password");
    mOther = mClient->SignIn("other@example.com", "other-password");
    ASSERT_FALSE(mKeeper.empty());
    ASSERT_FALSE(mOther.empty());
    const Reply written =
        mClient->Batch(mKeeper, "Kerf",
                       {{kWrite, AddRecord(kRepository, {{kMetaData, kSecretMetadata}, {kContent, kSecretChunk}})},
                        {kDrive, DrivePayload(kRepository, kWrite, "folder", "name",
                                              Le32(sizeof kSecretFile - 1) + std::string(20, '\0') + kSecretFile)},
                        {kDrive, DrivePayload(kRepository, 0xB4E204B8u, "folder", "name")}});
    ASSERT_TRUE(written.AnswerOf(1) && written.AnswerOf(2)) << written.Error();
    const std::optional<ReplyChunk> url = written.AnswerOf(3);
    ASSERT_TRUE(url);
    mFileID = url->bytes.substr(url->bytes.rfind('/') + 1);
    mKept = KerfState();
  }
  void TearDown() override {
    mClient.reset();
    mServer.reset();
  }

  /// Everything Kerf's repository shows its keeper: its schema, its events
  /// from revision 0, record 1's chunks and the drive file.
  std::vector<std::string> KerfState() {
    const Reply reply = mClient->Batch(mKeeper, "Kerf",
                                       {{kAdminRequest, AskSchema(kRepository)},
                                        {kSynchronise, SynchroniseFrom0(kRepository, {kMetaData, kContent})},
                                        {kGetChunks, GetChunksOf(kRepository, {kMetaData, kContent}, {1})},
                                        {kDrive, DrivePayload(kRepository, 0x7C8BC121u, "folder", "name")}});
    std::vector<std::string> state;
    for (std::uint32_t number = 1; number <= 4; ++number) {
      const std::optional<ReplyChunk> answer = reply.AnswerOf(number);
      state.push_back(answer ? answer->bytes : "(no answer " + std::to_string(number) + ": " + reply.Error() + ")");
    }
    return state;
  }
  static bool Leaks(const std::string& bytes) {
    for (const char* secret : {kSecretMetadata, kSecretChunk, kSecretFile, "Kept"})
      if (bytes.find(secret) != std::string::npos) return true;
    return false;
  }
  static bool Leaks(const Reply& reply) {
    for (const ReplyChunk& chunk : reply.chunks)
      if (Leaks(chunk.bytes)) return true;
    return false;
  }

  std::unique_ptr<RunningServer> mServer;
  std::unique_ptr<Client> mClient;
  std::string mKeeper;
  std::string mOther;
  std::string mFileID;
  std::vector<std::string> mKept;
};

TEST_F(NamespacesTest, EveryCommandOfAnotherNamespaceNeitherShowsNorChangesTheRepositoryOfTheSameKey) {
  ASSERT_EQ(mKept[2].find(kSecretChunk) != std::string::npos, true) << "the keeper reads the record";
  const std::string payload = Le32(kRepository);
  Writer upload;
  upload.U32(kRepository);
  upload.U32(0xD64D58AAu);
  struct Case {
    const char* what;
    bool signedIn;
    std::uint32_t command;
    std::string bytes;
  };
  const Case cases[] = {
      {"the listing", false, kGetRepositories, Le32(0)},
      {"the schema asked for", true, kAdminRequest, AskSchema(kRepository)},
      {"a synchronisation", false, kSynchronise, SynchroniseFrom0(kRepository, {kMetaData, kContent})},
      {"a synchronisation signed in", true, kSynchronise, SynchroniseFrom0(kRepository, {kMetaData, kContent})},
      {"the chunks of record 1", false, kGetChunks, GetChunksOf(kRepository, {kMetaData, kContent}, {1})},
      {"a change of record 1", true, kWrite, ChangeRecord(kRepository, 1, {{kContent, "overwritten"}})},
      {"a change of record 1 by nobody", false, kWrite, ChangeRecord(kRepository, 1, {{kContent, "overwritten"}})},
      {"an add, which becomes Other's record 1", true, kWrite, AddRecord(kRepository, {{kContent, "other-value"}})},
      {"the chunks of Other's record 1", false, kGetChunks, GetChunksOf(kRepository, {kMetaData, kContent}, {1})},
      {"a change of Other's record 1", true, kWrite, ChangeRecord(kRepository, 1, {{kContent, "changed"}})},
      {"a clear", true, kWrite, payload + std::string(1, '\x04')},
      {"a schema stored", true, kSetSchema, payload + kOpenSchema},
      {"a compaction", true, kCompact, payload},
      {"the caches asked for", true, kCompileCaches, payload + Le32(0x9FBED0EEu)},
      {"a cache uploaded", true, kCompileCaches, ToString(upload.Get())},
      {"a drive file read", false, kDrive, DrivePayload(kRepository, 0x7C8BC121u, "folder", "name")},
      {"a drive file's address", false, kDrive, DrivePayload(kRepository, 0xB4E204B8u, "folder", "name")},
      {"a drive file's hash", false, kDrive, DrivePayload(kRepository, 0x511BC009u, "folder", "name")},
      {"a drive file written", true, kDrive,
       DrivePayload(kRepository, kWrite, "folder", "name", Le32(5) + std::string(20, '\0') + "other")},
      {"a drive file renamed", true, kDrive, DrivePayload(kRepository, 0xCE87AFFDu, "folder", "name", Text("renamed"))},
      {"a drive file deleted", true, kDrive, DrivePayload(kRepository, 0xADDE7058u, "folder", "renamed")},
  };
  for (const Case& c : cases) {
    const Reply reply = mClient->Batch(c.signedIn ? mOther : "", "Other", {{c.command, c.bytes}});
    EXPECT_EQ(reply.result, 0u) << c.what;
    EXPECT_FALSE(Leaks(reply)) << c.what << " shows Kerf's repository";
    EXPECT_EQ(KerfState(), mKept) << c.what << " changed Kerf's repository";
  }
}

TEST_F(NamespacesTest, AGetOfAnotherNamespaceNeverServesTheRepositoryOfTheSameKey) {
  const std::string record = "/" + NameOfKey(kRepository) + "/" + NameOfKey(1) + "/";
  const std::string content = NameOfKey(kContent);
  // The keeper stores Kerf's schema again: the check used to find whichever namespace came first.
  const Reply stored = mClient->Batch(mKeeper, "Kerf", {{kSetSchema, Le32(kRepository) + kKeptSchema}});
  ASSERT_TRUE(stored.AnswerOf(1)) << stored.Error();
  mKept = KerfState();
  const Reply added = mClient->Batch(mOther, "Other", {{kWrite, AddRecord(kRepository, {{kContent, "other-value"}})}});
  ASSERT_TRUE(added.AnswerOf(1)) << added.Error();
  // The content client's namespace, whose chunks "/nimbus/" paths name, with the key a third time.
  AddRepository("Nimbus", kKey, kOpenSchema);
  const Reply nimbus = mClient->Batch(mOther, "Nimbus", {{kWrite, AddRecord(kRepository, {{kContent, "content"}})}});
  ASSERT_TRUE(nimbus.AnswerOf(1)) << nimbus.Error();
  struct Case {
    std::string path;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"/chunks/Kerf" + record + content, 404, ""},
      {"/chunks/Kerf" + record + content + "/Kept.kf", 404, ""},
      {"/chunks/Other" + record + content, 200, "other-value"},
      {"/chunks/Other" + record + NameOfKey(kMetaData), 404, ""},
      {"/chunks" + record + content, 404, ""},
      // The content client's path names its own namespace.
      {"/nimbus" + record + content, 200, "content"},
      {"/nimbus" + record + content + "/Open.kf", 200, "content"},
      {"/chunks/Nimbus" + record + content, 200, "content"},
      {"/drive/" + mFileID, 404, ""},
  };
  for (const Case& c : cases) {
    const auto [status, body] = mClient->Get(c.path);
    EXPECT_EQ(status, c.status) << c.path;
    EXPECT_EQ(body, c.body) << c.path;
  }
  EXPECT_EQ(KerfState(), mKept);
}

TEST_F(NamespacesTest, AProductIsCreatedInTheOneNamespaceItsCallerAdministers) {
  struct Case {
    const char* what;
    std::string token;
    const char* space;
    bool made;
  };
  const Case cases[] = {
      {"the other account", mOther, "Other", true},
      {"the keeper", mKeeper, "Kerf", true},
      {"nobody", "", "", false},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> before = KerfState();
    const Reply reply = mClient->Post(CreateProduct(c.token, kRepository, "Product"));
    ASSERT_EQ(reply.chunks.size(), 1u) << c.what;
    EXPECT_EQ(reply.chunks[0].bytes.find("Product created") != std::string::npos, c.made) << c.what;
    const bool kerfChanged = KerfState() != before;
    EXPECT_EQ(kerfChanged, std::string(c.space) == "Kerf") << c.what;
  }
  // An administrator of both cannot be told apart by a call that names no namespace.
  ASSERT_EQ(Command("grant " + mFolder.string() + " Kerf " + kKey + " admin other@example.com").status, 0);
  const std::vector<std::string> before = KerfState();
  const Reply reply = mClient->Post(CreateProduct(mOther, kRepository, "Product"));
  ASSERT_EQ(reply.chunks.size(), 1u);
  EXPECT_NE(reply.chunks[0].bytes.find("More than one repository has this key"), std::string::npos);
  EXPECT_EQ(KerfState(), before);
}

}  // namespace
}  // namespace Quarry::Server::Testing
