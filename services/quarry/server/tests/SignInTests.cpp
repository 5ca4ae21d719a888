#include "services/quarry/server/tests/ServerFolderTesting.h"

#include <chrono>
#include <string>
#include <thread>

// Failed sign-ins against a real server: the limit closes the address that
// guesses, says for how long, and opens again once the delay has passed.

namespace Quarry::Server::Testing {
namespace {

class SignInTest : public ServerFolderTest {};

TEST_F(SignInTest, GuessesPastTheFreeOnesCloseTheAddressUntilTheDelayHasPassed) {
  AddAccount("user@example.com", "user-password");
  RunningServer server(mFolder, {"--sign-in-delay", "2000"});
  ASSERT_NE(server.GetPort(), 0) << server.GetLog();
  Client client(server.GetPort(), GetCertificate());
  for (int guess = 0; guess < 6; ++guess) {
    std::string why;
    EXPECT_TRUE(client.SignIn(kAdmin, "guess-" + std::to_string(guess), &why).empty());
    EXPECT_EQ(why, "Wrong e-mail address or password") << "guess " << guess;
  }
  // The address is closed now, for the right password and for another account too.
  for (const auto& [email, password] :
       {std::pair<const char*, const char*>{kAdmin, kAdminPassword}, {"user@example.com", "user-password"}}) {
    std::string why;
    EXPECT_TRUE(client.SignIn(email, password, &why).empty()) << email;
    EXPECT_EQ(why.rfind("Too many failed sign-ins: try again in ", 0), 0u) << email << ": " << why;
    EXPECT_NE(why.find(" second"), std::string::npos) << why;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string token;
  while ((token = client.SignIn("user@example.com", "user-password")).empty()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the address never opened again";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_NE(server.GetLog().find("a sign-in as admin@example.com from 127.0.0.1 refused: too many failures"),
            std::string::npos)
      << server.GetLog();
}

}  // namespace
}  // namespace Quarry::Server::Testing
