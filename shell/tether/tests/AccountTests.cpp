/*
 * Drives sign-in, sign-out, account creation and custom commands against the tests' service,
 * checking the request bodies sent as well as the callbacks and sign-in state that follow. A test
 * that inspects a body notes BodyCount first, makes the call, then takes the next body apart with
 * Request and, for property records, Unpack. Callback results are checked only after Settle, since
 * callbacks run at a later tick. The returned request stays in a Reference until then, because one
 * its caller has let go calls nothing back.
 */
#include "shell/tether/Account.h"

#include "framework/core/Hex.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/system/DebugLibrary.h"
#include "shell/tether/Custom.h"
#include "shell/tether/tests/ServiceFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tether {
namespace {

using Blob = ObjectOf<Array<unsigned char>>;
using Setter = Data::Detail::Setter<Array<unsigned char>>;

/// The token the tests' service signs everybody in with: the user id 42, then its body.
const std::string kToken = std::string("\x2a\x00\x00\x00", 4) + "token-body-5f3a9c";

// Copies the value in memory order, so it matches the little-endian body on a little-endian
// machine: Word(5) is 05 00 00 00.
std::string Word(unsigned int value) { return std::string(reinterpret_cast<const char*>(&value), 4); }

std::vector<std::string> Strings(const Detail::Messages& messages) {
  std::vector<std::string> strings;
  for (const CString& message : messages) strings.push_back(Text(message.GetView()));
  return strings;
}

/// A request body taken apart: the token and the chunks.
struct Request {
  std::string token;
  std::vector<std::pair<unsigned int, std::string>> chunks;

  // The token's length moves everything behind it: with a 21-byte token the chunk count sits at 39
  // and the first chunk at 43; signed out they sit at 18 and 22. A body too short to reach the
  // token makes the string calls throw.
  explicit Request(const std::string& body) {
    const auto word = [&body](std::size_t at) {
      unsigned int value = 0;
      body.copy(reinterpret_cast<char*>(&value), 4, at);
      return value;
    };
    unsigned short length = 0;
    body.copy(reinterpret_cast<char*>(&length), 2, 16);
    token = body.substr(18, length);
    std::size_t at = 18 + length + 4;
    for (unsigned int i = 0; i < word(18 + length); ++i) {
      chunks.emplace_back(word(at), body.substr(at + 8, word(at + 4)));
      // Steps over key, length and content: a chunk of 17 bytes moves the position on by 25.
      at += 8 + word(at + 4);
    }
  }
};

/// Unpacks the binary property format of packed into dynamic.
bool Unpack(const std::string& packed, Data::Dynamic& dynamic) {
  return File::ibinary.OnUnpack(
      {reinterpret_cast<const unsigned char*>(packed.data()), static_cast<unsigned int>(packed.size())}, dynamic,
      File::ErrorHandler());
}

/// A byte-array entry of a dynamic object as text; "(none)" when missing.
std::string Entry(Data::Dynamic& dynamic, Key32 key) {
  const Blob* blob = Setter::Find(dynamic, Setter::AddressOf(key));
  // An entry that is present but empty gives an empty text, which keeps it apart from a missing
  // one.
  return blob ? Text(blob->GetValue().GetView()) : "(none)";
}

/// The sign-in's outcome as text: "signed in", or the messages of its failure.
struct Outcome {
  std::vector<std::string> texts;
  int successes = 0;
  int failures = 0;

  // Both callbacks hold a pointer to this Outcome, so it must stay in place until the request has
  // finished. The tests declare it before the request and settle before it goes out of scope.
  Detail::Callback Success() {
    return [this] { ++successes; };
  }
  Detail::MessagesCallback Failure() {
    return [this](const Detail::Messages& messages) {
      ++failures;
      // Replaced by each failure, so texts shows the last one while failures counts them all.
      texts = Strings(messages);
    };
  }
};

class AccountTest : public ServiceTest {
 protected:
  /// The body among the count that arrive after the before-th whose first chunk has key; a Request of no
  /// chunks without one. Requests sent at once may arrive in either order.
  static Request BodyWith(int before, int count, unsigned int key) {
    // Body numbers follow on from the count: with before 3 and count 2, bodies 4 and 5 are looked
    // at.
    for (int index = before + 1; index <= before + count; ++index) {
      Request sent(Body(index));
      if (!sent.chunks.empty() && sent.chunks[0].first == key) return sent;
    }
    // The shortest body Request can read as having no chunks: 18 bytes up to an empty token, then
    // a chunk count of 0.
    return Request(std::string(22, '\0'));
  }

  /// Signs in with the tests' service and waits for the reply.
  void SignIn() {
    Outcome outcome;
    Reference<Detail::HttpRequest> request(Login("a@b.c", "secret1", outcome.Success(), outcome.Failure()));
    // A fatal assertion leaves only this helper; the calling test still runs on.
    ASSERT_TRUE(Settle());
    ASSERT_EQ(outcome.successes, 1);
  }
};

TEST_F(AccountTest, LoginSendsTheTrimmedCredentialsSignedOut) {
  StartLibrary();
  const int before = BodyCount();
  Outcome outcome;
  Reference<Detail::HttpRequest> request(Login("  a@b.c ", " secret1 ", outcome.Success(), outcome.Failure()));
  const std::string body = Body(before + 1);
  // Four header words, a token length of 0 because nobody is signed in, one chunk, and that
  // chunk's key: 26 bytes compared in one go.
  const std::string start = Word(0xDA2A5A9D) + Word(0) + Word(0x9FBED0EE) + Word(0) + std::string(2, '\0') +
                            Word(1) + Word(0x0D9CE89E);
  EXPECT_EQ(body.substr(0, start.size()), start);
  const Request sent(body);
  ASSERT_EQ(sent.chunks.size(), 1u);
  Data::Dynamic credentials;
  ASSERT_TRUE(Unpack(sent.chunks[0].second, credentials));
  EXPECT_EQ(credentials.GetSize(), 2u);
  EXPECT_EQ(Entry(credentials, Detail::kUserName), "a@b.c");
  EXPECT_EQ(Entry(credentials, Detail::kPassword), "secret1");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(outcome.successes, 1);
}

TEST_F(AccountTest, TrimmingKeepsTheLastLetterOfAUtf8Name) {
  // Taken as signed bytes, 0xA9 counted as a blank and "José" went out as "Jos".
  StartLibrary();
  const int before = BodyCount();
  // The space is the blank to be trimmed and also ends the hex escape before it.
  Reference<Detail::HttpRequest> request(Login("Jos\xc3\xa9 ", "password", {}, {}));
  const Request sent(Body(before + 1));
  Data::Dynamic credentials;
  // at(0) throws when the body has no chunk, so the test fails instead of reading past the vector.
  ASSERT_TRUE(Unpack(sent.chunks.at(0).second, credentials));
  EXPECT_EQ(Entry(credentials, Detail::kUserName), "Jos\xc3\xa9");
  ASSERT_TRUE(Settle());
}

TEST_F(AccountTest, TokenOfTheReplySignsInAndRidesInTheNextBody) {
  StartLibrary();
  SignIn();
  // The id is the token's first four bytes, 2a 00 00 00, read as a little-endian number.
  EXPECT_EQ(GetUserID(), 42u);
  EXPECT_EQ(Text(Detail::GetLoginToken().GetView()), kToken);
  // Stored scrambled for this machine, never as the token itself.
  File::PropertySet& settings = Detail::GetLibrary().GetProduct().GetSettings();
  const std::string stored = Entry(settings, Detail::kSignIn);
  EXPECT_EQ(stored.size(), kToken.size());
  EXPECT_NE(stored, kToken);

  const int before = BodyCount();
  Data::Dynamic record;
  Reference<Detail::HttpRequest> request(Custom(Key32("Command"), record, {}, {}));
  const Request sent(Body(before + 1));
  // The token in front of the chunks is the whole one, user id included.
  EXPECT_EQ(sent.token, kToken);
  ASSERT_TRUE(Settle());
}

TEST_F(AccountTest, SignInRepliesWithoutAUsableTokenSignNobodyIn) {
  StartLibrary();
  struct Case {
    const char* path;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"api/missing", {"No Connection"}},
      {"api/refused", {"No Connection"}},
      {"api/expired", {"No Connection"}},
      {"api/error", {"Wrong password", "Try again"}},
      // A reply without a token used to store an empty sign-in and report success.
      {"api/empty", {"No Connection"}},
      {"api/shorttoken", {"No Connection"}},
      {"api/longtoken", {"No Connection"}},  // its length would not fit a request body
  };
  for (const Case& c : cases) {
    // The old library has to go first: while one exists, AquireLibrary returns it and ignores a
    // new configuration, so every case would keep the first path.
    mLibrary = Reference<Object, false>();
    StartLibrary(c.path);
    Outcome outcome;
    Reference<Detail::HttpRequest> request(Login("a@b.c", "secret1", outcome.Success(), outcome.Failure()));
    ASSERT_TRUE(Settle()) << c.path;
    EXPECT_EQ(outcome.successes, 0) << c.path;
    EXPECT_EQ(outcome.failures, 1) << c.path;
    EXPECT_EQ(outcome.texts, c.messages) << c.path;
    EXPECT_EQ(GetUserID(), 0u) << c.path;
    EXPECT_TRUE(Detail::GetLoginToken().Empty()) << c.path;
  }
}

TEST_F(AccountTest, LoginAndLogoutSignTheUserOut) {
  StartLibrary();
  SignIn();
  Logout();
  EXPECT_EQ(GetUserID(), 0u);
  EXPECT_TRUE(Detail::GetLoginToken().Empty());
  SignIn();
  Reference<Detail::HttpRequest> request(Login("a@b.c", "secret1", {}, {}));
  // Checked before Settle, so the user id is cleared by the Login call itself and not by the
  // reply.
  EXPECT_EQ(GetUserID(), 0u) << "a new sign-in starts signed out";
  ASSERT_TRUE(Settle());
}

TEST_F(AccountTest, LogoutTellsTheServiceTheTokenThatEndsAndForgetsIt) {
  StartLibrary();
  SignIn();
  const int before = BodyCount();
  Logout();
  EXPECT_EQ(GetUserID(), 0u);
  EXPECT_TRUE(Detail::GetLoginToken().Empty());
  // Logout used to send nothing, so the token went on opening the service to whoever held a copy.
  const Request sent(Body(before + 1));
  // The body still carries the token although the local copy was already gone when Logout
  // returned.
  EXPECT_EQ(sent.token, kToken);
  ASSERT_EQ(sent.chunks.size(), 1u);
  EXPECT_EQ(sent.chunks[0].first, 0xC13A173Fu);
  // The chunk needs no content, since the token in front names the sign-in to end.
  EXPECT_TRUE(sent.chunks[0].second.empty());
  ASSERT_TRUE(Settle());
  // Signed out already, there is nothing to tell.
  Logout();
  // Settling before the count gives a stray second request time to arrive and be counted.
  ASSERT_TRUE(Settle());
  EXPECT_EQ(BodyCount(), before + 1);
}

TEST_F(AccountTest, CreateAccountSendsThreeTrimmedTextsAndDoesNotSignIn) {
  StartLibrary();
  SignIn();
  const int before = BodyCount();
  Outcome outcome;
  std::vector<std::string> welcome;
  Reference<Detail::HttpRequest> request(CreateAccount(
      " a@b.c", "Ann\t", "  Lee ", [&](const Detail::Messages& messages) { welcome = Strings(messages); },
      outcome.Failure()));
  // It signs out first: the old token goes to the service in a sign-out of its own.
  const Request signOut = BodyWith(before, 2, 0xC13A173Fu);
  EXPECT_EQ(signOut.token, kToken);
  const Request sent = BodyWith(before, 2, 0x9CE19406u);
  EXPECT_TRUE(sent.token.empty());
  ASSERT_EQ(sent.chunks.size(), 1u);
  EXPECT_EQ(sent.chunks[0].first, 0x9CE19406u);
  // Each text follows a 32-bit length, unlike the 16-bit lengths of message texts. The trimmed
  // sizes 5, 3 and 3 make 23 bytes.
  EXPECT_EQ(sent.chunks[0].second, Word(5) + "a@b.c" + Word(3) + "Ann" + Word(3) + "Lee");
  ASSERT_TRUE(Settle());
  EXPECT_EQ(welcome, (std::vector<std::string>{"Welcome", "Check your mail"}));
  EXPECT_EQ(outcome.failures, 0);
  // The earlier sign-in had set 42, so 0 shows that creating an account signs out and does not
  // sign in again.
  EXPECT_EQ(GetUserID(), 0u);
}

TEST_F(AccountTest, CreateAccountReportsItsErrorsAndFailures) {
  for (const char* path : {"api/error", "api/missing"}) {
    mLibrary = Reference<Object, false>();
    StartLibrary(path);
    Outcome outcome;
    Reference<Detail::HttpRequest> request(CreateAccount("a@b.c", "Ann", "Lee", {}, outcome.Failure()));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(outcome.failures, 1) << path;
    // One path brings the service's own texts, the other the client's fallback text.
    EXPECT_EQ(outcome.texts, std::string(path) == "api/error"
                                 ? (std::vector<std::string>{"Wrong password", "Try again"})
                                 : (std::vector<std::string>{"No Connection"}))
        << path;
  }
}

TEST_F(AccountTest, CustomCallSendsTheRecordAndGetsTheServicesRecordBack) {
  StartLibrary();
  Data::Dynamic record;
  Setter::Set(record, Key32("Name"), Array<unsigned char>({'k', 'e', 'r', 'f'}));
  const int before = BodyCount();
  // Differs from Entry's "(none)", so a failure tells a callback that never ran from a reply
  // without the entry.
  std::string replied = "(no reply)";
  int failures = 0;
  Reference<Detail::HttpRequest> request(Custom(
      Key32("Command"), record, [&](const Data::Dynamic& reply) {
        // The cast only satisfies Entry's parameter type; Entry looks the key up and changes
        // nothing.
        replied = Entry(const_cast<Data::Dynamic&>(reply), Key32("Name"));
      },
      [&] { ++failures; }));
  const Request sent(Body(before + 1));
  EXPECT_TRUE(sent.token.empty());
  ASSERT_EQ(sent.chunks.size(), 1u);
  EXPECT_EQ(sent.chunks[0].first, 0xACAEE5A0u);
  Array<unsigned char> packed;
  File::ibinary.OnPack(record, packed);
  // The content is the length of the token body, 0 while signed out, then the command's key and
  // the packed record.
  EXPECT_EQ(sent.chunks[0].second, Word(0) + Word(Key32("Command").GetValue()) + Text(packed.GetView()));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(replied, "kerf");
  EXPECT_EQ(failures, 0);
}

TEST_F(AccountTest, CustomCallSignedInSendsTheTokenBody) {
  StartLibrary();
  SignIn();
  const int before = BodyCount();
  Data::Dynamic record;
  Reference<Detail::HttpRequest> request(Custom(Key32("Command"), record, {}, {}));
  const Request sent(Body(before + 1));
  // Without the four id bytes 17 remain, so the chunk starts with Word(17) and that text.
  const std::string body = kToken.substr(4);
  EXPECT_EQ(sent.chunks.at(0).second.substr(0, 4 + body.size()), Word(static_cast<unsigned int>(body.size())) + body);
  ASSERT_TRUE(Settle());
}

TEST_F(AccountTest, CustomCallFailsOnceForEveryReplyThatIsNotItsRecord) {
  for (const char* path : {"api/empty", "api/two", "api/badrecord", "api/missing"}) {
    mLibrary = Reference<Object, false>();
    StartLibrary(path);
    int replies = 0, failures = 0;
    Data::Dynamic record;
    Reference<Detail::HttpRequest> request(
        Custom(Key32("Command"), record, [&](const Data::Dynamic&) { ++replies; }, [&] { ++failures; }));
    // The callbacks refer to this round's counters, so the request must finish before the round
    // ends.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(replies, 0) << path;
    EXPECT_EQ(failures, std::string(path) == "api/two" ? 2 : 1) << path;
  }
}

TEST_F(AccountTest, NeitherTheTokenNorThePasswordReachesTheLog) {
  const std::string logFile = sSuite->server.GetFolder() + "/debug.log";
  // Opened before the library starts, so that what is logged during start-up and sign-in is
  // searched too.
  Reference<Debug::Library, false> debug(
      &Debug::Enable(*mCore, System::File::CreateWrite(System::LocalServer::Wide(logFile), false)));
  StartLibrary();
  SignIn();
  Data::Dynamic record;
  Reference<Detail::HttpRequest> request(Custom(Key32("Command"), record, {}, {}));
  ASSERT_TRUE(Settle());
  // The order matters: releasing the library can still log, the flush then writes that out, and
  // the log is closed before it is read.
  mLibrary = Reference<Object, false>();
  Debug::FlushFileOutput();
  debug = Reference<Debug::Library, false>();
  std::ifstream in(logFile, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // An empty log would pass every search below, so this first proves that something was written.
  EXPECT_NE(log.find("Library"), std::string::npos) << "the log was written";
  // 21 is the size of kToken: 4 id bytes and 17 of body.
  const Array<unsigned char> token(
      ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(kToken.data()), 21));
  // The token body and the password are searched as plain text, the whole token also as hex in
  // both forms BytesToHex offers.
  for (const std::string& secret : {kToken.substr(4), std::string("secret1"), Text(Data::BytesToHex(token, false)),
                                    Text(Data::BytesToHex(token, true))})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace tether
