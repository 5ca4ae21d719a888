#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/WeakReference.h"

#include <cstdint>

namespace Quarry {

/// One asynchronous operation of a record-store back end (a chunk fetch),
/// which answers through the callbacks it was given, on the main thread.
///
/// The asker owns the request: a back end holds it only weakly while it
/// waits, so when the asker lets go the request ends and nothing is
/// delivered any more. A back end holds it strongly while it calls back, as
/// the callback may let go of it. The null request stands wherever an
/// operation has nothing to wait for.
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

 protected:
  void SetPending(bool pending) noexcept { mPending = pending; }

 private:
  std::uint32_t mBatchID = 0;
  bool mPending = true;
};

}  // namespace Quarry

namespace Vantor::Detail {
/// The null request, which lives as long as the process.
template <>
Quarry::Request* NullInstance<Quarry::Request>::instance;
}  // namespace Vantor::Detail
