#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Sequence.h"

// Standard MIDI Files, all multi-byte numbers big-endian.
//
// File written by PackMidiFile (format 0, one track):
//
//   offset  size  field
//   ------  ----  -----------------------------------------------------------
//   0       4     "MThd"
//   4       4     header length 6
//   8       2     format 0
//   10      2     track count 1
//   12      2     division: ticks per quarter note (the low 16 bits)
//   14      4     "MTrk"
//   18      4     track length L: the events, end-of-track included
//   22      L     events; then nothing
//
// Event: a delta time in ticks as a variable-length quantity (7 bits per
// byte, most significant group first, bit 0x80 on every byte but the last;
// at most four bytes), then the message bytes. The track ends with the
// end-of-track meta event 00 FF 2F 00.
//
// Files read by UnpackMidiFile, any format:
//
//   "MThd", 4 header length H (at least 6), 2 format (not read), 2 track
//   count, 2 division, H - 6 further header bytes (skipped); then chunks of
//   4 identifier, 4 length, that many bytes. "MTrk" chunks are the tracks,
//   counted from 0 in file order; chunks of any other identifier are skipped.
//
//   Track events, after the delta:
//   first byte  event                               data bytes kept
//   ----------  ----------------------------------  ---------------------
//   0xFF        meta: type, quantity n, n bytes     none; Set Tempo (type
//                                                    0x51, n >= 3) goes to
//                                                    the report's tempo map
//   0xF0, 0xF7  system exclusive: quantity n, n     none (skipped)
//   0x80-0xFE   status, becomes the running status  1 for 0xC0-0xDF, else 2
//   0x00-0x7F   first data byte of running status   as its status says
//
// Packed message, the unit of a timed-message sequence (32 bits):
//
//   bits   field
//   -----  ------------------------------------------------------------------
//   0-7    status byte
//   8-15   first data byte
//   16-23  second data byte
//   24-31  bytes of the message (1 to 3) the writer emits, from bits 0-7 up;
//          the reader leaves it 0

namespace Plexa {

/// The extension of Standard MIDI Files.
inline constexpr Vantor::WStringView kMid{L"mid", 3};

/// Timed messages: absolute tick to the packed messages at that tick, in the
/// order they sound.
using TimedMessages = Vantor::Sequence<unsigned int, Vantor::Array<unsigned int>>;

/// What UnpackMidiFile found besides the messages: the file's header, its
/// tempo map, where each sequence came from, and why and where reading
/// stopped early.
struct MidiFileReport {
  /// Why reading stopped before the end; the first damage found counts.
  enum Damage : unsigned char {
    kNone = 0,           ///< read whole
    kNotMidiFile,        ///< shorter than 16 bytes or no "MThd"
    kDamagedHeader,      ///< a header length below 6 or past the data
    kNoDivision,         ///< a division of 0
    kNoTracks,           ///< a track count of 0
    kMissingTrack,       ///< the data ends before a track the header counts
    kChunkPastData,      ///< a chunk's length runs past the data
    kNoRunningStatus,    ///< a data byte before any status byte of its track
    kLongQuantity,       ///< a variable-length quantity of more than four bytes
    kEventPastChunk,     ///< an event's bytes run past the end of its chunk
    kTickOutOfRange,     ///< an event's rescaled tick does not fit 32 bits
  };

  /// A sequence's channel (0-15) and track index (0 for the first track chunk).
  struct Source {
    unsigned int channel = 0;
    unsigned int track = 0;
  };

  /// A Set Tempo meta event (FF 51 03 t t t): from tick on, a quarter note
  /// lasts microsecondsPerQuarter (the first three data bytes, big-endian).
  struct Tempo {
    unsigned int tick = 0;
    unsigned int microsecondsPerQuarter = 0;
  };

  Damage damage = kNone;
  /// The track (0 for the first track chunk) that was due or being read.
  unsigned int track = 0;
  /// Where in the file the damage starts: the event, chunk or header field.
  unsigned int offset = 0;
  /// The header's division as stored; with the top bit set it is a time-code
  /// division, which the reader takes as ticks per quarter note all the same.
  unsigned int division = 0;
  /// The header's track count.
  unsigned int tracks = 0;
  /// One per returned sequence, in the same order.
  Vantor::Array<Source> sources;
  /// The Set Tempo events of every track, ticks rescaled as the messages'
  /// are, in tick order; events at one tick keep their file order, so the
  /// last of them holds from there. A tempo of 0 is left out.
  Vantor::Array<Tempo> tempos;

  bool IsWhole() const noexcept { return damage == kNone; }
  /// For the user: what is wrong and where ("Track 2, byte 118: ..."), with
  /// tracks counted from 1; empty when the file was read whole.
  Vantor::WString Describe() const;
};

/// The target of UnpackMidiFile that keeps the file's own ticks, unscaled.
inline constexpr unsigned int kFileTicks = 0;

/// The whole file holding sequence as one format-0 track at division ticks
/// per quarter note. Each message is written with as many bytes as its bits
/// 24-31 say; the first message at a tick carries the delta from the last
/// written tick, the others delta 0. Empty when the sequence cannot be
/// written: a message of 0 or more than 3 bytes, or a delta of 2^28 ticks
/// or more (beyond a four-byte quantity).
Vantor::Array<unsigned char> PackMidiFile(unsigned int division, const TimedMessages& sequence);

/// The messages of a file of any format as one sequence per (channel, track)
/// that holds any, ordered by channel, then track; report.sources names
/// them. Ticks are absolute from the start of the track, rescaled to target
/// ticks per quarter note as trunc(tick * target * (1 / division)) in single
/// precision (kFileTicks keeps them as they are). Messages come packed with
/// bits 24-31 at 0; note-ons of velocity 0 stay note-ons; meta and
/// system-exclusive events are left out of the sequences, and a player that
/// follows the file's tempo finds it in report.tempos.
///
/// Damage stops the track it lies in (a damaged chunk length, every later
/// one too); what was read before it is kept, and the report says why and
/// where. Never reads outside bytes. Empty when the bytes are no usable file.
Vantor::Array<TimedMessages> UnpackMidiFile(Vantor::ArrayViewOfType<const unsigned char> bytes, unsigned int target,
                                            MidiFileReport& report);
/// The same, for callers that need nothing but the sequences.
Vantor::Array<TimedMessages> UnpackMidiFile(Vantor::ArrayViewOfType<const unsigned char> bytes, unsigned int target);

}  // namespace Plexa
