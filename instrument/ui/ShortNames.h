#pragma once

#include "framework/core/Array.h"
#include "framework/core/Key.h"

namespace Nodal::Param {
class Properties;
}

namespace Plexa {

/// A parameter name and the label a narrow control shows instead.
struct ShortName {
  Vantor::Key32 name;
  const wchar_t* label;
};

/// By the key of the full name (djb2 over its 32-bit characters), tried in order.
inline constexpr ShortName kShortNames[] = {
    {L"Attack", L"A"},     {L"Hold", L"H"},     {L"Decay", L"D"},       {L"Sustain", L"S"},      {L"Release", L"R"},
    {L"Velocity", L"Vel"}, {L"Cutoff", L"Cut"}, {L"Resonance", L"Res"}, {L"Frequency", L"Freq"}, {L"Compress", L"Comp"},
};

/// The short label of the parameter's name, or the full name when it has none.
Vantor::WString GetShortName(const Nodal::Param::Properties& properties);

namespace Detail {

/// The table editor's tolerance on each axis.
inline constexpr float kTableEditorSmall[2] = {0.0001f, 0.0001f};

}  // namespace Detail

}  // namespace Plexa
