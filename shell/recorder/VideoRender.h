#pragma once

#include "framework/core/Array.h"
#include "framework/system/Geometry.h"
#include "shell/recorder/FrameStore.h"

// The encoding stage: the concat list of the converted frames and the run
// of the external encoder (ffmpeg) that makes the video beside the folder.
//
// "input.txt", one line feed after every line, for frames F0 .. Fm-1 at
// t0 .. tm-1 and the end entry tm appended to the list: the time the
// recording stopped, so that the last picture lasts until then, or
// tm-1 + 0.1 (float) when no later stop is known:
//
//   line 2k + 1   file '<name of Fk>.png'
//   line 2k + 2   duration <tk+1 - tk, 8 decimals>
//   line 2m + 1   file '<name of Fm-1>.png'     (the last frame once more)
//
// The encoder's arguments, quoted paths without their quotes on the way:
//
//   -y [-reinit_filter 0] -f concat -safe 0 -i "<folder>input.txt"
//                                                 the first when frames are not all of one size
//   [-i "<folder>audio.wav"]                      when the file exists
//   -c:v libx264 -r 30 -minrate 4096k -maxrate 4096k -bufsize 4096k
//   -pix_fmt yuv420p -crf 20
//   -vf [scale=W:H,]fps=30                        the scale when frames are not all of one even size
//   -t <tm - t0, 8 decimals>
//   [-c:a aac -b:a 192k]                          with the sound track
//   "<folder without trailing '/'>.mp4"
//
// Every input comes before the options that apply to the output: ffmpeg
// reads options as belonging to the file that follows them. The concat
// reader gives the last picture, listed once more, its own 1/25 s, and
// "-r" alone holds the last picture as long as the gap before it: the fps
// filter puts each picture on the 30/s grid for its duration, and "-t"
// ends the video with the end entry. A picture of another size would make
// ffmpeg build its filters anew and drop every picture before it: kept, the
// filters scale each to the first's size.

namespace ORV {

/// The video of folder: its path without any trailing "/", then ".mp4".
Vantor::WString VideoPath(Vantor::WStringView folder);

/// Appends the end entry, unless list is empty: the last one at stopTime,
/// or 0.1 s later when stopTime is not later than it.
void AppendEndEntry(Vantor::Array<FrameEntry>& list, double stopTime);

/// Writes folder's "input.txt" for list, whose last entry is the end entry;
/// an old list is replaced.
void WriteConcatList(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list);

/// The frame size the video is scaled to, (0, 0) when every frame of list
/// (end entry included) has one even pixel size: else the first frame's,
/// rounded up to even, since yuv420p needs even sides.
Vantor::System::Size<int> ScaledVideoSize(const Vantor::Array<FrameEntry>& list);

/// Whether the frames of list are not all of one pixel size.
bool SizeChanges(const Vantor::Array<FrameEntry>& list) noexcept;

/// How long the video of list (with its end entry) lasts: from its first
/// entry to its end entry.
double VideoSeconds(const Vantor::Array<FrameEntry>& list) noexcept;

/// The video filter for list (with its end entry): its scale when it needs
/// one, then the 30/s grid.
Vantor::WString VideoFilter(const Vantor::Array<FrameEntry>& list);

/// The encoder's arguments for folder and list (with its end entry).
Vantor::Array<Vantor::WString> EncoderArguments(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list);

/// The last line of text that holds more than blanks, without them; lines
/// end at a line feed or a carriage return (ffmpeg ends its progress lines
/// with one). Empty when there is none.
Vantor::CStringView LastLine(Vantor::CStringView text) noexcept;

/// The encoding stage: appends the end entry for a recording that stopped
/// at stopTime (seconds, as the list's times), writes the list, runs encoder, its errors going to
/// "encoder.log" in folder, and waits for it. False when a video was due and
/// none was made (the encoder did not start, exited with an error or left no
/// file): the log then says why, in the encoder's own last line where it
/// wrote one, and whatever the encoder left at the video's path is removed.
/// True for an empty list, where nothing is run.
bool RenderVideo(Vantor::WStringView encoder, Vantor::WStringView folder, Vantor::Array<FrameEntry>& list,
                 double stopTime);

}  // namespace ORV
