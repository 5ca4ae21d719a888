#pragma once

#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/DragEdit.h"
#include "instrument/engine/Transport.h"

namespace Plexa {

/// The transport strip of an editor's header: restart and play (the play
/// group), a tempo field in beats per minute and "EXT", the host-sync
/// switch. Under sync the play group leaves and the field only shows the
/// host's tempo. Presses of any mouse button act; the header styles it with
/// its "Transport" style. Main thread only.
///
///   view = TransportView::Create(transport);
///   view->SetStyle(headerStyle.QueryChildByID(Key32("Transport"), none));
class TransportView : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(TransportView, Vantor::GLX::Object, "Plexa::TransportView")
 public:
  struct Private;

  /// The tempo field's range and default, beats per minute.
  static constexpr float kMinBpm = 1.0f;
  static constexpr float kMaxBpm = 999.0f;
  static constexpr float kDefaultBpm = 120.0f;
  /// What a field value is clamped to before it becomes a tempo: a little
  /// above the field's own maximum, so a typed 999.9 is kept.
  static constexpr double kMaxSentBpm = 999.9;
  /// Beats per minute to beats per second, as a float.
  static constexpr float kPerMinute = 0.016666668f;

  /// A new view of transport, which it retains; the caller holds the view.
  static Vantor::Reference<TransportView> Create(Engine::Transport& transport);
  ~TransportView() override;

  Engine::Transport& GetTransport() const noexcept { return *mTransport; }

  /// Back to the first tick, while the restart button is in a window.
  void Restart();
  /// Starts or stops the transport, while the play button is in a window.
  void TogglePlay();

  Vantor::GLX::Object& GetPlayGroup() noexcept { return mPlayGroup; }
  Vantor::GLX::Button& GetRestartButton() noexcept { return mRestart; }
  Vantor::GLX::Button& GetPlayButton() noexcept { return mPlay; }
  Vantor::GLX::DragEdit& GetTempoField() noexcept { return mTempo; }
  Vantor::GLX::Button& GetSyncButton() noexcept { return mSync; }

  /// Follows a tempo changed anywhere within a frame.
  void OnClock(float seconds) override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

 protected:
  explicit TransportView(Engine::Transport& transport);

 private:
  bool OnMouseDown(Vantor::GLX::Object& source);
  bool OnTempoTransaction();

  Vantor::Reference<Engine::Transport> mTransport;
  /// Where the listener waits while the transport has no host input.
  Vantor::Signal<bool, float> mUnattached;
  Vantor::SignalListener<bool, float> mListener;
  /// Beats per second, as last written into the field by the clock.
  double mShownTempo = 0;
  Vantor::GLX::Button mSync;
  Vantor::GLX::Object mPlayGroup;
  Vantor::GLX::Button mRestart;
  Vantor::GLX::Button mPlay;
  Vantor::GLX::DragEdit mTempo;
};

}  // namespace Plexa
