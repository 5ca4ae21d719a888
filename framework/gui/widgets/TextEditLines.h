#pragma once

#include "framework/core/Array.h"

// Positions in an edited text: its lines and its word runs. A position is a
// character index, 0 ... length.

namespace Vantor::GLX::Detail {

/// One line of a text: where it starts, how long it is without its break,
/// and its number from 0.
struct TextLine {
  unsigned int start = 0;
  unsigned int length = 0;
  unsigned int index = 0;

  unsigned int End() const noexcept { return start + length; }
};

/// The first line holding position (start <= position <= end). CR, LF and
/// CR LF each end a line; a text ending in a break has an empty last line.
TextLine FindLine(WStringView text, unsigned int position) noexcept;
/// Where the line after line starts, past its break; the text size after
/// the last line.
unsigned int NextLineStart(WStringView text, const TextLine& line) noexcept;
/// Up and Down, which find lines by line feeds only: the position in the
/// line above (or below) the one holding position, at the same column
/// clamped to that line; position itself on the first (or last) line.
unsigned int PositionAbove(WStringView text, unsigned int position) noexcept;
unsigned int PositionBelow(WStringView text, unsigned int position) noexcept;

/// Word runs: characters of one class in a row, where spaces and controls
/// are no run and every line feed is a run of its own. WordRight is the
/// first run start after position (the text end when none), WordLeft the
/// last one before it (the text start when none).
unsigned int WordRight(WStringView text, unsigned int position) noexcept;
unsigned int WordLeft(WStringView text, unsigned int position) noexcept;

}  // namespace Vantor::GLX::Detail
