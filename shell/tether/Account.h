#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "shell/tether/HttpRequest.h"

// Signing in and out and creating a web account. The sign-in is shared by
// every request of the client: its token rides in each request body.
//
// The sign-in entry: a byte array in the current product's settings under
// kSignIn, the token scrambled (Data::EncryptDecrypt64) with the machine's
// identifier, so that it reads back only on the machine that stored it. The
// token itself:
//
// | offset | size | field                                  |
// |--------|------|----------------------------------------|
// | 0      | 4    | the user's id, 32-bit little-endian    |
// | 4      | rest | the token body, opaque to the client   |
//
// Request chunks (little-endian):
//
// | call           | key          | content                                             |
// |----------------|--------------|-----------------------------------------------------|
// | sign in        | kSignIn      | a Data::Dynamic packed with File::ibinary holding   |
// |                |              | two byte arrays: kUserName, kPassword               |
// | create account | kNewAccount  | three texts, each a 32-bit length and the bytes     |
// | sign out       | kSignOut     | nothing: the body's token is the one that ends      |
//
// The texts sent are trimmed first (Trim). Neither the token nor a password
// goes to a log, an error text or a message list.

namespace tether {

namespace Detail {

inline constexpr Vantor::Key32 kSignIn{0x0D9CE89Eu};
inline constexpr Vantor::Key32 kUserName{0xFE18CD45u};
inline constexpr Vantor::Key32 kPassword{0x0B889F10u};
inline constexpr Vantor::Key32 kNewAccount{0x9CE19406u};
/// The key of "Logout".
inline constexpr Vantor::Key32 kSignOut{0xC13A173Fu};
static_assert(kSignOut == Vantor::Key32("Logout"));

/// The message of a sign-in or account creation whose request failed.
inline constexpr char kNoConnection[] = "No Connection";
/// A token holds the user's id at least, and its length fits the body's 16-bit field.
inline constexpr unsigned int kMinTokenSize = 4;
inline constexpr unsigned int kMaxTokenSize = 0xFFFF;

/// The sign-in token, unscrambled; empty when nobody is signed in.
Vantor::Array<unsigned char> GetLoginToken();
/// Forgets the sign-in and the cached user id, telling the service nothing:
/// for a token the service has refused already.
void ForgetSignIn();

}  // namespace Detail

/// Signs out (Logout), then sends the trimmed user name (the e-mail address) and
/// password. A reply with a token signs the user in and calls onSuccess;
/// one with messages calls onFail with them; a failed request, or a reply
/// whose token is missing or unusable, calls onFail with "No Connection".
Detail::HttpRequest& Login(Vantor::CStringView user, Vantor::CStringView password, Detail::Callback onSuccess,
                           Detail::MessagesCallback onFail);

/// Signs out (Logout), then sends the three trimmed texts (e-mail address, first and
/// last name). The reply's own messages go to onSuccess, its error messages
/// to onFail; a failed request calls onFail with "No Connection". Creating
/// an account does not sign in.
Detail::HttpRequest& CreateAccount(Vantor::CStringView email, Vantor::CStringView firstName,
                                   Vantor::CStringView lastName, Detail::MessagesCallback onSuccess,
                                   Detail::MessagesCallback onFail);

/// Signs out: sends the service the sign-out of the token (answered to
/// nobody), then forgets the sign-in and the cached user id.
void Logout();

/// The signed-in user's id; 0 when nobody is signed in.
unsigned int GetUserID();

}  // namespace tether
