#pragma once

#include "framework/core/Array.h"
#include "framework/system/Geometry.h"
#include "shell/recorder/FrameStore.h"

// The encoding stage: the concat list of the converted frames and the run
// of the external encoder (ffmpeg) that makes the video beside the folder.
//
// "input.txt", one line feed after every line, for frames F0 .. Fm-1 at
// t0 .. tm-1 and the end entry tm = tm-1 + 0.1 (float) appended to the list:
//
//   line 2k + 1   file '<name of Fk>.png'
//   line 2k + 2   duration <tk+1 - tk, 8 decimals>
//   line 2m + 1   file '<name of Fm-1>.png'     (the last frame once more)
//
// The encoder's arguments, quoted paths without their quotes on the way:
//
//   -y -f concat -safe 0 -i "<folder>input.txt"
//   [-i "<folder>audio.wav"]                      when the file exists
//   -c:v libx264 -r 30 -minrate 4096k -maxrate 4096k -bufsize 4096k
//   -pix_fmt yuv420p -crf 20
//   [-vf scale=W:H]                               frames not all of one even size
//   [-c:a aac -b:a 192k]                          with the sound track
//   "<folder without trailing '/'>.mp4"
//
// Every input comes before the options that apply to the output: ffmpeg
// reads options as belonging to the file that follows them.

namespace ORV {

/// The video of folder: its path without any trailing "/", then ".mp4".
Vantor::WString VideoPath(Vantor::WStringView folder);

/// Appends the end entry (the last one 0.1 s later), unless list is empty.
void AppendEndEntry(Vantor::Array<FrameEntry>& list);

/// Writes folder's "input.txt" for list, whose last entry is the end entry;
/// an old list is replaced.
void WriteConcatList(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list);

/// The frame size the video is scaled to, (0, 0) when every frame of list
/// (end entry included) has one even pixel size: else the first frame's,
/// rounded up to even, since yuv420p needs even sides.
Vantor::System::Size<int> ScaledVideoSize(const Vantor::Array<FrameEntry>& list);

/// The encoder's arguments for folder and list (with its end entry).
Vantor::Array<Vantor::WString> EncoderArguments(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list);

/// The encoding stage: writes the list, runs encoder and waits for it,
/// polling every 250 ms. False when a video was due and none was made
/// (the encoder did not start, exited with an error or left no file): the
/// frames are then worth keeping. True for an empty list, where nothing is run.
bool RenderVideo(Vantor::WStringView encoder, Vantor::WStringView folder, Vantor::Array<FrameEntry>& list);

}  // namespace ORV
