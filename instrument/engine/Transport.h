#pragma once

#include "audio/network/DocumentModule.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Signal.h"
#include "framework/core/WeakReference.h"

namespace Nodal {
class ExtIn;
}  // namespace Nodal

// The transport state an engine module keeps, each value a byte array:
//
//   key          bytes  content                                      stored in
//   -----------  -----  -------------------------------------------  -------------------------------
//   0x699F5756   1      bit 0 playing, bit 1 external sync on        standalone: the global settings;
//                                                                    plug-ins: the module's set
//   0x0B8862AA   4      tempo in beats per second, a float           the module's property set
//
// Absent flags read 1 in the standalone application (playing) and 2 in the
// plug-ins (following the host); absent or short values read as absent, an
// absent tempo as 2.0 (120 bpm). A stored tempo outside 1 to 999.9 bpm, or
// not a number, is not applied: the host input keeps the tempo it has.

namespace Plexa::Engine {

/// The engine module's handle on the transport of its network's host input,
/// for the transport view: each call forwards to the host input and stores
/// the state at once, and the module's property set stores, restores and
/// resets it with the module. Construction applies the stored (or default)
/// state straight away. Without a host input on the network (or once it is
/// gone) the calls change nothing. Main thread.
///
///   Transport transport(engine);   // the engine's network has its host input
///   transport.SetTempo(150.0 / 60.0);
class Transport : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Transport, Vantor::Object, "Plexa::Engine::Transport")
 public:
  static constexpr Vantor::Key32 kTransportFlagsKey{0x699F5756u};
  static constexpr Vantor::Key32 kTransportTempoKey{0x0B8862AAu};
  static constexpr unsigned char kPlayingBit = 1;
  static constexpr unsigned char kExternalSyncBit = 2;
  /// The tempi a stored state may carry, beats per second: the transport
  /// view's 1 to 999.9 bpm.
  static constexpr double kMinTempo = 1.0 / 60.0;
  static constexpr double kMaxTempo = 999.9 / 60.0;
  static constexpr float kDefaultTempo = 2.0f;

  /// For module, whose network's host input is looked up once, here.
  explicit Transport(Nodal::Module& module);
  ~Transport() override;

  /// Starts or stops the host input's clock (ignored there under external sync).
  void Play(bool playing);
  void EnableExternalSync(bool on);
  /// The host input's tempo in beats per second, passed on unchanged.
  void SetTempo(double beatsPerSecond);
  /// Back to the first tick (ignored there under external sync); nothing is stored.
  void Restart();

  /// What the host input plays; without one, stopped at the default tempo, not synced.
  bool IsPlaying() const noexcept;
  /// Beats per second.
  float GetTempo() const noexcept;
  bool ExternalSyncEnabled() const noexcept;
  /// Moves listener to the host input's transport signal; it stays where it is without one.
  void AttachTransportListener(Vantor::SignalListener<bool, float>& listener);

 private:
  /// The property-set notification handler; the standalone variant keeps
  /// the flags in the global settings.
  template <bool kStandalone>
  static void OnRegistryNotification(Transport& transport, unsigned int code);
  template <bool kStandalone>
  void Store(const Nodal::ExtIn& in);
  template <bool kStandalone>
  void Restore(Nodal::ExtIn& in);

  /// The host input, or null when there is none (any more).
  Nodal::ExtIn* GetHostInput() const noexcept;

  Nodal::Module& mModule;
  /// Weak: the network's modules may go before the transport does.
  Vantor::Detail::WeakReference<Nodal::Module> mHostInput;
  /// The variant for this deliverable, chosen at construction.
  void (*mHandler)(Transport& transport, unsigned int code);
  Vantor::SignalListener<unsigned int> mListener;
};

}  // namespace Plexa::Engine
