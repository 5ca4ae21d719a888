#pragma once

#include "framework/core/ArrayView.h"

namespace Plexa::Engine::Detail {

/// What an MP3 file says of the silence its encoder added: the samples per
/// channel in front of the audio (delay) and behind it (padding). LAME, and
/// encoders that copy its layout, write them into the file's first frame,
/// an "Xing" or "Info" frame that carries no audio. Both are 12-bit fields,
/// so a file cannot claim more than 4095 of either.
///
/// The first frame, after an ID3v2 tag when one leads the file:
///
/// | offset           | size | field                                           |
/// |------------------|------|-------------------------------------------------|
/// | 0                | 4    | MPEG-1 Layer III frame header                   |
/// | 4                | 2    | CRC, when the header's protection bit is 0      |
/// | then             | 17   | side information of a mono frame, else 32       |
/// | tag              | 4    | "Xing" or "Info"                                |
/// | tag + 4          | 4    | flags, big-endian: 1 frame count, 2 byte count, |
/// |                  |      | 4 seek table, 8 quality; each field follows in  |
/// |                  |      | that order when its flag is set (4, 4, 100, 4)  |
/// | extension        | 9    | encoder name and version: "LAME", "Lavc", "Lavf"|
/// | extension + 21   | 3    | delay (high 12 bits), padding (low 12 bits)     |
///
/// The ID3v2 tag: "ID3", version (2), flags (1; 0x10: a 10-byte footer
/// follows the tag), size (4 bytes of 7 bits each, most significant first)
/// of what follows the 10-byte header.
struct GaplessInfo {
  unsigned int delay = 0;
  unsigned int padding = 0;
};

/// The encoder's delay and padding from the first frame of file; false,
/// with info untouched, when it carries none or the frame does not fit.
bool ReadGaplessInfo(Vantor::ArrayViewOfType<const unsigned char> file, GaplessInfo& info) noexcept;

}  // namespace Plexa::Engine::Detail
