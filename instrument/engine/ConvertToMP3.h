#pragma once

#include "framework/core/ArrayView.h"

namespace Plexa {

/// Encodes the WAV file at input into an MP3 file beside it (input with the
/// extension "mp3") by running the encoder program the user located, LAME's
/// command line:
///
///   <encoder> "-b <kbps>" "-q 0" "\"<input>\"" "\"<output>\""
///
/// (four arguments; the task drops the quotes around the paths). A file left
/// at the output path by an earlier run is deleted first. True only when
/// the encoder exits with 0 and leaves a non-empty file; on false no file
/// is left there. An input named like its output (a ".mp3" file) is left
/// alone, and the answer is false.
///
/// Blocks until the encoder ends, looking every 100 ms; call it on a worker
/// task: when that worker's run flag drops, the encoder is stopped and the
/// answer is false.
bool ConvertToMP3(Vantor::WStringView encoder, Vantor::WStringView input, unsigned int kbps);

}  // namespace Plexa
