#pragma once

#include "framework/core/Array.h"
#include "framework/core/Tuple.h"
#include "framework/system/BitmapInfo.h"
#include "framework/system/File.h"
#include "shell/recorder/FrameQueue.h"

namespace ORV {

/// A stored frame's place in the recording: its time, its name and the
/// description of its pixels, with which it is converted.
using FrameEntry = Vantor::Tuple<double, Vantor::WString, Vantor::System::BitmapInfo>;
using CursorImage = Vantor::Tuple<Vantor::System::BitmapInfo, Vantor::Array<unsigned char>>;

/// A recording's files are work files, gone with its folder: none is synced
/// to the disk, which would cost a stored frame more than its compression.
inline constexpr auto kWorkFile = Vantor::System::File::Durability::kScratch;

/// The name of a frame: 32 lowercase hex digits of its pixels' 64-bit
/// checksum, then of its mouse state, each field little-endian.
Vantor::WString FrameName(unsigned long long checksum, const MouseState& mouse);

/// Paints the cursor image of mouse.cursor at the pointer into pixels (RGB,
/// described by info), blending by the cursor's alpha; nothing when the
/// pointer is outside the frame.
void PrintCursor(const MouseState& mouse, const Vantor::System::BitmapInfo& info, Vantor::Array<unsigned char>& pixels,
                 const CursorImage* cursors);

/// The recording task's side of the ring: drops frames not later than the
/// last one and frames repeating the last kept one, writes each new frame
/// once as "<name>.raw" in the folder (a 32-bit length and an LZ4 block) and
/// lists every kept frame.
class FrameStore {
 public:
  FrameStore(Vantor::WStringView folder, Vantor::Array<FrameEntry>& list, const CursorImage* cursors, bool paint)
      : mFolder(folder), mList(list), mCursors(cursors), mPaint(paint) {}

  /// Looks at frame, whose pixels may be painted.
  void Store(QueuedFrame& frame);

 private:
  Vantor::WString mFolder;
  Vantor::Array<FrameEntry>& mList;
  const CursorImage* mCursors;
  bool mPaint;
  double mLastTime = -1.0;
  unsigned long long mLastChecksum = 0;
  MouseState mLastMouse{};
};

}  // namespace ORV
