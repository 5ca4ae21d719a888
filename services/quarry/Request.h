#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/WeakReference.h"

#include <cstdint>

namespace Quarry {

namespace Cloud {
class API;
}

/// One asynchronous operation of a record-store back end (a chunk fetch),
/// which answers through the callbacks it was given, on the main thread.
///
/// The asker owns the request: when the asker lets go nothing is delivered
/// any more. A back end holds it weakly while it waits, or, as the web API
/// does, strongly while delivering only to a request someone else holds
/// too. A back end holds it strongly while it calls back, as the callback
/// may let go of it. The null request stands wherever an operation has
/// nothing to wait for.
class Request : public Vantor::Object, public Vantor::Detail::WeakReferenceTarget<Request> {
  VANTOR_OBJECT_CLASS(Request, Vantor::Object, "Quarry::Request")
 public:
  constexpr Request() noexcept = default;

  /// The asker no longer wants the answer: the request drops its callbacks.
  virtual void OnAbort() = 0;
  /// One answer chunk of the web service. Does nothing here.
  virtual void OnResponse(Vantor::Key32 key, Vantor::Data::Decoder& decoder);
  /// The request failed. Does nothing here.
  virtual void OnFail();

  /// Whether an answer may still be delivered.
  bool IsPending() const noexcept { return mPending; }
  /// The id of the web-service batch the request was queued in; 0 before.
  std::uint32_t GetBatchID() const noexcept { return mBatchID; }
  void SetBatchID(std::uint32_t id) noexcept { mBatchID = id; }

  /// How far the transfer of the request's web-API batch has come: whether
  /// a batch still holds it and, then, the fraction of the transfer done
  /// (0 before the batch is sent, 1 once the reply is in).
  struct Progress {
    bool known = false;
    float fraction = 0;
  };
  Progress GetProgress() const;

 protected:
  void SetPending(bool pending) noexcept { mPending = pending; }

 private:
  friend class Cloud::API;

  std::uint32_t mBatchID = 0;
  bool mPending = true;
};

}  // namespace Quarry

namespace Vantor::Detail {
/// The null request, which lives as long as the process.
template <>
Quarry::Request* NullInstance<Quarry::Request>::instance;
}  // namespace Vantor::Detail
