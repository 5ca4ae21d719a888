#include "shell/tether/Validation.h"

#include "shell/tether/UnixTimestamp.h"

#include <gtest/gtest.h>

namespace tether {
namespace {

TEST(Validation, EmailAddresses) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"a@b.c", true},     {"a@.c", true},        {"first.last+tag@mail.example.org", true},
      {"a@b@c.d", true},   {"a@b.c.d", true},     {"@b.c", false},
      {"ab.c", false},     {"a@bc", false},       {"a@b.", false},
      {"a@b .c", false},   {" a@b.c", false},     {"", false},
      {"a(b)@c.d", false}, {"a@b.c\x7f", false},  {"jos\xc3\xa9@b.c", false},  // bytes from 0x80 up are refused
  };
  for (const Case& c : cases) EXPECT_EQ(ValidateEmail(c.text), c.valid) << c.text;
}

TEST(Validation, PasswordsNeedSixBytes) {
  EXPECT_FALSE(ValidatePassword("12345"));
  EXPECT_TRUE(ValidatePassword("123456"));
  EXPECT_FALSE(ValidatePassword(""));
}

TEST(UnixTimestamp, MinutesCountFromTheStartOf2016) {
  struct Case {
    std::uint64_t seconds;
    unsigned int minutes;
  };
  const Case cases[] = {{1451606400, 0}, {1451606400 + 59, 0}, {1451606400 + 60, 1}, {1451606400 + 3599, 59}};
  for (const Case& c : cases) EXPECT_EQ(Detail::FromUnixTimestamp(c.seconds), c.minutes) << c.seconds;
  EXPECT_EQ(Detail::ToUnixTimestamp(0), 1451606400u);
  EXPECT_EQ(Detail::ToUnixTimestamp(1), 1451606400u + 60);
  EXPECT_EQ(Detail::FromUnixTimestamp(Detail::ToUnixTimestamp(1051919)), 1051919u);
}

}  // namespace
}  // namespace tether
