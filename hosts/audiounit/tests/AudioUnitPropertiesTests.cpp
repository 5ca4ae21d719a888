/*
 * Checks what an audio unit answers when its properties are read, written and listened to, with
 * each test run once per entry point. A request goes through mHost into the unit, and the test
 * compares the answer with fixed values, with the instrument behind the unit, or with
 * mHost.changes, the ordered record of what listeners were told. Listen has to come before the
 * write whose notices are to be seen. The strings and dictionaries that a read hands out belong to
 * the reader, who releases them; after a write the caller still owns what it passed.
 */
#include "hosts/audiounit/CFValues.h"
#include "hosts/audiounit/tests/AuHostFixture.h"
#include "hosts/common/testing/TickCount.h"
#include "shell/GlobalSettings.h"

#include <filesystem>
#include <string>

namespace Vantor::System::Testing {
namespace {

namespace CFV = CFValues;

// Each test gets a new fixture object, so settings, listeners and recorded changes in mHost do not
// carry over from the test before. Open stands apart from SetUp so that a test can close the host,
// change the product's layout and open it again.
class AudioUnitPropertiesTest : public ::testing::TestWithParam<EntryPoint> {
 protected:
  void SetUp() override { Open(); }
  // A failed ASSERT returns from Open alone. Under SetUp, googletest then skips the test's body;
  // when a test calls Open itself, its next lines still run.
  void Open() { ASSERT_EQ(mHost.Open(), kNoError); }

  /// The text of a property that answers one, released.
  std::string GetText(std::uint32_t id, std::uint32_t scope, std::uint32_t element, OSStatus* status = nullptr) {
    CF::String* text = nullptr;
    const OSStatus answer = mHost.Get(id, scope, element, text);
    if (status) *status = answer;
    // A refusal comes back as its number in parentheses. A test comparing names then fails with
    // the status in its message, and the null pointer is not read.
    if (answer != kNoError) return "(" + std::to_string(answer) + ")";
    EXPECT_EQ(text->head.typeID, CF::kTypeString);
    EXPECT_EQ(text->encoding, CF::kEncodingUTF8);
    // The text is copied by its length, without relying on a closing zero, and before the release,
    // after which its bytes may be gone.
    const std::string result(text->bytes, text->length);
    CF::Release(text);
    return result;
  }

  // GetParam is usable in a member initializer because googletest sets the parameter before it
  // constructs the fixture.
  AuHost mHost{GetParam()};
};

// The name generator makes the entry point part of the test's name, so a failure shows which of
// the two ways in was taken.
INSTANTIATE_TEST_SUITE_P(BothEntries, AudioUnitPropertiesTest,
                         ::testing::Values(EntryPoint::kFactory, EntryPoint::kComponentManager),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

TEST_P(AudioUnitPropertiesTest, InfoGivesEachPropertysSizeAndWhetherItCanBeWritten) {
  // What GetPropertyInfo must answer for one id in one scope. The size and the writable flag count
  // where the status is kNoError; in refused rows they are placeholders.
  struct Case {
    std::uint32_t id;
    std::uint32_t scope;
    OSStatus status;
    std::uint32_t size;
    std::uint8_t writable;
  };
  // A known property asked for in a scope where it has nothing to give mostly answers kNoError
  // with size 0 and not writable, as the latency does in the input scope. A refusal is for unknown
  // ids, such as 5 and 2000, and for the element count and element name in scope 6. The parameter
  // list takes 4 bytes per parameter, as its entries are 32-bit ids.
  const Case cases[] = {
      {kPropertyClassInfo, kScopeGlobal, kNoError, 8, 1},
      {kPropertyMakeConnection, kScopeInput, kNoError, 16, 1},
      {kPropertySampleRate, kScopeOutput, kNoError, 8, 1},
      {kPropertyParameterList, kScopeGlobal, kNoError, 4 * TestInstrument::kParameterCount, 0},
      {kPropertyParameterList, kScopeOutput, kNoError, 0, 0},
      {kPropertyParameterInfo, kScopeGlobal, kNoError, 104, 0},
      {kPropertyStreamFormat, kScopeOutput, kNoError, 40, 1},
      {kPropertyElementCount, kScopeOutput, kNoError, 4, 0},
      {kPropertyElementCount, 6, kInvalidProperty, 0, 0},
      {kPropertyLatency, kScopeGlobal, kNoError, 8, 0},
      {kPropertyLatency, kScopeInput, kNoError, 0, 0},
      {kPropertySupportedNumChannels, kScopeGlobal, kNoError, 4, 0},
      {kPropertyMaximumFramesPerSlice, kScopeGlobal, kNoError, 4, 1},
      {kPropertyMaximumFramesPerSlice, kScopeOutput, kNoError, 0, 0},
      {kPropertyLastRenderError, kScopeGlobal, kNoError, 4, 0},
      {kPropertySetRenderCallback, kScopeInput, kNoError, 16, 1},
      {kPropertyHostCallbacks, kScopeGlobal, kNoError, 32, 1},
      {kPropertyCurrentPreset, kScopeGlobal, kNoError, 16, 1},
      {kPropertyInPlaceProcessing, kScopeGlobal, kNoError, 4, 1},
      {kPropertyElementName, kScopeOutput, kNoError, 8, 0},
      {kPropertyElementName, 6, kInvalidProperty, 0, 0},
      {kPropertyCocoaUI, kScopeGlobal, kNoError, 16, 0},
      {kPropertyCocoaUI, kScopeOutput, kNoError, 0, 0},
      {kPropertyPresentPreset, kScopeGlobal, kNoError, 16, 1},
      {kPropertyInstrumentCount, kScopeGlobal, kNoError, 4, 0},
      {kPropertyEditorView, kScopeGlobal, kNoError, 8, 0},
      {5, kScopeGlobal, kInvalidProperty, 0, 0},
      {2000, kScopeGlobal, kInvalidProperty, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects 99 in either place, so an out that the unit left unwritten fails the
    // comparison.
    std::uint32_t size = 99;
    std::uint8_t writable = 99;
    EXPECT_EQ(mHost.GetPropertyInfo(c.id, c.scope, 0, &size, &writable), c.status) << c.id << "/" << c.scope;
    // After a refusal the outs are not compared, so the test makes no demand on what they hold
    // then.
    if (c.status != kNoError) continue;
    EXPECT_EQ(size, c.size) << c.id << "/" << c.scope;
    EXPECT_EQ(writable, c.writable) << c.id << "/" << c.scope;
  }
  EXPECT_EQ(mHost.GetPropertyInfo(kPropertySampleRate, kScopeGlobal, 0, nullptr, nullptr), kNoError)
      << "both outs may be null";
}

TEST_P(AudioUnitPropertiesTest, FixedAndDerivedAnswers) {
  std::uint32_t frames = 0;
  ASSERT_EQ(mHost.Get(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, frames), kNoError);
  EXPECT_EQ(frames, 1024u);
  double rate = 0;
  ASSERT_EQ(mHost.Get(kPropertySampleRate, kScopeGlobal, 0, rate), kNoError);
  EXPECT_EQ(rate, 44100.0);

  // The delay is reported in frames and read in seconds: 441 frames at the rate of 44100 are 0.01
  // s. A change of the default rate would change the expected value too.
  mHost.GetUnit().ReportProcessingDelay(441);
  double latency = 0;
  ASSERT_EQ(mHost.Get(kPropertyLatency, kScopeGlobal, 0, latency), kNoError);
  EXPECT_DOUBLE_EQ(latency, 0.01);
  EXPECT_EQ(mHost.Get(kPropertyLatency, kScopeOutput, 0, latency), kInvalidProperty);

  // The 9 is neither expected answer, so the first read must have written the 1, and the 0 after
  // it must have replaced that 1.
  std::uint32_t count = 9;
  ASSERT_EQ(mHost.Get(kPropertyElementCount, kScopeOutput, 0, count), kNoError);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(mHost.Get(kPropertyElementCount, kScopeInput, 0, count), kNoError);
  EXPECT_EQ(count, 0u);

  // An entry is a pair of 16-bit counts, inputs first and outputs second. The default layout has
  // no inputs and two outputs, which gives one entry of 0 and 2.
  std::int16_t channels[2] = {9, 9};
  ASSERT_EQ(mHost.Get(kPropertySupportedNumChannels, kScopeGlobal, 0, channels), kNoError);
  EXPECT_EQ(channels[0], 0) << "no inputs";
  EXPECT_EQ(channels[1], 2);

  // The ids are the parameters' indexes. As the array starts out zeroed, it is the 2 at index 2
  // that shows the list was written.
  std::uint32_t ids[TestInstrument::kParameterCount] = {};
  ASSERT_EQ(mHost.Get(kPropertyParameterList, kScopeGlobal, 0, ids), kNoError);
  EXPECT_EQ(ids[0], 0u);
  EXPECT_EQ(ids[2], 2u);
  EXPECT_EQ(mHost.Get(kPropertyParameterList, kScopeOutput, 0, ids), kInvalidProperty);

  std::uint32_t zero = 9;
  ASSERT_EQ(mHost.Get(kPropertyInstrumentCount, kScopeGlobal, 0, zero), kNoError);
  EXPECT_EQ(zero, 0u);
  ASSERT_EQ(mHost.Get(kPropertyLastRenderError, kScopeGlobal, 0, zero), kNoError);
  EXPECT_EQ(zero, 0u);

  // The number starts at 7 so that the expected 0 has to come from the unit.
  AUPreset preset{7, nullptr};
  ASSERT_EQ(mHost.Get(kPropertyPresentPreset, kScopeGlobal, 0, preset), kNoError);
  EXPECT_EQ(preset.presetNumber, 0);
  EXPECT_EQ(std::string(preset.presetName->bytes, preset.presetName->length), "Default");
  // The preset structure is the test's own, but the name inside it was handed over with a
  // reference that has to be released separately.
  CF::Release(preset.presetName);
  EXPECT_EQ(mHost.Get(kPropertyCurrentPreset, kScopeOutput, 0, preset), kInvalidProperty);
}

TEST_P(AudioUnitPropertiesTest, StreamFormatsHaveTwoChannelsWhereTheScopeHasChannels) {
  AudioStreamBasicDescription format{};
  ASSERT_EQ(mHost.Get(kPropertyStreamFormat, kScopeOutput, 0, format), kNoError);
  EXPECT_EQ(format.sampleRate, 44100.0);
  EXPECT_EQ(format.formatID, FourCC("lpcm"));
  EXPECT_EQ(format.formatFlags, 0x29u);
  // Each channel has a buffer of its own, so the byte counts cover one channel: 32 bits are 4
  // bytes per frame, even though channelsPerFrame is 2. Counting both channels would give 8.
  EXPECT_EQ(format.bytesPerPacket, 4u);
  EXPECT_EQ(format.framesPerPacket, 1u);
  EXPECT_EQ(format.bytesPerFrame, 4u);
  EXPECT_EQ(format.channelsPerFrame, 2u);
  EXPECT_EQ(format.bitsPerChannel, 32u);
  EXPECT_EQ(mHost.Get(kPropertyStreamFormat, kScopeGlobal, 0, format), kInvalidProperty);
  EXPECT_EQ(mHost.Get(kPropertyStreamFormat, kScopeInput, 0, format), kInvalidProperty) << "no inputs";

  // The format just read is written back with two fields changed, so the remaining fields are ones
  // the unit itself answered. With one channel the whole format is refused, the new rate included;
  // with two channels the same rate goes through to the instrument.
  format.sampleRate = 48000;
  format.channelsPerFrame = 1;
  EXPECT_EQ(mHost.SetProperty(kPropertyStreamFormat, kScopeOutput, 0, format), kInvalidProperty);
  EXPECT_EQ(mHost.GetInstrument().GetSampleRate(), 44100.0f) << "a refused format leaves the rate";
  format.channelsPerFrame = 2;
  EXPECT_EQ(mHost.SetProperty(kPropertyStreamFormat, kScopeOutput, 0, format), kNoError);
  EXPECT_EQ(mHost.GetInstrument().GetSampleRate(), 48000.0f);
}

TEST_P(AudioUnitPropertiesTest, ElementNamesNumberTheirPairs) {
  // Element n covers channels 2n+1 and 2n+2, so element 3 is 7+8. The name is worked out from the
  // number without asking whether the element exists: the default layout has one output element
  // and no input element, yet output 3 and input 1 have names.
  EXPECT_EQ(GetText(kPropertyElementName, kScopeOutput, 3), "Output 7+8");
  EXPECT_EQ(GetText(kPropertyElementName, kScopeOutput, 0), "Output 1+2");
  EXPECT_EQ(GetText(kPropertyElementName, kScopeInput, 1), "Input 3+4");
  // The global and group scopes have no word of their own, which leaves the text starting with the
  // space before the numbers.
  EXPECT_EQ(GetText(kPropertyElementName, kScopeGlobal, 0), " 1+2");
  EXPECT_EQ(GetText(kPropertyElementName, kScopeGroup, 2), " 5+6");
  // Scopes past the last used to be named like the global one.
  OSStatus status = kNoError;
  GetText(kPropertyElementName, 6, 0, &status);
  EXPECT_EQ(status, kInvalidProperty);
}

TEST_P(AudioUnitPropertiesTest, RefusedRequestsAndTheRoomTheyNeed) {
  double rate = 0;
  // The size argument goes both ways: it brings the room the caller has and takes back the size of
  // the property. A rate is a double of 8 bytes, so a room of 4 must be refused before anything is
  // copied.
  std::uint32_t small = 4;
  EXPECT_EQ(mHost.GetProperty(kPropertySampleRate, kScopeGlobal, 0, &rate, &small), kInvalidProperty);
  EXPECT_EQ(mHost.GetProperty(kPropertySampleRate, kScopeGlobal, 0, nullptr, &small), kInvalidProperty);
  EXPECT_EQ(mHost.GetProperty(kPropertySampleRate, kScopeGlobal, 0, &rate, nullptr), kInvalidProperty)
      << "no size is a size of 0";
  std::uint32_t big = 64;
  ASSERT_EQ(mHost.GetProperty(kPropertySampleRate, kScopeGlobal, 0, &rate, &big), kNoError);
  EXPECT_EQ(big, 8u) << "the size becomes the property's";

  // Three different reasons for a refusal share one status: a scope where the property cannot be
  // set, a property that can only be read, and a value of the wrong size.
  const std::uint32_t frames = 512;
  EXPECT_EQ(mHost.SetProperty(kPropertyMaximumFramesPerSlice, kScopeOutput, 0, frames), kInvalidProperty);
  EXPECT_EQ(mHost.SetProperty(kPropertyParameterList, kScopeGlobal, 0, frames), kInvalidProperty);
  EXPECT_EQ(mHost.SetProperty(kPropertySampleRate, kScopeGlobal, 0, frames), kInvalidProperty) << "4 of 8 bytes";
  AudioUnitConnection connection{};
  // A connection can be written but not read, although GetPropertyInfo gives its size as 16 in
  // this same scope.
  EXPECT_EQ(mHost.Get(kPropertyMakeConnection, kScopeInput, 0, connection), kInvalidProperty);
  EXPECT_EQ(mHost.SetProperty(kPropertyMakeConnection, kScopeInput, 0, connection), kNoError);

  // The view info is answered in every scope, where its size reads 0; 8
  // bytes of room used to take its 16.
  std::uint64_t room = 0;
  std::uint32_t size = sizeof room;
  EXPECT_EQ(mHost.GetProperty(kPropertyCocoaUI, kScopeOutput, 0, &room, &size), kInvalidProperty);
  // The room is still 0, so the refusal came before any part of the view info was copied into it.
  EXPECT_EQ(room, 0u);
}

TEST_P(AudioUnitPropertiesTest, ParameterInfoOfEachParameterAndNoneBeyond) {
  AudioUnitParameterInfo info{};
  // The parameter's id travels in the element argument, so 1 here asks for the second parameter
  // and not for a second element.
  ASSERT_EQ(mHost.Get(kPropertyParameterInfo, kScopeGlobal, 1, info), kNoError);
  EXPECT_STREQ(info.name, "Detune");
  // The name is given in the structure's own characters and both string pointers are null, so this
  // read leaves the caller nothing to release.
  EXPECT_EQ(info.unitName, nullptr);
  EXPECT_EQ(info.cfNameString, nullptr);
  EXPECT_EQ(info.unit, 0u);
  EXPECT_EQ(info.minValue, 0.0f);
  EXPECT_EQ(info.maxValue, 1.0f);
  EXPECT_EQ(info.defaultValue, 0.0f);
  EXPECT_EQ(info.flags, 0xC0000000u);
  EXPECT_EQ(mHost.GetUnit().GetParameterRecord(1).key, 5381u);
  // An id past the parameters used to read past the records.
  EXPECT_EQ(mHost.Get(kPropertyParameterInfo, kScopeGlobal, TestInstrument::kParameterCount, info),
            kInvalidParameter);
}

// The state is taken with the detune at 0.75, the detune is then moved to 0.25, and writing the
// state back must bring 0.75 again, both in the client and in the value the host reads from the
// unit.
TEST_P(AudioUnitPropertiesTest, TheStateRoundTripsUnderDataBesideFiveEntries) {
  TestInstrument& instrument = mHost.GetInstrument();
  instrument.OnSetParameterValue(TestInstrument::kDetune, 0.75f);
  CF::Dictionary* state = nullptr;
  ASSERT_EQ(mHost.Get(kPropertyClassInfo, kScopeGlobal, 0, state), kNoError);
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->count, 6u);
  const char* keys[] = {"version", "type", "manufacturer", "subtype", "name", "data"};
  for (std::uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(std::string(state->keys[i]->bytes, state->keys[i]->length), keys[i]) << "in order of insertion";
  // The dictionary holds signed 32-bit numbers, hence the casts. The codes are ASCII characters,
  // whose top bits are clear, so the casts leave their values as they are.
  const std::pair<const char*, std::int32_t> numbers[] = {{"version", 1},
                                                          {"type", static_cast<std::int32_t>(FourCC("aumu"))},
                                                          {"manufacturer", static_cast<std::int32_t>(FourCC("ORV_"))},
                                                          {"subtype", static_cast<std::int32_t>(FourCC("kerf"))}};
  for (const auto& [key, value] : numbers) {
    const CF::Number* number = CFV::AsNumber(CFV::Find(*state, CStringView(key)));
    // Stops the test at a missing entry, because the next two checks read through the pointer.
    ASSERT_NE(number, nullptr) << key;
    EXPECT_EQ(number->numberType, CF::kNumberSInt32);
    EXPECT_EQ(number->value, value) << key;
  }
  const CF::String* name = CFV::AsString(CFV::Find(*state, {"name", 4}));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(std::string(name->bytes, name->length), "Default");
  const CF::Data* data = CFV::AsData(CFV::Find(*state, {"data", 4}));
  ASSERT_NE(data, nullptr);
  // Nothing has changed in the instrument since the state was read, so asking it for its chunk
  // directly must give the same bytes as the dictionary holds.
  Array<unsigned char> chunk;
  instrument.OnGetPluginChunk(chunk);
  EXPECT_EQ(Array<unsigned char>(CFV::GetBytes(*data)), chunk) << "the client's chunk, unchanged";

  // Moves the client away from the saved value; without this the restore could do nothing and
  // still pass.
  instrument.OnSetParameterValue(TestInstrument::kDetune, 0.25f);
  mHost.Listen(kPropertyPresentPreset);
  mHost.Listen(kPropertyParameterList);
  ASSERT_EQ(mHost.SetProperty(kPropertyClassInfo, kScopeGlobal, 0, state), kNoError);
  EXPECT_EQ(instrument.OnGetParameterValue(TestInstrument::kDetune), 0.75f);
  float shown = 0;
  ASSERT_EQ(mHost.GetParameter(TestInstrument::kDetune, shown), kNoError);
  EXPECT_EQ(shown, 0.75f) << "the display was refreshed";
  // The comparison covers order and number: a missing, repeated or swapped notice fails it.
  const std::vector<AuHost::Change> told = {{kPropertyPresentPreset, kScopeGlobal, 0},
                                            {kPropertyParameterList, kScopeGlobal, 0}};
  EXPECT_EQ(mHost.changes, told);
  // Writing the state did not use up the test's reference, so the release is still due here.
  CF::Release(state);
}

TEST_P(AudioUnitPropertiesTest, ARestoreTellsThePresetThenTheParametersOnceEachWhateverWasQueued) {
  CF::Dictionary* state = nullptr;
  ASSERT_EQ(mHost.Get(kPropertyClassInfo, kScopeGlobal, 0, state), kNoError);
  mHost.Listen(kPropertyPresentPreset);
  mHost.Listen(kPropertyParameterList);
  // A display update queued before the restore used to run in its tick,
  // telling the listeners of 3 before 36.
  mHost.GetUnit().ReportParametersChanged();
  ASSERT_EQ(mHost.SetProperty(kPropertyClassInfo, kScopeGlobal, 0, state), kNoError);
  // The restore does the queued update's work itself and clears the mark, so the queued report is
  // not carried out a second time.
  EXPECT_FALSE(mHost.GetUnit().IsDisplayUpdatePending()) << "no second 3 at the next tick";
  const std::vector<AuHost::Change> told = {{kPropertyPresentPreset, kScopeGlobal, 0},
                                            {kPropertyParameterList, kScopeGlobal, 0}};
  EXPECT_EQ(mHost.changes, told);
  CF::Release(state);
}

// A state is made that the client will refuse, and writing it must leave the chunk, the parameter,
// the listeners and the queued update as they were.
TEST_P(AudioUnitPropertiesTest, AChunkTheClientRefusesIsAnInvalidValueAndChangesNothing) {
  TestInstrument& instrument = mHost.GetInstrument();
  // The key sits in the settings just while the state is read. The dictionary's chunk then
  // contains it, while the instrument is left without it and can give a clean chunk to compare
  // with.
  ORV::BytesSetter::Set(instrument.GetSettings(), TestInstrument::kRefusedKey, Array<unsigned char>{1});
  CF::Dictionary* refused = nullptr;
  ASSERT_EQ(mHost.Get(kPropertyClassInfo, kScopeGlobal, 0, refused), kNoError);
  ORV::RemoveSetting(instrument.GetSettings(), TestInstrument::kRefusedKey);
  // Set after the state was taken, so a restore that carried over even the parameters of the
  // refused chunk would show.
  instrument.OnSetParameterValue(TestInstrument::kDetune, 0.25f);
  Array<unsigned char> before;
  instrument.OnGetPluginChunk(before);
  // Queued on purpose: a successful restore clears a waiting update, and the last check of this
  // test shows that a refused one does not.
  mHost.GetUnit().ReportParametersChanged();
  mHost.Listen(kPropertyPresentPreset);
  mHost.Listen(kPropertyParameterList);

  ::testing::internal::CaptureStderr();
  // This status says the value was wrong. A dictionary that lacks the chunk altogether is answered
  // with kInvalidProperty instead.
  EXPECT_EQ(mHost.SetProperty(kPropertyClassInfo, kScopeGlobal, 0, refused), kInvalidPropertyValue)
      << "a refused chunk used to answer success";
  // GetCapturedStderr also ends the capture, so it must be called even if the text were of no
  // interest.
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("kerf: "), std::string::npos);
  Array<unsigned char> after;
  instrument.OnGetPluginChunk(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(instrument.OnGetParameterValue(TestInstrument::kDetune), 0.25f);
  EXPECT_TRUE(mHost.changes.empty()) << "nobody told of a state that did not come";
  EXPECT_TRUE(mHost.GetUnit().IsDisplayUpdatePending()) << "the update queued before stays queued";
  CF::Release(refused);
}

TEST_P(AudioUnitPropertiesTest, RestoringAStateRunsATickOfTheMainTimerWithoutAnIdleCall) {
  // A host that shows no editor makes no idle call: what the restore left
  // for the main thread used to wait for one.
  CF::Dictionary* state = nullptr;
  ASSERT_EQ(mHost.Get(kPropertyClassInfo, kScopeGlobal, 0, state), kNoError);
  // Made after the read and right before the write, so that the one tick counted is the restore's.
  const Vantor::Testing::TickCount ticks;
  ASSERT_EQ(mHost.SetProperty(kPropertyClassInfo, kScopeGlobal, 0, state), kNoError);
  EXPECT_EQ(ticks.Get(), 1u);
  CF::Release(state);
}

TEST_P(AudioUnitPropertiesTest, AStateWithoutDataChangesNothing) {
  // A dictionary without the chunk used to reach the client as an empty chunk.
  CF::Dictionary* state = CFV::MakeDictionary(1);
  // A well-formed dictionary with one entry, so what gets it refused is the missing data and not
  // its type.
  CFV::AddNumber(*state, {"version", 7}, 1);
  mHost.Listen(kPropertyPresentPreset);
  mHost.GetInstrument().OnSetParameterValue(TestInstrument::kLevel, 0.125f);
  EXPECT_EQ(mHost.SetProperty(kPropertyClassInfo, kScopeGlobal, 0, state), kInvalidProperty);
  // A null pointer has the right size for this property, so the size check cannot catch it; the
  // value itself has to be looked at.
  const CF::Type* none = nullptr;
  EXPECT_EQ(mHost.SetProperty(kPropertyClassInfo, kScopeGlobal, 0, none), kInvalidProperty);
  // The level was set after opening, so a restore to defaults or from an empty chunk would have
  // changed it.
  EXPECT_EQ(mHost.GetInstrument().OnGetParameterValue(TestInstrument::kLevel), 0.125f);
  EXPECT_TRUE(mHost.changes.empty());
  CF::Release(state);
}

TEST_P(AudioUnitPropertiesTest, ANewRateTellsTheClientAndTheOutputScopesListeners) {
  mHost.Listen(kPropertyStreamFormat);
  mHost.Listen(kPropertySampleRate);
  const double same = 44100;
  // The unit opens at 44100, so this write succeeds without being a change.
  ASSERT_EQ(mHost.SetProperty(kPropertySampleRate, kScopeGlobal, 0, same), kNoError);
  EXPECT_TRUE(mHost.changes.empty()) << "the same rate tells nobody";
  const double rate = 96000;
  ASSERT_EQ(mHost.SetProperty(kPropertySampleRate, kScopeGlobal, 0, rate), kNoError);
  // The rate is written in the global scope, yet the listeners hear of it in the output scope,
  // first as a new stream format and then as a new sample rate.
  const std::vector<AuHost::Change> told = {{kPropertyStreamFormat, kScopeOutput, 0},
                                            {kPropertySampleRate, kScopeOutput, 0}};
  EXPECT_EQ(mHost.changes, told) << "no inputs, no input scope";
  EXPECT_EQ(mHost.GetInstrument().GetSampleRate(), 96000.0f);
  EXPECT_EQ(mHost.GetUnit().GetSampleRate(), 96000.0f);
}

TEST_P(AudioUnitPropertiesTest, AnInstrumentWithInputsHearsOfTheInputScopeFirst) {
  mHost.Close();
  // Two inputs and four outputs, set while the host is closed so that the next opening finds them.
  TestProduct::SetLayout(2, 4);
  Open();
  mHost.Listen(kPropertyStreamFormat);
  mHost.Listen(kPropertySampleRate);
  const double rate = 48000;
  ASSERT_EQ(mHost.SetProperty(kPropertySampleRate, kScopeGlobal, 0, rate), kNoError);
  // Each scope is told the format before the rate. Element 0 alone is named, although four outputs
  // make two pairs.
  const std::vector<AuHost::Change> told = {{kPropertyStreamFormat, kScopeInput, 0},
                                            {kPropertySampleRate, kScopeInput, 0},
                                            {kPropertyStreamFormat, kScopeOutput, 0},
                                            {kPropertySampleRate, kScopeOutput, 0}};
  EXPECT_EQ(mHost.changes, told);
  std::int16_t channels[4] = {};
  std::uint32_t size = sizeof channels;
  ASSERT_EQ(mHost.GetProperty(kPropertySupportedNumChannels, kScopeGlobal, 0, channels, &size), kNoError);
  // Four outputs make two pairs, so there are two entries of two 16-bit counts, 8 bytes. The
  // inputs run out after the first pair: the entries are 2 and 2, then 0 and 2.
  EXPECT_EQ(size, 8u) << "one entry per pair of the larger side";
  EXPECT_EQ(channels[0], 2);
  EXPECT_EQ(channels[1], 2);
  EXPECT_EQ(channels[2], 0);
  EXPECT_EQ(channels[3], 2);
}

TEST_P(AudioUnitPropertiesTest, AListenerPerIdTheFirstStaysAndRemovalIgnoresTheCallback) {
  AuHost::Change seen{};
  // A lambda without captures converts to the plain function pointer a listener has to be, so it
  // reaches its record through the user pointer.
  const AudioUnitPropertyListenerProc other = [](void* user, ComponentInstance, std::uint32_t id, std::uint32_t scope,
                                                 std::uint32_t element) {
    *static_cast<AuHost::Change*>(user) = {id, scope, element};
  };
  ASSERT_EQ(mHost.Listen(kPropertyMaximumFramesPerSlice), kNoError);
  // The id already has the fixture's listener. Adding another answers success but does not replace
  // it, so the status does not tell a caller whether its listener was taken.
  ASSERT_EQ(mHost.Call(kSelectAddPropertyListener, std::uint32_t{kPropertyMaximumFramesPerSlice}, other,
                       static_cast<void*>(&seen)),
            kNoError);
  const std::uint32_t frames = 512;
  ASSERT_EQ(mHost.SetProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, frames), kNoError);
  EXPECT_EQ(mHost.changes, (std::vector<AuHost::Change>{{kPropertyMaximumFramesPerSlice, kScopeGlobal, 0}}));
  EXPECT_EQ(seen.id, 0u) << "the second listener was ignored";
  EXPECT_EQ(mHost.GetInstrument().GetBufferSize(), 512u);

  // Names a callback that was never taken, and still the fixture's listener goes: the id alone
  // decides.
  ASSERT_EQ(mHost.Call(kSelectRemovePropertyListenerWithUserData, std::uint32_t{kPropertyMaximumFramesPerSlice},
                       other, static_cast<void*>(&seen)),
            kNoError);
  // A value other than the current 512, so that an unchanged maximum cannot be why nobody is told.
  const std::uint32_t more = 256;
  ASSERT_EQ(mHost.SetProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, more), kNoError);
  EXPECT_EQ(mHost.changes.size(), 1u) << "removed whatever callback was named";
  EXPECT_EQ(mHost.Call(kSelectRemovePropertyListener, std::uint32_t{kPropertyMaximumFramesPerSlice}, other,
                       static_cast<void*>(nullptr)),
            kNoError)
      << "none left to remove";
}

TEST_P(AudioUnitPropertiesTest, SlicesWhoseBytesA32BitSizeCannotHoldAreRefused) {
  // More frames than that used to end the host's process in the buffers' size check.
  mHost.Listen(kPropertyMaximumFramesPerSlice);
  // A sample takes 4 bytes, so 0x80000000 frames need 2^33 bytes, which cut to 32 bits would read
  // as 0. The last value is the first one past the limit and pins down where the refusals begin.
  for (const std::uint32_t frames : {0xFFFFFFFFu, 0x80000000u, AudioUnit::kLargestSlice + 1})
    EXPECT_EQ(mHost.SetProperty(kPropertyMaximumFramesPerSlice, kScopeGlobal, 0, frames), kInvalidProperty) << frames;
  EXPECT_TRUE(mHost.changes.empty());
  EXPECT_EQ(mHost.GetInstrument().GetBufferSize(), 1024u);
  // Renders exactly the old maximum, which would fail if a refused write had already resized or
  // dropped the buffers.
  HostBuffers buffers(1024);
  EXPECT_EQ(mHost.Render(0, 0, 1024, buffers.Get()), kNoError) << "the old maximum holds";
}

TEST_P(AudioUnitPropertiesTest, TheViewInfoNamesThisObjectAndItsViewFactory) {
  AudioUnitCocoaViewInfo info{};
  ASSERT_EQ(mHost.Get(kPropertyCocoaUI, kScopeGlobal, 0, info), kNoError);
  ASSERT_NE(info.bundleLocation, nullptr);
  ASSERT_NE(info.viewClass, nullptr);
  EXPECT_EQ(std::string(info.viewClass->bytes, info.viewClass->length), "AudioUnitkerfV2_PluginViewFactory");
  // The tests are linked into one program together with the entry points, so the object is the
  // running executable, which Linux offers under this path. The comparison is by file, so a
  // different spelling of the path does not matter.
  EXPECT_TRUE(std::filesystem::equivalent(info.bundleLocation->path, "/proc/self/exe"))
      << "the object holding the entry points: " << info.bundleLocation->path;
  CF::Release(info.bundleLocation);
  CF::Release(info.viewClass);
}

TEST_P(AudioUnitPropertiesTest, CallbacksOfTheHostAreTakenAndTold) {
  mHost.Listen(kPropertySetRenderCallback);
  mHost.Listen(kPropertyHostCallbacks);
  // The function is null because nothing is rendered here; what counts is that the write is taken
  // and told.
  const AURenderCallbackStruct input{nullptr, &mHost};
  ASSERT_EQ(mHost.SetProperty(kPropertySetRenderCallback, kScopeInput, 3, input), kNoError);
  const HostCallbackInfo callbacks{&mHost, nullptr, nullptr, nullptr};
  ASSERT_EQ(mHost.SetProperty(kPropertyHostCallbacks, kScopeGlobal, 0, callbacks), kNoError);
  // The notice carries the element that was written, 3, even though this layout has no inputs.
  const std::vector<AuHost::Change> told = {{kPropertySetRenderCallback, kScopeInput, 3},
                                            {kPropertyHostCallbacks, kScopeGlobal, 0}};
  EXPECT_EQ(mHost.changes, told);
  HostCallbackInfo read{};
  EXPECT_EQ(mHost.Get(kPropertyHostCallbacks, kScopeGlobal, 0, read), kInvalidProperty) << "written only";
  // The property is a flag: any bits may be written, but 5 reads back as 1.
  const std::uint32_t inPlace = 5;
  ASSERT_EQ(mHost.SetProperty(kPropertyInPlaceProcessing, kScopeGlobal, 0, inPlace), kNoError);
  std::uint32_t flag = 0;
  ASSERT_EQ(mHost.Get(kPropertyInPlaceProcessing, kScopeGlobal, 0, flag), kNoError);
  EXPECT_EQ(flag, 1u);
}

}  // namespace
}  // namespace Vantor::System::Testing
