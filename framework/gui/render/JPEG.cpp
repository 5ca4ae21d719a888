#include "framework/gui/render/JPEG.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

// libjpeg's error handler must not return: it jumps back to the setjmp of
// the decode, which creates no C++ object after it, so the jump skips no
// destructor. Warnings jump too: libjpeg warns where data is damaged or
// missing and then goes on with made-up pixels, which would give a picture
// that is partly grey, and a decode whose work no longer follows the input.

namespace Vantor::GLX::Detail {

namespace {

/// libjpeg's own bookkeeping of a multi-scan image (a whole frame of
/// coefficients) may take this much; beyond it the decode fails.
constexpr long kMaxJpegWorkMemory = 512L << 20;
/// Rows handed to libjpeg per call.
constexpr unsigned int kRowsPerRead = 16;

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void OnJpegError(j_common_ptr decoder) {
  std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->jump, 1);
}

void OnJpegMessage(j_common_ptr decoder, int level) {
  if (level < 0) OnJpegError(decoder);
}

void OnJpegOutput(j_common_ptr) {}

/// libjpeg's decoder for one image, with errors that jump back.
class JpegReader {
 public:
  JpegReader() {
    std::memset(&mDecoder, 0, sizeof mDecoder);
    mDecoder.err = jpeg_std_error(&mErrors.manager);
    mErrors.manager.error_exit = OnJpegError;
    mErrors.manager.emit_message = OnJpegMessage;
    mErrors.manager.output_message = OnJpegOutput;
  }
  ~JpegReader() { jpeg_destroy_decompress(&mDecoder); }
  JpegReader(const JpegReader&) = delete;
  JpegReader& operator=(const JpegReader&) = delete;

  /// Decodes bytes to RGB rows in pixels; the pixel size in width and height.
  bool Read(ArrayViewOfType<const unsigned char> bytes, Array<unsigned char>& pixels, unsigned int& width,
            unsigned int& height) {
    if (setjmp(mErrors.jump)) return false;
    jpeg_create_decompress(&mDecoder);
    mDecoder.mem->max_memory_to_use = kMaxJpegWorkMemory;
    jpeg_mem_src(&mDecoder, bytes.GetData(), bytes.GetSize());
    if (jpeg_read_header(&mDecoder, TRUE) != JPEG_HEADER_OK || mDecoder.progressive_mode) return false;
    if (!IsDecodableSide(mDecoder.image_width) || !IsDecodableSide(mDecoder.image_height)) return false;
    mDecoder.out_color_space = JCS_RGB;
    jpeg_start_decompress(&mDecoder);
    if (mDecoder.output_components != 3) return false;
    width = mDecoder.output_width;
    height = mDecoder.output_height;
    pixels.SetSizeForOverwrite(width * height * 3);
    if (!ReadRows(pixels.GetData(), width * 3)) return false;
    jpeg_finish_decompress(&mDecoder);
    return true;
  }

 private:
  /// False should libjpeg stop giving rows, which a source in memory never
  /// makes it do.
  bool ReadRows(unsigned char* pixels, unsigned int rowBytes) {
    JSAMPROW rows[kRowsPerRead];
    while (mDecoder.output_scanline < mDecoder.output_height) {
      const unsigned int first = mDecoder.output_scanline;
      const unsigned int count =
          mDecoder.output_height - first < kRowsPerRead ? mDecoder.output_height - first : kRowsPerRead;
      for (unsigned int i = 0; i < count; ++i) rows[i] = pixels + static_cast<std::size_t>(first + i) * rowBytes;
      if (jpeg_read_scanlines(&mDecoder, rows, count) == 0) return false;
    }
    return true;
  }

  jpeg_decompress_struct mDecoder;
  JpegErrors mErrors;
};

}  // namespace

DecodedBitmap DecodeJPG(ArrayViewOfType<const unsigned char> bytes, unsigned int density) {
  DecodedBitmap bitmap = FailedBitmap(0);
  unsigned int width = 0;
  unsigned int height = 0;
  {
    JpegReader reader;
    if (!reader.Read(bytes, bitmap.Get<1>(), width, height)) return FailedBitmap(0);
  }
  bitmap.Get<0>() = DescribePixels(width, height, 0, density);
  if (IsFailed(bitmap)) return FailedBitmap(0);
  CutToDescription(bitmap, width);
  return bitmap;
}

}  // namespace Vantor::GLX::Detail
