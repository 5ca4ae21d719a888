#include "product/app/MidiFileReader.h"

#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace Kerf {
namespace {

using ORV::Testing::RunTool;

/// Debian's python3, where python3-mido lives (a python3 earlier on the path may lack it).
constexpr const char* kPython = "/usr/bin/python3";

/// Makes the test files with mido and prints, for each message that is
/// neither meta nor system exclusive, "file seconds status data1 data2"
/// (data bytes as the message has them). mido plays quarter-note files by
/// their tempo maps; time-code files are made by rewriting a division, and
/// their times are the ticks over frames per second times ticks per frame.
constexpr char kMaker[] = R"(import sys, mido
folder = sys.argv[1]
M = mido.Message
def T(tempo, time):
    return mido.MetaMessage('set_tempo', tempo=tempo, time=time)
def show(name, times):
    for seconds, message in times:
        if not message.is_meta and message.type != 'sysex':
            print(name, repr(seconds), ' '.join(str(b) for b in message.bytes()))
def save(name, kind, division, tracks):
    f = mido.MidiFile(type=kind, ticks_per_beat=division)
    for messages in tracks:
        f.tracks.append(mido.MidiTrack(messages))
    f.save(folder + name)
    now, times = 0.0, []
    for message in mido.MidiFile(folder + name):
        now += message.time
        times.append((now, message))
    show(name, times)
def retime(source, name, division, frames, ticks):
    with open(folder + source, 'rb') as f:
        data = bytearray(f.read())
    data[12:14] = division.to_bytes(2, 'big')
    with open(folder + name, 'wb') as f:
        f.write(data)
    f = mido.MidiFile(folder + source)
    show(name, [(tick / (frames * ticks), m) for tick, m in absolute(f.tracks)])
def absolute(tracks):
    for track in tracks:
        tick = 0
        for message in track:
            tick += message.time
            yield tick, message
def notes(channel, deltas, first=60):
    out = []
    for i, delta in enumerate(deltas):
        out.append(M('note_on' if i % 2 == 0 else 'note_off', channel=channel, note=first + i // 2, velocity=90 if i % 2 == 0 else 0, time=delta))
    return out
save('none.mid', 0, 480, [notes(0, [0, 240, 480, 720, 1000, 1])])
save('format0.mid', 0, 96, [[T(400000, 0), M('note_on', note=60, velocity=80, time=0), M('note_off', note=60, time=96),
                             T(250000, 0), M('note_on', note=62, velocity=80, time=48), T(1500000, 100),
                             M('note_off', note=62, time=7), M('note_on', note=64, velocity=80, time=0),
                             M('program_change', program=5, time=300), M('note_off', note=64, time=1)]])
save('format1.mid', 1, 960, [[T(600000, 0), T(400000, 1920), T(750000, 1920)],
                             notes(0, [0, 500, 500, 500, 500, 500, 500, 500, 500, 500]),
                             [M('program_change', channel=9, program=1, time=333)] + notes(9, [0, 1000, 1000, 1000, 3333], 36)])
save('late.mid', 1, 960, [notes(0, [10, 20]), [T(1000000, 4000)], notes(1, [0, 4000, 1, 1, 5000, 2], 70)])
save('odd.mid', 1, 7, [[T(123457, 5)], notes(3, [3, 4, 11, 6, 1, 30])])
retime('none.mid', 'frames25.mid', 0xE728, 25, 40)
retime('format0.mid', 'frames2997.mid', 0xE350, 30000 / 1001, 80)
)";

/// (seconds, packed message) for every message.
using Played = std::vector<std::pair<double, unsigned int>>;

/// Sorted by time, then message: mido and the reader order messages of one
/// time differently (track first, channel first).
Played Sorted(Played played) {
  std::sort(played.begin(), played.end(), [](const auto& a, const auto& b) {
    const long long aTime = std::llround(a.first * 1e6);
    const long long bTime = std::llround(b.first * 1e6);
    return std::tie(aTime, a.second) < std::tie(bTime, b.second);
  });
  return played;
}

class MidiFileReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-midi-reader-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = std::string(pattern) + "/";
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  /// The files kMaker makes, each with what mido plays of it.
  std::map<std::string, Played> MakeFiles() const {
    std::ofstream(mFolder + "maker.py") << kMaker;
    std::istringstream lines(RunTool(std::string(kPython) + " " + mFolder + "maker.py " + mFolder));
    std::map<std::string, Played> files;
    std::string line;
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string name;
      double seconds = 0;
      fields >> name >> seconds;
      unsigned int message = 0;
      unsigned int byte = 0;
      for (unsigned int shift = 0; fields >> byte; shift += 8) message |= byte << shift;
      files[name].emplace_back(seconds, message);
    }
    return files;
  }

  Played Read(const std::string& name, std::string& failure) const {
    Vantor::CString text;
    const std::string path = mFolder + name;
    const Vantor::Array<Vantor::System::MidiFileMessage> messages =
        ReadMidiFile(Vantor::CStringView(path.c_str()), text);
    failure.assign(text.GetData(), text.GetSize());
    Played played;
    for (const Vantor::System::MidiFileMessage& message : messages) played.emplace_back(message.seconds, message.bytes);
    return played;
  }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(mFolder + name, std::ios::binary) << bytes;
  }
  std::string Contents(const std::string& name) const {
    std::ifstream file(mFolder + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  std::string mFolder;
};

// Every file played at 120 beats per minute, whatever its tempo map said.
TEST_F(MidiFileReaderTest, MessagesComeAtTheTimesMidoGivesThemByTempoMapAndDivision) {
  const std::map<std::string, Played> files = MakeFiles();
  ASSERT_EQ(files.size(), 7u);
  for (const auto& [name, expected] : files) {
    std::string failure;
    const Played played = Read(name, failure);
    EXPECT_EQ(failure, "") << name;
    // In time order as they come, so the player can take them front to back.
    EXPECT_TRUE(std::is_sorted(played.begin(), played.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }))
        << name;
    const Played ours = Sorted(played);
    const Played theirs = Sorted(expected);
    ASSERT_EQ(ours.size(), theirs.size()) << name;
    for (std::size_t i = 0; i < ours.size(); ++i) {
      EXPECT_NEAR(ours[i].first, theirs[i].first, 1e-9) << name << " message " << i;
      EXPECT_EQ(ours[i].second, theirs[i].second) << name << " message " << i;
    }
  }
}

// A missing or damaged file used to be said only to the log, and the user
// heard silence without knowing why.
TEST_F(MidiFileReaderTest, WhatIsWrongWithTheFileIsSaidInPlainWordsWithItsPath) {
  MakeFiles();
  const std::string whole = Contents("format1.mid");
  Write("cut.mid", whole.substr(0, whole.size() - 20));
  Write("empty.mid", "");
  Write("riff.mid", std::string("RIFF") + std::string(20, '\0'));
  // A header and one track of nothing but end-of-track.
  Write("meta.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xFF\x2F\0", 26));
  std::filesystem::create_directory(mFolder + "folder.mid");
  struct Case {
    const char* name;
    std::string failure;  // before the path
    std::string detail;   // after it
    bool plays;
  };
  const Case cases[] = {
      {"missing.mid", "MIDI file not found: ", "", false},
      {"empty.mid", "MIDI file is empty: ", "", false},
      {"folder.mid", "MIDI file cannot be read: ", "", false},
      {"riff.mid", "MIDI file does not read, nothing to play: ", ": Not a Standard MIDI File", false},
      {"meta.mid", "MIDI file holds nothing to play: ", "", false},
      {"cut.mid", "MIDI file damaged, playing what reads: ", ": Track 3, byte ", true},
      {"format1.mid", "", "", true},
  };
  for (const Case& c : cases) {
    std::string failure;
    const Played played = Read(c.name, failure);
    const std::string said = c.failure.empty() ? "" : c.failure + mFolder + c.name + c.detail;
    EXPECT_EQ(failure.substr(0, said.size()), said) << c.name;
    EXPECT_EQ(failure.empty(), said.empty()) << c.name << ": " << failure;
    EXPECT_EQ(!played.empty(), c.plays) << c.name;
  }
}

}  // namespace
}  // namespace Kerf
