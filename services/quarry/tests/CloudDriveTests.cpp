/*
 * Exercises a cloud database's drive calls end to end: files are uploaded, downloaded, hashed,
 * renamed, deleted and served by URL. Most tests sign in, get the database through Open, then use
 * a helper that starts a request, ticks until it is answered and turns the callback into a plain
 * value. What the server kept is read from its SQLite file by a separate python3 process, so the
 * client code does not vouch for itself. The last two tests instead feed handmade answer bytes to
 * the answer readers, covering answers that are too short or meant for another command.
 */
#include "services/quarry/tests/CloudTesting.h"
#include "services/quarry/tests/QuarryTesting.h"

#include "framework/system/File.h"
#include "services/quarry/CloudDB.h"

#include <cstdio>

namespace Quarry::Testing {
namespace {

using Cloud::CloudDB;
using Text = Cloud::Database::DriveText;

// The server is created with this key and Open retrieves by it, so both have to use the same
// constant.
constexpr std::uint32_t kDriveRepository = 0x0A0B0F01u;

Text T(const std::string& text) {
  Text made;
  made.Append(Vantor::ArrayViewOfType<const char>(text.data(), static_cast<unsigned int>(text.size())));
  return made;
}

Vantor::WString Wide(const std::string& path) { return Vantor::System::LocalServer::Wide(path); }

class CloudDriveTest : public CloudTest {
 protected:
  // GoogleTest runs this once before the suite's first test, so the tests share one server instead
  // of starting their own.
  static void SetUpTestSuite() {
    sServer = new QuarryServer(
        {{kDriveRepository, "<Schema><Properties title=\"D\" write=\"34\" admin=\"9\"/><Structure/></Schema>"}});
  }
  // The fixture lets go of the database first, so the base class tears down with no reference left
  // here.
  void TearDown() override {
    mDatabase = Vantor::Reference<Database>();
    CloudTest::TearDown();
  }

  // Waits until the database has synchronised, so the tests start from a settled state. The cast
  // is unchecked and relies on the repository being opened as a CloudDB. Signing in is not a
  // precondition: one test opens without it. The check is an EXPECT because ASSERT macros cannot
  // be used in a function that returns a value.
  CloudDB& Open() {
    Database& opened = mSession->Retrieve(Vantor::Key32(kSpace), Vantor::Key32(kDriveRepository));
    mDatabase = &opened;
    auto& database = static_cast<CloudDB&>(opened);
    EXPECT_TRUE(TickUntil([&database] { return !database.IsSynchronisePending(); }));
    return database;
  }

  std::string Path(const std::string& name) const { return mRoot + "/" + name; }

  /// Uploads the file at path as (folder, name); "done", "failed" or "" (nothing heard).
  std::string Upload(CloudDB& database, const std::string& path, const std::string& folder, const std::string& name) {
    // Declared before the request because both callbacks write to it by reference; locals are
    // destroyed in reverse order, so the request reference goes first.
    std::string heard;
    Vantor::File::InStream input(Vantor::System::File::CreateRead(Wide(path).GetView(), false));
    const Vantor::Reference<Request> request(&database.UploadFile(
        T(folder), T(name), input, [&heard] { heard = "done"; }, [&heard] { heard = "failed"; }));
    EXPECT_EQ(input.remaining, 0u) << "the stream is taken over";
    EXPECT_TRUE(TickUntil([&heard] { return !heard.empty(); }));
    return heard;
  }

  // Returns "done", "failed" or "", like Upload, but here silence is a legitimate outcome: a
  // missing file ends the request without a callback. The wait therefore also stops once the
  // request is no longer pending, and its result is not checked.
  std::string Download(CloudDB& database, const std::string& folder, const std::string& name,
                       const std::string& path) {
    std::string heard;
    Vantor::File::OutStream output(Vantor::System::File::CreateWrite(Wide(path).GetView(), false));
    const Vantor::Reference<Request> request(&database.DownloadFile(
        T(folder), T(name), output, [&heard] { heard = "done"; }, [&heard] { heard = "failed"; }));
    TickUntil([&heard, &request] { return !heard.empty() || !request->IsPending(); });
    Settle();
    return heard;
  }

  /// The result of a rename (newName set) or delete: "true", "false", "failed" or "".
  std::string Change(CloudDB& database, const std::string& name, const char* newName) {
    std::string heard;
    const auto done = [&heard](bool result) { heard = result ? "true" : "false"; };
    const auto failed = [&heard] { heard = "failed"; };
    // A null newName selects the delete. Both calls work in the folder "docs" and share the same
    // two callbacks, so a rename and a delete report in the same words.
    const Vantor::Reference<Request> request(newName ? &database.RenameFile(T("docs"), T(name), T(newName), done, failed)
                                                     : &database.DeleteFile(T("docs"), T(name), done, failed));
    TickUntil([&heard, &request] { return !heard.empty() || !request->IsPending(); });
    return heard;
  }

  // An empty result means failure or no answer, since the failure callback only ends the wait.
  // Callers check the size before they read the digest.
  std::vector<unsigned char> Hash(CloudDB& database, const std::string& folder, const std::string& name) {
    std::vector<unsigned char> digest;
    bool heard = false;
    const Vantor::Reference<Request> request(&database.GetHash(
        T(folder), T(name),
        [&](const Vantor::ArrayViewOfType<const unsigned char>& bytes) {
          // The callback gets only a view, so the bytes are copied out before it returns.
          digest.assign(bytes.begin(), bytes.end());
          heard = true;
        },
        [&heard] { heard = true; }));
    EXPECT_TRUE(TickUntil([&heard] { return heard; }));
    return digest;
  }

  /// What the server's SQLite file holds for the drive file, as python3 reads it: "length sha1".
  static std::string Stored(const std::string& folder, const std::string& name) {
    // The names are encoded to bytes because SQLite never treats a BLOB as equal to a TEXT value.
    // The script uses only single quotes, as it stands inside the shell's double quotes; folder
    // and name go in unquoted and must be plain words. The output ends in a newline, which
    // literals compared with it need too.
    return Printed("/usr/bin/python3 -c \"import sqlite3, hashlib, sys; r = sqlite3.connect(sys.argv[1]).execute("
                   "'SELECT bytes FROM drive WHERE folder = ? AND name = ?', (sys.argv[2].encode(), "
                   "sys.argv[3].encode())).fetchone(); print('none' if r is None else '%d %s' % (len(r[0]), "
                   "hashlib.sha1(r[0]).hexdigest()))\" " +
                   sServer->GetDatabase() + " " + folder + " " + name);
  }
  // Prints in the same format as Stored, so the two strings can be compared directly.
  static std::string Local(const std::string& path) {
    return Printed("/usr/bin/python3 -c \"import hashlib, sys; b = open(sys.argv[1], 'rb').read(); "
                   "print('%d %s' % (len(b), hashlib.sha1(b).hexdigest()))\" " + path);
  }

  // Keeps the database referenced while a test works with the plain CloudDB& that Open returned.
  Vantor::Reference<Database> mDatabase;
};

TEST_F(CloudDriveTest, AFileTravelsUpAndBackWhole) {
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  CloudDB& database = Open();
  std::string bytes(5u << 20, '\0');
  // Gives neighbouring bytes different values: i = 1 yields 247, and i = 2 yields 494, of which
  // the low byte 238 is kept.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919) >> 5);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before Upload opens it.
  std::ofstream(Path("up.bin"), std::ios::binary) << bytes;
  ASSERT_EQ(Upload(database, Path("up.bin"), "docs", "big.bin"), "done");
  EXPECT_EQ(Stored("docs", "big.bin"), Local(Path("up.bin"))) << "stored identical, more than one 4 MiB block";

  EXPECT_EQ(Download(database, "docs", "big.bin", Path("down.bin")), "done");
  EXPECT_TRUE(ReadText(Path("down.bin")) == bytes);

  Vantor::File::InStream local(Vantor::System::File::CreateRead(Wide(Path("up.bin")).GetView(), false));
  const Vantor::Array<unsigned char> expected = Cloud::CalculateFileHash(local);
  const std::vector<unsigned char> digest = Hash(database, "docs", "big.bin");
  ASSERT_EQ(digest.size(), 20u);
  // The size check above bounds this comparison, which reads as many bytes from expected as digest
  // holds.
  EXPECT_TRUE(std::equal(digest.begin(), digest.end(), expected.begin())) << "the digest CalculateFileHash gives";

  std::string url;
  const Vantor::Reference<Request> asked(&database.GetURL(
      T("docs"), T("big.bin"), [&url](const Vantor::ArrayViewOfType<const char>& text) { url.assign(text.begin(), text.end()); },
      [&url] { url = "failed"; }));
  ASSERT_TRUE(TickUntil([&url] { return !url.empty(); }));
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(url.rfind("https://" + sServer->GetHost() + "/drive/", 0), 0u) << url;
  EXPECT_EQ(Printed("curl -s --cacert " + sServer->GetCertificate() + " " + url + " | /usr/bin/python3 -c "
                    "\"import hashlib, sys; b = sys.stdin.buffer.read(); print('%d %s' % (len(b), "
                    "hashlib.sha1(b).hexdigest()))\""),
            Local(Path("up.bin")))
      << "the server serves the address it gives";
}

TEST_F(CloudDriveTest, RenameAndDeleteTellWhetherTheyDidIt) {
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  CloudDB& database = Open();
  std::ofstream(Path("small"), std::ios::binary) << "small";
  ASSERT_EQ(Upload(database, Path("small"), "docs", "a"), "done");
  EXPECT_EQ(Change(database, "a", "b"), "true");
  EXPECT_EQ(Change(database, "a", "c"), "false") << "a is gone";
  // Also shows that the refused rename to "c" left the renamed file as it was.
  EXPECT_EQ(Stored("docs", "b"), Local(Path("small")));
  EXPECT_EQ(Change(database, "b", nullptr), "true");
  EXPECT_EQ(Change(database, "b", nullptr), "false");
  EXPECT_EQ(Stored("docs", "b"), "none\n");
}

TEST_F(CloudDriveTest, AnEmptyUploadSendsSizeZeroAndAMissingFileCallsBackNothing) {
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  CloudDB& database = Open();
  std::ofstream(Path("empty"), std::ios::binary).flush();
  ASSERT_EQ(Upload(database, Path("empty"), "docs", "empty"), "done");
  // A length of 0 proves that a row exists; without one Stored would print "none".
  EXPECT_EQ(Stored("docs", "empty"), "0 da39a3ee5e6b4b0d3255bfef95601890afd80709\n");

  std::ofstream(Path("out"), std::ios::binary) << "before";
  EXPECT_EQ(Download(database, "docs", "missing", Path("out")), "") << "found 0: no callback";
  // The starting value tells silence apart from either callback, and the wait watches the request
  // because no callback is due.
  std::string url = "untouched";
  const Vantor::Reference<Request> asked(&database.GetURL(
      T("docs"), T("missing"), [&url](const Vantor::ArrayViewOfType<const char>&) { url = "called"; },
      [&url] { url = "failed"; }));
  TickUntil([&asked] { return !asked->IsPending(); });
  EXPECT_EQ(url, "untouched");
}

TEST_F(CloudDriveTest, AReleasedDownloadLeavesItsFileAlone) {
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  CloudDB& database = Open();
  std::ofstream(Path("small"), std::ios::binary) << "server bytes";
  ASSERT_EQ(Upload(database, Path("small"), "docs", "kept"), "done");
  std::ofstream(Path("mine"), std::ios::binary) << "my bytes";
  bool heard = false;
  {
    // Opened for appending: the stream must not empty it.
    Vantor::File::OutStream output;
    output.file = Vantor::System::File::CreateWrite(Wide(Path("mine")).GetView(), false);
    output.file->SetPosition(output.file->GetSize());
    // The reference lasts only to the closing brace, so the request is released before the test
    // ticks again. The flag lives outside the block, so a late callback would still have a valid
    // target.
    const Vantor::Reference<Request> request(
        &database.DownloadFile(T("docs"), T("kept"), output, [&heard] { heard = true; }, [&heard] { heard = true; }));
  }
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(heard);
  // The first 8 characters would change if the download wrote from the start; the search below
  // catches bytes appended after them.
  EXPECT_EQ(ReadText(Path("mine")).substr(0, 8), "my bytes");
  EXPECT_EQ(ReadText(Path("mine")).find("server bytes"), std::string::npos);
}

// The size field is 32 bits: a file of 5 GiB went as 1 GiB, reported as done.
TEST_F(CloudDriveTest, AnUploadOfFourGibibytesOrMoreFailsAndSendsNothing) {
  ASSERT_TRUE(SignIn("user34@example.com", "secret34"));
  CloudDB& database = Open();
  std::ofstream(Path("small"), std::ios::binary) << "small";
  // The second argument claims 5368709120 bytes while the file holds 5. The 64-bit type is needed
  // because 5 << 30 does not fit a 32-bit int.
  Vantor::File::InStream input(Vantor::System::File::CreateRead(Wide(Path("small")).GetView(), false),
                               std::uint64_t{5} << 30);
  int failed = 0;
  Request& request = database.UploadFile(T("docs"), T("huge"), input, [] {}, [&failed] { ++failed; });
  // Checked before any tick, so the failure has to be reported from within UploadFile itself.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(&request, Vantor::Detail::NullInstance<Request>::instance) << "nothing is queued";
  ASSERT_TRUE(Settle());
  EXPECT_EQ(Stored("docs", "huge"), "none\n");
}

// The answer readers read the digest, the URL text and the result bytes
// without a look at how many bytes the answer held.
TEST_F(CloudDriveTest, AShortAnswerCallsTheFailureCallback) {
  CloudDB& database = Open();
  const auto word = [](std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
  // Each text is a two-byte length, low byte first, followed by its characters. The explicit count
  // of 2 keeps the zero byte, which would otherwise end the literal.
  const std::string texts = std::string("\x04\x00", 2) + "docs" + std::string("\x01\x00", 2) + "a";
  std::vector<std::string> heard;
  const auto failed = [&heard] { heard.push_back("failed"); };
  struct Case {
    const char* what;
    Request* request;
    std::string answer;
  };
  // These references keep the requests alive for the raw pointers in the cases. GetHash is asked
  // twice so that the last case gets a request that has not been answered yet.
  const Vantor::Reference<Request> requests[] = {
      Vantor::Reference<Request>(&database.GetHash(
          T("docs"), T("a"), [&heard](const Vantor::ArrayViewOfType<const unsigned char>&) { heard.push_back("hash"); },
          failed)),
      Vantor::Reference<Request>(&database.GetURL(
          T("docs"), T("a"), [&heard](const Vantor::ArrayViewOfType<const char>&) { heard.push_back("url"); }, failed)),
      Vantor::Reference<Request>(&database.DeleteFile(
          T("docs"), T("a"), [&heard](bool) { heard.push_back("deleted"); }, failed)),
      Vantor::Reference<Request>(&database.GetHash(
          T("docs"), T("a"), [&heard](const Vantor::ArrayViewOfType<const unsigned char>&) { heard.push_back("hash"); },
          failed)),
  };
  // The first answer is one byte short of a 20-byte digest, and the second announces 9 characters
  // but carries 5. The last has a full 20 bytes, so only its sub-command can keep it from being
  // read.
  const std::vector<Case> cases{
      {"19 digest bytes", requests[0].Get(), word(Cloud::kDriveGetHash.GetValue()) + texts + std::string(19, 'h')},
      {"a URL text past the end", requests[1].Get(),
       word(Cloud::kDriveGetURL.GetValue()) + texts + "\x01" + std::string("\x09\x00", 2) + "https"},
      {"no result byte", requests[2].Get(), word(Cloud::kDriveDelete.GetValue()) + texts},
      {"another sub-command: nothing at all", requests[3].Get(),
       word(Cloud::kDriveRead.GetValue()) + texts + std::string(20, 'h')},
  };
  for (const Case& test : cases) {
    heard.clear();
    const auto* bytes = reinterpret_cast<const unsigned char*>(test.answer.data());
    Vantor::Data::Decoder decoder(bytes, bytes + test.answer.size());
    test.request->OnResponse(Cloud::kDrive, decoder);
    // Expects exactly one "failed", or an empty list for the fourth case. The address comparison
    // works only because the loop takes each case by reference.
    EXPECT_EQ(heard, std::vector<std::string>(&test == &cases[3] ? 0 : 1, "failed")) << test.what;
  }
  // Released before the server's answers come: they reach nobody.
}

TEST(CloudDriveAnswerTest, AnswersAreCheckedInsideTheirBytes) {
  const auto word = [](std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
  const std::string texts = std::string("\x02\x00", 2) + "ab" + std::string("\x01\x00", 2) + "c";
  // The two flags separate three outcomes: an answer that was read, one meant for somebody else
  // (both false), and a malformed one, which alone puts the decoder in its failed state.
  struct Case {
    const char* what;
    Vantor::Key32 key;
    std::string answer;
    bool read;
    bool failed;
  };
  // Cutting the 7 bytes of texts to 6 leaves the second length of 1 with no character behind it.
  // The bare "ab" is too short for the four-byte sub-command.
  const std::vector<Case> cases{
      {"the sub-command and both texts", Cloud::kDrive, word(Cloud::kDriveGetHash.GetValue()) + texts, true, false},
      {"another answer key", Cloud::kWrite, word(Cloud::kDriveGetHash.GetValue()) + texts, false, false},
      {"another sub-command", Cloud::kDrive, word(Cloud::kDriveRead.GetValue()) + texts, false, false},
      {"a text past the end", Cloud::kDrive, word(Cloud::kDriveGetHash.GetValue()) + texts.substr(0, 6), false, true},
      {"no sub-command", Cloud::kDrive, "ab", false, true},
  };
  for (const Case& test : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(test.answer.data());
    Vantor::Data::Decoder decoder(bytes, bytes + test.answer.size());
    EXPECT_EQ(CloudDB::CheckDriveResponse(test.key, decoder, Cloud::kDriveGetHash), test.read) << test.what;
    EXPECT_EQ(decoder.IsFailed(), test.failed) << test.what;
    if (test.read) {
      // A successful check consumes the sub-command and both texts, leaving the decoder at
      // whatever follows them; here nothing does.
      EXPECT_TRUE(decoder.AtEnd()) << test.what;
    }
  }
}

}  // namespace
}  // namespace Quarry::Testing
