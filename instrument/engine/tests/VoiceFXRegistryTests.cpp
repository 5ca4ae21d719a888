/*
 * Pins down what RegisterVoiceFX puts in the map: the order, keys, names, options and stereo flags
 * of the types, and the names, defaults, flags and value texts of their parameters. The fixture
 * fills a fresh map for each test, and the tests compare it with tables written out by hand. Value
 * texts are checked in both directions, from a normalized value to its label and from typed text
 * back to the value. The chorus is also built and updated, so that its label can be compared with
 * the frequency its LFO really uses.
 */
#include "instrument/engine/voicefx/RegisterVoiceFX.h"

#include "instrument/engine/FrequencyText.h"
#include "instrument/engine/tests/VoiceFXTesting.h"
#include "instrument/engine/voicefx/Chorus.h"

#include "audio/network/tests/DocumentTesting.h"

#include <string>
#include <vector>

namespace Plexa::Engine {
namespace {

using Nodal::Testing::Text;
using Nodal::VoiceFX::Type;

// Registers into a map of its own; the members are initialized before the constructor's body, so
// the map exists when RegisterVoiceFX fills it.
class VoiceFXRegistry : public Nodal::Testing::DocumentTest {
 protected:
  VoiceFXRegistry() { RegisterVoiceFX(*map); }

  const Type& At(unsigned int index) const { return map->GetType(index); }
  // An unknown key gives the map's null type rather than failing, so a mistyped key shows up as
  // the name "None".
  const Type& Of(Vantor::Key32 key) const { return map->GetTypeByID(key); }
  static std::wstring Label(const Type& type, unsigned int parameter, float value) {
    return Text(type.parameters[parameter]->GetValueLabel(DSP::Integral32(value)).GetView());
  }
  // The inverse of Label. It returns the normalized value, not the number in the text: "830.6 Hz"
  // on a low-pass cutoff gives about 0.5.
  static float Parse(const Type& type, unsigned int parameter, const wchar_t* text) {
    return type.parameters[parameter]->FromValueLabel(Vantor::WStringView(text)).GetFloat();
  }

  Vantor::Reference<Nodal::VoiceFX::Map> map{new (Vantor::Heap{}) Nodal::VoiceFX::Map(2, 4)};
};

TEST_F(VoiceFXRegistry, FourteenTypesInOrderWithTheirKeysNamesOptionsAndStereoFlags) {
  struct Row {
    unsigned int key;
    const wchar_t* name;
    const wchar_t* shortName;
    std::vector<std::wstring> options;
    bool stereo;
  };
  // Row i is compared with the type at index i, so the order of the rows is part of what is
  // tested. A newly registered type needs its row at the same position.
  const Row rows[] = {
      {0x0E17A4D6, L"Shape", L"SHP", {}, false},
      {0x00597461, L"LP", L"LP", {L"KT"}, false},
      {0x00597317, L"BP", L"BP", {L"KT"}, false},
      {0x005973DD, L"HP", L"HP", {L"KT"}, false},
      {0x0DC15021, L"Notch", L"NT", {L"KT"}, false},
      {0x7C881747, L"LP24", L"LP24", {L"KT"}, false},
      {0x7C85E5C3, L"HP24", L"HP24", {L"KT"}, false},
      {0x005972F3, L"AM", L"AM", {L"KT"}, false},
      {0x00597398, L"FM", L"FM", {L"KT"}, false},
      {0x50E7B168, L"Frequency Shifter", L"FS", {}, false},
      {0x7C8C7167, L"SampleRate", L"SR", {L"KT"}, false},
      {0x7C830E68, L"BitDepth", L"BD", {}, false},
      {0xABC16DD9, L"Chorus", L"CHR", {L"KT", L"W"}, true},
      {0x8FB3E6D7, L"Stereo Width", L"StW", {L"SWP", L"-L", L"-R"}, true},
  };
  // Stops the test on a wrong count, before At could be asked for an index the map doesn't have.
  ASSERT_EQ(map->GetNumType(), std::size(rows));
  for (unsigned int i = 0; i < std::size(rows); ++i) {
    const Type& type = At(i);
    const Row& row = rows[i];
    EXPECT_EQ(type.key.GetValue(), row.key) << i;
    EXPECT_EQ(Text(type.name), row.name) << i;
    EXPECT_EQ(Text(type.shortName), row.shortName) << i;
    std::vector<std::wstring> options;
    for (const Vantor::WStringView option : type.optionLabels) options.push_back(Text(option));
    EXPECT_EQ(options, row.options) << row.name;
    EXPECT_EQ(type.stereo, row.stereo) << row.name;
    EXPECT_GT(type.instanceSize, 0u) << row.name;
    // With a size that is a multiple of 16, instances laid end to end from a 16-byte boundary all
    // stay on such a boundary.
    EXPECT_EQ(type.instanceSize % 16, 0u) << row.name;
    EXPECT_NE(type.construct, &Nodal::VoiceFX::Map::Null::Construct) << row.name;
    // Holds for Stereo Width as well, though it has a single control: its second entry is the null
    // description.
    EXPECT_EQ(type.parameters.GetSize(), 2u) << row.name;
  }
}

TEST_F(VoiceFXRegistry, KeysFindTheirTypesAndAnUnknownKeyFindsNone) {
  EXPECT_EQ(kFxStereoWidth.GetValue(), 0x8FB3E6D7u);
  EXPECT_EQ(Text(Of(Vantor::Key32(0x8FB3E6D7u)).name), L"Stereo Width");
  EXPECT_EQ(Text(Of(kFxFreqShifter).name), L"Frequency Shifter");
  EXPECT_EQ(Text(Of(Vantor::Key32("Phaser")).name), L"None");
  // Compares addresses: the lookup must give the map's own null type, not merely one that looks
  // like it.
  EXPECT_EQ(&Of(Vantor::Key32("Phaser")), &map->GetNullType());
}

TEST_F(VoiceFXRegistry, ParametersCarryTheirNamesDefaultsAndWhetherVoicesModulateThem) {
  struct Parameter {
    const wchar_t* name;
    float defaultValue;
    unsigned int flags;
  };
  struct Row {
    Vantor::Key32 key;
    Parameter first;
    Parameter second;
  };
  const Parameter cutoff{L"Cutoff", 0.5f, 3};
  const Parameter resonance{L"Resonance", 0.125f, 1};
  // Stereo Width has no row because its second parameter is the null description; it is checked on
  // its own after the loop.
  const Row rows[] = {
      {kFxShape, {L"Compress", 0.25f, 1}, {L"Drive", 0.25f, 3}},
      {kFxLP12, cutoff, resonance},
      {kFxBP12, cutoff, resonance},
      {kFxHP12, cutoff, resonance},
      {kFxNotch12, cutoff, {L"Depth", 1.0f, 3}},
      {kFxLP24, cutoff, resonance},
      {kFxHP24, cutoff, resonance},
      {kFxAM, {L"Rate", 0.75f, 3}, {L"Depth", 0.5f, 3}},
      {kFxFM, {L"Rate", 0.75f, 3}, {L"Depth", 0.5f, 3}},
      {kFxFreqShifter, {L"Frequency", 0.5f, 3}, {L"Depth", 1.0f, 3}},
      {kFxSampleRate, {L"Rate", 0.5f, 3}, {L"Depth", 1.0f, 3}},
      {kFxBitDepth, {L"Bits", 0.25f, 3}, {L"Mix", 0.5f, 3}},
      {kFxChorus, {L"Rate", 0.25f, 3}, {L"Depth", 0.5f, 3}},
  };
  for (const Row& row : rows) {
    const Type& type = Of(row.key);
    const Parameter expected[2] = {row.first, row.second};
    for (unsigned int j = 0; j < 2; ++j) {
      const Nodal::Param::Properties& parameter = *type.parameters[j];
      EXPECT_EQ(Text(parameter.GetName().GetView()), expected[j].name) << Text(type.name) << " " << j;
      // Exact comparison works because each default in the table is a sum of a few powers of two,
      // which a float holds without rounding.
      EXPECT_EQ(parameter.GetDefault().GetFloat(), expected[j].defaultValue) << Text(type.name) << " " << j;
      EXPECT_EQ(parameter.GetFlags(), expected[j].flags) << Text(type.name) << " " << j;
      EXPECT_EQ(parameter.GetMin().GetFloat(), 0.0f);
      EXPECT_EQ(parameter.GetMax().GetFloat(), 1.0f);
      EXPECT_EQ(parameter.GetStep().GetFloat(), Nodal::Param::Properties::kMinimumStep);
    }
  }
  EXPECT_EQ(Label(Of(kFxBitDepth), 1, 0.5f), L"50.0%") << "plain parameters show percent";
  const Type& width = Of(kFxStereoWidth);
  EXPECT_EQ(Text(width.parameters[0]->GetName().GetView()), L"Depth");
  EXPECT_EQ(width.parameters[0]->GetDefault().GetFloat(), 1.0f);
  EXPECT_EQ(&*width.parameters[1], Vantor::Detail::NullInstance<Nodal::Param::Properties>::instance)
      << "one control: the second parameter stays the null description";
}

TEST_F(VoiceFXRegistry, FrequencyParametersShowTheFrequencyOfTheirNoteAndReadItBack) {
  struct Case {
    Vantor::Key32 key;
    float value;
    const wchar_t* text;
  };
  // The value moves linearly in semitones. For the LP12 cutoff the note is 112 * value - 45
  // semitones from 440 Hz: 0.5 gives +11 and 830.6 Hz, 0 gives -45 and 32.7 Hz. SampleRate runs
  // downwards, and its middle is the geometric mean of its ends: the root of 44100 * 99.52 is
  // about 2095, shown as 2.10 kHz. Labels have one decimal in Hz and two in kHz.
  const Case cases[] = {
      {kFxLP12, 0.5f, L"830.6 Hz"},
      {kFxLP12, 0.0f, L"32.7 Hz"},
      {kFxLP24, 1.0f, L"21.10 kHz"},
      {kFxAM, 0.75f, L"2.28 kHz"},
      {kFxFM, 0.0f, L"46.2 Hz"},
      {kFxAM, 1.0f, L"8.37 kHz"},
      {kFxFreqShifter, 0.5f, L"92.5 Hz"},
      {kFxFreqShifter, 1.0f, L"2.09 kHz"},
      {kFxFreqShifter, 0.0f, L"4.1 Hz"},
      {kFxSampleRate, 0.0f, L"44.10 kHz"},
      {kFxSampleRate, 1.0f, L"99.5 Hz"},
      {kFxSampleRate, 0.5f, L"2.10 kHz"},
      // Not clamped: beyond the range the line goes on.
      {kFxLP12, 1.5f, L"535.81 kHz"},
  };
  for (const Case& test : cases) EXPECT_EQ(Label(Of(test.key), 0, test.value), test.text) << test.value;

  // The label is rounded to a tenth of a hertz, so reading it back only comes close to the value.
  EXPECT_NEAR(Parse(Of(kFxLP12), 0, L"830.6 Hz"), 0.5f, 1e-4f);
  // A bare "k" counts as kilohertz. 1500 Hz lies about 21.23 semitones above 440 Hz, so the value
  // is (45 + 21.23) / 112, about 0.591.
  EXPECT_NEAR(Parse(Of(kFxHP12), 0, L"1.5k"), (45.0f + 12.0f * std::log2(1500.0f / 440.0f)) / 112.0f, 1e-5f);
  EXPECT_NEAR(Parse(Of(kFxSampleRate), 0, L"44.1 kHz"), 0.0f, 1e-4f) << "a descending range reads back too";
  // Text without a unit is read as hertz.
  EXPECT_NEAR(Parse(Of(kFxSampleRate), 0, L"99.52"), 1.0f, 1e-4f);
}

// The chorus runs its LFO 60 semitones below the range its "Rate" used to be
// shown with (8.18 Hz shown at the default while it ran at 0.26 Hz); the text
// now shows what runs.
TEST_F(VoiceFXRegistry, ChorusRateShowsTheFrequencyItsLfoRunsAt) {
  VoiceFX::Testing::Built<VoiceFX::Chorus> chorus;
  for (const float value : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    // The modulation and pitch arguments stay zero, so lane 0 runs at the frequency of the plain
    // parameter value, the one the label describes.
    chorus.Update(value, 0.5f);
    const float hz = chorus->lfoFrequency[0];
    // Both sides go through text, so they agree when the label shows the running frequency at the
    // label's precision.
    EXPECT_EQ(Label(Of(kFxChorus), 0, value), Text(FrequencyToString(hz, true).GetView())) << value;
  }
  EXPECT_EQ(Label(Of(kFxChorus), 0, 0.25f), L"0.3 Hz");
  // Reads back a finer figure than the label shows: "0.3 Hz" is nearly three semitones above
  // 0.2555 Hz and would miss the tolerance.
  EXPECT_NEAR(Parse(Of(kFxChorus), 0, L"0.2555 Hz"), 0.25f, 1e-4f);
}

}  // namespace
}  // namespace Plexa::Engine
