#pragma once

#include "audio/network/EventStream.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/Pin.h"
#include "audio/network/ReferenceMT.h"
#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "instrument/engine/EventPlayerPattern.h"
#include "instrument/engine/EventPlayerQueue.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/iBypass.h"
#include "instrument/engine/iPatterns.h"

#include <atomic>
#include <cstdint>

namespace Plexa::Engine {

/// The framework's note-pattern sequencer: loops the selected pattern (or,
/// in song mode, the pattern the position names) in time with the clock
/// ticks on its event input, and can pass input events through, record
/// them into the selected pattern and play notes queued by the user
/// interface. Edits are undoable; the pattern list reaches the audio thread
/// copy-on-write. Main thread, except the block functions of its component.
class EventPlayer : public Module, public iPatterns, public iBypass {
  VANTOR_OBJECT_CLASS(EventPlayer, Module, "EventPlayer")
 public:
  class Component;
  using Pattern = EventPlayerPattern;
  using Event = EventPlayerEvent;

  /// The published pattern list: never changed once published.
  struct PatternList final : Vantor::Object {
    VANTOR_OBJECT_CLASS(PatternList, Vantor::Object, "Plexa::Engine::EventPlayer::PatternList")
   public:
    Vantor::Array<Vantor::Reference<Pattern>> patterns;
  };

  static constexpr unsigned int kMaxPatterns = 255;
  static constexpr Vantor::Key32 kPlayKey{0x7C8AC63Bu};
  static constexpr Vantor::Key32 kTicksPerQuarterKey{0x0B8811D6u};
  /// The parameter list property (a sorted sequence of 64-bit id to key).
  static constexpr Vantor::Key32 kParameterListKey{0xC9972E49u};
  /// Flag bits of the sequencer component.
  enum Flags : std::uint8_t { kQueued = 1, kRecording = 2, kThru = 4, kSong = 8 };

  /// The class record: the product's engine class (Plexa::Callback id 1) as root.
  static const Class& GetClass_();

  explicit EventPlayer(Nodal::Network& network);
  ~EventPlayer() override;

  // Patterns.
  unsigned int GetNumPattern() const noexcept { return mList.GetCurrent().patterns.GetSize(); }
  const Pattern& GetPattern(unsigned int index) const noexcept { return *mList.GetCurrent().patterns[index]; }
  void AddPattern();
  void RemovePattern(unsigned int index);
  void SetPattern(unsigned int index, Pattern&& pattern);
  void SetCurrent(unsigned int index) override;
  unsigned int GetCurrent() const override { return mSelected; }
  void SetSignature(std::uint8_t first, std::uint8_t second);
  std::uint16_t GetSignature() const noexcept { return static_cast<std::uint16_t>(mSignature[0] | mSignature[1] << 8); }
  void SetGrid(std::uint16_t grid);
  std::uint16_t GetGrid() const noexcept { return mGrid; }
  void EnableEventsThru(bool enable);
  bool EventsThruEnabled() const noexcept;
  void Play(bool play);
  bool IsPlaying() const noexcept;
  void StartRecording(std::uint32_t);
  void StopRecording();
  bool IsRecording() const noexcept;

  // The note queue: false when the queue refused the event.
  bool PlayNote(std::uint16_t note, float velocity);
  bool ReleaseNote(std::uint16_t note);
  bool QueueEvent(const Nodal::ControlEvent& event);

  /// "Import Sequence": the selected pattern becomes the notes of sequence.
  void ImportMidiSequence(const TimedMessages& sequence);
  /// Pattern 0 as a timed-message sequence.
  TimedMessages ExportMidiSequence() const;
  /// A ".mid" file into the selected pattern; the reader's report goes to
  /// error. False when the path is no ".mid" or nothing could be imported.
  bool OnImport(Vantor::WStringView path, Vantor::WString& error) override;

  // iPatterns and iBypass.
  unsigned int GetNumItem() const override { return GetNumPattern(); }
  const Vantor::Object& operator[](unsigned int index) const override { return GetPattern(index); }
  void Add() override { AddPattern(); }
  void Remove(unsigned int index) override { RemovePattern(index); }
  void Reorder(unsigned int from, unsigned int to) override;
  void EnableSongMode(bool enable) override;
  bool SongModeEnabled() const override;
  unsigned int GetLength(unsigned int index) const override { return GetPattern(index).GetLength(); }
  void Enable(bool enable) override { Play(enable); }
  bool Enabled() const override { return IsPlaying(); }

  void OnSetVariable(Vantor::Key32 key, DSP::Integral32 value) override;
  void OnGetProperty2(Vantor::Address address, void* value) override;

  Nodal::PinOf<Nodal::EventStream>& GetInput() const noexcept { return *mInput; }
  Nodal::PinOf<Nodal::EventStream>& GetOutput() const noexcept { return *mOutput; }
  Component& GetSequencer() const noexcept { return *mSequencer; }
  Nodal::Core::Access& Edit() noexcept { return GetAccess(); }

  /// Publishes list as the current version and frees the versions no block holds.
  void Publish(PatternList& list);
  /// A copy of the current list, sharing its patterns.
  Vantor::Reference<PatternList> CopyList() const;

 private:
  friend class Component;

  Nodal::PinOf<Nodal::EventStream>* mInput;
  Nodal::PinOf<Nodal::EventStream>* mOutput;
  Component* mSequencer;
  Nodal::Param::Component* mParameters;
  EventPlayerNoteQueue mQueue;
  DSP::ReferenceMT<PatternList> mList;
  std::uint16_t mGrid = 96;
  std::uint8_t mSignature[2] = {0, 0};
  float mSampleRate = 1.0f;
  float mTicksPerQuarter = 384.0f;
  std::uint8_t mSelected = 0;
};

}  // namespace Plexa::Engine
