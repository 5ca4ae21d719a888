/*
 * Drives an event player block by block without an audio device and checks the events it puts out,
 * its limits, saved state, undo steps, file import and recording. The fixture writes clock ticks
 * into an input stream, calls the process function the sequencer supplied, and reads the notes
 * back from the output stream. That function and its data come from Refresh, which has to run
 * before the first block and again after a flag change that the processing should see. Recording
 * cases use a second fixture base with a running shell, and call OnClock to move what was recorded
 * into the pattern.
 */
#include "instrument/engine/EventPlayer.h"

#include "audio/network/Network.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/engine/EventPlayerComponent.h"
#include "instrument/engine/tests/EngineNetwork.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "shell/tests/ShellFixture.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Plexa::Engine {
namespace {

// offset is the frame within the block. The defaulted comparison lets whole lists of notes be
// checked at once.
struct Out {
  unsigned int offset;
  std::uint8_t type;
  std::uint16_t note;
  bool operator==(const Out&) const = default;
};

/// A player fed by hand with the ticks of a 44100 Hz, 384 PPQ, 2.0 beats
/// per second clock (57.421875 frames apart) in 512-frame blocks, on the
/// network that Base provides.
template <class Base>
class PlayerTestOf : public Base {
 protected:
  // Samples per tick follow from these two variables and the tempo: 44100 / (2 * 384) = 57.42,
  // which the player keeps as 57. The base class depends on the template argument, so network is
  // found only through this->.
  PlayerTestOf() {
    player.Attach(this->network->GetRoot().GetAccess(player.Edit()));
    this->network->SetVariable(Nodal::Core::kSampleRate, DSP::Integral32(44100.0f));
    this->network->SetVariable(EventPlayer::kTicksPerQuarterKey, DSP::Integral32(384));
    player.GetSequencer().Reset();
  }

  // Fills function and data together. function is null until the first call, so no block may run
  // before it.
  void Refresh() { player.GetSequencer().OnRefresh(function, data); }
  // Clears the four flag bits first, so the flags passed are exactly the ones in force, whatever
  // the player started with.
  void SetFlags(std::uint8_t flags) {
    player.GetSequencer().SetFlags(0xF, false);
    player.GetSequencer().SetFlags(flags, true);
    Refresh();
  }
  /// One block; the notes that went out, ticks left out; ticks heard are collected.
  std::vector<Out> Block() {
    Run();
    return Notes();
  }
  // A trigger is credited with the tick last seen in the output, so startedAt is right only if a
  // tick comes out ahead of the notes it starts. Calling this twice for one block appends its
  // starts twice. Whatever is not a tick is read as a control event, including the null events
  // that go out with play off.
  std::vector<Out> Notes() {
    std::vector<Out> notes;
    for (unsigned int i = 0; i < out.GetCount(); ++i) {
      const Nodal::Event& event = out.GetEvent(i);
      if (event.type == Nodal::kEventTypeClock) lastTick = static_cast<const Nodal::ClockEvent&>(event).tick;
      if (event.type == Nodal::kEventTypeControlTrigger) startedAt.push_back(lastTick);
      if (event.type == Nodal::kEventTypeClock) continue;
      notes.push_back({event.offset, event.type, static_cast<const Nodal::ControlEvent&>(event).number});
    }
    return notes;
  }
  /// One block, allocating nothing of its own; the input events of extra go in too.
  void Run() noexcept {
    in.OnClear();
    // phase is the frame of the next tick and carries its fraction from block to block, so
    // truncated offsets do not add up to drift. The first block gets nine ticks, from 0 to
    // 459.375; the next falls at 516.797, so the second block starts at 4.797. The spacing stays
    // at 2 beats per second, and tempo changes just the value the ticks carry.
    while (phase < 512.0) {
      in.Insert(Nodal::ClockEvent::Make(static_cast<std::uint16_t>(phase), Vantor::Key32(), tempo, tick++));
      phase += 44100.0 / (2.0 * 384.0);
    }
    phase -= 512.0;
    for (const Nodal::ControlEvent& event : extra) in.Insert(event);
    Process();
  }
  /// One block of the input fill writes, ticks and all.
  std::vector<Out> Feed(const std::function<void(Nodal::EventStream&)>& fill) {
    // Leaves phase and tick alone, so ticks written by hand do not shift the clock that Run keeps.
    in.OnClear();
    fill(in);
    Process();
    return Notes();
  }
  void Process() noexcept {
    Nodal::Core::Stream* inputs[] = {&in};
    Nodal::Core::Stream* outputs[] = {&out};
    // info points at the local arrays above and at members of the fixture, so it is good for this
    // one call.
    iComponent::ProcessInfo info{&player, inputs, 1, outputs, 1, 512, &player.GetSequencer(), function, data.Get()};
    function(info);
  }
  void AddNotes(unsigned int pattern, std::initializer_list<EventPlayerEvent> notes) {
    // Edits a copy and sets it back once, so several notes make a single undo step.
    EventPlayer::Pattern edited(player.GetPattern(pattern));
    for (const EventPlayerEvent& note : notes) edited.AddEvent(note);
    player.SetPattern(pattern, std::move(edited));
  }
  /// Eight blocks of flags' function on a pattern of 64 notes: no heap call, no lock.
  void ExpectBlocksAllocateNothing(std::uint8_t flags) {
    SetFlags(flags);
    // This block is not counted, so allocations made on first use stay out of the figures. The
    // counted loop calls Run and not Block, because collecting notes in a vector would itself
    // allocate.
    Block();
    Vantor::Testing::AudioThreadCounter counter;
    for (int block = 0; block < 8; ++block) Run();
    // Counting stops before the expectations, which may allocate or lock on their own.
    counter.Stop();
    EXPECT_EQ(counter.GetHeapCalls(), 0u) << int(flags);
    EXPECT_EQ(counter.GetMutexLocks(), 0u) << int(flags);
  }
  void FillPattern() {
    EventPlayer::Pattern pattern(player.GetPattern(0));
    // Notes start every 24 ticks and last 48, so neighbours overlap and the starts fill the bar:
    // 64 * 24 = 1536. Eight blocks span about 71 ticks, enough for several starts and ends
    // wherever in the pattern they fall.
    for (std::uint32_t t = 0; t < 64; ++t) pattern.AddEvent({0, static_cast<std::uint8_t>(t), 0, t * 24, 48, 0.5f});
    player.SetPattern(0, std::move(pattern));
  }

  // Initialised after the base class, whose network must exist by then.
  EventPlayer& player = Testing::Make<EventPlayer>(*this->network);
  Nodal::EventStream in, out;
  double phase = 0.0;
  float tempo = 2.0f;
  std::uint32_t tick = 0;
  std::uint32_t lastTick = 0;
  // Run inserts these into each block it builds, so a trigger and release pair here repeats block
  // after block.
  std::vector<Nodal::ControlEvent> extra;
  /// The tick numbers at which pattern or queued notes started.
  std::vector<std::uint32_t> startedAt;
  iComponent::ProcessFn function = nullptr;
  Vantor::Reference<Vantor::Object> data;
};

using EventPlayerTest = PlayerTestOf<Testing::EngineTest>;

/// The shell's application runs: recording starts its main-timer clock.
class ShellNetwork : public ORV::Testing::ShellTest {
 protected:
  // Has to be declared before network, which is initialised from it. The fixture template expects
  // its base to offer a pointer of that name.
  Testing::EngineNetwork world;
  Nodal::Network* network = world.network.Get();
};
using RecordingPlayerTest = PlayerTestOf<ShellNetwork>;

using Testing::Text;

// Cuts each character to one byte, which is enough for the ASCII labels and messages printed here.
std::string Narrow(std::wstring_view text) { return std::string(text.begin(), text.end()); }

// When recording, the id is what pairs a release with its trigger. The value is the same 0.75 for
// both.
Nodal::ControlEvent Control(std::uint8_t type, std::uint16_t offset, std::uint16_t id, std::uint16_t note) {
  return Nodal::ControlEvent::Make(static_cast<Nodal::EventType>(type), offset, id, note, 0.75f);
}

// tick is the next number to send, so the loop ends once tick 3072 has gone out. With a length of
// 1536 that gives starts at 0, 1536 and 3072.
TEST_F(EventPlayerTest, ANoteAtZeroSoundsEveryPatternLength) {
  EventPlayer::Pattern pattern(player.GetPattern(0));
  pattern.AddEvent({0, 60, 0, 0, 1, 1.0f});
  player.SetPattern(0, std::move(pattern));
  Refresh();
  while (tick <= 3072) Block();
  ASSERT_EQ(startedAt.size(), 3u);
  EXPECT_EQ(startedAt[0], 0u);
  EXPECT_EQ(startedAt[1], 1536u);
  EXPECT_EQ(startedAt[2], 3072u);
  EXPECT_EQ(player.GetSequencer().GetSamplesPerTick(), 57);
}

TEST_F(EventPlayerTest, FortyQueuedNotesLeaveNoneStuck) {
  unsigned int on = 0, off = 0, queuedOn = 0;
  // PlayNote's result is summed, so just the notes the queue accepted are expected to sound and
  // the case holds for any queue size that takes at least one.
  for (std::uint16_t note = 0; note < 40; ++note) queuedOn += player.PlayNote(note, 1.0f);
  for (std::uint16_t note = 0; note < 40; ++note) player.ReleaseNote(note);
  Refresh();
  for (int block = 0; block < 2; ++block)
    for (const Out& note : Block()) {
      on += note.type == Nodal::kEventTypeControlTrigger;
      off += note.type == Nodal::kEventTypeControlRelease;
    }
  EXPECT_GT(queuedOn, 0u);
  EXPECT_EQ(on, queuedOn);
  // Compared with >= because all 40 notes were released, including those whose start was not
  // accepted.
  EXPECT_GE(off, on) << "every started note is released";
}

TEST_F(EventPlayerTest, AFlagChangeDoesNotReplayTheQueue) {
  // The read count used to start at 0 with each new process data.
  player.PlayNote(60, 1.0f);
  Refresh();
  EXPECT_EQ(Block().size(), 1u);
  player.EnableEventsThru(true);
  Refresh();
  EXPECT_TRUE(Block().empty());
}

TEST_F(EventPlayerTest, BlocksAllocateNothingAndLockNothing) {
  FillPattern();
  // Recording starts a main-timer clock, which needs the application: the
  // recording variants are counted where the shell runs.
  for (std::uint8_t flags = 0; flags < 16; ++flags)
    if (!(flags & EventPlayer::kRecording)) ExpectBlocksAllocateNothing(flags);
}

// The grid bytes after the 9 are 0 and come back as 1, and the signature bytes 4 and 0 come back
// as four four. The last four bytes are zero and bring no pattern, yet the player still holds one.
TEST_F(EventPlayerTest, DamagedStateKeepsOnePatternAndAClampedSelection) {
  const unsigned char state[] = {1, 9, 0, 0, 4, 0, 0, 0, 0, 0, 0};
  Vantor::Data::Decoder decoder({state, sizeof state});
  player.GetSequencer().OnDecode(1, decoder, false);
  EXPECT_EQ(player.GetNumPattern(), 1u);
  EXPECT_EQ(player.GetCurrent(), 0u);
  EXPECT_EQ(player.GetGrid(), 1u);
  EXPECT_EQ(player.GetSignature(), 4u | 4u << 8);
}

TEST_F(EventPlayerTest, PatternListAndSettingsStayWithinTheirLimits) {
  EXPECT_EQ(player.GetNumPattern(), 1u);
  EXPECT_EQ(player.GetPattern(0).GetLength(), 1536u);
  player.RemovePattern(0);
  EXPECT_EQ(player.GetNumPattern(), 1u) << "the only pattern stays";
  // One pattern plus 300 additions would be 301; the count stops at 255 and the rest are ignored.
  for (int i = 0; i < 300; ++i) player.AddPattern();
  EXPECT_EQ(player.GetNumPattern(), 255u) << "no 256th pattern";
  while (player.GetNumPattern() > 4) player.RemovePattern(0);
  // With four patterns the highest index is 3, so 300 is clamped to it.
  player.SetCurrent(300);
  EXPECT_EQ(player.GetCurrent(), 3u);
  player.RemovePattern(3);
  EXPECT_EQ(player.GetCurrent(), 2u) << "removing the selected last pattern selects the new last";
  player.SetCurrent(1);
  // Three patterns are left here. Removing index 0 leaves two, and index 1 is still valid, so it
  // stays although it now names what was index 2.
  player.RemovePattern(0);
  EXPECT_EQ(player.GetCurrent(), 1u) << "the index stays and names the next pattern";
  player.RemovePattern(7);
  EXPECT_EQ(player.GetNumPattern(), 2u) << "an index past the end removes nothing";
  player.SetGrid(0);
  EXPECT_EQ(player.GetGrid(), 1u);
}

// The cases run in order on one player and build on each other: a pattern has to be added before
// index 1 can be selected, and two are needed before one can be removed.
TEST_F(EventPlayerTest, EditsAreUndoableUnderTheirLabels) {
  // The label of the last edit is read from the entry one older than the current one.
  const auto newest = [&] {
    return Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  };
  TimedMessages sequence;
  sequence.Retrieve(0).Append(0x90u | 70 << 8 | 100 << 16);
  sequence.Retrieve(384).Append(0x80u | 70 << 8);
  struct Case {
    const wchar_t* label;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {L"Add Pattern", [&] { player.AddPattern(); }},
      {L"Select Pattern", [&] { player.SetCurrent(1); }},
      {L"Select Pattern", [&] { player.EnableSongMode(true); }},
      {L"Edit Pattern", [&] { AddNotes(0, {{0, 60, 0, 0, 1, 1.0f}}); }},
      {L"Remove Pattern", [&] { player.RemovePattern(0); }},
      {L"Import Sequence", [&] { player.ImportMidiSequence(sequence); }},
  };
  for (const Case& c : cases) {
    // The encoded state stands for the whole player: comparing the bytes before the edit with
    // those after the undo covers whatever OnEncode writes.
    Vantor::Array<unsigned char> before;
    Vantor::Data::Encoder encoder(before);
    player.GetSequencer().OnEncode(encoder);
    c.edit();
    EXPECT_EQ(newest(), c.label);
    network->Undo();
    Vantor::Array<unsigned char> after;
    Vantor::Data::Encoder again(after);
    player.GetSequencer().OnEncode(again);
    EXPECT_TRUE(after == before) << "undo restores the state before " << Narrow(c.label);
    // Repeats the edit that was undone, because the next case starts from its result.
    c.edit();
  }
}

// A tick number carries the pattern index in its top byte and the position in the lower 24 bits.
// Position 256 + 1536 = 1792 wraps at the pattern's length of 1536 back to 256, so both ticks
// start the same note.
TEST_F(EventPlayerTest, SongModePlaysThePatternTheTopByteNames) {
  for (int i = 0; i < 3; ++i) player.AddPattern();
  AddNotes(0, {{0, 60, 0, 256, 1, 1.0f}});
  AddNotes(2, {{0, 72, 0, 256, 1, 1.0f}});
  player.EnableSongMode(true);
  Refresh();
  for (const std::uint32_t position : {256u, 256u + 1536u}) {
    const std::vector<Out> notes = Feed([&](Nodal::EventStream& stream) {
      stream.Insert(Nodal::ClockEvent::Make(10, Vantor::Key32(), 2.0f, 2u << 24 | position));
    });
    ASSERT_FALSE(notes.empty()) << position;
    // The note is one tick long and ends within its own block, so no release from the previous
    // pass can come out ahead of this trigger.
    EXPECT_EQ(notes[0], (Out{10, Nodal::kEventTypeControlTrigger, 72})) << position;
    EXPECT_EQ(player.GetSequencer().GetPlayingPattern(), 2u);
  }
  player.EnableSongMode(false);
  Refresh();
  // The top byte must be left out of the position in this mode too: 2 << 24 leaves 512 when
  // divided by 1536, so the whole number would land on 768, where pattern 0 has no note.
  const std::vector<Out> notes = Feed([&](Nodal::EventStream& stream) {
    stream.Insert(Nodal::ClockEvent::Make(10, Vantor::Key32(), 2.0f, 2u << 24 | 256));
  });
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].note, 60u) << "pattern mode plays the selected pattern";
}

// The pattern is empty, so any note in the output came from the input. It keeps its offset of 3
// when passed on.
TEST_F(EventPlayerTest, InputEventsPassOnlyWithThruAndTicksAlways) {
  for (const bool thru : {false, true}) {
    SetFlags(thru ? EventPlayer::kThru : 0);
    unsigned int ticks = 0;
    Feed([&](Nodal::EventStream& stream) {
      stream.Insert(Nodal::ClockEvent::Make(0, Vantor::Key32(), 2.0f, 5));
      stream.Insert(Control(Nodal::kEventTypeControlTrigger, 3, 7, 64));
    });
    for (unsigned int i = 0; i < out.GetCount(); ++i) ticks += out.GetEvent(i).type == Nodal::kEventTypeClock;
    EXPECT_EQ(ticks, 1u) << thru;
    const std::vector<Out> passed = thru ? std::vector<Out>{{3, Nodal::kEventTypeControlTrigger, 64}} : std::vector<Out>{};
    EXPECT_EQ(Notes(), passed) << thru;
  }
}

// Play off turns the start into a null event that still names its note, while the release goes out
// as usual. The note is thus tracked to its end and the sounding count returns to 0.
TEST_F(EventPlayerTest, WithPlayOffNotesGoOutAsNullEventsAndStillEnd) {
  AddNotes(0, {{0, 60, 0, 0, 2, 1.0f}});
  player.Play(false);
  EXPECT_FALSE(player.IsPlaying());
  Refresh();
  const std::vector<Out> notes = Block();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], (Out{0, Nodal::kEventTypeNull, 60}));
  EXPECT_EQ(notes[1], (Out{114, Nodal::kEventTypeControlRelease, 60})) << "2 ticks of 57 samples";
  EXPECT_EQ(player.GetSequencer().GetSoundingCount(), 0u);
}

TEST_F(EventPlayerTest, ATempoThatGivesNoSpacingKeepsTheSamplesPerTick) {
  Refresh();
  Block();
  ASSERT_EQ(player.GetSequencer().GetSamplesPerTick(), 57);
  // Zero, negative, infinite and NaN tempos give no usable spacing, so the last good value of 57
  // has to survive each of them. Run spaces its ticks independently of tempo and can go on feeding
  // blocks.
  for (const float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()}) {
    tempo = bad;
    Block();
    EXPECT_EQ(player.GetSequencer().GetSamplesPerTick(), 57) << bad;
  }
  tempo = 4.0f;
  Block();
  // 44100 / (4 * 384) = 28.71, cut to 28.
  EXPECT_EQ(player.GetSequencer().GetSamplesPerTick(), 28);
}

TEST_F(EventPlayerTest, StateLayoutsDecodeWithFourFourWhereNoneIsGiven) {
  AddNotes(0, {{0, 60, 0, 0, 1, 1.0f}});
  player.AddPattern();
  player.SetGrid(24);
  player.SetSignature(3, 8);
  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder encoder(state);
  player.GetSequencer().OnEncode(encoder);
  ASSERT_EQ(state[0], 1u);
  // The current layout has a head of seven bytes. What follows it is the pattern data, which is
  // joined to each head below, so the cases differ in the head alone.
  const Vantor::ArrayViewOfType<const unsigned char> patterns{state.GetData() + 7, state.GetSize() - 7};
  struct Case {
    const char* what;
    std::vector<unsigned char> head;
    unsigned int grid;
    std::uint16_t signature;
  };
  // The first byte tells the layouts apart: 1 for the seven-byte head, 0 for the older one of four
  // bytes, which has neither grid nor signature and yields 96 and four four. Signatures are packed
  // with the beats in the low byte, so 3/8 is 3 | 8 << 8.
  const Case cases[] = {
      {"the current layout", {state.GetData(), state.GetData() + 7}, 24, 3 | 8 << 8},
      {"signature bytes 4 and 0", {1, 0, 24, 0, 4, 0, 0}, 24, 4 | 4 << 8},
      {"the older layout", {0, 0, 0, 0}, 96, 4 | 4 << 8},
  };
  for (const Case& c : cases) {
    player.GetSequencer().Reset();
    // 48 is none of the expected grids, so a decoder that left the grid untouched would show up.
    player.SetGrid(48);
    std::vector<unsigned char> bytes = c.head;
    bytes.insert(bytes.end(), patterns.GetData(), patterns.GetData() + patterns.GetSize());
    Vantor::Data::Decoder decoder({bytes.data(), static_cast<unsigned int>(bytes.size())});
    player.GetSequencer().OnDecode(1, decoder, false);
    // Reaching the end exactly shows that the head was read with the right size; one byte more or
    // less would shift the pattern data.
    EXPECT_TRUE(decoder.AtEnd()) << c.what;
    EXPECT_EQ(player.GetGrid(), c.grid) << c.what;
    EXPECT_EQ(player.GetSignature(), c.signature) << c.what;
    EXPECT_EQ(player.GetNumPattern(), 2u) << c.what;
    EXPECT_EQ(player.GetPattern(0).GetEvents().GetSize(), 1u) << c.what;
  }
}

TEST_F(EventPlayerTest, ThruAndSongModeSurviveTheState) {
  player.EnableEventsThru(true);
  player.EnableSongMode(true);
  Vantor::Array<unsigned char> state;
  Vantor::Data::Encoder encoder(state);
  player.GetSequencer().OnEncode(encoder);
  // Both are switched off after encoding, so finding them on again can come only from the decoded
  // state.
  player.EnableEventsThru(false);
  player.EnableSongMode(false);
  Vantor::Data::Decoder decoder(state.GetView());
  player.GetSequencer().OnDecode(1, decoder, false);
  EXPECT_TRUE(player.EventsThruEnabled());
  EXPECT_TRUE(player.SongModeEnabled());
}

TEST_F(EventPlayerTest, RefreshWithUnchangedFlagsKeepsFunctionAndData) {
  Refresh();
  const iComponent::ProcessFn first = function;
  const Vantor::Object* firstData = data.Get();
  Refresh();
  EXPECT_EQ(function, first);
  EXPECT_EQ(data.Get(), firstData);
  // SetFlags clears the other flags as well, and the new set selects another function.
  SetFlags(EventPlayer::kThru);
  EXPECT_NE(function, first);
}

/// A folder of its own for files the player imports or exports.
class PlayerFileTest : public EventPlayerTest {
 protected:
  PlayerFileTest() {
    char pattern[] = "/tmp/kerf-player-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
  }
  // Runs even when an ASSERT ends a test early, so the folder does not stay behind.
  ~PlayerFileTest() override { std::filesystem::remove_all(folder); }

  std::string Write(const std::string& name, Vantor::ArrayViewOfType<const unsigned char> bytes) const {
    const std::string path = folder + "/" + name;
    // The temporary stream is closed when the statement ends, so the returned path names a
    // finished file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
    return path;
  }
  bool Import(const std::string& path, std::wstring& error) {
    Vantor::WString text;
    // The path is widened character by character, which suits the ASCII names used here. The
    // result and the error text are separate: an import can succeed and still leave a message.
    const bool imported = player.OnImport(Vantor::WString(std::wstring(path.begin(), path.end()).c_str()), text);
    error = Text(text);
    return imported;
  }

  std::string folder;
};

TEST_F(PlayerFileTest, TheExportIsPatternZeroAndReadsBackThroughMidicsvAndMido) {
  AddNotes(0, {{0, 60, 0, 0, 384, 1.0f}, {0, 64, 0, 768, 192, 0.5f}});
  player.AddPattern();
  player.AddPattern();
  AddNotes(2, {{0, 70, 0, 0, 10, 1.0f}});
  // Selecting pattern 2 shows that the export ignores the selection; its note 70 must not turn up
  // in the file.
  player.SetCurrent(2);
  const Vantor::Array<unsigned char> file = PackMidiFile(384, player.ExportMidiSequence());
  const std::string path = Write("export.mid", file.GetView());
  const std::string csv = ORV::Testing::RunTool("midicsv " + path);
  for (const char* line : {"1, 0, Note_on_c, 0, 60, 127", "1, 384, Note_off_c, 0, 60, 0",
                           "1, 768, Note_on_c, 0, 64, 63", "1, 960, Note_off_c, 0, 64, 0"})
    EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
  EXPECT_EQ(csv.find(", 70, "), std::string::npos) << csv;
  const std::string notes = ORV::Testing::RunTool(
      "/usr/bin/python3 -c \"import mido; print([(m.type, m.note, m.time) for m in mido.MidiFile('" + path +
      "').tracks[0] if m.type.startswith('note')])\"");
  // mido gives the time since the previous message: note 64 starts at 768, which is 384 after the
  // end at 384, and ends 960 - 768 = 192 later.
  EXPECT_EQ(notes, "[('note_on', 60, 0), ('note_off', 60, 384), ('note_on', 64, 384), ('note_off', 64, 192)]\n");
}

TEST_F(PlayerFileTest, OnImportTakesAMidoFileAndReportsDamageOrNothingImported) {
  // The upper-case extension is deliberate: it has to be accepted like the lower-case one.
  const std::string made = folder + "/made.MID";
  ORV::Testing::RunTool(
      "/usr/bin/python3 -c \"import mido; f = mido.MidiFile(ticks_per_beat=96); t = mido.MidiTrack(); "
      "f.tracks.append(t); t.append(mido.Message('note_on', note=0, velocity=100, time=0)); "
      "t.append(mido.Message('note_off', note=0, time=96)); t.append(mido.Message('note_on', note=62, velocity=64, "
      "time=0)); t.append(mido.Message('note_off', note=62, time=48)); f.save('" + made + "')\"");
  std::wstring error;
  ASSERT_TRUE(Import(made, error)) << Narrow(error);
  EXPECT_EQ(error, L"");
  const auto& events = player.GetPattern(0).GetEvents();
  ASSERT_EQ(events.GetSize(), 2u);
  EXPECT_EQ(events[0].value.note, 0u) << "note 0 under running status is data";
  EXPECT_EQ(events[0].value.length, 384u) << "96 ticks per quarter rescaled to 384";
  // The second note starts at tick 96 of the file, and 96 * 384 / 96 = 384.
  EXPECT_EQ(events[1].key, 384u);

  // A track cut short keeps its earlier notes and says where it stopped.
  const std::vector<unsigned char> whole(std::istreambuf_iterator<char>(std::ifstream(made, std::ios::binary).rdbuf()), {});
  // Six bytes take away the four of the end-of-track event and the last two of the final note-off.
  // Note 62 is then never ended, so just note 0 is imported.
  const std::string cut = Write("cut.mid", {whole.data(), static_cast<unsigned int>(whole.size() - 6)});
  player.GetSequencer().Reset();
  ASSERT_TRUE(Import(cut, error));
  EXPECT_NE(error.find(L"Track 1"), std::wstring::npos) << Narrow(error);
  EXPECT_EQ(player.GetPattern(0).GetEvents().GetSize(), 1u);

  const unsigned char garbage[] = "not a MIDI file at all";
  EXPECT_FALSE(Import(Write("garbage.mid", {garbage, sizeof garbage}), error));
  EXPECT_NE(error.find(L"Not a Standard MIDI File"), std::wstring::npos);
  // A well-formed file without notes is refused too, and a message says so.
  const Vantor::Array<unsigned char> empty = PackMidiFile(384, TimedMessages());
  EXPECT_FALSE(Import(Write("empty.mid", empty.GetView()), error)) << "nothing imported";
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(Import(Write("notes.txt", empty.GetView()), error)) << "another extension";
}

TEST_F(RecordingPlayerTest, RecordingBlocksAllocateNothingAndLockNothing) {
  FillPattern();
  // Gives the recorder a complete note in each block, so both the start and the end of a recording
  // are exercised while counting.
  extra = {Control(Nodal::kEventTypeControlTrigger, 100, 9, 40), Control(Nodal::kEventTypeControlRelease, 300, 9, 40)};
  for (std::uint8_t flags = 0; flags < 16; ++flags) {
    if (!(flags & EventPlayer::kRecording)) continue;
    if (flags & EventPlayer::kQueued) player.PlayNote(30, 1.0f);
    ExpectBlocksAllocateNothing(flags);
  }
}

// Twelve notes make 24 events. Eight are dropped, so the 16 kept are the on and off pairs of notes
// 0 to 7.
TEST_F(RecordingPlayerTest, AFullRingDropsTheNewEventsAndKeepsTheOldest) {
  // Newer events used to overwrite unread slots, losing notes and filing others twice.
  player.StartRecording(0);
  Refresh();
  ASSERT_TRUE(player.IsRecording());
  Feed([&](Nodal::EventStream& stream) {
    stream.Insert(Nodal::ClockEvent::Make(0, Vantor::Key32(), 2.0f, 0));
    for (std::uint16_t note = 0; note < 12; ++note) {
      stream.Insert(Control(Nodal::kEventTypeControlTrigger, static_cast<std::uint16_t>(1 + note * 2), note + 1, note));
      stream.Insert(Control(Nodal::kEventTypeControlRelease, static_cast<std::uint16_t>(2 + note * 2), note + 1, note));
    }
  });
  EXPECT_EQ(player.GetSequencer().GetDroppedRecords(), 8u);
  // Recorded events wait in the ring until this call files them in the pattern as an undoable
  // step.
  player.GetSequencer().OnClock();
  const auto& events = player.GetPattern(0).GetEvents();
  ASSERT_EQ(events.GetSize(), 8u);
  std::vector<unsigned int> notes;
  for (const auto& entry : events) notes.push_back(entry.value.note);
  // The eight notes share tick 0, where order depends on when each was added, so they are sorted
  // before comparing.
  std::sort(notes.begin(), notes.end());
  EXPECT_EQ(notes, (std::vector<unsigned int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()))),
            L"Record Event");
}

// The release comes at tick 10, before the start at 1000, so off minus on would be negative. The
// note takes the full 1536 ticks and not the 546 that passed across the wrap. Id 4 was never
// triggered, so its release adds nothing.
TEST_F(RecordingPlayerTest, AWrappedNoteTakesThePatternLengthAndAnUnopenedOffIsIgnored) {
  player.StartRecording(0);
  Refresh();
  Feed([&](Nodal::EventStream& stream) {
    stream.Insert(Nodal::ClockEvent::Make(0, Vantor::Key32(), 2.0f, 1000));
    stream.Insert(Control(Nodal::kEventTypeControlTrigger, 5, 3, 50));
    stream.Insert(Control(Nodal::kEventTypeControlRelease, 6, 4, 51));
  });
  Feed([&](Nodal::EventStream& stream) {
    stream.Insert(Nodal::ClockEvent::Make(0, Vantor::Key32(), 2.0f, 10));
    stream.Insert(Control(Nodal::kEventTypeControlRelease, 5, 3, 50));
  });
  player.GetSequencer().OnClock();
  const auto& events = player.GetPattern(0).GetEvents();
  ASSERT_EQ(events.GetSize(), 1u);
  EXPECT_EQ(events[0].value.note, 50u);
  EXPECT_EQ(events[0].key, 1000u);
  EXPECT_EQ(events[0].value.length, 1536u);
}

}  // namespace
}  // namespace Plexa::Engine
