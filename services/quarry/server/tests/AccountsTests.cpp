/*
 * Runs the administrator's commands against a temporary server folder and checks their effect
 * through a client that talks to a running server. Many tests change accounts while the server is
 * up, so they also show that it honours the change without a restart. Commands are judged by exit
 * status and printed text, tokens by whether a batch still opens with them. Account 1 is the
 * administrator made with the folder, which is why the first account a test adds gets id 2.
 */
#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A server folder as its administrator makes it and its users meet it:
// init, the accounts made, listed, reset and removed, signed in and out,
// tokens that end, the grants of the access lists, and a log that says who
// did what without a secret in it.

namespace Quarry::Server::Testing {
namespace {

/// A repository listing only its administrator, account 1.
constexpr char kDrumsSchema[] = R"(<Schema><Properties name="Drums" admin="1"/><Structure/></Schema>)";

class AccountsTest : public ServerFolderTest {
 protected:
  /// Whether token opens a batch of Kerf.
  bool Accepted(Client& client, const std::string& token) {
    // A refusal can arrive as an error text inside the reply, such as "Access Denied", so the
    // result code alone does not decide.
    const Reply reply = client.Batch(token, "Kerf", {{kGetRepositories, Le32(0)}});
    return reply.result == 0 && reply.Error().empty();
  }
};

TEST_F(AccountsTest, InitMakesAPrivateFolderWhoseCertificateNamesTheHostAndWhoseAdministratorSignsIn) {
  struct stat folder {
  }, key{};
  ASSERT_EQ(stat(mFolder.c_str(), &folder), 0);
  ASSERT_EQ(stat((mFolder / "key.pem").c_str(), &key), 0);
  // The mask drops the file type bits and leaves the permissions: the folder is open to its owner
  // alone, and the key can be read and written by its owner alone.
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(key.st_mode & 0777, 0600u);
  const std::string names =
      Vantor::Testing::RunTool("openssl x509 -noout -ext subjectAltName -in " + GetCertificate().string());
  for (const char* name : {"DNS:kerf-test.local", "DNS:localhost", "IP Address:127.0.0.1"})
    EXPECT_NE(names.find(name), std::string::npos) << names;
  // A second init would throw the first server's accounts away.
  const Ran again = Command("init " + mFolder.string(), "another-secret\n");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("holds a server already"), std::string::npos) << again.output;

  RunningServer server(mFolder);
  // Port 0 means the server did not come up; its log is then the message of the failed test.
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn(kAdmin, kAdminPassword).empty());
  std::string why;
  EXPECT_TRUE(client.SignIn(kAdmin, "wrong-password", &why).empty());
  // The text names both address and password, so it does not tell which of them was wrong.
  EXPECT_EQ(why, "Wrong e-mail address or password");
  // The client checks the name it asks for against the certificate's: one
  // it names is let in, one it does not is refused. The name goes to
  // 127.0.0.1 as given: it used to be looked up, which fails on a machine
  // without a name for localhost.
  for (const auto& [name, named] : {std::pair<const char*, bool>{"localhost", true}, {"kerf-test.local", true},
                                    {"elsewhere.example", false}}) {
    Client byName(server.GetPort(), GetCertificate(), name);
    EXPECT_EQ(!byName.SignIn(kAdmin, kAdminPassword).empty(), named) << name;
  }
}

TEST_F(AccountsTest, AnEmptyPasswordIsMadeAndPrintedOnceAndAShortOneRefused) {
  // The lone line break is an empty password, which asks the command to make one.
  const Ran made = Command("account add " + mFolder.string() + " maker@example.com", "\n");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string marker = "The password of maker@example.com is ";
  const std::size_t at = made.output.find(marker);
  ASSERT_NE(at, std::string::npos) << made.output;
  // Takes the 20 characters after the marker. The sign-in below succeeds only if they are the
  // whole password.
  const std::string password = made.output.substr(at + marker.size(), 20);
  const Ran refused = Command("account add " + mFolder.string() + " short@example.com", "abc\n");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.output.find("at least 8 characters"), std::string::npos) << refused.output;

  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  EXPECT_FALSE(client.SignIn("maker@example.com", password).empty()) << password;
  EXPECT_TRUE(client.SignIn("short@example.com", "abc").empty());
  // The refused account left no entry and used up no id that shows here: the list ends with
  // account 2.
  EXPECT_EQ(Command("account list " + mFolder.string()).output, "1 admin@example.com\n2 maker@example.com\n");
}

TEST_F(AccountsTest, AResetEndsTheTokensAndTheOldPassword) {
  AddAccount("user@example.com", "first-password");
  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  const std::string token = client.SignIn("user@example.com", "first-password");
  ASSERT_TRUE(Accepted(client, token));
  // The reset runs while the server is serving, and the token issued before it must fail at the
  // very next batch.
  ASSERT_EQ(Command("account reset " + mFolder.string() + " user@example.com", "second-password\n").status, 0);
  EXPECT_FALSE(Accepted(client, token));
  EXPECT_EQ(client.Batch(token, "Kerf", {{kGetRepositories, Le32(0)}}).Error(), "Access Denied");
  // Both halves are needed: the old password no longer signs in, and the new one gives a token
  // that opens a batch.
  EXPECT_TRUE(client.SignIn("user@example.com", "first-password").empty());
  EXPECT_TRUE(Accepted(client, client.SignIn("user@example.com", "second-password")));
}

TEST_F(AccountsTest, ARemovedAccountLosesItsTokensAndGrantsAndItsIdIsNeverGivenAgain) {
  const std::uint32_t leaving = AddAccount("leaving@example.com", "leaving-password");
  ASSERT_EQ(leaving, 2u);
  AddRepository("Kerf", "0a0b0c01", kDrumsSchema);
  ASSERT_EQ(Command("grant " + mFolder.string() + " Kerf 0a0b0c01 write leaving@example.com").status, 0);
  ASSERT_EQ(Command("grant " + mFolder.string() + " Kerf 0a0b0c01 read leaving@example.com admin@example.com").status,
            0);
  // Ids stand in the order in which the grant named the accounts, so leaving, then admin, gives
  // 2;1. The admin list comes from the schema and is untouched by the grants.
  EXPECT_EQ(Command("repository list " + mFolder.string()).output, "Kerf/0a0b0c01 read=2;1 write=2 admin=1\n");

  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  const std::string token = client.SignIn("leaving@example.com", "leaving-password");
  ASSERT_TRUE(Accepted(client, token));
  ASSERT_EQ(Command("account remove " + mFolder.string() + " leaving@example.com").status, 0);
  EXPECT_FALSE(Accepted(client, token));
  EXPECT_TRUE(client.SignIn("leaving@example.com", "leaving-password").empty());
  // Removing account 2 strikes it from both lists: read goes from 2;1 to 1, and write from 2 to
  // empty.
  EXPECT_EQ(Command("repository list " + mFolder.string()).output, "Kerf/0a0b0c01 read=1 write= admin=1\n");
  // A new account must not inherit what the removed one was granted.
  EXPECT_EQ(AddAccount("arriving@example.com", "arriving-password"), 3u);
  // Id 2 stays a gap in the list. Were it given to the new account, any list still naming 2 would
  // grant that account something.
  EXPECT_EQ(Command("account list " + mFolder.string()).output, "1 admin@example.com\n3 arriving@example.com\n");
}

// Status 1 stands for a command that was understood but could not be carried out, status 2 for one
// whose form is wrong and which prints the usage. A repository key must be in lower case: 0A0B0C01
// is refused although its digits match an existing repository.
TEST_F(AccountsTest, CommandsOfUnknownAccountsRepositoriesAndLevelsChangeNothingAndSayWhy) {
  AddRepository("Kerf", "0a0b0c01", kDrumsSchema);
  const std::string folder = mFolder.string();
  struct Case {
    std::string arguments;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {"account reset " + folder + " nobody@example.com", 1, "nobody@example.com has no account"},
      {"account remove " + folder + " nobody@example.com", 1, "nobody@example.com has no account"},
      {"account add " + folder + " admin@example.com", 1, "has an account already"},
      {"grant " + folder + " Kerf 0a0b0c01 write nobody@example.com", 1, "nobody@example.com has no account"},
      {"grant " + folder + " Kerf 0a0b0c01 owner admin@example.com", 1, "owner is no level"},
      {"grant " + folder + " Other 0a0b0c01 read admin@example.com", 1, "Other/0a0b0c01 is no repository"},
      {"grant " + folder + " Kerf 0A0B0C01 read admin@example.com", 1, "is no repository key"},
      {"account list " + mTemporary.GetPath().string() + "/elsewhere", 1, "is no server folder"},
      {"account frobnicate " + folder + " admin@example.com", 2, "usage: quarry-server account"},
  };
  for (const Case& c : cases) {
    // The same password line is offered to each command, so that add and reset cannot fail merely
    // for want of one.
    const Ran ran = Command(c.arguments, "some-password\n");
    EXPECT_EQ(ran.status, c.status) << c.arguments << ": " << ran.output;
    EXPECT_NE(ran.output.find(c.said), std::string::npos) << c.arguments << ": " << ran.output;
  }
  // Checked once after all the cases: the single account and the empty read and write lists show
  // that no refused command left a trace.
  EXPECT_EQ(Command("account list " + folder).output, "1 admin@example.com\n");
  EXPECT_EQ(Command("repository list " + folder).output, "Kerf/0a0b0c01 read= write= admin=1\n");
}

TEST_F(AccountsTest, ASignOutEndsTheTokenOnTheServer) {
  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  const std::string token = client.SignIn(kAdmin, kAdminPassword);
  // A second token of the same account, to show below that the sign-out does not reach it.
  const std::string other = client.SignIn(kAdmin, kAdminPassword);
  ASSERT_TRUE(Accepted(client, token));
  const Reply reply = client.SignOut(token);
  EXPECT_EQ(reply.result, 0u);
  // The answer is a single chunk under the key of the request, even though the token is gone
  // afterwards.
  ASSERT_EQ(reply.chunks.size(), 1u);
  EXPECT_EQ(reply.chunks[0].key, kSignOut);
  EXPECT_FALSE(Accepted(client, token));
  EXPECT_TRUE(Accepted(client, other)) << "a sign-out ends its own token, not the account's others";
  EXPECT_EQ(client.SignOut(token).result, 0u) << "signing out twice is no fault";
}

TEST_F(AccountsTest, ATokenEndsAfterItsLifetime) {
  // Two seconds, counted in whole seconds: it lives one at least.
  RunningServer server(mFolder, {"--token-lifetime", "2"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  const std::string token = client.SignIn(kAdmin, kAdminPassword);
  ASSERT_TRUE(Accepted(client, token));
  // Polling with a limit lets the test end soon after the token does, and makes a token that never
  // ends fail the test instead of hanging it. The steady clock is not moved by changes to the
  // system time.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (Accepted(client, token)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the token never ended";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(client.Batch(token, "Kerf", {{kGetRepositories, Le32(0)}}).Error(), "Access Denied");
  EXPECT_TRUE(Accepted(client, client.SignIn(kAdmin, kAdminPassword))) << "a new sign-in gets a new token";
}

TEST_F(AccountsTest, AnAccountAskedForOverTheWebWaitsForTheAdministratorWhoMakesIt) {
  // The client offers "Create Account" and the server used to refuse every
  // request, after the user had filled in its pages.
  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  // Sends the three texts in a fixed order, each as its length followed by its bytes: "New" goes
  // as 3 and then three bytes. The envelope's token is empty, since someone asking for an account
  // has none yet.
  const auto ask = [&client](const std::string& email, const std::string& first, const std::string& last) {
    Writer texts;
    for (const std::string& text : {email, first, last}) {
      texts.U32(static_cast<std::uint32_t>(text.size()));
      texts.Append(std::string_view(text));
    }
    return client.Post(Envelope("", {{kNewAccount, ToString(texts.Get())}}));
  };
  const std::string sent = "Your request went to the server's administrator, who makes your account and gives "
                           "you its password";
  EXPECT_EQ(ask("new@example.com", "New", "User").Message(kNewAccount), sent);
  // Control bytes in a name would reach the administrator's terminal.
  EXPECT_EQ(ask("odd@example.com", "\x1b[2J", "Name").Message(kNewAccount), sent);
  // The same answer for an address that has an account: it tells nobody which have one.
  EXPECT_EQ(ask("ADMIN@example.com", "Some", "One").Message(kNewAccount), sent);
  // The same address in other letters, with an empty last name. The answer is the usual one, but
  // the count of lines below shows that no second request is kept.
  EXPECT_EQ(ask("New@Example.com", "Again", "").Message(kNewAccount), sent) << "asked again";
  EXPECT_EQ(ask("no address", "A", "B").Message(), "This is no e-mail address");
  const std::string listed = Command("account requests " + mFolder.string()).output;
  // Position 0, not merely found: the oldest request opens the list.
  EXPECT_EQ(listed.find("new@example.com New User, from 127.0.0.1 at "), 0u) << listed;
  // The escape byte is printed as a question mark, while the harmless characters after it stay as
  // they were.
  EXPECT_NE(listed.find("\nodd@example.com ?[2J Name, from 127.0.0.1 at "), std::string::npos) << listed;
  EXPECT_EQ(listed.find("admin@"), std::string::npos) << listed;
  // Four well-formed requests leave two lines: the one for the existing account is not kept, and
  // the repeated one adds nothing.
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed;
  // One address asks for so many at most.
  for (int i = 0; i < 3; ++i) ask("more" + std::to_string(i) + "@example.com", "More", "User");
  // The answers inside the loop are not checked, so this only shows that the limit is reached by
  // now at the latest.
  EXPECT_EQ(ask("past@example.com", "Past", "Limit").Message(),
            "The server takes no more requests for accounts now: ask its administrator");

  // The administrator makes one, which answers its request, and refuses another.
  const std::uint32_t made = AddAccount("new@example.com", "new-password");
  EXPECT_NE(made, 0u);
  EXPECT_EQ(Command("account refuse " + mFolder.string() + " odd@example.com").status, 0);
  // The first refusal removed the request, so a second finds none and fails with status 1.
  const Ran refusedAgain = Command("account refuse " + mFolder.string() + " odd@example.com");
  EXPECT_EQ(refusedAgain.status, 1);
  EXPECT_NE(refusedAgain.output.find("odd@example.com has no request"), std::string::npos) << refusedAgain.output;
  const std::string left = Command("account requests " + mFolder.string()).output;
  // Neither command was told to clear the list: making the account answers its request, and
  // refusing drops the other.
  EXPECT_EQ(left.find("new@example.com"), std::string::npos) << left;
  EXPECT_EQ(left.find("odd@example.com"), std::string::npos) << left;
  EXPECT_FALSE(client.SignIn("new@example.com", "new-password").empty());
  EXPECT_NE(server.GetLog().find("an account for new@example.com asked for from 127.0.0.1"), std::string::npos);
}

TEST_F(AccountsTest, AnEmailAddressIsOneAccountInAnyLetterCase) {
  // Sign-in compared the address byte for byte, and account add took
  // "User@..." beside "user@..." as a second account.
  AddAccount("User@Example.com", "user-password");
  RunningServer server(mFolder);
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  for (const char* typed : {"User@Example.com", "user@example.com", "USER@EXAMPLE.COM"})
    EXPECT_FALSE(client.SignIn(typed, "user-password").empty()) << typed;
  // A different domain still fails, so only letter case is forgiven.
  EXPECT_TRUE(client.SignIn("user@example.org", "user-password").empty());
  const Ran again = Command("account add " + mFolder.string() + " user@EXAMPLE.com", "other-password\n");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("has an account already"), std::string::npos) << again.output;
  AddRepository("Kerf", "0a0b0c01", kDrumsSchema);
  EXPECT_EQ(Command("grant " + mFolder.string() + " Kerf 0a0b0c01 write USER@example.COM").status, 0);
  // The grant was given in yet another spelling and still resolved to account 2.
  EXPECT_EQ(Command("repository list " + mFolder.string()).output, "Kerf/0a0b0c01 read= write=2 admin=1\n");
  EXPECT_EQ(Command("account reset " + mFolder.string() + " user@example.com", "second-password\n").status, 0);
  EXPECT_FALSE(client.SignIn("USER@example.com", "second-password").empty());
  // Matching ignores case, but the list keeps the address as it was typed when the account was
  // made.
  EXPECT_EQ(Command("account list " + mFolder.string()).output, "1 admin@example.com\n2 User@Example.com\n");
  const Ran notAnAddress = Command("account add " + mFolder.string() + " nobody", "some-password\n");
  EXPECT_EQ(notAnAddress.status, 1);
  EXPECT_NE(notAnAddress.output.find("nobody is no e-mail address"), std::string::npos) << notAnAddress.output;
}

TEST_F(AccountsTest, TheLogSaysWhoDidWhatAndNeverAPasswordOrAToken) {
  AddRepository("Kerf", "0a0b0c01", kDrumsSchema);
  // Stops before the revision number, so the check does not depend on its value.
  constexpr char kWritten[] =
      "account 1 admin@example.com from 127.0.0.1: Write Kerf/0a0b0c01 of 1 actions stored as revision ";
  // A line for every write made the default log grow by a gigabyte an hour
  // under load: writes are logged at "debug" only, the rest at "info" too.
  struct Case {
    std::vector<std::string> options;
    bool writesLogged;
  };
  // No option and "info" must behave alike; only "debug" may show the write.
  const Case cases[] = {{{}, false}, {{"--log-level", "info"}, false}, {{"--log-level", "debug"}, true}};
  for (const Case& c : cases) {
    RunningServer server(mFolder, c.options);
    ASSERT_NE(server.GetPort(), 0) << server.GetLog();
    // Declared outside the client's scope because the search of the log below still needs it.
    std::string token;
    {
      Client client(server.GetPort(), GetCertificate());
      token = client.SignIn(kAdmin, kAdminPassword);
      ASSERT_FALSE(token.empty());
      EXPECT_TRUE(client.SignIn(kAdmin, "a-wrong-password").empty());
      // The number is the repository key with its bytes in reverse: 0x010C0B0A is stored low byte
      // first as 0a 0b 0c 01, which the log writes as 0a0b0c01.
      const Reply written = client.Batch(token, "Kerf", {{kWrite, AddRecord(0x010C0B0Au, {{kMetaData, "hello"}})}});
      ASSERT_TRUE(written.AnswerOf(1)) << written.Error();
      client.SignOut(token);
    }
    // Its connection closed, the server stops at once.
    server.Stop();
    // Read only after the stop, when the server writes no more lines.
    const std::string log = server.GetLog();
    for (const char* said : {"account 1 admin@example.com from 127.0.0.1: signed in",
                             "a sign-in as admin@example.com from 127.0.0.1 failed",
                             "account 1 admin@example.com from 127.0.0.1: signed out"})
      EXPECT_NE(log.find(said), std::string::npos) << said << " in\n" << log;
    EXPECT_EQ(log.find(kWritten) != std::string::npos, c.writesLogged) << log;
    std::string hex;
    // A token may hold bytes that a log would print as hex, so that form is searched for too. Byte
    // 0x2f gives 2 from its upper half and f from its lower. The unsigned type keeps the index
    // from going negative.
    for (const unsigned char byte : token) {
      static constexpr char kDigits[] = "0123456789abcdef";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    // The raw token is searched for without its first four bytes, the hex form whole.
    for (const std::string& secret :
         {std::string(kAdminPassword), std::string("a-wrong-password"), token.substr(4), hex})
      EXPECT_EQ(log.find(secret), std::string::npos) << "the log gives a secret away:\n" << log;
    // The cases share one folder; without this, lines of an earlier server could satisfy or spoil
    // the checks of the next.
    std::filesystem::remove(server.GetLogPath());
  }
}

}  // namespace
}  // namespace Quarry::Server::Testing
