#pragma once

#include "framework/core/ArrayView.h"

// Texts that several of the instrument's views show. Each is fixed at load
// and never changes.

namespace Plexa {

/// The hint file of the framework's views.
inline constexpr Vantor::WStringView kPlexaHintsTxt{L"plexa-hints.txt", 15};

/// Appended to a shown name, indexed by whether what it shows differs from
/// what is stored (0 or 1).
inline constexpr Vantor::WStringView kEditedSuffix[2] = {{L"", 0}, {L" *", 2}};

/// Note names, indexed by the note number modulo 12.
inline constexpr Vantor::WStringView kNoteNames[12] = {{L"C", 1},  {L"C#", 2}, {L"D", 1},  {L"D#", 2},
                                                       {L"E", 1},  {L"F", 1},  {L"F#", 2}, {L"G", 1},
                                                       {L"G#", 2}, {L"A", 1},  {L"A#", 2}, {L"B", 1}};

/// Put before a parameter's name to label the undoable change of a switch,
/// indexed by its new state.
inline constexpr Vantor::WStringView kEnable[2] = {{L"Disable ", 8}, {L"Enable ", 7}};

namespace Detail {

/// The assignment editor's prefix of a controller number, indexed by the
/// assignment kind: MIDI controller (0) or host automation (1).
inline constexpr Vantor::WStringView kAssignmentPrefix[2] = {{L"CC", 2}, {L"P", 1}};

/// The folders page's label of the sample-embedding limit 0xFFFFFFFF.
inline constexpr Vantor::WStringView kUnlimited{L"Unlimited", 9};

/// What the on-screen keyboard calls playing a key.
inline constexpr Vantor::WStringView kPlayNote{L"Play Note", 9};

}  // namespace Detail

}  // namespace Plexa
