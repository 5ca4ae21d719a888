#include "framework/gui/render/PNG.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

// libpng reports errors by calling back, and its error callback must not
// return: it jumps to the setjmp of the step that called libpng. Each step
// is a function of its own that creates no C++ object after its setjmp, so
// the jump skips no destructor; what a step fills lives in its caller.

namespace Vantor::GLX::Detail {

namespace {

[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
// Warnings name chunks the decode can do without; nobody is told.
void OnPngWarning(png_structp, png_const_charp) {}

/// The encoded bytes libpng reads, and how far it has read.
struct PngInput {
  const unsigned char* data;
  std::size_t size;
  std::size_t offset;
};

void ReadInput(png_structp png, png_bytep out, std::size_t count) {
  PngInput& input = *static_cast<PngInput*>(png_get_io_ptr(png));
  if (count > input.size - input.offset) png_error(png, "the file ends early");
  std::memcpy(out, input.data + input.offset, count);
  input.offset += count;
}

void WriteOutput(png_structp png, png_bytep data, std::size_t count) {
  Array<unsigned char>& output = *static_cast<Array<unsigned char>*>(png_get_io_ptr(png));
  if (count > Vantor::Detail::ArrayCore::kMaxSize - output.GetSize()) png_error(png, "the file grows too large");
  output.Append(ArrayViewOfType<const unsigned char>(data, static_cast<unsigned int>(count)));
}

void FlushOutput(png_structp) {}

/// libpng's read structures for one decode, over the input, set to turn
/// every kind of PNG into 8-bit RGBA.
class PngReader {
 public:
  explicit PngReader(PngInput& input)
      : mPng(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning)),
        mInfo(mPng ? png_create_info_struct(mPng) : nullptr) {
    if (mInfo) png_set_read_fn(mPng, &input, ReadInput);
  }
  ~PngReader() { png_destroy_read_struct(&mPng, &mInfo, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  /// Reads up to the first image data and sets the conversions; the pixel
  /// size and the interlace passes of what they give.
  bool ReadHeader(png_uint_32& width, png_uint_32& height, int& passes) {
    if (!mInfo || setjmp(png_jmpbuf(mPng))) return false;
    png_set_user_limits(mPng, kMaxBitmapSide, kMaxBitmapSide);
    png_read_info(mPng, mInfo);
    png_set_expand(mPng);
    png_set_strip_16(mPng);
    png_set_gray_to_rgb(mPng);
    png_set_add_alpha(mPng, 0xFF, PNG_FILLER_AFTER);
    passes = png_set_interlace_handling(mPng);
    png_read_update_info(mPng, mInfo);
    width = png_get_image_width(mPng, mInfo);
    height = png_get_image_height(mPng, mInfo);
    return png_get_rowbytes(mPng, mInfo) == static_cast<std::size_t>(width) * 4;
  }

  /// Every pass of every row into pixels (interlaced passes fill in the
  /// rows the earlier ones left), then the chunks up to IEND.
  bool ReadPixels(unsigned char* pixels, png_uint_32 width, png_uint_32 height, int passes) {
    if (setjmp(png_jmpbuf(mPng))) return false;
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 row = 0; row < height; ++row)
        png_read_row(mPng, pixels + static_cast<std::size_t>(row) * width * 4, nullptr);
    png_read_end(mPng, nullptr);
    return true;
  }

 private:
  png_structp mPng;
  png_infop mInfo;
};

/// libpng's write structures for one encode, appending to an array.
class PngWriter {
 public:
  explicit PngWriter(Array<unsigned char>& output)
      : mPng(png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning)),
        mInfo(mPng ? png_create_info_struct(mPng) : nullptr) {
    if (mInfo) png_set_write_fn(mPng, &output, WriteOutput, FlushOutput);
  }
  ~PngWriter() { png_destroy_write_struct(&mPng, &mInfo); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  bool Write(const unsigned char* pixels, png_uint_32 width, png_uint_32 height, bool alpha,
             PngCompression compression) {
    if (!mInfo || setjmp(png_jmpbuf(mPng))) return false;
    png_set_IHDR(mPng, mInfo, width, height, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (compression == PngCompression::kStored) {
      png_set_compression_level(mPng, 0);
      png_set_filter(mPng, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    } else if (compression == PngCompression::kFast) {
      // Trying every filter on every row costs more than the deflating.
      png_set_compression_level(mPng, 1);
      png_set_filter(mPng, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    }
    png_write_info(mPng, mInfo);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (alpha ? 4 : 3);
    for (png_uint_32 row = 0; row < height; ++row) png_write_row(mPng, pixels + row * rowBytes);
    png_write_end(mPng, nullptr);
    return true;
  }

 private:
  png_structp mPng;
  png_infop mInfo;
};

}  // namespace

DecodedBitmap DecodePNG(ArrayViewOfType<const unsigned char> bytes, unsigned int density) {
  PngInput input{bytes.GetData(), bytes.GetSize(), 0};
  PngReader reader(input);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int passes = 1;
  if (!reader.ReadHeader(width, height, passes) || !IsDecodableSide(width) || !IsDecodableSide(height))
    return FailedBitmap(2);
  DecodedBitmap bitmap(DescribePixels(width, height, 2, density), Array<unsigned char>());
  if (IsFailed(bitmap)) return FailedBitmap(2);
  Array<unsigned char>& pixels = bitmap.Get<1>();
  pixels.SetSizeForOverwrite(width * height * 4);
  if (!reader.ReadPixels(pixels.GetData(), width, height, passes)) return FailedBitmap(2);
  CutToDescription(bitmap, width);
  return bitmap;
}

Array<unsigned char> EncodePNG(const System::BitmapInfo& info, ArrayViewOfType<const unsigned char> pixels,
                               PngCompression compression) {
  if ((info.format != 0 && info.format != 2) || !System::Common::VerifyBitmap(info, pixels)) return {};
  // PNG has no image of side 0, nor sides beyond 31 bits.
  const long long width = PixelSide(info.width, info.density);
  const long long height = PixelSide(info.height, info.density);
  if (width < 1 || height < 1 || width > PNG_UINT_31_MAX || height > PNG_UINT_31_MAX) return {};
  Array<unsigned char> output;
  PngWriter writer(output);
  if (!writer.Write(pixels.GetData(), static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                    info.format == 2, compression))
    return {};
  return output;
}

}  // namespace Vantor::GLX::Detail
