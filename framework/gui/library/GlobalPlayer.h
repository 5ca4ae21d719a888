#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/AbstractSceneContainer.h"

namespace Vantor::GLX::Detail {

/// The one player of the library: it clocks every playing animation from
/// the desktop's clock signal, from the highest address down, and drops
/// those that finished or that nobody else holds (uncalled). It leaves the
/// signal when nothing plays; every Play joins it again, as its first
/// listener, so the animations move before anything else hears the tick.
class GlobalPlayer final : public AbstractSceneContainer {
 public:
  using Active = Sequence<const Animation*, Reference<Animation, false>, StandardCompare, true>;

  GlobalPlayer();
  ~GlobalPlayer() override { ReleaseAll(); }

  /// Leaves the signal and lets go of every animation, in map order, without
  /// ending or skipping any.
  void ReleaseAll() noexcept;

  void OnAddScene(Animation&) override {}

  /// Files animation (once) and joins the clock signal.
  void Add(Animation& animation);
  void Tick(float seconds);
  const Active& GetActive() const noexcept { return mActive; }
  /// Whether the player hears a clock signal.
  bool IsListening() const noexcept { return mListener.GetList() != nullptr; }

  /// The animations left after the last tick.
  static inline unsigned int st_nactive = 0;

 private:
  void RemoveEntry(const Animation* animation) noexcept;
  void Leave() noexcept;

  Active mActive;
  /// Where the listener is made; it leaves it at once.
  Signal<float> mUnconnected;
  SignalListener<float> mListener;
};

/// The library's player.
GlobalPlayer& GetPlayer() noexcept;

}  // namespace Vantor::GLX::Detail
