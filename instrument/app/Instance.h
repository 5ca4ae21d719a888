#pragma once

#include "audio/network/DocumentNetwork.h"
#include "audio/network/ExtIn.h"
#include "audio/network/ExtOut.h"
#include "framework/core/Array.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/system/AudioPlugin.h"
#include "instrument/engine/AssignmentManager.h"
#include "instrument/engine/Audition.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Class.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/ModuleOfType.h"
#include "shell/Instance.h"

#include <atomic>
#include <cstdint>

// Wiring signature, the packed pin counts of the last wiring (64 bits, each
// count modulo 256):
//
//   bits   count
//   -----  ------------------------------------------
//   0-7    host-input event pins
//   8-15   host-input audio (stereo) pins
//   16-23  engine event-stream inputs
//   24-31  engine stereo inputs
//   32     always 1: a computed signature is never 0
//   40-47  host-output audio (stereo) pins
//   48-55  engine event-stream outputs
//   56-63  engine stereo outputs

namespace Plexa {

class SoundPack;

/// What the framework asks of the product's answer table (Callback.h).
inline constexpr Vantor::Key32 kConfigureRequest{2u};       ///< no bytes; answer ignored
inline constexpr Vantor::Key32 kPluginCodeRequest{3u};      ///< 4 zero bytes; 32-bit code
inline constexpr Vantor::Key32 kIsInstrumentRequest{4u};    ///< 4 zero bytes; first byte
inline constexpr Vantor::Key32 kParameterCountRequest{5u};  ///< none or the instance; first byte
inline constexpr Vantor::Key32 kCreateEngineRequest{7u};    ///< the instance; the engine module
inline constexpr Vantor::Key32 kHistoryRequest{10u};        ///< network, then 1 before / 0 after

/// The framework's plug-in instance, the product's client of every host.
/// The first instance of a process builds the framework's process-wide
/// state (the search paths of the shell's file system, the installed sound
/// packs), every instance holds it, and the last one to go takes it along;
/// a later instance builds it anew. Each instance owns a document network,
/// on the shell library's resource pool, whose message queue carries the
/// notifications meant for the user (PostGlobalNotification): host input,
/// the product's engine module, the audition and host output. The host's
/// first OnSetIO wires them.
///
/// Main thread, but for OnProcess (audio thread) and the parameter queries
/// (any thread).
class Instance : public ORV::Instance {
  VANTOR_OBJECT_CLASS(Instance, ORV::Instance, "Plexa::Instance")
 public:
  class Global;
  struct Private;

  using HostEvents = Vantor::System::AudioPlugin::EventBuffer;

  /// The default patch the preferences page stores: an engine encoding.
  static constexpr Vantor::Key32 kDefaultPatchKey{0x7C86F919u};
  /// One byte, bit 0: the standalone application restores its last session.
  static constexpr Vantor::Key32 kRecallLastSessionKey{0xFBF3509Cu};
  /// Where the embedding setting lives: a flag byte (bit 0 on), then the
  /// 32-bit limit in bytes, 0xFFFFFFFF for none. Absent: off, 16 MiB.
  static constexpr Vantor::Key32 kEmbedSamplesKey{0xFCE93217u};
  static constexpr std::uint32_t kDefaultEmbedLimit = 16u << 20;
  /// The analytics property that holds the product's version text.
  static constexpr Vantor::Key32 kVersionProperty{"Version"};
  /// What the instance's signal carries as it ends, while its engine still
  /// lives: views of the engine let go of it then.
  static constexpr Vantor::Key32 kClosing{"Closing"};
  /// Host events one piece of a long host block can carry; more are dropped.
  static constexpr unsigned int kMaxPieceEvents = 1024;

  /// An instance of engineClass's product for host, the vendor given.
  Instance(Vantor::System::Instance& host, const Engine::Class& engineClass, Vantor::WStringView vendor);
  /// Drops the network, then the process-wide state.
  ~Instance() override;

  /// The process-wide state, shared by every instance.
  Global& GetGlobal() const noexcept { return *mGlobal; }
  Nodal::Network& GetNetwork() const noexcept { return *mNetwork; }
  Engine::Module& GetEngine() const noexcept { return *mEngine; }
  Engine::Audition& GetAudition() const noexcept { return *mAudition; }
  Engine::AssignmentManager& GetAssignmentManager() const noexcept { return *mAssignments; }
  Nodal::ExtIn& GetHostInput() const noexcept { return *mHostInput; }
  Nodal::ExtOut& GetHostOutput() const noexcept { return *mHostOutput; }
  /// Whether the deliverable is a plug-in (not the standalone application).
  bool IsPluginMode() const noexcept { return mPluginMode; }

  /// Closes the engine's components (iComponent::OnClose), then stores the last state.
  void OnDeinit() override;
  /// Sets the host modules' channels and wires the pins, under the network lock.
  void OnSetIO(unsigned int inputs, unsigned int outputs) override;
  void OnSetBufferSize(unsigned int frames) override;
  void OnSetSampleRate(float rate) override;
  /// Slot index & 0xFF when below the parameter count; an index at or above
  /// it is no slot: no name, value 0, a write does nothing.
  void OnGetParameterInfo(unsigned int index, Vantor::CString& name) const override;
  float OnGetParameterValue(unsigned int index) const override;
  void OnSetParameterValue(unsigned int index, float value) override;
  /// One host block. A block longer than the buffer size runs as pieces of
  /// at most that size, each with its events moved to the piece's offsets.
  /// Audio thread: no allocation, no lock, no system call.
  void OnProcess(unsigned int frames, const HostEvents& input, HostEvents& output, const float* const* inputs,
                 float* const* outputs) noexcept override;
  /// The main view of the registered views (Views.h) on the engine module.
  Vantor::Reference<Vantor::GLX::Object> OnCreateEditor() override;

  /// One step back or forward in the network's history, the session's
  /// embedded files served meanwhile.
  void Undo();
  void Redo();
  /// Inserts module before host output 1 (null: takes the recorder out) and rewires.
  void SetRecorder(Nodal::Module* module);

  /// Answers the network under kInstanceNetworkProperty, for
  /// PostGlobalNotification, and the engine module under
  /// kInstanceModuleProperty, for the content client's metadata updates.
  void OnGetProperty2(Vantor::Address address, void* value) override;

 private:
  using Resources = Vantor::Sequence<Vantor::WString, Vantor::Array<unsigned char>>;

  bool mPluginMode;
  Vantor::Reference<Global, false> mGlobal;
  Vantor::Reference<Nodal::Network, false> mNetwork;
  Vantor::Reference<Nodal::ExtIn, false> mHostInput;
  Vantor::Reference<Nodal::ExtOut, false> mHostOutput;
  /// Null while no recorder is set.
  Vantor::Reference<Nodal::Module, false> mRecorder;
  Vantor::Reference<Engine::Audition, false> mAudition;
  Vantor::Reference<Engine::Module, false> mEngine;
  Vantor::SignalListener<unsigned int> mSessionListener;
  Vantor::Reference<Engine::AssignmentManager> mAssignments;
  std::uint32_t mLastNetworkChange = 0;
  Vantor::Reference<Vantor::SignalListener<unsigned int>, false> mWiringListener;
  Resources mResources;
  std::uint64_t mSignature = 0;
  /// The longest piece of a host block; written on the main thread.
  std::atomic<unsigned int> mBufferSize{128};
  std::atomic<float> mSampleRate{44100.0f};
  /// Room for the pieces of a long host block, sized by OnSetIO.
  Vantor::Array<const float*> mPieceInputs;
  Vantor::Array<float*> mPieceOutputs;
  Vantor::Array<std::uint64_t> mPieceEvents;
  Vantor::Array<std::uint64_t> mBlockOutEvents;
};

/// What instances and the user interface ask of the process-wide state.
class Instance::Global : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Global, Vantor::Object, "Plexa::Instance::Global")
 public:
  /// Adds folder, with key as its locator's key, to the search paths (a
  /// folder registered before takes the new key) and rebuilds them.
  virtual void RegisterSearchPath(Vantor::WStringView folder, Vantor::Key32 key) = 0;
  /// The attached sound packs, in name order.
  virtual Vantor::Array<Vantor::Reference<SoundPack>> GetSoundPacks() const = 0;
};

/// The plug-in header the product answers: code in bits 0-31, version in 32-63.
constexpr std::uint64_t MakePluginHeader(std::uint32_t code, std::uint32_t version) noexcept {
  return static_cast<std::uint64_t>(version) << 32 | code;
}

}  // namespace Plexa
