#pragma once

#include "audio/dsp/Sample.h"
#include "audio/network/Integral32.h"
#include "audio/network/Transaction.h"
#include "audio/sampler/Class.h"
#include "audio/sampler/Engine.h"
#include "audio/sampler/Group.h"
#include "audio/sampler/Zone.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Object.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/State.h"
#include "framework/core/Tuple.h"
#include "instrument/engine/iSampler.h"

#include <cstdint>

namespace Kerf {

/// The product's engine: a sampler engine that plays one sample cut into
/// slices, each slice one sampler group whose settings are keyed values of
/// its property set (Properties.h), the slicing settings in the module's
/// (SliceData.h). Every edit is one named undo step of the network; the
/// change counter of its State base moves whenever what the editor shows
/// changes. Implemented by EngineImpl; made by Create. Main thread.
///
///   Kerf::Engine& engine = Kerf::Engine::Create(network);
///   engine.Attach(root);
///   engine.SetSample(*DSP::Sample::Retrieve(path), true);
///   engine.Detect(0.75f);
class Engine : public Sampler::Engine, public Vantor::State, public Plexa::Engine::iSampler {
  VANTOR_OBJECT_CLASS(Engine, Plexa::Engine::Module, "Kerf::Engine")

  class Transaction;
  class SliceTransaction;
  class TrimTransaction;
  class Detection;

  /// A note value: for the grid mode 2^i / 16 slices per beat, for the
  /// split mode 2^i / 4 equal parts (at least one). 0 to 8.
  using SliceGrid = std::uint8_t;
  /// A bit number of a slice's loop flags.
  enum LoopFlags : std::uint8_t {
    kLoopEnabled = 0,
    kLoopPingPong = 1,
    kLoopRelease = 2,
    /// The loop region is the slice's own, not its middle half.
    kLoopUnlinked = 3,
  };

  /// The slicing modes, as the mode byte of SliceData.
  enum Mode : std::uint8_t { kDetect = 0, kGrid = 1, kSplit = 2, kManual = 3 };

  /// One slice as the key maps and the editor read it, derived from its group.
  struct Slice {
    enum Flags : std::uint32_t {
      kUserKey = 0x01,
      kChokeGroup = 0x02,
      kEnabled = 0x04,
      kShifted = 0x08,
      /// The own length is shorter than the room up to the next slice.
      kOwnLength = 0x10,
      kTail = 0x20,
      kLoop = 0x40,
    };
    static constexpr std::uint16_t kNoKey = 0xFFFF;

    Vantor::Reference<Sampler::Group> group;
    std::uint32_t flags = 0;
    /// The group's place in the group order, from 0.
    std::uint16_t order = 0;
    std::uint16_t key = kNoKey;
    std::uint16_t chokeGroup = 0;
    std::int32_t start = 0;
    std::int32_t length = 0;
    std::int32_t available = 0;
    /// Milliseconds.
    float fadeOut = 0.0f;
    float tailTime = 0.0f;
    std::uint32_t loopFlags = 0;
    std::int32_t loopStart = 0;
    std::int32_t loopLength = 0;
    float crossFade = 0.0f;
    std::int32_t shift = 0;
  };

  /// A snapshot of the slices, by start (equal starts: the later group
  /// first). Flags: the OR of the slices' flags, bit 0 the white-keys flag
  /// when no slice has a user key.
  struct SliceMap {
    Vantor::Sequence<std::int32_t, Slice> slices;
    std::uint32_t frames = 0;
    std::int32_t trimStart = 0;
    std::int32_t trimLength = 0;
    std::uint32_t flags = 0;
  };

  /// What GetSliceSettings reports: the stored settings and the grid
  /// values worth offering, those whose segments are shorter than the trim
  /// and at least a tenth of a second long.
  struct SliceSettings {
    std::uint8_t mode = 0;
    float sensitivity = 0.0f;
    const SliceGrid* grids = nullptr;
    std::uint32_t count = 0;
    SliceGrid grid = 0;
    bool edited = false;
  };

  /// The class record of the engine.
  static Sampler::Class kClass;

  /// A new engine on network with one zone on the null sample and its
  /// transport; attach it to make it play and record undo.
  static Engine& Create(Nodal::Network& network);

  /// Stops looping voices, sets the play mode (Sampler session flags: bit 0
  /// loop play, bit 1 loop stopped, bit 2 phrase, bit 3 non-cutting phrase).
  virtual void SetMode(std::uint8_t mode) = 0;
  virtual std::uint8_t GetMode() const = 0;
  /// The first key of the automatic keys.
  virtual void SetRootKey(std::uint8_t key) = 0;
  virtual std::uint8_t GetRootKey() const = 0;
  /// As one step "Set Sample": a new zone on sample (trimmed to its loop
  /// when it has one), the stored beats dropped, and the slices built anew
  /// with the stored settings (reslice) or one slice over the whole trim.
  virtual void SetSample(DSP::Sample& sample, bool reslice) = 0;
  /// The framework's form: with re-slicing.
  using Plexa::Engine::iSampler::SetSample;
  DSP::Sample& GetSample() const override = 0;
  /// The engine's zone: its sample and trim.
  virtual Sampler::Zone& GetSampleRef() const = 0;
  /// 2.0 for a REX sample, else 1.0.
  virtual float GetResolution() const = 0;
  /// Stores Beats; in grid mode, not edited by hand, re-applies the grid.
  virtual void SetNumBeats(double beats) = 0;
  /// The stored Beats, else the beats of the sample's tempo (Kerf::GetNumBeats).
  virtual double GetNumBeats() const = 0;
  virtual double GetBPM() const = 0;
  /// As one step: polyphony 32 ("Enable Cut Voices") or 1 ("Disable Cut Voices").
  virtual void EnablePoly(bool on) = 0;
  virtual bool PolyEnabled() const = 0;
  /// Re-slicing, each one step named after its mode; slices whose start
  /// survives keep their groups.
  virtual void Detect(float sensitivity) = 0;
  /// Detect in halves, its search free to run on another thread (Detection).
  virtual Vantor::Reference<Detection> PrepareDetect(float sensitivity) = 0;
  virtual void Split(SliceGrid grid, bool split) = 0;
  virtual void Manual() = 0;
  virtual SliceSettings GetSliceSettings() const = 0;
  /// As one step "Add Slice" (copy: the settings of the slice before, not
  /// its loop, own length or shift); a slice already there is returned as
  /// it is, without a step.
  virtual Sampler::Group& AddSlice(std::int32_t position, bool copySettings) = 0;
  /// The only slice stays; the first slice's successor takes over the trim start.
  virtual void RemoveSlice(Sampler::Group& group, bool choke) = 0;
  /// The cached slice map, rebuilt first when the sampler's state moved.
  virtual const SliceMap& GetSlices() const = 0;
  virtual void Enable(Sampler::Group& group, bool on) = 0;
  virtual bool HasLength(Sampler::Group& group) const = 0;
  virtual void ClearLength(Sampler::Group& group) = 0;
  virtual void SetLoopFlag(Sampler::Group& group, LoopFlags flag, bool on) = 0;
  virtual void EnableTail(Sampler::Group& group, bool on) = 0;
  virtual void SetChokeGroup(Sampler::Group& group, std::uint8_t chokeGroup) = 0;
  virtual void EnableWhiteKeysOnly(bool on) = 0;
  virtual bool WhiteKeysOnly() const = 0;
  virtual void ClearNote(Sampler::Group& group) = 0;
  /// As one step "Assign Key": the key moves from any slice that had it.
  virtual void SetNote(Sampler::Group& group, std::uint16_t key) = 0;
  /// While learning, the engine plays no slice; the caller assigns the key.
  virtual void StartNoteLearn(Sampler::Group& group) = 0;
  virtual void CancelNoteLearn() = 0;
  virtual bool IsNoteLearning() const = 0;
  virtual Sampler::Group& GetLastPlayed() const = 0;
  /// With on, an event output behind the buses: the notes the engine's
  /// script sends, which its slices then play (the script component hands
  /// its first event output on to the sampler) and the instance wires to
  /// the host's MIDI output. Without, none. Not undoable, not stored: the
  /// script's program asks for it at each start.
  virtual void SetEventOutput(bool on) = 0;
  virtual bool HasEventOutput() const = 0;

 protected:
  /// The sampler engine of kClass, change counter 0.
  explicit Engine(Nodal::Network& network);
};

/// The engine's class record and run-time class, for the product definition.
inline const Sampler::Class& kClass = Engine::kClass;
inline constexpr const Vantor::ObjectClass* kObjectType = &Engine::kObjectType;

/// A named undo step of engine edits; nested ones join the outermost,
/// whose close removes every slice of 3 frames or fewer before the step is
/// filed. Reference-counted: the step closes with the last reference.
class Engine::Transaction : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Transaction, Vantor::Object, "Kerf::Engine::Transaction")
 public:
  Transaction(Engine& engine, Vantor::WStringView label);
  ~Transaction() override;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  Engine& GetEngine() const noexcept { return mEngine; }

 private:
  Engine& mEngine;
  Nodal::Module::Transaction mTransaction;
};

/// The drag of one setting of one slice: many values, one step, committed
/// when the last reference goes.
///
///   type  label           value
///   ----  --------------  ------------------------------------------------
///   0     "Set Position"  start frame (the own lengths of this slice and of
///                         the one before follow, so ends stay put)
///   1     "Set Length"    frames, 0 to the room up to the next slice
///   2     "Set Loop"      loop start, loop length (second value)
///   3     "Set Shift"     frames, within a quarter second either way
///   4     "Set Fade Out"  ms (float), 1 to 1000
///   5     "Set Tail"      ms (float), 1 to 1000
class Engine::SliceTransaction : public Engine::Transaction {
  VANTOR_OBJECT_CLASS(SliceTransaction, Engine::Transaction, "Kerf::Engine::SliceTransaction")
 public:
  enum Type : std::uint8_t { kPosition, kLength, kLoop, kShift, kFadeOut, kTail, kTypes };

  static Vantor::Reference<SliceTransaction> Create(Sampler::Group& group, Type type);
  /// Values outside the allowed range are clamped.
  virtual void SetValue(DSP::Integral32 value, DSP::Integral32 second) = 0;

 protected:
  SliceTransaction(Engine& engine, Vantor::WStringView label) : Transaction(engine, label) {}
};

/// Detect(sensitivity) in three calls, so that the search of the slice
/// starts, the costly part, may run off the main thread:
///
///   Reference<Engine::Detection> detection = engine.PrepareDetect(0.6f);  // main thread
///   detection->Search();                                                 // any one thread, once
///   detection->Apply();                                                  // main thread, later
///
/// PrepareDetect copies what the search reads (the sample's cached
/// transients, its trim), so the engine may go on changing meanwhile; the
/// search detects the transients first when the sample has none cached.
/// Apply is then Detect(sensitivity) with the starts found, one step
/// "Detect Transients", and searches again itself when the sample or its
/// trim moved since. Apply only while the engine lives.
class Engine::Detection : public Vantor::Object {
  VANTOR_OBJECT_CLASS(Detection, Vantor::Object, "Kerf::Engine::Detection")
 public:
  /// Touches nothing but the detection itself.
  virtual void Search() = 0;
  virtual void Apply() = 0;
};

/// The drag of the trim range as one step "Edit Trim": in grid and split
/// mode the slices follow the mode's list over the new range; in the other
/// modes they are squeezed into it while dragging and, on release, get
/// their starts back, those outside the range discarded.
class Engine::TrimTransaction : public Engine::Transaction {
  VANTOR_OBJECT_CLASS(TrimTransaction, Engine::Transaction, "Kerf::Engine::TrimTransaction")
 public:
  using Range = Sampler::SampleRef::Range;

  static Vantor::Reference<TrimTransaction> Create(Engine& engine);
  /// The trim range at the start of the drag.
  virtual Range GetInitValue() const = 0;
  /// Kept inside the sample.
  virtual void SetValue(std::int32_t start, std::int32_t length) = 0;

 protected:
  explicit TrimTransaction(Engine& engine) : Transaction(engine, L"Edit Trim") {}
};

/// (start, available, length) of a slice: start its Position (within the
/// sample's first and last frame), available the room up to the next
/// slice's Position (the trim end for the last slice, at most the sample's
/// end), length the own Length within 1 and
/// max(available, 1).
Vantor::Tuple<std::int32_t, std::int32_t, std::int32_t> CalculateBounds(const Sampler::Group& group);
/// The entry of group in map, or null.
const Engine::Slice* GetSlice(const Engine::SliceMap& map, const Sampler::Group& group);
/// The beats of the zone's trimmed loop from its sample's tempo.
double GetNumBeats(const Sampler::Zone& zone);

}  // namespace Kerf
