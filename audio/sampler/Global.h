#pragma once

#include "audio/network/Integral32.h"
#include "audio/network/MatrixMap.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/VoiceFXMap.h"
#include "audio/sampler/Config.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Tuple.h"

#include <cstdint>

namespace Sampler {

class Class;
class ComponentImpl;
class GroupImpl;

/// The routines of one kind of undoable sampler edit, found by the 32-bit
/// key its record's context starts with: begin writes the before-image, end
/// the after-image, undo applies one of them (redo: the after-image).
struct TransactionHandler {
  using Encode = void (*)(ComponentImpl& component, Vantor::Data::Decoder& context, Vantor::Data::Encoder& image);
  using Undo = void (*)(ComponentImpl& component, Vantor::Data::Decoder& record, bool redo);

  Encode begin = nullptr;
  Encode end = nullptr;
  Undo undo = nullptr;
};

/// The parameter tables of a sampler class: what every group of every
/// engine of the class shares. The parameter descriptions its groups lay
/// out their pages from, the text forms of envelope times and LFO speeds,
/// the voice-effect map of four slots of two parameters, the matrix map of
/// the class's modulation sources and destinations with the initialisers
/// that turn a group's connections into its feature bits, the handlers of
/// the undoable edits and the maps of legacy ids. Built by the first engine
/// of the class, held by each engine's component, and gone with the last,
/// so the next engine builds them anew. Read-only while shared. Main thread.
class Global : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Global, Vantor::Object, "Sampler::Global")
 public:
  using TransactionHandlers = Vantor::Sequence<Vantor::Key32, TransactionHandler>;
  /// Legacy id (up to eight ASCII characters, the first in the lowest byte) to key.
  using LegacyIds = Vantor::Sequence<std::uint64_t, Vantor::Key32>;
  /// What a connection from a source or to a destination sets in its group,
  /// with the argument its table entry gives (which envelope, LFO, table...).
  using MatrixInit = void (*)(GroupImpl& group, std::uint32_t argument) noexcept;
  using Initialiser = Vantor::Tuple<MatrixInit, std::uint32_t>;
  using Initialisers = Vantor::Sequence<Vantor::Key32, Initialiser>;

  /// The shared parameter descriptions.
  enum Description : unsigned int {
    kPitch,
    kReverse,
    kGain,
    kPan,
    kSend1,
    kSend2,
    /// The Engine page's two ("{X}", "{Y}").
    kEngineX,
    kEngineY,
    kX,
    kY,
    kZ,
    kAmpAttack,
    kModAttack,
    /// The hold of envelopes with sustain and release (envelopesOnByDefault), default 0.
    kHoldWithRelease,
    /// The hold of envelopes without them, default 0.25.
    kHoldWithoutRelease,
    kDecay,
    kAmpSustain,
    kRelease,
    kVelocity,
    kModSustain,
    kShape,
    kPhase,
    /// An LFO's speed while it runs free, and while it follows the tempo.
    kFreeSpeed,
    kSyncedSpeed,
    /// The synced speed's multiplier: "Half", "Dot", "One", "Tripl", "Dbl".
    kMult,
    kNumDescriptions
  };

  /// The flags of a parameter the host sees and automates, and of one it does not.
  /// A group's pitch and its modulation reach this many semitones either way.
  static constexpr float kPitchRange = 36.0f;
  static constexpr std::uint8_t kShown = 3;
  static constexpr std::uint8_t kHidden = 2;
  /// Voice-effect slots per group and parameters per slot.
  static constexpr unsigned int kFxSlots = 4;
  static constexpr unsigned int kFxParamsPerSlot = 2;
  /// The labels of a synced LFO's speed, from the slowest.
  static constexpr const wchar_t* kSyncedSpeeds[8] = {L"4/1", L"2/1", L"1/1",  L"1/2",
                                                           L"1/4", L"1/8", L"1/16", L"1/32"};

  /// The tables of engineClass: its cached ones, or new ones. Needs the
  /// network library.
  static Vantor::Reference<Global> Aquire(Class& engineClass);
  /// Clears the class's cached pointer.
  ~Global() override;

  /// The modulation envelopes, LFOs and table sources of config, at most 3
  /// each; its note and random sources, at most 2 each.
  static unsigned int ModEnvCount(const Config& config) noexcept;
  static unsigned int LfoCount(const Config& config) noexcept;
  static unsigned int TableCount(const Config& config) noexcept;
  static unsigned int NoteSourceCount(const Config& config) noexcept;
  static unsigned int RandomSourceCount(const Config& config) noexcept;

  /// The time of an envelope stage, v in 0..1 standing for v^4 x 10 s:
  /// "625.0 ms", "10.00 sec".
  static void EnvelopeTimeToString(DSP::Integral32 value, Vantor::WString& text);
  /// The value of a typed time in milliseconds (in seconds with "sec"),
  /// clamped to 10 s; 0 for a time that is not positive.
  static DSP::Integral32 StringToEnvelopeTime(Vantor::WStringView text);
  /// An LFO's speed: free, v in 0..1 for 0.125 x 2^(7v) Hz ("1.41 hz");
  /// synced, one of kSyncedSpeeds by the integer part of 7v.
  template <bool kSynced>
  static void DisplayLfoSpeed(DSP::Integral32 value, Vantor::WString& text);
  /// The value a typed speed stands for: free, the inverse of the display
  /// (in hz, clamped to 0..1); synced, the value of the label nearest to a
  /// typed ratio ("1/8"). A text with no positive number gives 0.
  template <bool kSynced>
  static DSP::Integral32 SetLfoSpeed(Vantor::WStringView text);

  Class& GetEngineClass() const noexcept { return mClass; }
  Nodal::Param::Properties& GetDescription(Description description) const noexcept {
    return *mDescriptions[description];
  }
  Nodal::Matrix::Map& GetMatrixMap() const noexcept { return *mMatrixMap; }
  Nodal::VoiceFX::Map& GetVoiceFXMap() const noexcept { return *mVoiceFXMap; }
  /// Runs the initialisers of a connection's source and destination for
  /// group; a key without one sets nothing.
  void InitMatrix(GroupImpl& group, Vantor::Key32 source, Vantor::Key32 destination) const;
  const TransactionHandlers& GetTransactionHandlers() const noexcept { return mHandlers; }
  /// Where the handlers of the sampler's edits are registered, by the key
  /// their records' contexts start with.
  TransactionHandlers& GetTransactionHandlers() noexcept { return mHandlers; }
  /// The legacy ids of group k's parameter component (k x 2^32 + 0xEF9708AF)
  /// to its key (k x 65536 + 1), for k = 0 to 255.
  const LegacyIds& GetLegacyGroupComponents() const noexcept { return mLegacyGroupComponents; }
  /// The legacy names of the parameters whose names changed, to their keys.
  const LegacyIds& GetLegacyParameterNames() const noexcept { return mLegacyParameterNames; }

 private:
  using Formatter = Nodal::Param::Formatter;

  explicit Global(Class& engineClass);

  void MakeDescriptions();
  void MakeLegacyMaps();
  /// The class's sources and destinations in registration order (a lookup
  /// takes the first match), each with its initialiser.
  void RegisterSources(const Config& config);
  void RegisterDestinations(const Config& config);
  void AddDescription(Description index, Nodal::Param::Properties& description);

  Vantor::Reference<Formatter> mEnvelopeTime;
  Vantor::Reference<Formatter> mFreeSpeed;
  Vantor::Reference<Formatter> mSyncedSpeed;
  Vantor::Reference<Nodal::Param::Properties> mDescriptions[kNumDescriptions];
  Class& mClass;
  LegacyIds mLegacyGroupComponents;
  LegacyIds mLegacyParameterNames;
  Vantor::Reference<Nodal::VoiceFX::Map> mVoiceFXMap;
  Vantor::Reference<Nodal::Matrix::Map> mMatrixMap;
  Initialisers mSourceInitialisers;
  Initialisers mDestInitialisers;
  TransactionHandlers mHandlers;
};

}  // namespace Sampler
