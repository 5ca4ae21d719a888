#pragma once

#include "framework/core/List.h"
#include "framework/core/Object.h"

namespace Vantor::VM {

class Context;

namespace Detail {

/// The part of an object that may take part in a reference cycle: it links
/// the object into the tracking list of the context that made it, and when
/// that context ends it visits the object once, oldest first, through
/// OnReleaseData. Containers drop their references there, which breaks every
/// cycle that runs through one; other tracked objects pass the visit on to
/// the objects they hold (VisitForRelease). Not synchronised: the context's
/// thread only.
class Circular {
 public:
  /// An entry of a context's tracking list; new entries go to the front, so
  /// the last one is the oldest.
  class TrackingToken : public Item<TrackingToken, ListPolicy<false, true>> {
   public:
    explicit TrackingToken(Circular& circular) noexcept : mCircular(circular) {}

    Circular& GetCircular() const noexcept { return mCircular; }

   private:
    Circular& mCircular;
  };

  /// Links the token at the front of context's tracking list.
  Circular(Context& context, Object& owner) noexcept;
  /// Unlinks the token (its own destructor does).
  ~Circular() = default;
  Circular(const Circular&) = delete;
  Circular& operator=(const Circular&) = delete;

  Object& GetOwner() const noexcept { return mOwner; }
  TrackingToken& GetToken() noexcept { return mToken; }

 private:
  Object& mOwner;
  TrackingToken mToken;
};

/// In place of Circular for the storage kinds that are not tracked.
struct Untracked {
  Untracked() noexcept = default;
  Untracked(Context&, Object&) noexcept {}
};

using TrackingList = List<Circular::TrackingToken, ListPolicy<false, true>>;

/// The release visit of one object: unless its release mark is set, set it
/// and call OnReleaseData, whose result becomes the mark (1 or 0). The mark
/// is set before the call, so a cycle back to the object does not call it
/// again while the call runs.
void VisitForRelease(Object& object);

}  // namespace Detail
}  // namespace Vantor::VM
