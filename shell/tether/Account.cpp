/*
 * Keeps the sign-in as one scrambled entry in the product's settings and builds the account
 * requests around it. A sign-in reply hands its token to StoreToken; GetLoginToken unscrambles it
 * again for request bodies and for GetUserID, which caches the id in the library. Login and
 * CreateAccount both run Logout first, so their own requests carry no earlier token. Code that
 * reads or clears the entry checks LibraryExists first, because settings and cache are both
 * reached through the library.
 */
#include "shell/tether/Account.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Scrambler.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/system/Services.h"
#include "shell/tether/Library.h"

#include <cstring>
#include <utility>

namespace tether {

using namespace Vantor;

namespace {

using Setter = Data::Detail::Setter<Array<unsigned char>>;

File::PropertySet& GetSettings() { return Detail::GetLibrary().GetProduct().GetSettings(); }

Array<unsigned char> Bytes(CStringView text) {
  return Array<unsigned char>(
      ArrayViewOfType<const unsigned char>(reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()));
}

Detail::Messages NoConnection() {
  Detail::Messages messages;
  messages.Append(CString(Detail::kNoConnection));
  return messages;
}

/// Replaces the sign-in entry with the token, scrambled for this machine.
void StoreToken(ArrayViewOfType<const unsigned char> token) {
  Array<unsigned char> scrambled(token);
  // Runs in place on the copy. GetLoginToken undoes it with the same call, so both must pass the
  // same system id.
  Data::EncryptDecrypt64(System::GetSystemID(), scrambled);
  Setter::Set(GetSettings(), Detail::kSignIn, scrambled);
}

/// The sign-in reply's token chunk: the whole chunk is the token. One too
/// short to hold the user's id, or too long for a request to carry, would
/// sign in nobody while reporting success, so it counts as no answer.
void OnToken(Data::Decoder& decoder, const Detail::Callback& onSuccess, const Detail::MessagesCallback& onFail) {
  const unsigned int size = static_cast<unsigned int>(decoder.GetRemaining());
  const unsigned char* token = decoder.Take(size);
  // Checked before anything is stored: 4 to 65535 bytes pass, while a 3-byte chunk ends in onFail
  // and leaves the client signed out, as Login has dropped the earlier token already.
  if (size < Detail::kMinTokenSize || size > Detail::kMaxTokenSize) return onFail(NoConnection());
  StoreToken({token, size});
  onSuccess();
}

}  // namespace

namespace Detail {

Array<unsigned char> GetLoginToken() {
  if (!LibraryExists()) return {};
  const auto* entry = Setter::Find(GetSettings(), Setter::AddressOf(kSignIn));
  Array<unsigned char> token = entry ? entry->GetValue() : Array<unsigned char>();
  Data::EncryptDecrypt64(System::GetSystemID(), token);
  return token;
}

void ForgetSignIn() {
  if (!Detail::LibraryExists()) return;
  // The cache has to go with the entry: GetUserID returns a non-zero cache without looking at the
  // token, so a leftover id would outlive the sign-in.
  Detail::GetLibrary().SetUserIDCache(0);
  GetSettings().OnRemoveObject(Setter::AddressOf(Detail::kSignIn));
}

}  // namespace Detail

void Logout() {
  if (!Detail::LibraryExists()) return;
  // The service ends the token too, so that no copy of it opens anything
  // afterwards. The request carries it: it is made before the token goes,
  // and nobody waits for its answer.
  if (!Detail::GetLoginToken().Empty())
    Detail::CreateRequest(Detail::GetLoginURL(), Detail::Chunk(Detail::kSignOut, Array<unsigned char>()),
                          Detail::OrNull(Detail::ResponseCallback()), Detail::OrNull(Detail::Callback()));
  Detail::ForgetSignIn();
}

unsigned int GetUserID() {
  if (!Detail::LibraryExists()) return 0;
  Library& library = Detail::GetLibrary();
  // Zero means "not cached", so while nobody is signed in each call looks for the token again.
  if (library.GetUserIDCache() != 0) return library.GetUserIDCache();
  const Array<unsigned char> token = Detail::GetLoginToken();
  if (token.GetSize() < Detail::kMinTokenSize) return 0;
  unsigned int id = 0;
  // Copied rather than read through a cast pointer, as the byte array promises no alignment. On a
  // little-endian machine the bytes 2A 01 00 00 give the id 298.
  std::memcpy(&id, token.GetData(), sizeof(id));
  library.SetUserIDCache(id);
  return id;
}

Detail::HttpRequest& Login(CStringView user, CStringView password, Detail::Callback onSuccess,
                           Detail::MessagesCallback onFail) {
  Logout();
  Data::Dynamic credentials;
  Setter::Set(credentials, Detail::kUserName, Bytes(Trim(user)));
  Setter::Set(credentials, Detail::kPassword, Bytes(Trim(password)));
  Array<unsigned char> packed;
  File::ibinary.OnPack(credentials, packed);
  onSuccess = Detail::OrNull(std::move(onSuccess));
  onFail = Detail::OrNull(std::move(onFail));
  return Detail::CreateRequest(
      Detail::GetLoginURL(), Detail::Chunk(Detail::kSignIn, std::move(packed)),
      [onSuccess, onFail](Key32 key, Data::Decoder& decoder) {
        // Key 0 also comes from ReadReply when a reply holds no chunks; its decoder has no bytes
        // left, so OnToken fails it for size.
        if (key == Key32(0u)) return OnToken(decoder, onSuccess, onFail);
        Detail::ParseMsg(key, decoder, Detail::kError, onFail);
      },
      [onFail] { onFail(NoConnection()); });
}

Detail::HttpRequest& CreateAccount(CStringView email, CStringView firstName, CStringView lastName,
                                   Detail::MessagesCallback onSuccess, Detail::MessagesCallback onFail) {
  Logout();
  Detail::Chunks chunks;
  // The encoder writes straight into the chunk just appended, so nothing may be added to chunks
  // while it is in use.
  Data::Encoder encoder(Detail::AddChunk(chunks, Detail::kNewAccount));
  // No field names are sent: the order of the three texts alone tells them apart.
  for (CStringView text : {email, firstName, lastName}) Data::Encode(encoder, Bytes(Trim(text)));
  onSuccess = Detail::OrNull(std::move(onSuccess));
  onFail = Detail::OrNull(std::move(onFail));
  return Detail::CreateRequest(
      Detail::GetLoginURL(), std::move(chunks),
      [onSuccess, onFail](Key32 key, Data::Decoder& decoder) {
        // ParseMsg returns false only for another key, so the error branch is tried just when the
        // chunk is not kNewAccount.
        Detail::ParseMsg(key, decoder, Detail::kNewAccount, onSuccess) ||
            Detail::ParseMsg(key, decoder, Detail::kError, onFail);
      },
      Detail::Callback(&FnInfo<void()>::Null), [onFail] { onFail(NoConnection()); });
}

}  // namespace tether
