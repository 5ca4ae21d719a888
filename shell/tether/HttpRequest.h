#pragma once

#include "framework/core/Array.h"
#include "framework/core/Decoder.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Tuple.h"
#include "shell/tether/Http.h"

#include <utility>

// Web-API requests: a batch of keyed request chunks posted over TLS to a
// path on the service's server, with the sign-in token in front of them. The
// transfer runs on a worker; the main thread's tick polls the request, checks
// the reply and hands each reply chunk to the caller's response callback,
// then calls the completion callback, or the failure callback instead.
//
// Request body (little-endian):
//
// | offset | size | field                                                   |
// |--------|------|---------------------------------------------------------|
// | 0      | 4    | kWebApi 0xDA2A5A9D                                      |
// | 4      | 4    | kWebApiVersion 0                                        |
// | 8      | 4    | kRequest 0x9FBED0EE                                     |
// | 12     | 4    | reserved, 0                                             |
// | 16     | 2    | T: length of the sign-in token (0: nobody signed in)    |
// | 18     | T    | the sign-in token                                       |
// | 18 + T | 4    | N: number of request chunks                             |
// | 22 + T | ...  | N chunks: key (4), length L (4), L bytes                |
//
// Reply body:
//
// | offset | size | field                                                   |
// |--------|------|---------------------------------------------------------|
// | 0      | 4    | kWebApi 0xDA2A5A9D                                      |
// | 4      | 4    | result: 0 accepted, kInvalidSignIn, else refused        |
// | 8      | 4    | N: number of reply chunks                               |
// | 12     | ...  | N chunks: key (4), length L (4), L bytes                |
//
// A chunk keyed kError carries messages: texts of a 16-bit length and that
// many bytes, up to the end of the chunk (ParseMsg).

namespace tether::Detail {

inline constexpr unsigned int kWebApi = 0xDA2A5A9Du;
inline constexpr unsigned int kWebApiVersion = 0;
inline constexpr unsigned int kRequest = 0x9FBED0EEu;
/// The reply result that says the sign-in is no longer valid; it signs the user out.
inline constexpr unsigned int kInvalidSignIn = 0xC92E7F25u;
inline constexpr Vantor::Key32 kError{0x0D2011CFu};

/// One request chunk: key, content.
using Chunk = Vantor::Tuple<Vantor::Key32, Vantor::Array<unsigned char>>;
using Chunks = Vantor::Array<Chunk>;
/// The texts of a message chunk.
using Messages = Vantor::Array<Vantor::CString>;

/// Gets each reply chunk's key and a decoder over its bytes, valid during the call.
using ResponseCallback = Vantor::FnOfType<void(Vantor::Key32, Vantor::Data::Decoder&)>;
using Callback = Vantor::FnOfType<void()>;
using MessagesCallback = Vantor::FnOfType<void(const Messages&)>;

/// callback, or the function that does nothing when none was given, so that
/// it can always be called.
template <class R, class... Arguments>
Vantor::FnOfType<R(Arguments...)> OrNull(Vantor::FnOfType<R(Arguments...)>&& callback) {
  if (!callback.IsSet()) return Vantor::FnOfType<R(Arguments...)>(&Vantor::FnInfo<R(Arguments...)>::Null);
  return std::move(callback);
}

/// The handle of one web-API request. Callbacks run on the main thread, at a
/// tick after the transfer ended: the failure callback at most once, and
/// none at all for a request whose caller no longer holds it, after it has
/// finished, or after it was destroyed.
class HttpRequest : public Vantor::Object {
  VANTOR_OBJECT_CLASS(HttpRequest, Vantor::Object, "tether::Detail::HttpRequest")
 public:

  enum Status : unsigned int {
    kRunning = 0,    ///< from creation until the transfer has ended
    kComplete = 2,   ///< the server answered with HTTP status 200
    kAbandoned = 3,  ///< destroyed while its transfer still ran
    kFailed = 4,     ///< any other end; also the null request's status
  };

  virtual unsigned int GetStatus() const = 0;
  /// The transfer's progress pair; (0, 0) until the transfer starts.
  virtual const Progress& GetProgress() const = 0;

  /// A new request of chunks to path on server, started. The library holds
  /// it until the main thread has finished it; a caller that wants its
  /// callbacks holds it too (a Reference) until they have run.
  /// Without a server or a path it fails at once, without a transfer;
  /// without a library it is the null request.
  static HttpRequest& Create(Vantor::CStringView server, Vantor::CStringView path, Chunks chunks,
                             ResponseCallback onResponse, Callback onComplete, Callback onFail);
};

/// Create on the configured server (GetServer).
HttpRequest& CreateRequest(const Vantor::CString& path, Chunks&& chunks, ResponseCallback onResponse,
                           Callback onComplete, Callback onFail);
/// A request of one chunk and no completion callback.
HttpRequest& CreateRequest(const Vantor::CString& path, Chunk&& chunk, ResponseCallback onResponse,
                           Callback onFail);

/// What a reply body says, as DeliverReply acts on it.
enum class Reply { kAccepted, kInvalidSignIn, kRefused };

/// Reads a reply body: accepted, it hands each of its chunks to onResponse
/// in order (a reply of none, one empty chunk of key 0). A reply whose
/// chunks do not all lie inside it hands out none and counts as refused.
Reply ReadReply(Vantor::ArrayViewOfType<const unsigned char> reply, const ResponseCallback& onResponse);

/// Appends the chunk (key, bytes) and returns its content, for the caller to
/// encode into.
Vantor::Array<unsigned char>& AddChunk(Chunks& chunks, Vantor::Key32 key, Vantor::Array<unsigned char>&& bytes = {});

/// When key is expected, reads the chunk's texts and calls back once with
/// them; a text that would run past the chunk ends the list before it. False,
/// reading nothing, for any other key.
bool ParseMsg(Vantor::Key32 key, Vantor::Data::Decoder& decoder, Vantor::Key32 expected,
              const MessagesCallback& onMessages);

}  // namespace tether::Detail

namespace Vantor::Detail {
/// The null request: failed, no progress, never calls back.
template <>
tether::Detail::HttpRequest* NullInstance<tether::Detail::HttpRequest>::instance;
}  // namespace Vantor::Detail
