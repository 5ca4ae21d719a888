/*
 * Decides which captured frames of a recording are kept and writes their pixels to the work
 * folder. A frame passes a time check, then a comparison with the last kept one, and is named by
 * its content, so equal pictures share one file. The list, owned by the caller, gets an entry for
 * every kept frame, including those whose file was there already.
 */
#include "shell/recorder/FrameStore.h"

#include "framework/core/Checksum.h"
#include "framework/core/Compression.h"
#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/file/Log.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"
#include "framework/system/Profiler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace ORV {

namespace {

// Writes value at the pointer, lowest byte first, and moves the pointer past it. The unsigned copy
// makes the shift bring in zeros for negative coordinates too: -2 is written as fe ff.
template <class T>
void PutLittleEndian(unsigned char*& at, T value) {
  using Unsigned = std::make_unsigned_t<T>;
  auto bits = static_cast<Unsigned>(value);
  for (unsigned int i = 0; i < sizeof(T); ++i, bits = static_cast<Unsigned>(bits >> 8)) *at++ = bits & 0xFF;
}

}  // namespace

Vantor::WString FrameName(unsigned long long checksum, const MouseState& mouse) {
  // 8 bytes of checksum, 4 of cursor and 2 for each coordinate fill the array exactly; a wider
  // MouseState would need a longer one.
  unsigned char bytes[16];
  unsigned char* at = bytes;
  PutLittleEndian(at, static_cast<std::uint64_t>(checksum));
  PutLittleEndian(at, mouse.cursor);
  PutLittleEndian(at, mouse.x);
  PutLittleEndian(at, mouse.y);
  return Vantor::ToWString(Vantor::Data::BytesToHex({bytes, 16}, false).GetView());
}

void PrintCursor(const MouseState& mouse, const Vantor::System::BitmapInfo& info, Vantor::Array<unsigned char>& pixels,
                 const CursorImage* cursors) {
  const int s = info.density;
  const int frameWidth = info.width * s;
  const int frameHeight = info.height * s;
  // The mouse is in points and the frame in pixels: a pointer at 100 in a frame of density 2 is at
  // pixel 200.
  const auto px = static_cast<std::int16_t>(mouse.x * s);
  const auto py = static_cast<std::int16_t>(mouse.y * s);
  if (px < 0 || px >= frameWidth || py < 0 || py >= frameHeight || mouse.cursor >= 13) return;
  if (pixels.GetSize() < static_cast<unsigned int>(frameWidth * frameHeight * 3)) return;
  const CursorImage& cursor = cursors[mouse.cursor];
  const Vantor::System::BitmapInfo& shape = cursor.Get<0>();
  const int cursorWidth = shape.width * shape.density;
  const int cursorHeight = shape.height * shape.density;
  if (cursor.Get<1>().GetSize() < static_cast<unsigned int>(cursorWidth * cursorHeight * 4)) return;
  // A cursor reaching over the right or bottom edge is cut there. The pointer lies inside the
  // frame, so at least one row and column of the frame remain.
  const int rows = std::min(cursorHeight, frameHeight - py);
  const int columns = std::min(cursorWidth, frameWidth - px);
  constexpr float k = 1.0f / 255.0f;
  for (int row = 0; row < rows; ++row) {
    const unsigned char* source = cursor.Get<1>().GetData() + row * cursorWidth * 4;
    unsigned char* target = pixels.GetData() + ((py + row) * frameWidth + px) * 3;
    for (int column = 0; column < columns; ++column, source += 4, target += 3) {
      const float alpha = source[3] * k;
      for (int channel = 0; channel < 3; ++channel) {
        const float d = target[channel] * k;
        target[channel] = static_cast<unsigned char>(((source[channel] * k - d) * alpha + d) * 255.0f);
      }
    }
  }
}

void FrameStore::Store(QueuedFrame& frame) {
  // The last time starts at -1, so a first frame at time 0 passes; a NaN time does not.
  if (!(frame.time > mLastTime)) return;
  mLastTime = frame.time;
  const unsigned long long checksum = Vantor::Data::CalculateChecksum64(frame.pixels.GetView());
  // Only the last kept frame is compared. For the pictures A, A, B, A the list gets three entries
  // but the folder two files, as the final A finds its file by name.
  if (checksum == mLastChecksum && frame.mouse == mLastMouse) return;
  mLastChecksum = checksum;
  mLastMouse = frame.mouse;
  Vantor::WString name = FrameName(checksum, frame.mouse);
  Vantor::WString path = mFolder;
  path.Append(name.GetView());
  path.Append(Vantor::WStringView(L".raw"));
  if (!Vantor::System::Exists(path.GetView())) {
    const double begin = Vantor::Debug::Detail::GetHighResTime();
    const Vantor::Reference<Vantor::System::File> file =
        Vantor::System::File::CreateWrite(path.GetView(), true, kWorkFile);
    // Painting comes after the checksum, so the name stands for the bare pixels and the mouse
    // state.
    if (mPaint) PrintCursor(frame.mouse, frame.info, frame.pixels, mCursors);
    // The pixel buffer goes back into the ring, so that capture never allocates.
    const Vantor::Array<unsigned char> packed = Vantor::Data::Compress(Vantor::Data::kLZ4, frame.pixels.GetView());
    file->Write(packed.GetData(), packed.GetSize());
    const float took = static_cast<float>(Vantor::Debug::Detail::GetHighResTime() - begin);
    Vantor::Debug::Detail::Print(Vantor::File::log, Vantor::Debug::kLogTrace, "BgSave", Vantor::ToCString(took, 3));
  }
  mList.Append(FrameEntry(frame.time, std::move(name), frame.info));
}

}  // namespace ORV
