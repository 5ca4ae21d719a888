#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"

// The short labels the controls give envelope, filter and dynamics
// parameters, and the table editor's tolerance.

namespace Plexa::Detail {

struct ShortName {
  Vantor::Key32 parameter;
  Vantor::WStringView label;
};

inline constexpr ShortName kShortNames[10] = {
    {Vantor::Key32("Attack"), {L"A", 1}},       {Vantor::Key32("Hold"), {L"H", 1}},
    {Vantor::Key32("Decay"), {L"D", 1}},        {Vantor::Key32("Sustain"), {L"S", 1}},
    {Vantor::Key32("Release"), {L"R", 1}},      {Vantor::Key32("Velocity"), {L"Vel", 3}},
    {Vantor::Key32("Cutoff"), {L"Cut", 3}},     {Vantor::Key32("Resonance"), {L"Res", 3}},
    {Vantor::Key32(0x70439AB7u), {L"Freq", 4}},  // the frequency parameter
    {Vantor::Key32(0xB7DB9DB1u), {L"Comp", 4}},  // the compression parameter
};

/// The short label of a parameter, or an empty view when it has none.
constexpr Vantor::WStringView FindShortName(Vantor::Key32 parameter) noexcept {
  for (const ShortName& name : kShortNames)
    if (name.parameter == parameter) return name.label;
  return {};
}

/// The table editor's tolerance on each axis.
inline constexpr float kTableEditorSmall[2] = {0.0001f, 0.0001f};

}  // namespace Plexa::Detail
