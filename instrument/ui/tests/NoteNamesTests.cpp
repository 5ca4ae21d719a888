/*
 * Checks the conversion between MIDI note numbers and their names in both directions, for
 * integers, floats and typed text. The two directions treat bad input differently: a number
 * outside 0 to 127 becomes "N/A", while a text is clamped into the range or read as 0.
 */
#include "instrument/ui/NoteNames.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>

namespace Plexa {
namespace {

std::wstring Wide(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

TEST(NoteNamesTest, NumbersReadAsNameAndOctaveFromCMinus2ToG8) {
  const struct {
    unsigned int note;
    const wchar_t* text;
  } cases[] = {{0, L"C-2"}, {11, L"B-2"}, {12, L"C-1"}, {24, L"C0"}, {60, L"C3"}, {61, L"C#3"}, {127, L"G8"},
               {128, L"N/A"}, {0xFFFFFFFFu, L"N/A"}};
  // The octave is note / 12 - 2: 61 / 12 is 5 with remainder 1, which gives C#3.
  for (const auto& c : cases) EXPECT_EQ(Wide(NoteNumberToText(c.note)), c.text) << c.note;
}

TEST(NoteNamesTest, FloatsTakeTheNearestNoteAndNegativesReadAsNotANote) {
  // -1.0 used to wrap to a huge unsigned note on its way to the name.
  const struct {
    float note;
    const wchar_t* text;
  } cases[] = {{59.6f, L"C3"}, {60.4f, L"C3"}, {127.4f, L"G8"}, {127.6f, L"N/A"}, {-1.0f, L"N/A"},
               {-0.4f, L"C-2"}, {1e30f, L"N/A"}};
  // Rounding comes before the range check: 127.6 becomes 128 and is no note, but -0.4 becomes 0
  // and reads as C-2.
  for (const auto& c : cases) EXPECT_EQ(Wide(NoteNumberToText(c.note)), c.text) << c.note;
  EXPECT_EQ(Wide(NoteNumberToText(std::nanf(""))), L"N/A");
}

TEST(NoteNamesTest, TextsReadAsNotesClampedToTheMidiRange) {
  const struct {
    const wchar_t* text;
    unsigned int note;
  } cases[] = {
      {L"C3", 60},  {L"c3", 60},  {L"C#3", 61}, {L"c#3", 61}, {L"C", 0},     {L"200", 127},       {L"G9", 127},
      {L"C-2", 0},  {L"G8", 127}, {L"B-2", 11}, {L"-5", 0},   {L"64", 64},   {L"", 0},            {L"A 3", 69},
      // "Db3" used to read as D3 (62): the b after the letter was skipped as part of the octave.
      {L"Db3", 61}, {L"db3", 61}, {L"Bb2", 58}, {L"Cb3", 59}, {L"Eb-2", 3},  {L"Cb-2", 0},
      {L"C99999999999", 127},     {L"C-99999999999", 0},
  };
  for (const auto& c : cases) {
    const Vantor::WStringView text(c.text);
    // A flat lowers the note even across the octave: Cb3 is 60 - 1 = 59, and Cb-2 would be -1 and
    // is clamped to 0.
    EXPECT_EQ(TextToNoteNumber(text), c.note) << std::wstring(c.text).size() << " " << c.note;
    EXPECT_EQ(TextToNoteNumberAsFloat(text), static_cast<float>(c.note));
  }
}

TEST(NoteNamesTest, EveryNoteReadsBackFromItsName) {
  for (unsigned int note = 0; note <= kHighestNote; ++note)
    EXPECT_EQ(TextToNoteNumber(NoteNumberToText(note).GetView()), note) << note;
}

}  // namespace
}  // namespace Plexa
