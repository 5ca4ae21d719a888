/*
 * Describes each voice effect to the map: its key and names, option labels, parameters, and the
 * size and functions needed to build and destroy its state. A type is made in three steps: AddType
 * appends it, the parameter helpers fill slots 0 and 1, and SetEffect ties it to its class. The
 * slot numbers are a contract with the effects, whose Update methods read values[0] and values[1]
 * by position.
 */
#include "instrument/engine/voicefx/RegisterVoiceFX.h"

#include "instrument/engine/voicefx/AbstractFilter.h"
#include "instrument/engine/voicefx/BitDepth.h"
#include "instrument/engine/voicefx/Chorus.h"
#include "instrument/engine/voicefx/FrequencyParam.h"
#include "instrument/engine/voicefx/FrequencyShifter.h"
#include "instrument/engine/voicefx/Ladder.h"
#include "instrument/engine/voicefx/Modulation.h"
#include "instrument/engine/voicefx/SVF.h"
#include "instrument/engine/voicefx/SampleRate.h"
#include "instrument/engine/voicefx/Shape.h"
#include "instrument/engine/voicefx/StereoWidth.h"

#include "audio/network/Library.h"
#include "framework/core/Assert.h"

namespace Plexa::Engine {

namespace VoiceFX {

namespace {

using Nodal::Param::Properties;
using Nodal::VoiceFX::Map;
using Nodal::VoiceFX::Type;
using Parameters = Vantor::Array<Vantor::Reference<Properties>>;
using Options = Vantor::Array<Vantor::WStringView>;
using Range = Vantor::Tuple<float, float>;

/// Parameters the modulation matrix may drive per voice; those only the page
/// value sets.
constexpr std::uint8_t kModulated = 3;
constexpr std::uint8_t kPageOnly = 1;

/// The notes "Cutoff" spans.
constexpr float kCutoffLow = AbstractFilter::st_base + 60.0f;
const Range kCutoffRange{kCutoffLow, kCutoffLow + AbstractFilter::st_range};

/// A new normalised parameter shown in percent.
Properties* Percent(Vantor::WStringView name, float defaultValue, std::uint8_t flags) {
  // Returned as a raw pointer; the callers put it straight into one of the type's Reference slots.
  return new (Vantor::Heap{})
      Properties(Vantor::WString(name), 0.0f, 1.0f, 0.0f, defaultValue, *Nodal::kAsPercent, flags);
}

/// The next type of map with its names, its parameters still empty.
Type& AddType(Map& map, Vantor::Key32 key, Vantor::WStringView name, Vantor::WStringView shortName) {
  // The callers finish one type before they add the next, so no reference returned here is used
  // after a later AddType.
  Type& type = map.AddType();
  type.key = key;
  type.name = name;
  type.shortName = shortName;
  return type;
}

/// The state, construct and destruct of effect T.
template <class T>
void SetEffect(Type& type, bool stereo) {
  static_assert(sizeof(T) % sizeof(V4) == 0, "states follow one another in whole vectors");
  type.instanceSize = sizeof(T);
  type.construct = &Map::Construct<T>;
  type.destruct = &Map::Destruct<T>;
  type.stereo = stereo;
}

// Fills slot 0 only; the caller sets slot 1, which differs between the resonant filters and the
// notch.
void RegisterCutoff(Parameters& parameters, Options& options) {
  options.Append(kKeyTrack);
  RegisterFrequencyParam(parameters[0], L"Cutoff", 0.5f, kCutoffRange);
}

/// "KT" and a frequency "Rate" over the notes range, then "Depth".
void RegisterRateAndDepth(Type& type, float rateDefault, Range range, float depthDefault) {
  type.optionLabels.Append(kKeyTrack);
  RegisterFrequencyParam(type.parameters[0], kRate, rateDefault, range);
  type.parameters[1] = Percent(kDepth, depthDefault, kModulated);
}

}  // namespace

// The unnamed namespace is closed around this definition, because a member of AbstractFilter can't
// be defined inside a namespace that does not enclose the class.
template <FilterType kType>
void AbstractFilter::Register(Parameters& parameters, Options& options) {
  RegisterCutoff(parameters, options);
  // Page value only, since the filters take values[1] without its modulation.
  parameters[1] = Percent(L"Resonance", 0.125f, kPageOnly);
}

namespace {

/// A type of Filter with response kType, "Cutoff" and "Resonance".
template <template <FilterType> class Filter, FilterType kType>
void AddResonantFilter(Map& map, Vantor::Key32 key, Vantor::WStringView name, Vantor::WStringView shortName) {
  Type& type = AddType(map, key, name, shortName);
  AbstractFilter::Register<kType>(type.parameters, type.optionLabels);
  SetEffect<Filter<kType>>(type, false);
}

}  // namespace

}  // namespace VoiceFX

void RegisterVoiceFX(Nodal::VoiceFX::Map& map) {
  using namespace VoiceFX;
  // The code below writes parameters[0] and parameters[1] without checking the bounds again.
  VANTOR_ASSERT(map.GetNumParamsPerSlot() >= 2);

  Type& shape = AddType(map, kFxShape, L"Shape", L"SHP");
  shape.parameters[0] = Percent(L"Compress", 0.25f, kPageOnly);
  shape.parameters[1] = Percent(L"Drive", 0.25f, kModulated);
  SetEffect<Shape>(shape, false);

  AddResonantFilter<SVF, FilterType::kLowPass>(map, kFxLP12, L"LP", L"LP");
  AddResonantFilter<SVF, FilterType::kBandPass>(map, kFxBP12, L"BP", L"BP");
  AddResonantFilter<SVF, FilterType::kHighPass>(map, kFxHP12, L"HP", L"HP");

  Type& notch = AddType(map, kFxNotch12, L"Notch", L"NT");
  // Built by hand because slot 1 is a depth here. SVF turns it into resonance 1 - depth, so the
  // default of 1 means resonance 0.
  RegisterCutoff(notch.parameters, notch.optionLabels);
  notch.parameters[1] = Percent(kDepth, 1.0f, kModulated);
  SetEffect<SVF<FilterType::kNotch>>(notch, false);

  AddResonantFilter<Ladder, FilterType::kLowPass>(map, kFxLP24, L"LP24", L"LP24");
  AddResonantFilter<Ladder, FilterType::kHighPass>(map, kFxHP24, L"HP24", L"HP24");

  // AM and FM share this range of notes, 30 to 120. Their default of 0.75 lands on 30 + 67.5 =
  // 97.5, about 2282 Hz.
  const Range modulatorRange{Modulation<AM>::kLowestNote, Modulation<AM>::kLowestNote + Modulation<AM>::kNoteRange};
  Type& am = AddType(map, kFxAM, L"AM", L"AM");
  RegisterRateAndDepth(am, 0.75f, modulatorRange, 0.5f);
  SetEffect<Modulation<AM>>(am, false);

  Type& fm = AddType(map, kFxFM, L"FM", L"FM");
  RegisterRateAndDepth(fm, 0.75f, modulatorRange, 0.5f);
  SetEffect<Modulation<FM>>(fm, false);

  Type& shifter = AddType(map, kFxFreqShifter, L"Frequency Shifter", L"FS");
  constexpr float kShiftLow = FrequencyShifter::st_base + 60.0f;
  // Registered directly rather than through RegisterRateAndDepth, which would also add the "KT"
  // option.
  RegisterFrequencyParam(shifter.parameters[0], L"Frequency", 0.5f,
                         Range{kShiftLow, kShiftLow + FrequencyShifter::st_range});
  shifter.parameters[1] = Percent(kDepth, 1.0f, kModulated);
  SetEffect<FrequencyShifter>(shifter, false);

  Type& reducer = AddType(map, kFxSampleRate, L"SampleRate", L"SR");
  // SampleRate counts its limits from note 60: its Hz(note - 9) is Hz((note + 60) - 69). Adding 60
  // here makes the range absolute, so that the shown frequency matches the one that runs.
  RegisterRateAndDepth(reducer, 0.5f, Range{SampleRate::st_lo + 60.0f, SampleRate::st_hi + 60.0f}, 1.0f);
  SetEffect<SampleRate>(reducer, false);

  Type& bits = AddType(map, kFxBitDepth, L"BitDepth", L"BD");
  bits.parameters[0] = Percent(L"Bits", 0.25f, kModulated);
  bits.parameters[1] = Percent(kMix, 0.5f, kModulated);
  SetEffect<BitDepth>(bits, false);

  // "Rate" shows the frequency the LFO runs at.
  Type& chorus = AddType(map, kFxChorus, L"Chorus", L"CHR");
  RegisterRateAndDepth(chorus, 0.25f, Range{Chorus::kLowestNote, Chorus::kLowestNote + Chorus::kNoteRange}, 0.5f);
  // Comes after the "KT" that the helper has already appended, so "W" is the second label.
  chorus.optionLabels.Append(Vantor::WStringView(L"W", 1));
  // The stereo flag does not decide whether a type can process two channels: SVF and Modulation
  // are registered with false and have a ProcessStereo as well.
  SetEffect<Chorus>(chorus, true);

  Type& width = AddType(map, kFxStereoWidth, L"Stereo Width", L"StW");
  for (const wchar_t* option : {L"SWP", L"-L", L"-R"}) width.optionLabels.Append(Vantor::WStringView(option));
  // The one type with a single parameter: slot 1 stays as AddType left it.
  width.parameters[0] = Percent(kDepth, 1.0f, kModulated);
  SetEffect<StereoWidth>(width, true);
}

}  // namespace Plexa::Engine
