/*
 * Checks the pattern an event player plays from: how its events are ordered and replaced, and how
 * it turns into and back from timed MIDI messages and its own byte encoding. Small builders make
 * the events and message sequences, and Notes reduces a pattern to tick and note pairs so that one
 * expectation can compare the order. One case also writes an export to disk and reads it with
 * midicsv and a Python script using mido, so these tools must be installed where the tests run.
 */
#include "instrument/engine/EventPlayerPattern.h"

#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace Plexa::Engine {
namespace {

using Pattern = EventPlayerPattern;
using Event = EventPlayerEvent;

Event Note(std::uint8_t note, std::uint32_t position, std::uint32_t length = 1, float velocity = 1.0f) {
  Event event;
  event.note = note;
  event.position = position;
  event.length = length;
  event.velocity = velocity;
  return event;
}

// Messages are appended in the order written, which matters where a note turns on and off at one
// tick.
TimedMessages Sequence(std::initializer_list<std::pair<unsigned int, std::vector<unsigned int>>> entries) {
  TimedMessages sequence;
  for (const auto& [tick, messages] : entries)
    for (const unsigned int message : messages) sequence.Retrieve(tick).Append(message);
  return sequence;
}

// Packs a channel 0 message with the status in the lowest byte, then the note, then the velocity:
// On(60, 100) is 0x90 | 0x3C00 | 0x640000 = 0x643C90.
constexpr unsigned int On(unsigned int note, unsigned int velocity) { return 0x90 | note << 8 | velocity << 16; }
constexpr unsigned int Off(unsigned int note) { return 0x80 | note << 8; }

// Keeps the stored order, so comparing two results also compares how notes sharing a tick are
// arranged.
std::vector<std::pair<unsigned int, unsigned int>> Notes(const Pattern& pattern) {
  std::vector<std::pair<unsigned int, unsigned int>> notes;
  for (const auto& entry : pattern.GetEvents()) notes.emplace_back(entry.key, entry.value.note);
  return notes;
}

TEST(EventPlayerPattern, ANewPatternIsOneEmptyBar) {
  const Pattern pattern;
  EXPECT_EQ(pattern.GetLength(), 1536u);
  EXPECT_TRUE(pattern.GetEvents().Empty());
  EXPECT_EQ(Event().length, 1u);
}

// The second note 60 at tick 96 replaces the first, so its length reads 20 and not 10. Note 62 is
// added later at that tick and therefore stands ahead of it.
TEST(EventPlayerPattern, OneEventPerTickAndNoteTheNewestFirst) {
  Pattern pattern;
  pattern.AddEvent(Note(60, 96, 10));
  pattern.AddEvent(Note(60, 96, 20));
  pattern.AddEvent(Note(62, 96));
  pattern.AddEvent(Note(60, 0));
  using Notes_ = std::vector<std::pair<unsigned int, unsigned int>>;
  EXPECT_EQ(Notes(pattern), (Notes_{{0, 60}, {96, 62}, {96, 60}}));
  EXPECT_EQ(pattern.GetEvents()[2].value.length, 20u);
  // The range is half open: tick 96 holds indices 1 and 2, so end is 3.
  const Pattern::Range range = pattern.GetEventsAtPosition(96);
  EXPECT_EQ(range.first, 1u);
  EXPECT_EQ(range.end, 3u);
  // A length of 0 is raised to 1 rather than stored.
  pattern.SetLength(0);
  EXPECT_EQ(pattern.GetLength(), 1u);
}

// The length is rounded up to whole bars and is one bar at least: a note ending at 1536 fits one
// bar, one ending at 1537 needs two. Notes without a later end yield no event.
TEST(EventPlayerPattern, ImportLengthsAreWholeBars) {
  struct Case {
    const char* what;
    TimedMessages sequence;
    unsigned int length;
    unsigned int events;
  };
  const Case cases[] = {
      {"ends on the bar", Sequence({{0, {On(60, 100)}}, {1536, {Off(60)}}}), 1536, 1},
      {"one tick past it", Sequence({{0, {On(60, 100)}}, {1537, {Off(60)}}}), 3072, 1},
      {"empty", TimedMessages(), 1536, 0},
      {"on and off at one tick", Sequence({{10, {On(60, 100), Off(60)}}}), 1536, 0},
      {"a note-on of velocity 0 ends the note", Sequence({{0, {On(61, 90)}}, {5, {On(61, 0)}}}), 1536, 1},
      {"an unmatched note-off and a note left open", Sequence({{0, {Off(64), On(65, 1)}}}), 1536, 0},
  };
  for (const Case& c : cases) {
    // With 384 ticks per quarter a bar of four quarters is 4 * 384 = 1536 ticks.
    const Pattern pattern = Pattern::FromMidiSequence(c.sequence, 384);
    EXPECT_EQ(pattern.GetLength(), c.length) << c.what;
    EXPECT_EQ(pattern.GetEvents().GetSize(), c.events) << c.what;
  }
  const Pattern full = Pattern::FromMidiSequence(Sequence({{0, {On(60, 127)}}, {384, {Off(60)}}}), 384);
  EXPECT_EQ(full.GetEvents()[0].value.velocity, 1.0f);
  EXPECT_EQ(full.GetEvents()[0].value.length, 384u);
}

// Velocity is scaled by 127 and cut, not rounded: 0.5 gives 63.5 and goes out as 63.
TEST(EventPlayerPattern, ExportWritesNoteOnAndOffWithTruncatedVelocity) {
  Pattern pattern;
  pattern.AddEvent(Note(60, 0, 384, 1.0f));
  pattern.AddEvent(Note(62, 100, 0, 0.5f));
  const TimedMessages sequence = pattern.ToMidiSequence();
  // Three ticks carry messages: 0 turns note 60 on, 100 holds both messages of note 62, and 384
  // turns note 60 off.
  ASSERT_EQ(sequence.GetSize(), 3u);
  EXPECT_EQ(sequence[0].value[0], 0x90u | 60 << 8 | 127 << 16 | 3u << 24);
  ASSERT_EQ(sequence[1].value.GetSize(), 2u) << "a note of length 0 turns on and off at one tick";
  EXPECT_EQ(sequence[1].value[0], 0x90u | 62 << 8 | 63 << 16 | 3u << 24);
  EXPECT_EQ(sequence[1].value[1], 0x80u | 62 << 8 | 3u << 24);
  EXPECT_EQ(sequence[2].key, 384u);
  EXPECT_TRUE(Pattern().ToMidiSequence().Empty());
}

TEST(EventPlayerPattern, AnExportReadsBackThroughMidicsvAndMido) {
  Pattern pattern;
  pattern.AddEvent(Note(60, 0, 384, 1.0f));
  pattern.AddEvent(Note(64, 768, 192, 0.5f));
  const Vantor::Array<unsigned char> file = PackMidiFile(384, pattern.ToMidiSequence());
  // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char folder[] = "/tmp/kerf-pattern-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/export.mid";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // tools open it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
  const std::string csv = ORV::Testing::RunTool("midicsv " + path);
  for (const char* line : {"1, 0, Note_on_c, 0, 60, 127", "1, 384, Note_off_c, 0, 60, 0",
                           "1, 768, Note_on_c, 0, 64, 63", "1, 960, Note_off_c, 0, 64, 0"})
    EXPECT_NE(csv.find(line), std::string::npos) << line << "\n" << csv;
  // mido also reports a note-on of velocity 0 as note_on, so a count of 2 shows that both notes
  // end with real note-offs.
  const std::string notes = ORV::Testing::RunTool(
      "/usr/bin/python3 -c \"import mido; print(sum(1 for m in mido.MidiFile('" + path +
      "') if m.type == 'note_on'))\"");
  EXPECT_EQ(notes, "2\n");
  std::filesystem::remove_all(folder);
}

TEST(EventPlayerPattern, TheEncodingReadsBackSortedAndDamageFailsTheDecoder) {
  Pattern pattern;
  pattern.SetName(L"Verse");
  pattern.SetLength(3072);
  pattern.AddEvent(Note(60, 0));
  pattern.AddEvent(Note(61, 700, 5, 0.25f));
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  pattern.Encode(encoder);
  // The sum is 64 bytes. The count sits in bytes 20 to 23 and the two events of 20 bytes start at
  // 24 and 44; the edits below rely on these offsets, which move if the name changes length.
  ASSERT_EQ(bytes.GetSize(), 4u + 10 + 2 + 4 + 4 + 2 * 20);

  Pattern back;
  Vantor::Data::Decoder decoder(bytes.GetView());
  back.Decode(decoder);
  EXPECT_FALSE(decoder.IsFailed());
  EXPECT_TRUE(back.GetName() == Vantor::WStringView(L"Verse"));
  EXPECT_EQ(back.GetLength(), 3072u);
  EXPECT_EQ(Notes(back), Notes(pattern));

  // The events stored the other way round come back in tick order.
  Vantor::Array<unsigned char> swapped(bytes);
  // Both copies read from bytes and not from swapped, so neither event is overwritten before it
  // has been moved.
  std::copy(bytes.begin() + 24, bytes.begin() + 44, swapped.begin() + 44);
  std::copy(bytes.begin() + 44, bytes.begin() + 64, swapped.begin() + 24);
  Vantor::Data::Decoder again(swapped.GetView());
  back.Decode(again);
  EXPECT_EQ(Notes(back), Notes(pattern));

  // A count the data cannot hold fails before anything is reserved.
  Vantor::Array<unsigned char> damaged(bytes);
  // Four bytes of 0xFF make the count 4294967295 while two events follow.
  damaged[20] = damaged[21] = damaged[22] = damaged[23] = 0xFF;
  Vantor::Data::Decoder broken(damaged.GetView());
  back.Decode(broken);
  EXPECT_TRUE(broken.IsFailed());
}

TEST(EventPlayerPattern, NotesOfOneTickKeepTheirOrderThroughTheEncoding) {
  // Reading used to insert each note first among its tick's, so every load
  // reversed the order in which one tick's notes go out.
  Pattern pattern;
  pattern.AddEvent(Note(60, 96));
  pattern.AddEvent(Note(62, 96));
  pattern.AddEvent(Note(64, 96));
  pattern.AddEvent(Note(50, 0));
  Pattern back;
  // The second round encodes what the first one decoded, so back is both source and target. At
  // tick 96 the order has to stay 64, 62, 60, the newest first, in both rounds.
  for (int round = 0; round < 2; ++round) {
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    (round ? back : pattern).Encode(encoder);
    Vantor::Data::Decoder decoder(bytes.GetView());
    back.Decode(decoder);
    EXPECT_EQ(Notes(back), Notes(pattern)) << round;
  }
}

}  // namespace
}  // namespace Plexa::Engine
