/*
 * Checks PackMidiFile and UnpackMidiFile against hand-written bytes and against three independent
 * tools: midicsv, csvmidi and Python's mido. The small builders at the top make message words,
 * sequences and raw chunks; the writing tests pack a sequence and inspect its bytes, while the
 * reading tests join chunks into a file, unpack it and compare flattened (tick, message) pairs and
 * the MidiFileReport. Messages go in with a byte count in bits 24-31 and come back without one,
 * which is why expected values on the reading side lack Counted. Offsets in the expectations count
 * from the start of the file, where a plain header takes 14 bytes and a chunk header 8, so the
 * first track's events begin at byte 22. Tests that need files or tools share a temporary folder
 * made by the fixture.
 */
#include "instrument/engine/MidiFile.h"

#include "framework/core/UTF8.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace Plexa {
namespace {

using Vantor::Array;
using Bytes = std::vector<unsigned char>;
using ORV::Testing::RunTool;

/// Debian's python3, where python3-mido lives (a python3 earlier on the path may lack it).
constexpr const char* kPython = "/usr/bin/python3";

// Puts the status in the low byte, the note in bits 8-15 and the velocity in bits 16-23, so
// NoteOn(60, 127) is 0x7F3C90. Bits 24-31 stay 0: that is the form the reader returns, and Counted
// must be applied before such a word can be packed.
constexpr unsigned int NoteOn(unsigned int note, unsigned int velocity, unsigned int channel = 0) {
  return (0x90 | channel) | note << 8 | velocity << 16;
}
// Leaves the velocity byte at 0, so NoteOff(60) is 0x3C80 and is still a three-byte message once
// counted.
constexpr unsigned int NoteOff(unsigned int note, unsigned int channel = 0) { return (0x80 | channel) | note << 8; }
/// message as the framework keeps its own: with its byte count.
constexpr unsigned int Counted(unsigned int message, unsigned int count = 3) { return message | count << 24; }

// Builds a sequence from (tick, messages) pairs, keeping the messages of a tick in the order
// given.
TimedMessages Sequence(std::initializer_list<std::pair<unsigned int, std::vector<unsigned int>>> entries) {
  TimedMessages sequence;
  for (const auto& [tick, messages] : entries) {
    // Retrieve runs even when the tick's list is empty; this is how the delta test gets an entry
    // that holds no messages.
    Array<unsigned int>& at = sequence.Retrieve(tick);
    for (const unsigned int message : messages) at.Append(message);
  }
  return sequence;
}

/// (tick, message) in sequence order: what a comparison needs to see.
std::vector<std::pair<unsigned int, unsigned int>> Flatten(const TimedMessages& sequence) {
  std::vector<std::pair<unsigned int, unsigned int>> flat;
  // An entry without messages adds no pair, so two sequences that differ only in empty entries
  // compare equal.
  for (const TimedMessages::Item& entry : sequence)
    for (const unsigned int message : entry.value) flat.emplace_back(entry.key, message);
  return flat;
}

Bytes ToBytes(const Array<unsigned char>& bytes) { return Bytes(bytes.begin(), bytes.end()); }

// Writes the lowest size bytes of value, highest first: 384 in two bytes gives 0x01, then 0x80.
// Higher bits are dropped. size must not exceed 4, since a shift by 32 or more is undefined for a
// 32-bit value.
void AppendBig(Bytes& bytes, unsigned int value, unsigned int size) {
  while (size-- > 0) bytes.push_back(static_cast<unsigned char>(value >> (8 * size)));
}

/// A file header: "MThd", length, format, track count, division, and
/// length - 6 zero bytes when the length is longer than 6.
Bytes Header(unsigned int tracks, unsigned int division, unsigned int length = 6, unsigned int format = 1) {
  // The length field lies at byte 4, the format at 8, the track count at 10 and the division at
  // 12. The damage cases name these offsets when they expect a fault in the header.
  Bytes bytes{'M', 'T', 'h', 'd'};
  AppendBig(bytes, length, 4);
  AppendBig(bytes, format, 2);
  AppendBig(bytes, tracks, 2);
  AppendBig(bytes, division, 2);
  // A length of 64 or more gets no padding, so 0xFFFFFFF0 yields a header that claims far more
  // than the file holds instead of a huge allocation. A length below 6 changes the field alone;
  // the six bytes of format, tracks and division are still written.
  if (length > 6 && length < 64) bytes.insert(bytes.end(), length - 6, 0);
  return bytes;
}

/// A chunk holding events; its length field says length, or the events' size.
Bytes Chunk(const Bytes& events, const char* identifier = "MTrk", long long length = -1) {
  Bytes bytes(identifier, identifier + 4);
  // A negative length stands for the events' own size. The parameter is a long long so that
  // 0xFFFFFFFF remains a positive length that a test can ask for and is not mistaken for -1.
  AppendBig(bytes, length < 0 ? static_cast<unsigned int>(events.size()) : static_cast<unsigned int>(length), 4);
  bytes.insert(bytes.end(), events.begin(), events.end());
  return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

/// Reads bytes from a block of exactly their size, so that AddressSanitizer
/// catches a read past the end.
Array<TimedMessages> Unpack(const Bytes& bytes, unsigned int target, MidiFileReport& report) {
  // The block is released on return, so a result that still pointed into the input would show up
  // under AddressSanitizer as well.
  std::unique_ptr<unsigned char[]> exact(new unsigned char[bytes.size()]);
  std::copy(bytes.begin(), bytes.end(), exact.get());
  return UnpackMidiFile({exact.get(), static_cast<unsigned int>(bytes.size())}, target, report);
}

// Converts a report's text to UTF-8 for std::string searches and failure messages, copying by size
// and not relying on a terminator.
std::string Narrow(const Vantor::WString& text) {
  Vantor::CString utf8;
  Vantor::EncodeUTF8(text.GetView(), utf8);
  return std::string(utf8.GetData(), utf8.GetSize());
}

// Used to add up large deltas: one delta holds at most 2^28 - 1, so passing 32 bits takes a run of
// events.
Bytes Repeat(const Bytes& bytes, unsigned int times) {
  Bytes repeated;
  for (unsigned int i = 0; i < times; ++i) repeated.insert(repeated.end(), bytes.begin(), bytes.end());
  return repeated;
}

// Gives a test its own folder under /tmp and helpers that write, read and run tools in it.
// GoogleTest constructs a new fixture for each test, so no files carry over from one test to the
// next.
class MidiFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal. Afterwards it holds the real path.
    char pattern[] = "/tmp/kerf-midi-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Set only after the folder exists. If mkdtemp fails, the assertion leaves SetUp early and
    // mFolder stays empty, so TearDown has no folder to remove.
    mFolder = std::string(pattern) + "/";
  }
  void TearDown() override {
    // The overload taking an error code does not throw on file system errors, so a failed clean-up
    // does not turn into a test failure.
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  std::string Write(const std::string& name, const Bytes& bytes) const {
    const std::string path = mFolder + name;
    // The stream is a temporary that is destroyed at the end of the statement, which flushes and
    // closes the file before the returned path reaches a tool.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
  }
  /// Runs a python3 program with mido over arguments; what it printed.
  std::string RunPython(const char* program, const std::string& arguments) const {
    // The script is closed at the end of this statement, before python3 opens it. A second call in
    // the same test overwrites program.py, which works because the earlier run has already
    // returned its output.
    std::ofstream(mFolder + "program.py") << program;
    return RunTool(std::string(kPython) + " " + mFolder + "program.py " + arguments);
  }
  Bytes Read(const std::string& name) const {
    // A file that could not be opened gives empty bytes and no error here; a failed tool run
    // therefore shows up in the caller's later checks.
    std::ifstream file(mFolder + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // Ends in a slash, because paths are made by plain concatenation, also in the mido script that
  // saves to folder + name.
  std::string mFolder;
};

// Writing.

TEST_F(MidiFileTest, AnEmptySequencePacksToTheTwentySixBytesOfAnEmptyTrack) {
  // A 14-byte header (length 6, format 0, one track, division 0x0180 = 384), then "MTrk", a length
  // of 4 and the end-of-track event at delta 0: 14 + 8 + 4 = 26 bytes.
  const Bytes expected{0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x01,
                       0x80, 0x4D, 0x54, 0x72, 0x6B, 0x00, 0x00, 0x00, 0x04, 0x00, 0xFF, 0x2F, 0x00};
  EXPECT_EQ(ToBytes(PackMidiFile(384, TimedMessages())), expected);
}

TEST_F(MidiFileTest, ANoteOnAndOffReadBackByMidicsv) {
  const Array<unsigned char> file =
      PackMidiFile(384, Sequence({{0, {Counted(NoteOn(60, 127))}}, {384, {Counted(NoteOff(60))}}}));
  // Skips the 14-byte file header and the 8-byte chunk header.
  const Bytes events(file.begin() + 22, file.end());
  // The delta of 384 is a variable-length quantity: 384 = 3 * 128 + 0, so it takes the bytes 0x83
  // (3 with the continuation bit) and 0x00.
  EXPECT_EQ(events, (Bytes{0x00, 0x90, 60, 127, 0x83, 0x00, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}));

  // A second opinion from a separate reader, so an error shared by this project's writer and
  // reader cannot hide. midicsv puts the header on a row for track 0 and numbers real tracks from
  // 1.
  const std::string csv = RunTool("midicsv " + Write("note.mid", ToBytes(file)));
  EXPECT_NE(csv.find("0, 0, Header, 0, 1, 384"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1, 0, Note_on_c, 0, 60, 127"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1, 384, Note_off_c, 0, 60, 0"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1, 384, End_track"), std::string::npos) << csv;
}

// An entry without messages must not move the point deltas count from. With messages at 0 and 192
// and an empty entry at 96, the second delta is 192, written as 0x81 0x40 (1 * 128 + 64); counting
// from 96 would write 0x60 and place the note-off too early.
TEST_F(MidiFileTest, DeltasCountFromTheLastTickThatWroteAMessage) {
  struct Case {
    const char* what;
    TimedMessages sequence;
    Bytes events;
  };
  // The count in the top byte decides how many bytes are written: two here for status and program,
  // and one for the clock message below, which has no data bytes.
  const unsigned int program = Counted(0xC0 | 5 << 8, 2);
  const unsigned int clock = Counted(0xF8, 1);
  const Case cases[] = {
      {"three messages at one tick",
       Sequence({{10, {Counted(NoteOn(60, 1)), Counted(NoteOn(64, 2)), Counted(NoteOn(67, 3))}}}),
       {10, 0x90, 60, 1, 0, 0x90, 64, 2, 0, 0x90, 67, 3}},
      {"an empty entry between two", Sequence({{0, {Counted(NoteOn(60, 1))}}, {96, {}}, {192, {Counted(NoteOff(60))}}}),
       {0, 0x90, 60, 1, 0x81, 0x40, 0x80, 60, 0}},
      {"two-byte and one-byte messages", Sequence({{0, {program}}, {1, {clock}}}), {0, 0xC0, 5, 1, 0xF8}},
      {"the longest delta", Sequence({{(1u << 28) - 1, {clock}}}), {0xFF, 0xFF, 0xFF, 0x7F, 0xF8}},
  };
  for (const Case& c : cases) {
    const Array<unsigned char> file = PackMidiFile(96, c.sequence);
    // A failed pack returns an empty array, and the lines below index up to byte 21 and slice from
    // 22, so the case must stop here when the result is shorter than an empty track's file.
    ASSERT_GE(file.GetSize(), 26u) << c.what;
    Bytes events(c.events);
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    EXPECT_EQ(Bytes(file.begin() + 22, file.end()), events) << c.what;
    // Bytes 18-21 are the chunk's big-endian length, which includes the four bytes of
    // end-of-track: the first case has 12 bytes of messages and so a length of 16.
    EXPECT_EQ((file[18] << 24 | file[19] << 16 | file[20] << 8 | file[21]), static_cast<int>(events.size())) << c.what;
  }
}

// The writer was left to emit whatever bits 24-31 and the delta gave; a
// count of 0 or above 3 or a delta beyond four bytes made a file no reader
// could follow. The pack now fails instead.
TEST_F(MidiFileTest, APackThatCannotHoldAMessageFailsRatherThanWriteAMalformedFile) {
  struct Case {
    const char* what;
    TimedMessages sequence;
  };
  // A bare NoteOn or NoteOff has a count of 0. A delta of 2^28 needs a fifth group of seven bits,
  // one more than the 2^28 - 1 that the previous test packs. The last case shows that the limit
  // applies to the delta and not to the first tick: 7 + 2^28 follows a message at 7.
  const Case cases[] = {
      {"no bytes", Sequence({{0, {NoteOn(60, 1)}}})},
      {"four bytes", Sequence({{0, {Counted(NoteOn(60, 1), 4)}}})},
      {"255 bytes", Sequence({{0, {Counted(NoteOn(60, 1), 255)}}})},
      {"a bad message after good ones", Sequence({{0, {Counted(NoteOn(60, 1))}}, {5, {NoteOff(60)}}})},
      {"a delta of 2^28", Sequence({{1u << 28, {Counted(NoteOn(60, 1))}}})},
      {"a delta of 2^28 after a message",
       Sequence({{7, {Counted(NoteOn(60, 1))}}, {7 + (1u << 28), {Counted(NoteOff(60))}}})},
  };
  // The result is empty even when good messages precede the bad one, so a caller gets either a
  // complete file or nothing.
  for (const Case& c : cases) EXPECT_TRUE(PackMidiFile(384, c.sequence).Empty()) << c.what;
}

// Reading.

TEST_F(MidiFileTest, AFormatOneFileOfCsvmidiReadsChannelFirstWithTicksRescaled) {
  // Track 1 holds only meta events, and the track with channel 1 comes before the one with channel
  // 0, so both the dropping of message-free tracks and the channel-first order are visible in the
  // result.
  std::ofstream(mFolder + "three.csv") << "0, 0, Header, 1, 3, 96\n"
                                          "1, 0, Start_track\n"
                                          "1, 0, Title_t, \"meta only\"\n"
                                          "1, 0, Tempo, 500000\n"
                                          "1, 0, End_track\n"
                                          "2, 0, Start_track\n"
                                          "2, 0, Note_on_c, 1, 62, 90\n"
                                          "2, 48, Note_off_c, 1, 62, 0\n"
                                          "2, 96, End_track\n"
                                          "3, 0, Start_track\n"
                                          "3, 24, Note_on_c, 0, 60, 100\n"
                                          "3, 72, Note_off_c, 0, 60, 0\n"
                                          "3, 96, End_track\n"
                                          "0, 0, End_of_file\n";
  RunTool("csvmidi " + mFolder + "three.csv " + mFolder + "three.mid");
  MidiFileReport report;
  const Array<TimedMessages> sequences = Unpack(Read("three.mid"), 384, report);
  EXPECT_TRUE(report.IsWhole()) << Narrow(report.Describe());
  EXPECT_EQ(report.division, 96u);
  EXPECT_EQ(report.tracks, 3u);
  // Three tracks give two sequences, because the first has no channel messages, although
  // report.tracks still counts it.
  ASSERT_EQ(sequences.GetSize(), 2u);
  using Flat = std::vector<std::pair<unsigned int, unsigned int>>;
  // Going from division 96 to 384 multiplies ticks by 4: 24 becomes 96 and 72 becomes 288, and in
  // the other sequence 48 becomes 192.
  EXPECT_EQ(Flatten(sequences[0]), (Flat{{96, NoteOn(60, 100)}, {288, NoteOff(60)}}));
  EXPECT_EQ(Flatten(sequences[1]), (Flat{{0, NoteOn(62, 90, 1)}, {192, NoteOff(62, 1)}}));
  // sources runs parallel to the sequences: entry i names the channel and the zero-based track
  // that sequence i came from. Channel 0 from track 2 therefore precedes channel 1 from track 1.
  ASSERT_EQ(report.sources.GetSize(), 2u);
  EXPECT_EQ(report.sources[0].channel, 0u);
  EXPECT_EQ(report.sources[0].track, 2u);
  EXPECT_EQ(report.sources[1].channel, 1u);
  EXPECT_EQ(report.sources[1].track, 1u);
}

TEST_F(MidiFileTest, EventsReadAsTheirStatusSays) {
  struct Case {
    const char* what;
    Bytes events;
    std::vector<std::pair<unsigned int, unsigned int>> read;
  };
  // Division and target are both 96 in this test, so expected ticks are plain sums of deltas. In
  // the running status case 0x10 is a delta of 16, and 0x40 0x64 reuses the earlier 0x90. In the
  // program change case the 0x00 after 0x05 is the next delta; taking it as a second data byte
  // would put the reader out of step for the rest of the track.
  const Case cases[] = {
      {"running status", {0x00, 0x90, 0x3C, 0x64, 0x10, 0x40, 0x64}, {{0, NoteOn(0x3C, 0x64)}, {16, NoteOn(0x40, 0x64)}}},
      {"a program change carries one data byte", {0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C, 0x64},
       {{0, 0xC0 | 5 << 8}, {0, NoteOn(0x3C, 0x64)}}},
      {"channel pressure on running status", {0x00, 0xD0, 0x20, 0x01, 0x30}, {{0, 0xD0 | 0x20 << 8}, {1, 0xD0 | 0x30 << 8}}},
      {"a note-on of velocity 0 stays a note-on", {0x05, 0x90, 0x3C, 0x00}, {{5, NoteOn(0x3C, 0)}}},
      {"meta events between", {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x08, 0x80, 0x3C, 0x00}, {{8, NoteOff(0x3C)}}},
      {"running status goes on after a meta event", {0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x00, 0x02, 0x3E, 0x64},
       {{0, NoteOn(0x3C, 0x64)}, {2, NoteOn(0x3E, 0x64)}}},
      {"events after end-of-track until the chunk ends", {0x00, 0xFF, 0x2F, 0x00, 0x01, 0x80, 0x3C, 0x00},
       {{1, NoteOff(0x3C)}}},
  };
  for (const Case& c : cases) {
    MidiFileReport report;
    const Array<TimedMessages> sequences = Unpack(Join({Header(1, 96), Chunk(c.events)}), 96, report);
    EXPECT_TRUE(report.IsWhole()) << c.what << ": " << Narrow(report.Describe());
    ASSERT_EQ(sequences.GetSize(), 1u) << c.what;
    EXPECT_EQ(Flatten(sequences[0]), c.read) << c.what;
  }
}

TEST_F(MidiFileTest, APackedSequenceReadsBackAsItWasAtAnyResolution) {
  const TimedMessages sequence = Sequence({{0, {Counted(NoteOn(60, 100)), Counted(0xC3 | 7 << 8, 2)}},
                                           {384, {Counted(NoteOff(60))}},
                                           {1000, {Counted(0xE0 | 0x00 << 8 | 0x40 << 16)}},
                                           {99840, {Counted(0xB0 | 64 << 8 | 127 << 16)}}});
  const Array<unsigned char> file = PackMidiFile(384, sequence);
  MidiFileReport report;
  const Array<TimedMessages> same = UnpackMidiFile(file.GetView(), 384, report);
  EXPECT_TRUE(report.IsWhole());
  EXPECT_EQ(report.division, 384u);
  // Messages of one track are split by channel, so a single packed track comes back as two
  // sequences.
  ASSERT_EQ(same.GetSize(), 2u);  // channel 0, then the program change on channel 3
  using Flat = std::vector<std::pair<unsigned int, unsigned int>>;
  EXPECT_EQ(Flatten(same[0]), (Flat{{0, NoteOn(60, 100)},
                                    {384, NoteOff(60)},
                                    {1000, 0xE0 | 0x40 << 16},
                                    {99840, 0xB0 | 64 << 8 | 127 << 16}}));
  EXPECT_EQ(Flatten(same[1]), (Flat{{0, 0xC3 | 7 << 8}}));

  // Calls the form without a report. Reading 384 ticks per quarter at 96 divides by 4: 384 becomes
  // 96, 1000 becomes 250 and 99840 becomes 24960.
  const Array<TimedMessages> quarter = UnpackMidiFile(file.GetView(), 96);
  ASSERT_EQ(quarter.GetSize(), 2u);
  EXPECT_EQ(Flatten(quarter[0]),
            (Flat{{0, NoteOn(60, 100)}, {96, NoteOff(60)}, {250, 0xE0 | 0x40 << 16}, {24960, 0xB0 | 64 << 8 | 127 << 16}}));
}

/// What mido reads of a file, one line per message that is neither meta nor
/// system exclusive, ordered as UnpackMidiFile orders them: channel, track,
/// tick, then the message bytes.
constexpr char kMidoLister[] = R"(import sys, mido
f = mido.MidiFile(sys.argv[1])
lines = []
for track_index, track in enumerate(f.tracks):
    tick = 0
    for order, message in enumerate(track):
        tick += message.time
        if message.is_meta or message.type == 'sysex':
            continue
        data = message.bytes() + [0, 0]
        lines.append((data[0] & 15, track_index, order, '%d %d %d %d %d %d' % (
            data[0] & 15, track_index, tick, data[0], data[1], data[2])))
for line in sorted(lines):
    print(line[3])
)";

/// Makes the files of the mido test: running status with data byte 0, a
/// leading system-exclusive event and two tracks, all at 384.
constexpr char kMidoMaker[] = R"(import sys, mido
folder = sys.argv[1]
def save(name, tracks):
    f = mido.MidiFile(type=1, ticks_per_beat=384)
    for messages in tracks:
        track = mido.MidiTrack()
        track.extend(messages)
        f.tracks.append(track)
    f.save(folder + name)
M = mido.Message
save('zero.mid', [[M('note_on', note=60, velocity=90, time=0), M('note_on', note=0, velocity=64, time=10),
                   M('note_on', note=0, velocity=0, time=10), M('control_change', control=0, value=0, time=5),
                   M('control_change', control=0, value=0, time=0), M('program_change', program=0, time=3),
                   M('program_change', program=9, time=0), M('note_off', note=60, velocity=0, time=384)]])
save('sysex.mid', [[M('sysex', data=[0x7E, 0x7F, 0x09, 0x01], time=0), M('note_on', note=0, velocity=1, time=0),
                    M('note_on', note=64, velocity=100, time=96), M('pitchwheel', channel=2, pitch=-8192, time=1)],
                   [M('note_on', channel=1, note=50, velocity=50, time=7), M('sysex', data=[1, 2, 3], time=1),
                    M('note_on', channel=1, note=0, velocity=0, time=2)]])
)";

// Prints sequences in the line format of kMidoLister so that the two texts can be compared whole.
// Messages shorter than three bytes show zeros in the unused places, matching the script's padding
// with [0, 0]. Order is not normalised here: the sequences must already come by channel, then
// track.
std::string Listing(const Array<TimedMessages>& sequences, const MidiFileReport& report) {
  std::ostringstream text;
  for (unsigned int i = 0; i < sequences.GetSize(); ++i)
    for (const auto& [tick, message] : Flatten(sequences[i]))
      text << report.sources[i].channel << ' ' << report.sources[i].track << ' ' << tick << ' ' << (message & 0xFF) << ' '
           << (message >> 8 & 0xFF) << ' ' << (message >> 16 & 0xFF) << '\n';
  return text.str();
}

/// The file with its header grown to length bytes (the extra bytes zero).
Bytes WithHeaderLength(const Bytes& file, unsigned int length) {
  // Works on a file with a plain six-byte header, which ends at byte 14. Only the low byte of the
  // length field is set, so length must lie between 6 and 255; below 6 the unsigned length - 6
  // would wrap around.
  Bytes grown(file.begin(), file.begin() + 14);
  grown[4] = grown[5] = grown[6] = 0;
  grown[7] = static_cast<unsigned char>(length);
  grown.insert(grown.end(), length - 6, 0);
  grown.insert(grown.end(), file.begin() + 14, file.end());
  return grown;
}

/// The file with a chunk of a foreign identifier before its first track.
Bytes WithForeignChunk(const Bytes& file) {
  // Computed from the length field and not fixed at 14, so it also works on the output of
  // WithHeaderLength: 8 + 8 = 16 for a header of 8 bytes.
  const unsigned int headerEnd = 8 + (file[4] << 24 | file[5] << 16 | file[6] << 8 | file[7]);
  Bytes grown(file.begin(), file.begin() + headerEnd);
  // The payload itself holds the letters MTrk and bytes that look like a note-on, so a reader that
  // searches for the next track or parses this chunk, instead of skipping it by its length, gives
  // a different result.
  const Bytes foreign = Chunk({'M', 'T', 'r', 'k', 0x90, 0x3C, 0x64, 0xF0, 0xFF}, "XFIH");
  grown.insert(grown.end(), foreign.begin(), foreign.end());
  grown.insert(grown.end(), file.begin() + headerEnd, file.end());
  return grown;
}

// The reader skipped every data byte 0 as "nothing more" (garbling running
// status on note 0 and bank select 0), stopped every track at a system
// exclusive event, ignored the header length and stopped at any chunk that
// was not a track. Each file must now read exactly as mido reads it.
TEST_F(MidiFileTest, FilesOfMidoReadWholeWithNoteZeroSysexLongHeadersAndForeignChunks) {
  RunPython(kMidoMaker, mFolder);
  // Delta 10 and note 0 at velocity 64 on the running status of a note-on.
  const Bytes zero = Read("zero.mid");
  // Confirms that mido really wrote running status with a data byte of 0. Without this check the
  // test could pass on files that do not contain the pattern it is about.
  const Bytes runningZero{0x0A, 0x00, 0x40};
  ASSERT_NE(std::search(zero.begin(), zero.end(), runningZero.begin(), runningZero.end()), zero.end());
  for (const char* name : {"zero.mid", "sysex.mid"}) {
    const std::string expected = RunPython(kMidoLister, mFolder + name);
    // An empty listing would match a reader that returned nothing, so a script that printed
    // nothing must fail here.
    ASSERT_FALSE(expected.empty()) << name;
    const Bytes file = Read(name);
    struct Variant {
      const char* what;
      Bytes bytes;
    };
    // The longer header and the foreign chunk carry no messages, so the listing mido gave for the
    // unchanged file is the expected result for the variants too.
    const Variant variants[] = {
        {"as made", file},
        {"with a header of 8 bytes", WithHeaderLength(file, 8)},
        {"with a foreign chunk", WithForeignChunk(file)},
        {"with both", WithForeignChunk(WithHeaderLength(file, 8))},
    };
    for (const Variant& variant : variants) {
      MidiFileReport report;
      const Array<TimedMessages> sequences = Unpack(variant.bytes, 384, report);
      EXPECT_TRUE(report.IsWhole()) << name << ' ' << variant.what << ": " << Narrow(report.Describe());
      EXPECT_EQ(Listing(sequences, report), expected) << name << ' ' << variant.what;
    }
  }
}

// Damage used to end the reading of every track silently, or let it run
// off the end. Now the damaged track stops where the damage is, what came
// before stays, later whole tracks are still read, and the report names
// what and where.
TEST_F(MidiFileTest, DamageStopsItsTrackKeepsWhatCameBeforeAndSaysWhatAndWhere) {
  // Four bytes at delta 0. Placed first in the first track it fills bytes 22-25, which is why so
  // many cases below expect damage at byte 26.
  const Bytes note{0x00, 0x90, 0x3C, 0x64};
  const Bytes off{0x10, 0x80, 0x3C, 0x00};
  struct Case {
    const char* what;
    Bytes file;
    unsigned int target;
    MidiFileReport::Damage damage;
    // Zero-based, while Describe counts from 1: track 1 here appears as "Track 2" in the text.
    unsigned int track;
    // Where the damaged item starts, not where reading ran out: a cut event is reported at its
    // delta, and a chunk that is too long at its identifier, such as byte 14 for the first track.
    unsigned int offset;
    unsigned int messages;  // read in all
    const char* text;
  };
  // Running status at a track's start: the header takes 14 bytes and the first chunk 12, so the
  // second chunk's events begin at 26 + 8 = 34. Its later note-on is not read, but the third track
  // is, giving two messages. Deltas adding up: 16 deltas of 2^28 - 1 sum to 2^32 - 16, the 17th
  // passes 32 bits, and the damage is expected at the note-off behind them, byte 26 + 17 * 7 =
  // 145.
  const Case cases[] = {
      {"a track cut short by the end of the data", Join({Header(1, 96), Chunk(Join({note, off, {0x10, 0x90}}), "MTrk", 20)}),
       96, MidiFileReport::kChunkPastData, 0, 14, 2, "Track 1, byte 14: the file ends inside a chunk"},
      {"a track length of 0xFFFFFFFF", Join({Header(1, 96), Chunk(Join({note, off}), "MTrk", 0xFFFFFFFF)}), 96,
       MidiFileReport::kChunkPastData, 0, 14, 2, "the file ends inside a chunk"},
      {"running status at a track's start",
       Join({Header(3, 96), Chunk(note), Chunk({0x00, 0x3C, 0x64, 0x00, 0x90, 0x3E, 0x64}), Chunk(off)}), 96,
       MidiFileReport::kNoRunningStatus, 1, 34, 2, "Track 2, byte 34: a data byte comes before any status byte"},
      {"running status after only meta events", Join({Header(1, 96), Chunk({0x00, 0xFF, 0x03, 0x00, 0x00, 0x3C, 0x64})}),
       96, MidiFileReport::kNoRunningStatus, 0, 26, 0, "before any status byte"},
      {"a quantity of five bytes", Join({Header(2, 96), Chunk(Join({note, {0x81, 0x81, 0x81, 0x81, 0x01, 0x80, 0x3C, 0x00}})), Chunk(off)}),
       96, MidiFileReport::kLongQuantity, 0, 26, 2, "Track 1, byte 26: a number is longer than four bytes"},
      {"a note past its chunk's end", Join({Header(2, 96), Chunk(Join({note, {0x00, 0x90, 0x3C}})), Chunk(off)}), 96,
       MidiFileReport::kEventPastChunk, 0, 26, 2, "an event runs past the end of its track"},
      {"a delta past its chunk's end", Join({Header(1, 96), Chunk(Join({note, {0x81}}))}), 96,
       MidiFileReport::kEventPastChunk, 0, 26, 1, "past the end"},
      {"a system-exclusive length past its chunk's end", Join({Header(1, 96), Chunk(Join({note, {0x00, 0xF0, 0x05, 0x01}}))}),
       96, MidiFileReport::kEventPastChunk, 0, 26, 1, "past the end"},
      {"a meta length past its chunk's end", Join({Header(1, 96), Chunk(Join({note, {0x00, 0xFF, 0x01, 0x7F, 0x41}}))}),
       96, MidiFileReport::kEventPastChunk, 0, 26, 1, "past the end"},
      {"a meta event without its type", Join({Header(1, 96), Chunk(Join({note, {0x00, 0xFF}}))}), 96,
       MidiFileReport::kEventPastChunk, 0, 26, 1, "past the end"},
      {"fewer tracks than the header counts", Join({Header(3, 96), Chunk(note)}), 96, MidiFileReport::kMissingTrack, 1,
       26, 1, "Track 2, byte 26: the file ends before this track"},
      {"a chunk header cut short", Join({Header(2, 96), Chunk(note), {'M', 'T', 'r'}}), 96, MidiFileReport::kMissingTrack,
       1, 26, 1, "the file ends before this track"},
      {"a foreign chunk past the data", Join({Header(2, 96), Chunk(note), Chunk({1, 2, 3}, "JUNK", 1000)}), 96,
       MidiFileReport::kChunkPastData, 1, 26, 1, "Track 2, byte 26: the file ends inside a chunk"},
      {"a tick beyond 32 bits", Join({Header(1, 1), Chunk({0x00, 0x90, 0x3C, 0x64, 0x02, 0x80, 0x3C, 0x00})}), 0xFFFFFFFF,
       MidiFileReport::kTickOutOfRange, 0, 26, 1, "Track 1, byte 26: an event lies too far from the start of its track"},
      {"deltas adding up beyond 32 bits",
       Join({Header(1, 1), Chunk(Join({note, Repeat({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}, 17), off}))}), 1,
       MidiFileReport::kTickOutOfRange, 0, 145, 1, "too far from the start"},
      {"a header length of 0", Join({Header(1, 96, 0), Chunk(note)}), 96, MidiFileReport::kDamagedHeader, 0, 4, 0,
       "The MIDI file's header is damaged"},
      {"a header length past the data", Join({Header(1, 96, 0xFFFFFFF0), Chunk(note)}), 96,
       MidiFileReport::kDamagedHeader, 0, 4, 0, "header is damaged"},
      {"a division of 0", Join({Header(1, 0), Chunk(note)}), 96, MidiFileReport::kNoDivision, 0, 12, 0,
       "The MIDI file gives no time division"},
      {"no tracks", Join({Header(0, 96), Chunk(note)}), 96, MidiFileReport::kNoTracks, 0, 10, 0,
       "The MIDI file holds no tracks"},
      {"fifteen bytes", Join({Header(1, 96), {0}}), 96, MidiFileReport::kNotMidiFile, 0, 0,
       0, "Not a Standard MIDI File"},
      {"a RIFF file", Join({{'R', 'I', 'F', 'F'}, Bytes(20, 0)}), 96, MidiFileReport::kNotMidiFile, 0, 0, 0,
       "Not a Standard MIDI File"},
  };
  for (const Case& c : cases) {
    MidiFileReport report;
    const Array<TimedMessages> sequences = Unpack(c.file, c.target, report);
    unsigned int messages = 0;
    // Counts over all sequences, since messages kept from the damaged track and those of later
    // tracks end up in separate ones.
    for (const TimedMessages& sequence : sequences) messages += static_cast<unsigned int>(Flatten(sequence).size());
    EXPECT_EQ(report.damage, c.damage) << c.what;
    EXPECT_EQ(report.track, c.track) << c.what;
    EXPECT_EQ(report.offset, c.offset) << c.what;
    EXPECT_EQ(messages, c.messages) << c.what;
    EXPECT_EQ(report.sources.GetSize(), sequences.GetSize()) << c.what;
    const std::string text = Narrow(report.Describe());
    EXPECT_NE(text.find(c.text), std::string::npos) << c.what << ": " << text;
  }
}

TEST_F(MidiFileTest, AWholeFileHasNothingToReport) {
  MidiFileReport report;
  Unpack(ToBytes(PackMidiFile(384, Sequence({{0, {Counted(NoteOn(60, 1))}}}))), 384, report);
  EXPECT_TRUE(report.IsWhole());
  EXPECT_TRUE(report.Describe().Empty());
}

// The track count was read from its low byte alone: a file of 256 tracks
// read as one of none, and 300 tracks as 44.
TEST_F(MidiFileTest, TrackCountsAboveTwoHundredAndFiftyFiveReadEveryTrack) {
  for (const unsigned int tracks : {256u, 300u}) {
    Bytes file = Header(tracks, 96);
    for (unsigned int track = 0; track < tracks; ++track) {
      // One message per track means one sequence per track, so the sequence count can be compared
      // with the track count directly. The remainders keep the channel within 0-15 and the note
      // below 0x80, where it is still a data byte.
      const Bytes chunk = Chunk({0x00, static_cast<unsigned char>(0x90 | (track % 16)), static_cast<unsigned char>(track % 128), 1});
      file.insert(file.end(), chunk.begin(), chunk.end());
    }
    MidiFileReport report;
    const Array<TimedMessages> sequences = Unpack(file, 96, report);
    EXPECT_TRUE(report.IsWhole()) << tracks;
    ASSERT_EQ(sequences.GetSize(), tracks);
    // Channel first: channel 0 holds tracks 0, 16, 32, ...
    EXPECT_EQ(report.sources[1].channel, 0u);
    EXPECT_EQ(report.sources[1].track, 16u);
    unsigned int lastOnChannel15 = 0;
    // The last sequence must come from the highest track on channel 15: track 255 of 256, and
    // track 287 of 300, as 303 would be past the end.
    for (unsigned int track = 15; track < tracks; track += 16) lastOnChannel15 = track;
    EXPECT_EQ(report.sources[tracks - 1].channel, 15u);
    EXPECT_EQ(report.sources[tracks - 1].track, lastOnChannel15);
  }
}

// The reader passed over every meta event, so a player had no way to follow
// a file's tempo. The Set Tempo events now form the report's tempo map.
TEST_F(MidiFileTest, SetTempoEventsOfEveryTrackFormOneTempoMapInTickOrder) {
  using Tempos = std::vector<std::pair<unsigned int, unsigned int>>;
  const Bytes note{0x00, 0x90, 0x3C, 0x64};
  /// Set Tempo after delta with the data bytes given.
  const auto tempo = [](unsigned char delta, Bytes data) {
    // The delta is written as a single byte, so it must stay below 0x80. The length byte follows
    // the data given, which lets a case make events that are shorter or longer than the usual
    // three bytes.
    Bytes event{delta, 0xFF, 0x51, static_cast<unsigned char>(data.size())};
    event.insert(event.end(), data.begin(), data.end());
    return event;
  };
  struct Case {
    const char* what;
    Bytes file;
    unsigned int target;
    Tempos tempos;  // (tick, microseconds per quarter)
  };
  // The value is three bytes, highest first: 0x07A120 is 500000. In the format 1 case, track 0 has
  // changes at 10 and 10 + 90 = 100, and the later track's change at 50 must land between them.
  // Events left out still advance the tick: with three deltas of 1, the long event that is kept
  // stands at 3.
  const Case cases[] = {
      {"none", Join({Header(1, 96), Chunk(note)}), 96, {}},
      {"format 0, changes mid-file", Join({Header(1, 96, 6, 0), Chunk(Join({tempo(0, {0x07, 0xA1, 0x20}), note,
                                                                             tempo(96, {0x03, 0xD0, 0x90})}))}),
       96, {{0, 500000}, {96, 250000}}},
      {"format 1, the map in track 0 and one change in a later track",
       Join({Header(2, 96), Chunk(Join({tempo(10, {0x0F, 0x42, 0x40}), tempo(90, {0x07, 0xA1, 0x20})})),
             Chunk(Join({note, tempo(50, {0x01, 0x86, 0xA0})}))}),
       96, {{10, 1000000}, {50, 100000}, {100, 500000}}},
      {"one tick in two tracks keeps the file's order", Join({Header(2, 96), Chunk(tempo(24, {0x00, 0x00, 0x01})),
                                                             Chunk(Join({note, tempo(24, {0x00, 0x00, 0x02})}))}),
       96, {{24, 1}, {24, 2}}},
      {"ticks rescaled as the messages are", Join({Header(1, 96), Chunk(Join({note, tempo(48, {0x07, 0xA1, 0x20})}))}),
       384, {{192, 500000}}},
      {"a tempo of 0 and a short one left out, a long one read from its first three bytes",
       Join({Header(1, 96), Chunk(Join({tempo(1, {0, 0, 0}), tempo(1, {0x07, 0xA1}), tempo(1, {0x07, 0xA1, 0x20, 0x55}),
                                        note}))}),
       96, {{3, 500000}}},
      {"other meta events give no tempo", Join({Header(1, 96), Chunk({0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08,
                                                                       0x00, 0xFF, 0x54, 0x03, 0x07, 0xA1, 0x20})}),
       96, {}},
  };
  for (const Case& c : cases) {
    MidiFileReport report;
    Unpack(c.file, c.target, report);
    EXPECT_TRUE(report.IsWhole()) << c.what << ": " << Narrow(report.Describe());
    Tempos read;
    for (const MidiFileReport::Tempo& change : report.tempos) read.emplace_back(change.tick, change.microsecondsPerQuarter);
    EXPECT_EQ(read, c.tempos) << c.what;
  }
}

// The event claims three data bytes and the chunk holds two. Unlike a complete event that declares
// only two bytes, which is passed over, this counts as damage at byte 26, where its delta starts,
// and no tempo is made from the partial value.
TEST_F(MidiFileTest, ASetTempoEventCutByItsChunkEndStopsItsTrack) {
  MidiFileReport report;
  Unpack(Join({Header(1, 96), Chunk({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1})}), 96, report);
  EXPECT_EQ(report.damage, MidiFileReport::kEventPastChunk);
  EXPECT_EQ(report.offset, 26u);
  EXPECT_TRUE(report.tempos.Empty());
}

// Single-precision rescaling at the file's own division moves some late
// ticks one early (at division 100, tick 671089 reads as 671088); a player
// timing messages in seconds needs the ticks the file holds.
TEST_F(MidiFileTest, TheFileTicksTargetKeepsEveryTickAsTheFileHoldsIt) {
  // 0xA8 0xFA 0x71 is 40 * 16384 + 122 * 128 + 113 = 671089.
  struct Case {
    const char* what;
    unsigned int division;
    Bytes delta;  // a variable-length quantity
    unsigned int tick;
  };
  const Case cases[] = {
      {"a late tick at division 100", 100, {0xA8, 0xFA, 0x71}, 671089},
      {"the largest delta", 96, {0xFF, 0xFF, 0xFF, 0x7F}, (1u << 28) - 1},
      {"a tick at 96", 96, {0x60}, 96},
  };
  for (const Case& c : cases) {
    // The same delta leads the note in one track and the tempo in the other, so messages and the
    // tempo map are both held to the exact tick. The tempo track has no channel messages and so
    // adds no sequence.
    Bytes events(c.delta);
    events.insert(events.end(), {0x90, 0x3C, 0x64});
    Bytes tempo(c.delta);
    tempo.insert(tempo.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    MidiFileReport report;
    const Array<TimedMessages> sequences = Unpack(Join({Header(2, c.division), Chunk(events), Chunk(tempo)}), kFileTicks, report);
    EXPECT_TRUE(report.IsWhole()) << c.what;
    ASSERT_EQ(sequences.GetSize(), 1u) << c.what;
    EXPECT_EQ(sequences[0][0].key, c.tick) << c.what;
    ASSERT_EQ(report.tempos.GetSize(), 1u) << c.what;
    EXPECT_EQ(report.tempos[0].tick, c.tick) << c.what;
  }
  MidiFileReport report;
  // Sixteen deltas of 2^28 - 1 reach 2^32 - 16, and the last delta of 16 brings the note to
  // exactly 2^32, the first tick that no longer fits in 32 bits. The limit thus holds even when
  // ticks are not rescaled.
  const Bytes beyond = Join({Header(1, 96), Chunk(Join({Repeat({0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x2F, 0x00}, 16),
                                                        {0x10, 0x90, 0x3C, 0x64}}))});
  Unpack(beyond, kFileTicks, report);
  EXPECT_EQ(report.damage, MidiFileReport::kTickOutOfRange);
}

}  // namespace
}  // namespace Plexa
