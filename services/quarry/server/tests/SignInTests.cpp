#include "services/quarry/server/SignInLimit.h"
#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <chrono>
#include <string>
#include <thread>
#include <utility>

// Failed sign-ins against a real server: the limit closes the address that
// guesses at an account, says for how long, and opens again once the delay
// has passed, while the account's owner signs in from another address.

namespace Quarry::Server::Testing {
namespace {

class SignInTest : public ServerFolderTest {
 protected:
  /// A sign-in from the loopback address from (not 127.0.0.1): the reply's token, or else its message.
  std::pair<std::string, std::string> SignInFrom(const std::string& from, const std::string& email,
                                                 const std::string& password) {
    RawClient client(mClients.Get(), mPort, from);
    const Reply reply = client.Post(Envelope("", {{kSignIn, Credentials(email, password)}}));
    for (const ReplyChunk& chunk : reply.chunks)
      if (chunk.key == 0) return {chunk.bytes, std::string()};
    return {std::string(), reply.result == 0 ? reply.Message() : "no reply"};
  }

  RawClientContext mClients;
  int mPort = 0;
};

TEST_F(SignInTest, GuessesPastTheFreeOnesCloseTheGuessingAddressAtThatAccountUntilTheDelayHasPassed) {
  AddAccount("user@example.com", "user-password");
  RunningServer server(mFolder, {"--sign-in-delay", "2000"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  mPort = server.GetPort();
  constexpr char kGuesser[] = "127.0.0.2";
  for (unsigned int guess = 0; guess <= SignInLimit::kFreeFailures; ++guess) {
    const auto [token, why] = SignInFrom(kGuesser, kAdmin, "guess-" + std::to_string(guess));
    EXPECT_TRUE(token.empty());
    EXPECT_EQ(why, "Wrong e-mail address or password") << "guess " << guess;
  }
  // The guessing address is closed at that account now, for the right password too.
  const auto [refused, why] = SignInFrom(kGuesser, kAdmin, kAdminPassword);
  EXPECT_TRUE(refused.empty());
  EXPECT_EQ(why.rfind("Too many failed sign-ins: try again in ", 0), 0u) << why;
  EXPECT_NE(why.find(" second"), std::string::npos) << why;
  // Its owner from another address is not: the guesses used to close the account for everyone.
  Client owner(server.GetPort(), GetCertificate());
  EXPECT_FALSE(owner.SignIn(kAdmin, kAdminPassword).empty());
  // Nor is another account from the guessing address, until it has guessed at many.
  EXPECT_FALSE(SignInFrom(kGuesser, "user@example.com", "user-password").first.empty());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (SignInFrom(kGuesser, kAdmin, kAdminPassword).first.empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the address never opened again";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(server.GetLog().find("a sign-in as admin@example.com from 127.0.0.2 refused: too many failures"),
            std::string::npos)
      << server.GetLog();
}

}  // namespace
}  // namespace Quarry::Server::Testing
