#include "audio/sampler/Global.h"

#include "audio/sampler/GroupImpl.h"
#include "audio/sampler/ParamIDs.h"
#include "audio/sampler/VoiceBlockImpl.h"
#include "framework/core/Conversions.h"

// The class's modulation sources and destinations, registered in this
// order (a lookup by key takes the first match), each with the initialiser
// that a connection of it runs in its group:
//
//   source            name               varying  bipolar  exists when            initialiser
//   ----------------  -----------------  -------  -------  ---------------------  -------------
//   kSrcPB            "PitchBend"        yes      yes      always                 kPitchBend
//   kSrcCC1           "CC1"              yes      no       always                 kCC1
//   kSrcAT            "AfterTouch"       yes      no       always                 kAfterTouch
//   kSrcVelocity      "Velocity"         no       no       always                 -
//   kSrcPoly1, 2      "Note", "Unison"   no       yes      noteSourceCount        -
//   kSrcRandom1, 2    "Random 1", "2"    no       yes      randomSourceCount      kRandom
//   kSrcXYZ[i]        "X", "Y", "Z"      yes      no       hasXyPad               kXY
//   kSrcModEnv[n]     "Mod Env[ n]"      yes      no       n < modEnvCount        kModEnv
//   kSrcLfo[n]        "LFO[ n]"          yes      yes      n < lfoCount           kLfo
//   kSrcTable[n]      "Table[ n]"        yes      no       n < tableSourceCount   kTable
//
//   destination       name               kind      varying  exists when          initialiser
//   ----------------  -----------------  --------  -------  -------------------  -------------
//   kDstStart         "Start"            add 1     no       always               kStart
//   kDstLoop          "Loop"             scale     yes      always               kLoop
//   kDstPitch         "Pitch"            add 36    yes      always               kPitch
//   kDstAmp           "Amp"              scale     yes      always               kAmp
//   kDstPan           "Pan"              add 1     yes      always               kPan
//   kDstFX[0..7]      "FX1-A".."FX4-B"   add 1     yes      always               kFX
//   kDstAmpEnvAtk     "Amp Atk"          add 1     no       always               kAmpAttack
//   kDstAmpEnvDcy     "Amp Dcy"          add 1     no       always               kAmpDecay
//   kDstModEnvAtk[n]  "Mod<n> Atk"       add 1     no       n < modEnvCount      kModEnvAttack
//   kDstModEnvDcy[n]  "Mod<n> Dcy"       add 1     no       n < modEnvCount      kModEnvDecay
//   kDstLfoAmp[n]     "LFO[<n>] Amp"     scale     yes      n < lfoCount         kLfoAmount
//
// A bracketed number appears only when the class has two or more of the
// kind; envelopes' destinations are always numbered. Numbers count from 1.

namespace Sampler {

namespace {

using Source = GroupImpl::Source;
using Dest = GroupImpl::Dest;
using Slot = VoiceBlockState::ModulationSlot;

/// name, or name, a space and n + 1 when the class has several of the kind.
Vantor::WString Numbered(const wchar_t* name, unsigned int n, unsigned int count) {
  Vantor::WString text(name);
  if (count < 2) return text;
  text.Append(L' ');
  text.Append(Vantor::ToWString(n + 1).GetView());
  return text;
}

/// prefix, n + 1 and suffix: "Mod1 Atk", "LFO2 Amp".
Vantor::WString Indexed(const wchar_t* prefix, unsigned int n, const wchar_t* suffix) {
  Vantor::WString text(prefix);
  text.Append(Vantor::ToWString(n + 1).GetView());
  text.Append(Vantor::WStringView(suffix));
  return text;
}

std::uint32_t Offset(unsigned int slot) noexcept { return VoiceBlockImpl::OffsetOf(slot); }

}  // namespace

void Global::RegisterSources(const Config& config) {
  Nodal::Matrix::Map& map = *mMatrixMap;
  auto init = [this](Vantor::Key32 key, MatrixInit routine, std::uint32_t argument = 0) {
    mSourceInitialisers.Insert(key, Initialiser(routine, argument));
  };
  map.RegisterSource(kSrcPB, L"PitchBend", true, true, Offset(Slot::kModPitchBend));
  init(kSrcPB, &GroupImpl::OnInitMatrixSource<Source::kPitchBend>);
  map.RegisterSource(kSrcCC1, L"CC1", true, false, Offset(Slot::kModCC1));
  init(kSrcCC1, &GroupImpl::OnInitMatrixSource<Source::kCC1>);
  map.RegisterSource(kSrcAT, L"AfterTouch", true, false, Offset(Slot::kModAfterTouch));
  init(kSrcAT, &GroupImpl::OnInitMatrixSource<Source::kAfterTouch>);
  map.RegisterSource(kSrcVelocity, L"Velocity", false, false, Offset(Slot::kModVelocity));
  const Vantor::Key32 notes[] = {kSrcPoly1, kSrcPoly2};
  const wchar_t* noteNames[] = {L"Note", L"Unison"};
  for (unsigned int n = 0; n < NoteSourceCount(config); ++n)
    map.RegisterSource(notes[n], noteNames[n], false, true, Offset(Slot::kModNote + n));
  const Vantor::Key32 randoms[] = {kSrcRandom1, kSrcRandom2};
  for (unsigned int n = 0; n < RandomSourceCount(config); ++n) {
    map.RegisterSource(randoms[n], Indexed(L"Random ", n, L"").GetView(), false, true, Offset(Slot::kModRandom1 + n));
    init(randoms[n], &GroupImpl::OnInitMatrixSource<Source::kRandom>, n);
  }
  if (config.hasXyPad) {
    for (unsigned int i = 0; i < 3; ++i) {
      const Description axis = Description(kX + i);
      map.RegisterSource(kSrcXYZ[i], GetDescription(axis).GetName().GetView(), true, false, Offset(Slot::kModX + i));
      init(kSrcXYZ[i], &GroupImpl::OnInitMatrixSource<Source::kXY>, i);
    }
  }
  const unsigned int envelopes = ModEnvCount(config);
  for (unsigned int n = 0; n < envelopes; ++n) {
    map.RegisterSource(kSrcModEnv[n], Numbered(L"Mod Env", n, envelopes).GetView(), true, false,
                       Offset(Slot::kModEnvelope1 + n));
    init(kSrcModEnv[n], &GroupImpl::OnInitMatrixSource<Source::kModEnv>, n);
  }
  const unsigned int lfos = LfoCount(config);
  for (unsigned int n = 0; n < lfos; ++n) {
    map.RegisterSource(kSrcLfo[n], Numbered(L"LFO", n, lfos).GetView(), true, true, Offset(Slot::kModLfo1 + n));
    init(kSrcLfo[n], &GroupImpl::OnInitMatrixSource<Source::kLfo>, n);
  }
  const unsigned int tables = TableCount(config);
  for (unsigned int n = 0; n < tables; ++n) {
    map.RegisterSource(kSrcTable[n], Numbered(L"Table", n, tables).GetView(), true, false,
                       Offset(Slot::kModTable1 + n));
    init(kSrcTable[n], &GroupImpl::OnInitMatrixSource<Source::kTable>, n);
  }
}

void Global::RegisterDestinations(const Config& config) {
  Nodal::Matrix::Map& map = *mMatrixMap;
  auto init = [this](Vantor::Key32 key, MatrixInit routine, std::uint32_t argument = 0) {
    mDestInitialisers.Insert(key, Initialiser(routine, argument));
  };
  map.RegisterDest(kDstStart, L"Start", false, 1.0f, Offset(Slot::kModStart));
  init(kDstStart, &GroupImpl::OnInitMatrixDest<Dest::kStart>);
  map.RegisterDest(kDstLoop, L"Loop", true, Offset(Slot::kModLoop));
  init(kDstLoop, &GroupImpl::OnInitMatrixDest<Dest::kLoop>);
  map.RegisterDest(kDstPitch, L"Pitch", true, kPitchRange, Offset(Slot::kModPitch));
  init(kDstPitch, &GroupImpl::OnInitMatrixDest<Dest::kPitch>);
  map.RegisterDest(kDstAmp, L"Amp", true, Offset(Slot::kModAmp));
  init(kDstAmp, &GroupImpl::OnInitMatrixDest<Dest::kAmp>);
  map.RegisterDest(kDstPan, L"Pan", true, 1.0f, Offset(Slot::kModPan));
  init(kDstPan, &GroupImpl::OnInitMatrixDest<Dest::kPan>);
  const wchar_t* fxNames[] = {L"FX1-A", L"FX1-B", L"FX2-A", L"FX2-B", L"FX3-A", L"FX3-B", L"FX4-A", L"FX4-B"};
  for (unsigned int i = 0; i < 8; ++i) {
    map.RegisterDest(kDstFX[i], fxNames[i], true, 1.0f, Offset(Slot::kModFX1A + i));
    init(kDstFX[i], &GroupImpl::OnInitMatrixDest<Dest::kFX>);
  }
  map.RegisterDest(kDstAmpEnvAtk, L"Amp Atk", false, 1.0f, Offset(Slot::kModAmpAttack));
  init(kDstAmpEnvAtk, &GroupImpl::OnInitMatrixDest<Dest::kAmpAttack>);
  map.RegisterDest(kDstAmpEnvDcy, L"Amp Dcy", false, 1.0f, Offset(Slot::kModAmpDecay));
  init(kDstAmpEnvDcy, &GroupImpl::OnInitMatrixDest<Dest::kAmpDecay>);
  for (unsigned int n = 0; n < ModEnvCount(config); ++n) {
    map.RegisterDest(kDstModEnvAtk[n], Indexed(L"Mod", n, L" Atk").GetView(), false, 1.0f,
                     Offset(Slot::kModEnvAttack1 + n));
    init(kDstModEnvAtk[n], &GroupImpl::OnInitMatrixDest<Dest::kModEnvAttack>, n);
    map.RegisterDest(kDstModEnvDcy[n], Indexed(L"Mod", n, L" Dcy").GetView(), false, 1.0f,
                     Offset(Slot::kModEnvDecay1 + n));
    init(kDstModEnvDcy[n], &GroupImpl::OnInitMatrixDest<Dest::kModEnvDecay>, n);
  }
  const unsigned int lfos = LfoCount(config);
  for (unsigned int n = 0; n < lfos; ++n) {
    const Vantor::WString name = lfos == 1 ? Vantor::WString(L"LFO Amp") : Indexed(L"LFO", n, L" Amp");
    map.RegisterDest(kDstLfoAmp[n], name.GetView(), true, Offset(Slot::kModLfoAmount1 + n));
    init(kDstLfoAmp[n], &GroupImpl::OnInitMatrixDest<Dest::kLfoAmount>, n);
  }
}

void Global::InitMatrix(GroupImpl& group, Vantor::Key32 source, Vantor::Key32 destination) const {
  if (const Initialiser* init = mSourceInitialisers.SearchValue(source, nullptr)) init->Get<0>()(group, init->Get<1>());
  if (const Initialiser* init = mDestInitialisers.SearchValue(destination, nullptr))
    init->Get<0>()(group, init->Get<1>());
}

}  // namespace Sampler
