/*
 * Decodes uncompressed 24-bit and 32-bit BMP files into packed rows, top row first, and encodes a
 * format 0 bitmap as a 24-bit BMP. DecodeBMP checks the headers, picks a loader and its output
 * format from one table by bit count and row order, takes the size to keep from DescribePixels,
 * and lets the loader copy the rows. Loaders copy bytes in file order, so the format that goes
 * with each loader has to tell the channel order.
 */
#include "framework/gui/render/MicrosoftBitmapParser.h"

#include "framework/core/ByteOrder.h"

#include <climits>
#include <cstring>

namespace Vantor::GLX::Detail {

namespace {

using Vantor::Detail::LoadLittleEndian;
using Vantor::Detail::StoreLittleEndian;

constexpr unsigned int kFileHeaderSize = 14;
constexpr unsigned int kInfoHeaderSize = 40;
constexpr unsigned int kWrittenPixelOffset = kFileHeaderSize + kInfoHeaderSize;

/// Bytes from one stored row to the next: 24-bit rows are padded to 4 bytes.
template <unsigned int kBytes>
constexpr unsigned long long RowStride(unsigned int width) noexcept {
  const unsigned long long bytes = static_cast<unsigned long long>(kBytes) * width;
  // Adding 3 and clearing the low two bits rounds up to a multiple of 4: a 24-bit row of 5 pixels
  // has 15 bytes and takes 16. Rows of 4-byte pixels are multiples of 4 already.
  return kBytes == 3 ? (bytes + 3) & ~3ull : bytes;
}

template <unsigned int kBytes, bool kBottomUp>
bool LoadRows(const MicrosoftBitmapParser::Rows& rows, Array<unsigned char>& pixels) {
  // The stride is 64 bits wide so that the products with it do not wrap at 32. The height must be
  // at least 1, since one is subtracted from it unsigned.
  const unsigned long long stride = RowStride<kBytes>(rows.width);
  // The last row's padding is never read, so it need not be there.
  const unsigned long long end = rows.offset + stride * (rows.height - 1) + kBytes * rows.width;
  // Two 24-bit rows of 5 pixels at offset 54 need 54 + 16 + 15 = 85 bytes, one less than with the
  // last padding.
  if (end > rows.file.GetSize()) return false;
  const unsigned int keptRowBytes = kBytes * rows.keptWidth;
  pixels.SetSizeForOverwrite(keptRowBytes * rows.keptHeight);
  for (unsigned int row = 0; row < rows.keptHeight; ++row) {
    // Counted from the full height, not the kept one, so that a cut takes the bottom of the
    // picture: with 4 rows stored bottom-up and 3 kept, stored rows 3, 2 and 1 are read and row 0
    // is left out.
    const unsigned int stored = kBottomUp ? rows.height - 1 - row : row;
    std::memcpy(pixels.GetData() + row * keptRowBytes, rows.file.GetData() + rows.offset + stored * stride,
                keptRowBytes);
  }
  return true;
}

// Fills the table's unused places, so that a chosen loader can be called without a null test.
bool Unsupported(const MicrosoftBitmapParser::Rows&, Array<unsigned char>&) { return false; }

constexpr MicrosoftBitmapParser::Loader BMP_24bit = LoadRows<3, false>;
constexpr MicrosoftBitmapParser::Loader BMP_24bitInverted = LoadRows<3, true>;
constexpr MicrosoftBitmapParser::Loader BMP_32bit = LoadRows<4, false>;
constexpr MicrosoftBitmapParser::Loader BMP_32bitInverted = LoadRows<4, true>;

const MicrosoftBitmapParser::Reader& SelectReader(unsigned int bitCount, bool bottomUp) {
  static constexpr MicrosoftBitmapParser::Reader kUnsupported{Unsupported, 2};
  // Keeps the index inside the table's five rows: 4 bits fail the remainder test and 40 bits the
  // range test, while 16 bits reach row 2, which is unsupported as well.
  if (bitCount % 8 != 0 || bitCount / 8 >= 5) return kUnsupported;
  return MicrosoftBitmapParser::kLoadBMP[bitCount / 8][bottomUp ? 1 : 0];
}

}  // namespace

// The first index is bytes per pixel, the second 1 for rows stored bottom-up. Each format number
// belongs to the byte order its loader leaves, so the two change together.
const MicrosoftBitmapParser::Reader MicrosoftBitmapParser::kLoadBMP[5][2] = {
    {{Unsupported, 2}, {Unsupported, 2}},
    {{Unsupported, 2}, {Unsupported, 2}},
    {{Unsupported, 2}, {Unsupported, 2}},
    {{BMP_24bit, 1}, {BMP_24bitInverted, 1}},
    {{BMP_32bit, 3}, {BMP_32bitInverted, 3}},
};

DecodedBitmap DecodeBMP(ArrayViewOfType<const unsigned char> bytes, unsigned int density) {
  const unsigned char* file = bytes.GetData();
  if (bytes.GetSize() < kWrittenPixelOffset || file[0] != 'B' || file[1] != 'M') return FailedBitmap(2);
  const unsigned long long offset = LoadLittleEndian<unsigned int>(file + 10);
  const unsigned long long infoSize = LoadLittleEndian<unsigned int>(file + 14);
  // Longer info headers are accepted, as the fields read below lie in the first 40 bytes. The sum
  // is 64-bit, so a huge infoSize cannot wrap past the test that keeps the pixels behind the
  // headers.
  if (infoSize < kInfoHeaderSize || offset < kFileHeaderSize + infoSize) return FailedBitmap(2);
  const long long width = static_cast<int>(LoadLittleEndian<unsigned int>(file + 18));
  // Read as signed, because a negative height marks rows stored top first. Widening to long long
  // before the negation matters for the lowest int, whose positive value does not fit an int.
  const long long storedHeight = static_cast<int>(LoadLittleEndian<unsigned int>(file + 22));
  const long long height = storedHeight < 0 ? -storedHeight : storedHeight;
  if (!IsDecodableSide(width) || !IsDecodableSide(height) || LoadLittleEndian<unsigned int>(file + 30) != 0)
    return FailedBitmap(2);
  const MicrosoftBitmapParser::Reader& reader =
      SelectReader(LoadLittleEndian<unsigned short>(file + 28), storedHeight > 0);
  DecodedBitmap bitmap(DescribePixels(static_cast<unsigned int>(width), static_cast<unsigned int>(height),
                                      reader.format, density),
                       Array<unsigned char>());
  if (IsFailed(bitmap)) return FailedBitmap(2);
  const System::BitmapInfo& info = bitmap.Get<0>();
  // The kept size is whole logical units turned back into pixels: 101 pixels at density 2 are 50
  // units, so 100 are kept. The full width and height go along because stride and row order depend
  // on them.
  const MicrosoftBitmapParser::Rows rows{bytes,
                                         offset,
                                         static_cast<unsigned int>(width),
                                         static_cast<unsigned int>(height),
                                         static_cast<unsigned int>(info.width * info.density),
                                         static_cast<unsigned int>(info.height * info.density)};
  if (!reader.load(rows, bitmap.Get<1>())) return FailedBitmap(2);
  return bitmap;
}

Array<unsigned char> EncodeBMP(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels) {
  // The pixels must be the bitmap described: each row is read whole.
  if (info.format != 0 || !System::Common::VerifyBitmap(info, pixels)) return {};
  const long long width = PixelSide(info.width, info.density);
  const long long height = PixelSide(info.height, info.density);
  // The header stores both sides as signed 32-bit numbers. The limit also keeps the 64-bit file
  // size below from wrapping.
  if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX) return {};
  const unsigned long long stride = RowStride<3>(static_cast<unsigned int>(width));
  const unsigned long long fileSize = kWrittenPixelOffset + stride * height;
  if (fileSize > Vantor::Detail::ArrayCore::kMaxSize) return {};
  // Made zeroed: the reserved fields, the six zero fields and the row padding.
  Array<unsigned char> file(static_cast<unsigned int>(fileSize));
  unsigned char* header = file.GetData();
  header[0] = 'B';
  header[1] = 'M';
  StoreLittleEndian<unsigned int>(header + 2, static_cast<unsigned int>(fileSize));
  StoreLittleEndian<unsigned int>(header + 10, kWrittenPixelOffset);
  StoreLittleEndian<unsigned int>(header + 14, kInfoHeaderSize);
  StoreLittleEndian<unsigned int>(header + 18, static_cast<unsigned int>(width));
  // The negative height declares the top row first, so the loop below can write the rows in the
  // order they come.
  StoreLittleEndian<unsigned int>(header + 22, static_cast<unsigned int>(-height));
  StoreLittleEndian<unsigned short>(header + 26, 1);
  StoreLittleEndian<unsigned short>(header + 28, 24);
  for (long long row = 0; row < height; ++row) {
    const unsigned char* source = pixels.GetData() + row * width * 3;
    unsigned char* target = header + kWrittenPixelOffset + row * stride;
    for (long long x = 0; x < width; ++x, source += 3, target += 3) {
      // BMP stores blue first and format 0 red first, so the outer two channels swap. Source rows
      // are packed while target rows start a stride apart, which leaves the padding at zero.
      target[0] = source[2];
      target[1] = source[1];
      target[2] = source[0];
    }
  }
  return file;
}

}  // namespace Vantor::GLX::Detail
