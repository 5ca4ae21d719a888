#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Quarry::Server {

/// An e-mail address in the one letter case its every spelling shares:
/// addresses that differ in ASCII letter case only name one account, as
/// people type them either way (the store compares them so too).
std::string FoldEmail(std::string_view email);

/// Whether text can be an account's e-mail address: at most kMaxEmail
/// bytes, each a letter, a digit or one of #$%&'*+-./=?^_`{|}~ and @, with
/// an "@" that is not its first byte, and a "." after it with a byte after
/// that; the rule the client checks a new account's address by.
bool IsEmail(std::string_view text);

/// The longest e-mail address: what one may hold.
inline constexpr std::size_t kMaxEmail = 254;

}  // namespace Quarry::Server
