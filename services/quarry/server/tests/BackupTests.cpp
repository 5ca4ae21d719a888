#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <sys/stat.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

// A backup made while the server serves and writes go on, and the restore,
// checked record by record; a restore into an empty folder on another
// machine, served under the backed-up certificate.

namespace Quarry::Server::Testing {
namespace {

/// The bytes of record number i: its own, of a size that grows with it.
std::string ContentOf(unsigned int i) {
  std::string bytes = "record " + std::to_string(i) + ":";
  for (unsigned int at = 0; at < 997 * i; ++at) bytes.push_back(static_cast<char>((at * 31 + i) & 0xFF));
  return bytes;
}

class BackupTest : public ServerFolderTest {
 protected:
  void SetUp() override {
    ServerFolderTest::SetUp();
    AddRepository("Kerf", "0a0b0c01", R"(<Schema><Properties name="Drums" read="1" admin="1"/><Structure/></Schema>)");
  }
  /// Adds record i; whether the server stored it.
  static bool Add(Client& client, const std::string& token, unsigned int i) {
    return client
        .Batch(token, "Kerf",
               {{kWrite, AddRecord(kRepository, {{kMetaData, "meta " + std::to_string(i)}, {kContent, ContentOf(i)}})}})
        .AnswerOf(1)
        .has_value();
  }
  /// Every record of ids 1 to count as the server holds it: (metadata, content), empty for none.
  static std::vector<std::vector<std::string>> Read(Client& client, const std::string& token, unsigned int count) {
    std::vector<std::uint32_t> ids;
    for (std::uint32_t id = 1; id <= count; ++id) ids.push_back(id);
    const Reply reply =
        client.Batch(token, "Kerf", {{kGetChunks, GetChunksOf(kRepository, {kMetaData, kContent}, ids)}});
    const std::optional<ReplyChunk> answer = reply.AnswerOf(1);
    return answer ? ChunkValues(answer->bytes) : std::vector<std::vector<std::string>>();
  }
};

TEST_F(BackupTest, ABackupMadeWhileWritesGoOnRestoresEveryRecordItHeld) {
  constexpr unsigned int kBefore = 40;
  const std::string file = (mTemporary.GetPath() / "backup.sqlite").string();
  std::atomic<unsigned int> written{0};
  {
    RunningServer server(mFolder);
    ASSERT_NE(server.GetPort(), 0) << server.GetLog();
    Client client(server.GetPort(), GetCertificate());
    const std::string token = client.SignIn(kAdmin, kAdminPassword);
    for (unsigned int i = 1; i <= kBefore; ++i) ASSERT_TRUE(Add(client, token, i));
    written = kBefore;
    // Writes go on from another client while the backup is made.
    std::atomic<bool> backedUp{false};
    std::thread writer([&] {
      Client other(server.GetPort(), GetCertificate());
      while (!backedUp && written < kBefore + 400)
        if (Add(other, token, written + 1)) ++written;
    });
    const Ran backup = Command("backup " + mFolder.string() + " " + file);
    backedUp = true;
    writer.join();
    ASSERT_EQ(backup.status, 0) << backup.output;
    // Changes after the backup, which the restore undoes.
    ASSERT_TRUE(
        client.Batch(token, "Kerf", {{kWrite, ChangeRecord(kRepository, 1, {{kContent, "changed"}})}}).AnswerOf(1));
    ASSERT_TRUE(Add(client, token, ++written));
    // A restore under a serving server would change the store beneath it.
    const Ran refused = Command("restore " + mFolder.string() + " " + file);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("is serving: stop quarry-server first"), std::string::npos) << refused.output;
  }
  const Ran restored = Command("restore " + mFolder.string() + " " + file);
  ASSERT_EQ(restored.status, 0) << restored.output;

  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  const std::string token = client.SignIn(kAdmin, kAdminPassword);
  const std::vector<std::vector<std::string>> records = Read(client, token, written);
  ASSERT_EQ(records.size(), written.load());
  // The records are a first part of those written, each as it was written then.
  unsigned int held = 0;
  while (held < records.size() && !records[held][1].empty()) ++held;
  EXPECT_GE(held, kBefore) << "every record written before the backup began is in it";
  EXPECT_LT(held, written.load()) << "the record added after the backup is not";
  for (unsigned int i = 0; i < records.size(); ++i) {
    if (i < held) {
      EXPECT_EQ(records[i][0], "meta " + std::to_string(i + 1)) << "record " << i + 1;
      EXPECT_EQ(records[i][1], ContentOf(i + 1)) << "record " << i + 1;
    } else {
      EXPECT_TRUE(records[i][0].empty() && records[i][1].empty()) << "record " << i + 1 << " past the backup";
    }
  }
  // The restored server goes on from where the backup was: new records get the next ids.
  ASSERT_TRUE(Add(client, token, held + 1));
  EXPECT_EQ(Read(client, token, held + 1).at(held)[1], ContentOf(held + 1));
}

TEST_F(BackupTest, ARestoreOfAFileThatIsNoBackupChangesNothing) {
  const std::string file = (mTemporary.GetPath() / "not-a-backup").string();
  std::ofstream(file) << "not a database";
  const Ran restored = Command("restore " + mFolder.string() + " " + file);
  EXPECT_EQ(restored.status, 1);
  EXPECT_NE(restored.output.find("the restore failed"), std::string::npos) << restored.output;
  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty());
}

/// The permission bits of path; 0 when it is not there.
unsigned int ModeOf(const std::filesystem::path& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 ? status.st_mode & 0777 : 0;
}

TEST_F(BackupTest, ABackupRestoresAWorkingServerInAnEmptyFolderThatClientsTrustAsTheOldOne) {
  // The backup used to hold the store alone: a restore on a new machine
  // needed init first, whose new certificate every client then refused.
  const std::filesystem::path file = mTemporary.GetPath() / "backup";
  // Read by all, so that a GET reaches its chunks.
  AddRepository("Kerf", "0a0b0c01", R"(<Schema><Properties name="Drums" admin="1"/><Structure/></Schema>)");
  {
    RunningServer server(mFolder);
    ASSERT_NE(server.GetPort(), 0) << server.GetLog();
    Client client(server.GetPort(), GetCertificate());
    ASSERT_TRUE(Add(client, client.SignIn(kAdmin, kAdminPassword), 1));
    const Ran backup = Command("backup " + mFolder.string() + " " + file.string());
    ASSERT_EQ(backup.status, 0) << backup.output;
  }
  EXPECT_EQ(ModeOf(file), 0600u) << "the backup holds the key";
  const std::filesystem::path moved = mTemporary.GetPath() / "new-machine" / "server";
  const Ran restored = Command("restore " + moved.string() + " " + file.string());
  ASSERT_EQ(restored.status, 0) << restored.output;
  // Read as the one file it is: a restore used to leave the files of a store's log beside it.
  for (const char* beside : {"-wal", "-shm", "-journal", ".partial"})
    EXPECT_FALSE(std::filesystem::exists(file.string() + beside)) << beside;
  EXPECT_EQ(ModeOf(moved), 0700u);
  EXPECT_EQ(ModeOf(moved / "key.pem"), 0600u);
  EXPECT_EQ(ReadText(moved / "key.pem"), ReadText(mFolder / "key.pem"));
  EXPECT_EQ(ReadText(moved / "certificate.pem"), ReadText(GetCertificate()));

  RunningServer server(moved);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  // A client that trusts the old certificate reaches the record; curl checks the certificate itself.
  const std::string path = "/chunks/Kerf/0a0b0c01/01000000/11111111";
  int status = -1;
  const std::string fetched = Vantor::Testing::CommandOutput(
      "curl --silent --show-error --fail --cacert " + GetCertificate().string() + " https://127.0.0.1:" +
          std::to_string(server.GetPort()) + path,
      &status);
  EXPECT_EQ(status, 0) << fetched;
  EXPECT_TRUE(fetched == ContentOf(1)) << fetched.size() << " bytes";
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty()) << "its accounts came along";
}

TEST_F(BackupTest, ARestoreRefusesAFolderItCannotMakeAServerOf) {
  const std::filesystem::path file = mTemporary.GetPath() / "backup";
  ASSERT_EQ(Command("backup " + mFolder.string() + " " + file.string()).status, 0);
  // A store copied by hand: a backup of the store alone, as they were before.
  const std::filesystem::path storeOnly = mTemporary.GetPath() / "store-only.sqlite";
  ASSERT_EQ(Vantor::Testing::CommandOutput("sqlite3 " + (mFolder / "store.sqlite").string() + " \".backup " +
                                           storeOnly.string() + "\""),
            "");
  const std::filesystem::path busy = mTemporary.GetPath() / "busy";
  std::filesystem::create_directories(busy);
  std::ofstream(busy / "notes.txt") << "mine";
  struct Case {
    std::filesystem::path folder;
    std::filesystem::path backup;
    const char* said;
  };
  const Case cases[] = {
      {busy, file, "is no server folder and not empty"},
      {mTemporary.GetPath() / "empty", storeOnly, "holds no certificate and key: make the folder with quarry-server init"},
  };
  for (const Case& c : cases) {
    const Ran ran = Command("restore " + c.folder.string() + " " + c.backup.string());
    EXPECT_EQ(ran.status, 1) << c.folder;
    EXPECT_NE(ran.output.find(c.said), std::string::npos) << ran.output;
    EXPECT_FALSE(std::filesystem::exists(c.folder / "store.sqlite")) << c.folder;
  }
  EXPECT_EQ(ReadText(busy / "notes.txt"), "mine");
  EXPECT_FALSE(std::filesystem::exists(mTemporary.GetPath() / "empty")) << "a folder made for nothing goes";
  // Into a server folder a backup of the store alone restores the store and leaves the certificate.
  const std::string certificate = ReadText(GetCertificate());
  const Ran intoServer = Command("restore " + mFolder.string() + " " + storeOnly.string());
  EXPECT_EQ(intoServer.status, 0) << intoServer.output;
  EXPECT_EQ(ReadText(GetCertificate()), certificate);
}

}  // namespace
}  // namespace Quarry::Server::Testing
