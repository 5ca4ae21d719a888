#include "instrument/ui/NoteNames.h"

#include "framework/core/ByteTables.h"
#include "framework/core/Conversions.h"
#include "instrument/ui/ViewTexts.h"

#include <algorithm>
#include <cmath>

namespace Plexa {

namespace {

/// Octave of note 0.
constexpr int kLowestOctave = -2;
/// The order names are tried in: sharps before the naturals they start with.
constexpr unsigned int kNoteNameOrdered[12] = {1, 3, 6, 8, 10, 0, 2, 4, 5, 7, 9, 11};

constexpr wchar_t Fold(wchar_t c) noexcept {
  const auto unit = static_cast<unsigned int>(c);
  return unit < 256 ? static_cast<wchar_t>(Vantor::Detail::kLowerCase[unit]) : c;
}

/// Whether text starts with name, letter case aside, and goes on after it.
bool StartsWithName(Vantor::WStringView text, Vantor::WStringView name) {
  if (name.GetSize() >= text.GetSize()) return false;
  for (unsigned int i = 0; i < name.GetSize(); ++i)
    if (Fold(text.GetData()[i]) != Fold(name.GetData()[i])) return false;
  return true;
}

/// The note of pitch class p in the octave written in rest; wide so that
/// any octave the number reader yields clamps instead of overflowing.
long long NoteOf(long long p, Vantor::WStringView rest) {
  return p + 12LL * Vantor::ToInt(rest) - 12LL * kLowestOctave;
}

long long ParseNote(Vantor::WStringView text) {
  for (const unsigned int p : kNoteNameOrdered) {
    const Vantor::WStringView name = kNoteNames[p];
    if (!StartsWithName(text, name)) continue;
    unsigned int used = name.GetSize();
    long long pitch = p;
    // "Db3" is D flat, not D in octave "b3" (the number reader would skip the b).
    if (name.GetSize() == 1 && Fold(text.GetData()[used]) == L'b') {
      ++used;
      --pitch;
    }
    return NoteOf(pitch, {text.GetData() + used, text.GetSize() - used});
  }
  return Vantor::ToInt(text);
}

}  // namespace

Vantor::WString NoteNumberToText(unsigned int note) {
  if (note > kHighestNote) return Vantor::WString(L"N/A");
  Vantor::WString text(kNoteNames[note % 12]);
  text.Append(Vantor::ToWString(static_cast<int>(note / 12) + kLowestOctave).GetView());
  return text;
}

Vantor::WString NoteNumberToText(float note) {
  // Checked as a float: a negative value converted to unsigned first would wrap.
  const float nearest = std::rint(note);
  if (!(nearest >= 0.0f && nearest <= static_cast<float>(kHighestNote))) return Vantor::WString(L"N/A");
  return NoteNumberToText(static_cast<unsigned int>(nearest));
}

unsigned int TextToNoteNumber(Vantor::WStringView text) {
  return static_cast<unsigned int>(std::clamp<long long>(ParseNote(text), 0, kHighestNote));
}

float TextToNoteNumberAsFloat(Vantor::WStringView text) { return static_cast<float>(TextToNoteNumber(text)); }

}  // namespace Plexa
