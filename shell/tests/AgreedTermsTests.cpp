/*
 * Checks the record of which version of the terms each account agreed to, kept as one byte value
 * in the settings. Storing and asking both go through the same settings object, and the tests also
 * look at the raw value, whose records take 8 bytes each.
 */
#include "shell/AgreedTerms.h"

#include "shell/GlobalSettings.h"

#include <gtest/gtest.h>

#include <string>

namespace ORV {
namespace {

using Vantor::CStringView;
using Vantor::Key32;

CStringView Text(const char* text) { return CStringView(text); }

TEST(AgreedTermsTest, AnAccountHasAgreedToTheVersionStoredLastForItOnly) {
  Vantor::Data::Dynamic settings;
  const Key32 first("terms 1"), second("terms 2");
  EXPECT_FALSE(HasAgreedTerms(settings, Text("a@b.c"), first)) << "nothing stored";
  StoreAgreedTerms(settings, Text("a@b.c"), first);
  struct Case {
    const char* email;
    Key32 version;
    bool agreed;
  };
  // The second case shows that blanks around the address and its letter case do not matter.
  for (const Case c : {Case{"a@b.c", first, true}, Case{"  A@B.C ", first, true}, Case{"a@b.c", second, false},
                       Case{"x@b.c", first, false}}) {
    EXPECT_EQ(HasAgreedTerms(settings, Text(c.email), c.version), c.agreed) << c.email;
  }
  // A new version asks again; agreed, it takes the old one's place.
  StoreAgreedTerms(settings, Text("a@b.c"), second);
  EXPECT_TRUE(HasAgreedTerms(settings, Text("a@b.c"), second));
  EXPECT_FALSE(HasAgreedTerms(settings, Text("a@b.c"), first));
  EXPECT_EQ(FindSetting(settings, kAgreedTerms)->GetValue().GetSize(), 8u) << "one record for the account";
}

TEST(AgreedTermsTest, TheOldestAccountsGoPastTheLimitAndAPieceOfARecordIsIgnored) {
  Vantor::Data::Dynamic settings;
  const Key32 version("terms");
  // Runs one past the limit, so the last store has to push out user0.
  for (unsigned int i = 0; i <= kMaxAgreedAccounts; ++i)
    StoreAgreedTerms(settings, Text(("user" + std::to_string(i) + "@b.c").c_str()), version);
  EXPECT_FALSE(HasAgreedTerms(settings, Text("user0@b.c"), version)) << "the oldest went";
  EXPECT_TRUE(HasAgreedTerms(settings, Text("user1@b.c"), version));
  EXPECT_EQ(FindSetting(settings, kAgreedTerms)->GetValue().GetSize(), 8u * kMaxAgreedAccounts);
  // The settings file is outside input: a cut record reads as none.
  Vantor::Array<unsigned char> bytes(FindSetting(settings, kAgreedTerms)->GetValue());
  // Leaves 21 bytes: with user0 gone these are the whole records of user1 and user2 and 5 bytes of
  // user3's, which must not count.
  bytes.SetSize(8 * 2 + 5);
  StoreSetting(settings, kAgreedTerms, std::move(bytes));
  EXPECT_TRUE(HasAgreedTerms(settings, Text("user2@b.c"), version));
  EXPECT_FALSE(HasAgreedTerms(settings, Text("user3@b.c"), version));
}

}  // namespace
}  // namespace ORV
