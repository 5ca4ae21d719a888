#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/file/InStream.h"
#include "services/quarry/Request.h"
#include "services/quarry/Session.h"

#include <cstdint>

// The services of a cloud namespace built on its web API (CloudAPI.h).
//
// Repository listing, request and reply chunk kGetRepositories:
//
// | part    | content                                                         |
// |---------|-----------------------------------------------------------------|
// | request | a 32-bit zero                                                   |
// | reply   | entries to the end of the chunk, each: 32-bit repository key,   |
// |         | 32-bit byte count n, n bytes of XML whose root holds an element  |
// |         | "Properties" (the access lists CheckAccess reads)               |
//
// Administration request, kAdminRequest: the command as a text (16-bit
// count, bytes), a 32-bit key, then a Dynamic packed with File::ibinary to
// the end of the chunk. Its answer, whatever its key, goes to the caller.

namespace Quarry::Cloud {

/// What requesters tell the user when a request to the maker's server failed.
inline constexpr Vantor::WStringView kNoConnection{L"No Connection", 13};
/// What they tell the user instead once the server refused the sign-in.
inline constexpr Vantor::WStringView kSignInEnded{L"Sign-in Ended", 13};

/// Forgets the sign-in that the server refused (an ended or unknown token)
/// and remembers that it ended so, until someone signs in again. Main thread.
void EndSignIn();
/// Whether the server refused the sign-in and nobody has signed in since.
bool HasSignInEnded();
/// Forgets that the server refused a sign-in: someone signed in since. Main thread.
void ForgetEndedSignIn();
/// What a failed request tells the user: kSignInEnded once the server
/// refused the sign-in, kNoConnection otherwise.
Vantor::WStringView GetFailureText();

inline constexpr Vantor::Key32 kGetRepositories{0x965C7BEDu};
inline constexpr Vantor::Key32 kAdminRequest{0xD4FF8EF3u};
/// The block of CalculateFileHash.
inline constexpr unsigned int kHashBlock = 4u << 20;

/// The cloud namespace's repository lister: the repositories whose
/// "Properties" grant the signed-in user level, in reply order, through
/// list (once, possibly empty) or failure. The caller holds the request.
Request& GetRepositories(Vantor::CStringView name, AccessLevel level, const RepositoriesCallback& list,
                         const FailureCallback& failure);

/// Registers the cloud namespace name with session, listing its
/// repositories through GetRepositories.
void RegisterNamespace(Session& session, Vantor::CStringView name);

using AdminResponse = Vantor::FnOfType<void(Vantor::Key32 key, Vantor::Data::Decoder& decoder)>;
/// Sends command with key and arguments in namespace name; the answer chunk
/// goes to response, a failure to failure. The caller holds the request.
Request& CreateAdminRequest(Vantor::CStringView name, Vantor::CStringView command, Vantor::Key32 key,
                            const Vantor::Data::Dynamic& arguments, const AdminResponse& response,
                            const FailureCallback& failure);

/// The chained SHA-1 of stream's remaining bytes: starting from 20 zero
/// bytes, digest = SHA-1(digest and the next block of at most 4 MiB); the
/// remaining count is 64-bit, so a stream of 4 GiB or more hashes whole. A
/// stream that ends early hashes what it gave.
Vantor::Array<unsigned char> CalculateFileHash(Vantor::File::InStream& stream);

namespace Detail {

/// Reads a listing chunk: each entry whose XML has a non-empty "Properties"
/// element granting user level goes to repositories. An entry that claims
/// more bytes than the chunk holds ends the list.
void ReadRepositories(Vantor::Data::Decoder& decoder, std::uint32_t user, AccessLevel level,
                      Vantor::Array<Repository>& repositories);

}  // namespace Detail

}  // namespace Quarry::Cloud
