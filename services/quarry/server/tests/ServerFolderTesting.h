#pragma once

#include "services/quarry/server/tests/ServerTesting.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace Quarry::Server::Testing {

/// The repository Kerf/0a0b0c01 the tests add (its key's bytes from the
/// lowest), and a field its records hold.
inline constexpr std::uint32_t kRepository = 0x010C0B0Au;
inline constexpr std::uint32_t kContent = 0x11111111u;

/// A server folder made by quarry-server init, its administrator
/// kAdmin (account 1) with kAdminPassword.
class ServerFolderTest : public ServerTest {
 protected:
  static constexpr char kAdmin[] = "admin@example.com";
  static constexpr char kAdminPassword[] = "admin-secret-1";

  void SetUp() override {
    ASSERT_FALSE(mTemporary.GetPath().empty());
    mFolder = mTemporary.GetPath() / "server";
    const Ran made = Command(std::string("init ") + mFolder.string() + " --admin " + kAdmin + " --name kerf-test.local",
                             std::string(kAdminPassword) + "\n");
    ASSERT_EQ(made.status, 0) << made.output;
  }

  /// quarry-server with arguments, input as its standard input.
  Ran Command(const std::string& arguments, const std::string& input = "") {
    return RunServerCommand(arguments, input, mTemporary.GetPath());
  }
  /// Adds the account of email with password; its id (0 when refused).
  std::uint32_t AddAccount(const std::string& email, const std::string& password) {
    const Ran added = Command("account add " + mFolder.string() + " " + email, password + "\n");
    EXPECT_EQ(added.status, 0) << added.output;
    return added.status == 0 ? static_cast<std::uint32_t>(std::stoul(added.output)) : 0;
  }
  /// Stores schema as repository key (its eight-digit name) of space.
  void AddRepository(const std::string& space, const std::string& key, const std::string& schema) {
    const std::filesystem::path file = mTemporary.GetPath() / (space + "-" + key + ".xml");
    std::ofstream(file) << schema;
    const Ran added = Command("repository add " + mFolder.string() + " " + space + " " + key + " " + file.string());
    EXPECT_EQ(added.status, 0) << added.output;
  }
  std::filesystem::path GetCertificate() const { return mFolder / "certificate.pem"; }

  TemporaryFolder mTemporary;
  std::filesystem::path mFolder;
};

}  // namespace Quarry::Server::Testing
