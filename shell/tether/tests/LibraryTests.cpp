#include "shell/tether/Library.h"

#include "framework/core/resources/Item.h"
#include "shell/tether/Account.h"
#include "shell/tether/tests/ServiceFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tether {
namespace {

class LibraryTest : public ServiceTest {};

TEST_F(LibraryTest, SecondAquireGivesTheSameLibraryAndKeepsTheFirstConfiguration) {
  StartLibrary("api/first");
  Object& again = AquireLibrary(*mFiles, Configuration::Make("elsewhere:1", "api/second", WStringView()));
  EXPECT_EQ(&again, mLibrary.Get());
  EXPECT_EQ(Text(Detail::GetServer().GetView()), Text(Host()));
  EXPECT_EQ(Text(Detail::GetLoginURL().GetView()), "api/first");
}

TEST_F(LibraryTest, AddressesAreKeptScrambledAndReadPlain) {
  const Configuration configuration = Configuration::Make("host.example:8443", "api/account", WStringView());
  EXPECT_NE(Text(configuration.server.GetView()), "host.example:8443");
  EXPECT_NE(Text(configuration.loginURL.GetView()), "api/account");
  StartLibrary(configuration);
  EXPECT_EQ(Text(Detail::GetServer().GetView()), "host.example:8443");
  EXPECT_EQ(Text(Detail::GetLoginURL().GetView()), "api/account");
  EXPECT_EQ(Text(GetConfiguration().server.GetView()), Text(configuration.server.GetView()));
}

TEST_F(LibraryTest, WithoutALibraryNoAddressIsKnown) {
  EXPECT_FALSE(Detail::LibraryExists());
  EXPECT_TRUE(Detail::GetServer().Empty());
  EXPECT_TRUE(Detail::GetLoginURL().Empty());
  EXPECT_EQ(GetUserID(), 0u);
}

TEST_F(LibraryTest, ServiceSettingsComeFromTheEnvironment) {
  setenv("KERF_SERVICE_SERVER", "service.example", 1);
  setenv("KERF_SERVICE_PATH", "quarry/api.php", 1);
  unsetenv("KERF_SERVICE_CERTIFICATES");
  StartLibrary(ReadServiceSettings());
  unsetenv("KERF_SERVICE_SERVER");
  unsetenv("KERF_SERVICE_PATH");
  EXPECT_EQ(Text(Detail::GetServer().GetView()), "service.example");
  EXPECT_EQ(Text(Detail::GetLoginURL().GetView()), "quarry/api.php");
  EXPECT_TRUE(GetConfiguration().trustedCertificates.Empty());
}

TEST_F(LibraryTest, NoServiceSettingsLeaveEverythingEmpty) {
  for (const char* name : {"KERF_SERVICE_SERVER", "KERF_SERVICE_PATH", "KERF_SERVICE_CERTIFICATES"}) unsetenv(name);
  const Configuration configuration = ReadServiceSettings();
  EXPECT_TRUE(configuration.server.Empty());
  EXPECT_TRUE(configuration.loginURL.Empty());
  EXPECT_TRUE(configuration.trustedCertificates.Empty());
}

TEST_F(LibraryTest, LastReleaseEndsTheLibraryAndTheNextAquireStartsAfresh) {
  StartLibrary();
  EXPECT_EQ(Detail::GetLibrary().GetProduct().GetID(), 7u);
  Reference<Detail::HttpRequest> login(Login("a@b.c", "secret1", {}, {}));
  ASSERT_TRUE(Settle());
  ASSERT_EQ(GetUserID(), 42u);
  Reference<Detail::HttpRequest> pending(Detail::HttpRequest::Create(Host(), "api/silent", {}, {}, {}, {}));
  mLibrary = Reference<Object, false>();
  EXPECT_FALSE(Detail::LibraryExists());

  mLibrary = &AquireLibrary(*mFiles, Configuration());
  Library& library = Detail::GetLibrary();
  EXPECT_EQ(&library.GetProduct(), Vantor::Detail::NullInstance<Product>::instance);
  EXPECT_EQ(library.GetProduct().GetID(), 0u);
  EXPECT_TRUE(library.GetRequests().Empty());
  EXPECT_EQ(library.GetUserIDCache(), 0u);
  EXPECT_EQ(library.GetSize(), 0u);
  EXPECT_EQ(GetUserID(), 0u);
}

TEST_F(LibraryTest, RegisteredProductsAreChildrenUntilTheLibraryEnds) {
  StartLibrary();
  Reference<Product> product(&Detail::GetLibrary().GetProduct());
  EXPECT_EQ(product->GetID(), 7u);
  EXPECT_EQ(product->GetRetainCount(), 3u) << "the test, the library's current product and its child";
  mLibrary = Reference<Object, false>();
  EXPECT_EQ(product->GetRetainCount(), 1u);
}

TEST_F(LibraryTest, EmbeddedItemsAreUnscrambledWithTheirOwnKey) {
  const Resources::Item* item = Resources::Item::Retrieve(Key32("scrambled-path.txt"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->IsScrambled());
  EXPECT_NE(Text(ArrayViewOfType<const unsigned char>(item->GetData())), "api/service/login.php");
  EXPECT_EQ(Text(Detail::GetString(*item).GetView()), "api/service/login.php");
}

}  // namespace
}  // namespace tether
