#include "shell/tether/ProductPath.h"

#include "framework/core/file/Folder.h"
#include "framework/system/tests/LocalServer.h"
#include "shell/tether/tests/ServiceFixture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace tether::Detail {
namespace {

std::wstring Wide(const WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// The App with its user-data folder in a temporary folder of the test's.
class ProductPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-product-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    const char* old = std::getenv("XDG_DATA_HOME");
    mOldDataHome = old ? old : "";
    mHadDataHome = old != nullptr;
    setenv("XDG_DATA_HOME", mFolder.c_str(), 1);
    mApp = &System::Linux::App::Aquire();
    mApp->Retain();
  }
  void TearDown() override {
    mApp->Release();
    if (mHadDataHome)
      setenv("XDG_DATA_HOME", mOldDataHome.c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(mFolder);
  }

  std::wstring UserData() const { return Wide(System::GetPath(System::kFolderUserData)); }

  Reference<Vantor::Library, false> mCore{&Vantor::AquireLibrary()};
  System::Linux::App* mApp = nullptr;
  std::string mFolder;
  std::string mOldDataHome;
  bool mHadDataHome = false;
};

TEST_F(ProductPathTest, VendorAndNameFollowTheSystemFolderEachWithAStroke) {
  ASSERT_EQ(UserData(), System::LocalServer::Wide(mFolder + "/").GetData());
  struct Case {
    const wchar_t *vendor, *name, *tail;
  };
  const Case cases[] = {
      {L"Orvane", L"Kerf", L"Orvane/Kerf/"},
      {L"", L"Kerf", L"Kerf/"},       // no empty component for a missing vendor
      {L"Orvane", L"", L"Orvane//"},  // an empty name still ends with its stroke
  };
  for (const Case& c : cases)
    EXPECT_EQ(Wide(GetPath(System::kFolderUserData, c.vendor, c.name)), UserData() + c.tail) << c.tail;
}

TEST_F(ProductPathTest, InitalisePathMakesTheProductsFolder) {
  TestProduct product;
  const WString path = InitalisePath(System::kFolderUserData, product);
  EXPECT_EQ(Wide(path), UserData() + L"Orvane/Kerf/");
  EXPECT_EQ(Wide(GetPath(System::kFolderUserData, product)), Wide(path));
  EXPECT_TRUE(std::filesystem::is_directory(mFolder + "/Orvane/Kerf"));
}

}  // namespace
}  // namespace tether::Detail
