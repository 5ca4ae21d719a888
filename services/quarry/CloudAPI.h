#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"
#include "services/quarry/Request.h"
#include "shell/Clock.h"
#include "shell/tether/HttpRequest.h"

#include <cstdint>

// The record store's transport to the maker's server: every request queued
// during one main-thread tick travels as one web-API batch, and each chunk
// of the reply goes back to the request it answers.
//
// A batch, as chunks of the service client's envelope (little-endian; a
// text is a 16-bit byte count and the bytes, no terminator):
//
// | chunk          | key          | content                                        |
// |----------------|--------------|------------------------------------------------|
// | header         | kApiHeader   | "02.2" (4 bytes, no count), namespace as text, |
// |                |              | an empty text                                  |
// | per request:   |              |                                                |
// |   marker       | kClientMarker| 32-bit request number                          |
// |   the request  | its own key  | its bytes as queued                            |
//
// The reply's chunks, in order:
//
// | key           | content                                  | meaning                           |
// |---------------|------------------------------------------|-----------------------------------|
// | kClientMarker | 32-bit request number                    | the next chunk answers it         |
// | kLog          | 8-bit level, text                        | a server log line                 |
// | kError        | 32-bit value (skipped), text             | fails the batch's pending requests|
// | any other     | the request's own                        | the answer of the marked request  |

namespace Quarry::Cloud {

inline constexpr Vantor::Key32 kApiHeader{0x6795D056u};
inline constexpr Vantor::Key32 kClientMarker{0x2944A186u};
inline constexpr Vantor::Key32 kLog{"Log"};
inline constexpr Vantor::Key32 kError{"Error"};
/// The error text that also signs the user out.
inline constexpr Vantor::CStringView kAccessDenied{"Access Denied", 13};
/// The protocol version that opens every header chunk.
inline constexpr Vantor::CStringView kProtocolVersion{"02.2", 4};

/// The web-API client of one cloud namespace, a child of the session. Queue
/// requests with AddRequestImpl; the clock sends them at the next tick.
/// A request hears its answer, at most one chunk, or its failure only while
/// someone besides its batch holds it: a requester abandons one by
/// releasing it. Main thread.
class API : public Vantor::Object {
  VANTOR_OBJECT_CLASS(API, Vantor::Object, "Quarry::Cloud::API")
 public:
  /// The endpoint: the service client's configured endpoint of its account
  /// calls, read afresh at each use; no path is built in.
  struct Endpoint {
    operator Vantor::CString() const;
  };
  static constexpr Endpoint kURL{};

  using Chunk = tether::Detail::Chunk;
  using Requests = Vantor::Sequence<std::uint32_t, Vantor::Reference<Request>>;

  /// One batch: collecting until the next tick, then in flight.
  class HttpRequest : public Vantor::Object {
    VANTOR_OBJECT_CLASS(HttpRequest, Vantor::Object, "Quarry::Cloud::API::HttpRequest")
   public:
    explicit HttpRequest(std::uint32_t batchID) : id(batchID) {}

    std::uint32_t id;
    /// The service client's request once sent; its progress is the batch's.
    Vantor::Reference<tether::Detail::HttpRequest> request;
    /// The batch's requests by number, each held once.
    Requests requests;
  };
  using Batches = Vantor::Sequence<std::uint32_t, Vantor::Reference<HttpRequest>>;

  explicit API(Vantor::CStringView name);
  /// Aborts every request of every batch, so none hears anything later.
  ~API() override;

  /// The namespace's API, made and filed in the session at first use.
  static API& Get(Vantor::CStringView name);

  /// Queues request with chunk, whose bytes move out of the caller's tuple,
  /// in the open batch (opening one and starting the clock when none is).
  void AddRequestImpl(Chunk& chunk, Request& request);
  /// The clock's tick: sends the open batch.
  static void OnClock(void* api);

  /// One chunk of batch's reply, routed by the current marker.
  void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder, HttpRequest& batch);
  /// The reply is done: the batch goes, and with it its requests.
  void OnComplete(HttpRequest& batch);
  /// The transfer failed: every pending request of batch fails, then it goes.
  void OnFail(HttpRequest& batch);

  /// The batch request was queued in, or null.
  const HttpRequest* FindBatch(const Request& request) const;

  const Batches& GetBatches() const noexcept { return mBatches; }
  /// The batch collecting requests, or null.
  const HttpRequest* GetOpenBatch() const noexcept { return mOpen; }

 private:
  struct Queued {
    std::uint32_t number;
    Chunk chunk;
  };

  void OnSend();
  /// What a request hears of its answer: its pending flag clears and, while
  /// someone besides the batch holds it, it gets the chunk; nothing once it
  /// has heard or failed.
  static void Deliver(Request& request, Vantor::Key32 key, Vantor::Data::Decoder& decoder);
  /// The same for a failure.
  static void Fail(Request& request);
  /// Clears the pending flag and calls OnAbort.
  static void Abort(Request& request);
  /// Fails every pending request of batch in number order.
  static void FailAll(HttpRequest& batch);
  void Remove(const HttpRequest& batch);

  Vantor::CString mName;
  Vantor::Array<Queued> mQueue;
  ORV::Clock mClock;
  Batches mBatches;
  HttpRequest* mOpen = nullptr;
  std::uint32_t mBatchCounter = 0;
  std::uint32_t mRequestCounter = 0;
  std::uint32_t mMarker = 0;
};

}  // namespace Quarry::Cloud
