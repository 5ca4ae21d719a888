/*
 * Plays a host that sends opcodes to one instance and checks what comes back: constants, names,
 * pin and parameter properties, and the state chunk. SetUp opens a new instance for each test
 * through VSTPluginMain, and the destructor of mHost closes it. Text, Chunk and SetChunk wrap the
 * opcodes that pass buffers. The state tests take a chunk, change the instance, set a chunk and
 * compare a newly fetched one byte for byte. Some answers depend on the calling thread, so a few
 * tests repeat a call from a second thread and join it before they check.
 */
#include "hosts/vst/tests/VstHostFixture.h"

#include "hosts/common/testing/TickCount.h"
#include "shell/GlobalSettings.h"

#include <algorithm>
#include <array>
#include <random>
#include <thread>

namespace Vantor::System::Common::Testing {
namespace {

class VstDispatcherTest : public ::testing::Test {
 protected:
  // The fatal assertion keeps the test body from running without an instance; the bodies use
  // mHost.effect unchecked.
  void SetUp() override { ASSERT_NE(mHost.Open(), nullptr); }

  /// The text an opcode writes for index into a buffer filled with 'x'.
  std::string Text(std::int32_t opcode, std::int32_t index = 0) {
    // The array starts uninitialised, so the fill is what makes an unwritten buffer recognisable.
    std::array<char, 256> buffer;
    buffer.fill('x');
    mHost.Dispatch(opcode, index, 0, buffer.data());
    // Stops at the first zero. When the opcode writes nothing there is none, and the result is all
    // 256 'x', which the thread test below relies on.
    return std::string(buffer.data(), std::find(buffer.begin(), buffer.end(), 0));
  }

  // The plug-in answers the byte count and points bytes at memory of its own. The copy keeps a
  // state comparable after later requests for a chunk.
  std::vector<unsigned char> Chunk() {
    void* bytes = nullptr;
    const std::intptr_t count = mHost.Dispatch(effGetChunk, 0, 0, &bytes);
    const auto* first = static_cast<const unsigned char*>(bytes);
    return {first, first + count};
  }
  // Takes the bytes by value because the dispatcher wants a pointer to non-const data; the
  // caller's vector stays as it was for later comparisons. The answer is the chunk's size when the
  // state was taken and 0 when it was not.
  std::intptr_t SetChunk(std::vector<unsigned char> bytes) {
    return mHost.Dispatch(effSetChunk, 0, static_cast<std::intptr_t>(bytes.size()), bytes.data());
  }

  VstHost mHost;
};

TEST_F(VstDispatcherTest, ConstantAnswers) {
  struct Case {
    std::int32_t opcode;
    std::int32_t index;
    std::intptr_t result;
  };
  // The two effCanBeAutomated rows show that the answer is 1 for index 77 just as for index 0.
  const Case cases[] = {{effGetVstVersion, 0, 2400},
                        {effGetPlugCategory, 0, 2},
                        {effGetVendorVersion, 0, 1000},
                        {effCanBeAutomated, 0, 1},
                        {effCanBeAutomated, 77, 1}};
  for (const Case& test : cases)
    EXPECT_EQ(mHost.Dispatch(test.opcode, test.index), test.result) << "opcode " << test.opcode;
  // Program handling, suspend and resume, editor idle, the rest, and opcodes outside 1 to 58.
  for (std::int32_t opcode : {2, 3, 4, 9, 12, 16, 19, 22, 27, 32, 36, 44, 46, 50, 52, 55, 57, 0, 59, -1, 1000})
    EXPECT_EQ(mHost.Dispatch(opcode, 1, 1), 0) << "opcode " << opcode;
}

TEST_F(VstDispatcherTest, NamesAndLabels) {
  EXPECT_EQ(Text(effGetProgramName), "Default");
  EXPECT_EQ(Text(effGetParamLabel, 0), "%");
  EXPECT_EQ(Text(effGetParamLabel, 99), "%") << "for every index";
  EXPECT_EQ(Text(effGetEffectName), "Kerf Test Synth");
  EXPECT_EQ(Text(effGetProductString), "Kerf Test Synth");
  EXPECT_EQ(Text(effGetVendorString), "Orvane");
  // The temporary array lives until the whole expression ends, so its pointer is valid during the
  // call. Here only the answer counts, not the text.
  EXPECT_EQ(mHost.Dispatch(effGetEffectName, 0, 0, std::array<char, 64>().data()), 1);
}

// The pair is index / 2 % 16, and its channels are numbered from 1. Index 30 gives pair 15,
// "31+32"; index 33 gives 16 % 16 = 0 and so "1+2" again. The short label keeps seven characters:
// "Out 3+4" just fits, while "Out 31+32" becomes "Out 31+".
TEST_F(VstDispatcherTest, PairsAreNamedByIndexOverTwoModulo16) {
  struct Case {
    std::int32_t opcode;
    std::int32_t index;
    const char* label;
    const char* shortLabel;
  };
  const Case cases[] = {
      {effGetInputProperties, 0, "In 1+2", "In 1+2"},       {effGetInputProperties, 1, "In 1+2", "In 1+2"},
      {effGetInputProperties, 30, "In 31+32", "In 31+3"},   {effGetInputProperties, 33, "In 1+2", "In 1+2"},
      {effGetOutputProperties, 2, "Out 3+4", "Out 3+4"},    {effGetOutputProperties, 30, "Out 31+32", "Out 31+"},
      {effGetOutputProperties, 18, "Out 19+20", "Out 19+"},
  };
  for (const Case& test : cases) {
    // Zeroed for each case, so that labels, flags and arrangement must come from this call and not
    // from the one before.
    VstPinProperties pin{};
    EXPECT_EQ(mHost.Dispatch(test.opcode, test.index, 0, &pin), 1);
    EXPECT_STREQ(pin.label, test.label) << test.index;
    EXPECT_STREQ(pin.shortLabel, test.shortLabel) << test.index;
    EXPECT_EQ(pin.flags, 3);
    EXPECT_EQ(pin.arrangementType, 1);
  }
}

TEST_F(VstDispatcherTest, CanDoComparesLengthAndBytes) {
  struct Case {
    const char* text;
    std::intptr_t result;
  };
  // The three near misses are one letter too long, one with a different case in the last letter,
  // and one letter too short. A comparison of prefixes, or one that ignores case, would answer 1
  // to one of them.
  const Case cases[] = {
      {"receiveVstTimeInfo", 1},
      {"receiveVstTimeInfoX", 0},
      {"receiveVstTimeInfO", 0},
      {"receiveVstTimeInf", 0},
      {"sendVstEvents", 1},
      {"sendVstMidiEvent", 1},
      {"receiveVstEvents", 1},
      {"receiveVstMidiEvent", 1},
      {"", 0},
      {"offline", 0},
  };
  for (const Case& test : cases)
    EXPECT_EQ(mHost.Dispatch(effCanDo, 0, 0, const_cast<char*>(test.text)), test.result) << test.text;
}

// The text is the value times 100, so 0.5 gives "50.0". A negative value keeps its sign, and 20.0,
// which would be 2000.0, stops at "999.0". The value is set on the main thread, so it reaches the
// client at once and the display can be read right after.
TEST_F(VstDispatcherTest, ParameterDisplayIsPercentWithOneDecimal) {
  struct Case {
    float value;
    const char* text;
  };
  for (const Case& test :
       {Case{0.5f, "50.0"}, Case{1.0f, "100.0"}, Case{0.0f, "0.0"}, Case{-0.25f, "-25.0"}, Case{20.0f, "999.0"}}) {
    mHost.effect->setParameter(mHost.effect, TestInstrument::kLevel, test.value);
    EXPECT_EQ(Text(effGetParamDisplay, TestInstrument::kLevel), test.text) << test.value;
  }
  // This parameter was not set here; its text shows that the changes to kLevel left it alone.
  EXPECT_EQ(Text(effGetParamDisplay, TestInstrument::kDetune), "50.0");
}

TEST_F(VstDispatcherTest, ParameterTextsOfIndexesOutsideTheParametersStayUnwritten) {
  // One below the range, the first index past its end, and one far outside.
  for (std::int32_t index : {-1, static_cast<std::int32_t>(TestInstrument::kParameterCount), 1000}) {
    for (std::int32_t opcode : {effGetParamDisplay, effGetParamName}) {
      std::array<char, 16> buffer;
      buffer.fill('x');
      mHost.Dispatch(opcode, index, 0, buffer.data());
      // All 16 characters must survive, so not even a terminating zero may be written.
      EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 'x'), 16) << opcode << " " << index;
    }
    VstParameterProperties properties{};
    EXPECT_EQ(mHost.Dispatch(effGetParameterProperties, index, 0, &properties), 0);
  }
}

TEST_F(VstDispatcherTest, ParameterNamesComeOnTheMainThreadOnly) {
  EXPECT_EQ(Text(effGetParamName, TestInstrument::kLevel), "Level");
  EXPECT_EQ(Text(effGetParamName, TestInstrument::kLongName), "Long Pa");
  VstParameterProperties properties{};
  // Both fields are preset to tell two things apart: unused1 must keep its 0.5, so the record is
  // not cleared as a whole, while flags must change from 7 to 0, so it is written.
  properties.unused1[0] = 0.5f;
  properties.flags = 7;
  EXPECT_EQ(mHost.Dispatch(effGetParameterProperties, TestInstrument::kLongName, 0, &properties), 1);
  EXPECT_EQ(properties.flags, 0);
  EXPECT_STREQ(properties.label, "Long Parameter Name");
  EXPECT_STREQ(properties.shortLabel, "Long Pa");
  EXPECT_EQ(properties.displayIndex, 2);
  EXPECT_EQ(properties.unused1[0], 0.5f) << "the other fields stay as the host passed them";

  std::string name;
  std::intptr_t answer = -1;
  VstParameterProperties elsewhere{};
  // The thread only stores its results. They are checked after the join, when nothing else touches
  // them.
  std::thread other([&] {
    name = Text(effGetParamName, TestInstrument::kLevel);
    answer = mHost.Dispatch(effGetParameterProperties, TestInstrument::kLevel, 0, &elsewhere);
  });
  other.join();
  EXPECT_EQ(name, std::string(256, 'x')) << "nothing written";
  EXPECT_EQ(answer, 0);
  EXPECT_STREQ(elsewhere.label, "");
}

TEST_F(VstDispatcherTest, TheStateChunkIsTheShellsAndReadsBack) {
  mHost.effect->setParameter(mHost.effect, TestInstrument::kLevel, 0.75f);
  const std::vector<unsigned char> state = Chunk();
  // Fatal, because the copy of the first 12 bytes would read past the end of a shorter chunk.
  ASSERT_GE(state.size(), 12u);
  const std::vector<unsigned char> header(state.begin(), state.begin() + 12);
  // The first four bytes are the pluginID 0x4B665473 from OnConfigure, lowest byte first: 0x73,
  // 0x54, 0x66, 0x4B.
  EXPECT_EQ(header, (std::vector<unsigned char>{0x73, 0x54, 0x66, 0x4B, 'O', 'R', 'V', 0, 1, 0, 0, 0}));

  // Moves the level away from 0.75; otherwise the check below would pass even if the chunk
  // restored nothing.
  mHost.effect->setParameter(mHost.effect, TestInstrument::kLevel, 0.1f);
  EXPECT_EQ(SetChunk(state), static_cast<std::intptr_t>(state.size()));
  EXPECT_EQ(mHost.effect->getParameter(mHost.effect, TestInstrument::kLevel), 0.75f);
  EXPECT_EQ(Chunk(), state) << "a second get is identical";
}

TEST_F(VstDispatcherTest, ASetChunkRunsATickOfTheMainTimerOnTheMainThreadOnly) {
  // A host that opens no editor never calls effEditIdle: what the restore
  // left for the main thread used to wait for it.
  const std::vector<unsigned char> state = Chunk();
  const Vantor::Testing::TickCount ticks;
  // Joined at once, so the tick count is read after the call has ended.
  std::thread([&] { SetChunk(state); }).join();
  EXPECT_EQ(ticks.Get(), 0u) << "never from another thread";
  EXPECT_EQ(SetChunk(state), static_cast<std::intptr_t>(state.size()));
  EXPECT_EQ(ticks.Get(), 1u);
}

TEST_F(VstDispatcherTest, ShortOrDamagedChunksChangeNothing) {
  // A setting of the instance's own, which only the chunk brings back.
  ORV::BytesSetter::Set(mHost.GetInstrument().GetSettings(), Key32("Marker"), Array<unsigned char>{1, 2, 3});
  const std::vector<unsigned char> state = Chunk();
  // The fixed seed gives the same random bytes on every run, so a failure can be repeated.
  std::mt19937 random(43);
  // Sizes 0, 5 and 11 are all shorter than the 12 header bytes. The random ones below start at
  // exactly 12, where only the content can give them away.
  std::vector<std::vector<unsigned char>> damaged = {
      {}, {1, 2, 3, 4, 5}, std::vector<unsigned char>(state.begin(), state.begin() + 11)};
  for (unsigned int size : {12u, 40u, 200u}) {
    std::vector<unsigned char> bytes(size);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    damaged.push_back(bytes);
  }
  for (const std::vector<unsigned char>& bytes : damaged) {
    // They used to answer their size, as if the instance held them now.
    EXPECT_EQ(SetChunk(bytes), 0) << bytes.size() << " bytes";
    // Compared after every attempt, marker included, so a partial restore shows at the chunk that
    // caused it.
    EXPECT_EQ(Chunk(), state) << bytes.size() << " bytes";
  }
}

// Builds a refused state from the instance itself. The chunk taken while kRefusedKey is set
// carries level 0.75; the instance then goes back to the kept state and moves to 0.25. After the
// refusal, a level of 0.75 would mean that part of the refused state had stuck.
TEST_F(VstDispatcherTest, AStateTheInstrumentRefusesAnswersZeroKeepsThePreviousOneAndSaysWhy) {
  mHost.effect->setParameter(mHost.effect, TestInstrument::kLevel, 0.75f);
  const std::vector<unsigned char> kept = Chunk();
  ORV::BytesSetter::Set(mHost.GetInstrument().GetSettings(), TestInstrument::kRefusedKey, Array<unsigned char>{1});
  const std::vector<unsigned char> refused = Chunk();
  // Takes the instance back to the state before the key was set. Fatal, since the rest of the test
  // needs that starting point.
  ASSERT_EQ(SetChunk(kept), static_cast<std::intptr_t>(kept.size()));
  mHost.effect->setParameter(mHost.effect, TestInstrument::kLevel, 0.25f);
  const std::vector<unsigned char> previous = Chunk();

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(SetChunk(refused), 0) << "a refused state used to answer its size";
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(mHost.effect->getParameter(mHost.effect, TestInstrument::kLevel), 0.25f);
  EXPECT_EQ(Chunk(), previous) << "the state it had, whole";
  // Compares everything written to stderr during the call, so the order of the two lines counts
  // and an additional line fails the test.
  EXPECT_EQ(said,
            "kerf: the host's state holds what the instrument cannot restore\n"
            "kerf: the host's state was refused; the plug-in keeps the state it had\n");
}

// Reads through the plug-in's own pointer after a processed block and another opcode, neither of
// which asks for a chunk. The copy taken right after the request is the reference.
TEST_F(VstDispatcherTest, TheChunksBytesStayUntilTheNextRequest) {
  void* bytes = nullptr;
  const std::intptr_t count = mHost.Dispatch(effGetChunk, 0, 0, &bytes);
  const std::vector<unsigned char> copy(static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + count);
  mHost.Process(64);
  mHost.Dispatch(effGetVstVersion);
  EXPECT_EQ(std::vector<unsigned char>(static_cast<unsigned char*>(bytes), static_cast<unsigned char*>(bytes) + count),
            copy);
}

}  // namespace
}  // namespace Vantor::System::Common::Testing
