/*
 * Turns a recording's raw frames into PNG files, with several tasks running ConvertFrames over one
 * list at once. Each task walks the whole list from its own stripe, so one that is done early
 * helps with the rest. The PNG files themselves are the only coordination between tasks.
 */
#include "shell/recorder/FrameConvert.h"

#include "framework/core/Compression.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/render/PNG.h"
#include "framework/system/File.h"
#include "framework/system/Files.h"

namespace ORV {

namespace {

Vantor::WString PathOf(Vantor::WStringView folder, const Vantor::WString& name, const wchar_t* extension) {
  Vantor::WString path(folder);
  path.Append(name.GetView());
  path.Append(Vantor::WStringView(extension));
  return path;
}

/// Converts the frame of entry unless another task has it or had it.
void ConvertFrame(Vantor::WStringView folder, const FrameEntry& entry) {
  const Vantor::WString png = PathOf(folder, entry.Get<1>(), L".png");
  // The claim stays open until the function returns, so it covers the reading of the raw file and
  // the writing of the PNG. A name listed again later is passed over, as its PNG then has a size.
  const Vantor::Reference<Vantor::System::File> claim =
      Vantor::System::File::CreateWrite(png.GetView(), true, kWorkFile);
  if (!claim->Status() || claim->GetSize() != 0) return;
  const Vantor::WString raw = PathOf(folder, entry.Get<1>(), L".raw");
  const Vantor::Array<unsigned char> packed = Vantor::File::Open(raw.GetView());
  if (packed.GetSize() < 4) return;
  const Vantor::Array<unsigned char> pixels = Vantor::Data::Decompress(Vantor::Data::kLZ4, packed.GetView());
  // Read back by the encoder once all are made, and deleted then: made fast.
  const Vantor::Array<unsigned char> encoded =
      Vantor::GLX::Detail::EncodePNG(entry.Get<2>(), pixels.GetView(), Vantor::GLX::Detail::PngCompression::kFast);
  if (!encoded.Empty()) claim->Write(encoded.GetData(), encoded.GetSize());
  Vantor::System::Delete(raw.GetView());
}

}  // namespace

// 10 entries and 3 tasks give the starts 0, 3 and 6; a count of 0 gives 0 instead of a division by
// zero.
unsigned int ConversionStart(unsigned int size, unsigned int count, unsigned int index) noexcept {
  return count ? size / count * index : 0;
}

void ConvertFrames(Vantor::WStringView folder, const Vantor::Array<FrameEntry>& list, unsigned int count,
                   unsigned int index) {
  const unsigned int size = list.GetSize();
  const unsigned int start = ConversionStart(size, count, index);
  for (unsigned int h = 0; h < size; ++h) ConvertFrame(folder, list[(start + h) % size]);
}

}  // namespace ORV
