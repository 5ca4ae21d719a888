#pragma once

#include "framework/core/Array.h"
#include "framework/core/file/tests/DiskTest.h"
#include "framework/gui/render/DecodedBitmap.h"
#include "framework/gui/render/tests/Bytes.h"
#include "framework/gui/render/tests/CommandOutput.h"
#include "framework/system/BitmapInfo.h"

#include <gtest/gtest.h>

#include <string>

// What the codec tests share: a folder per test, the outside tools they check
// against (pngcheck, cjpeg and djpeg, Debian's python3 with PIL and
// python3-lzo, run on the scripts in tests/data), pixel patterns and
// comparisons of decoded bitmaps.

namespace Vantor::GLX::Testing {

class CodecTest : public File::Testing::DiskTest {
 protected:
  /// Debian's python3, where PIL and python3-lzo live (a python3 earlier on
  /// the path may lack them).
  static constexpr const char* kPython = "/usr/bin/python3";

  /// The standard output of a shell command; status, when given, its exit
  /// status.
  static std::string Run(const std::string& command, int* status = nullptr) {
    return CommandOutput(command, status);
  }

  /// The output of a script of tests/data with its arguments; fails the test
  /// when it does not end well.
  static std::string RunScript(const std::string& script, const std::string& arguments) {
    int status = 0;
    const std::string output =
        Run(std::string(kPython) + " '" KERF_RENDER_TEST_DATA "/" + script + "' " + arguments, &status);
    EXPECT_EQ(status, 0) << script << " " << arguments;
    return output;
  }

  /// Quoted for the shell, the file name inside the test's folder.
  std::string Quoted(const std::string& name) const { return "'" + Native(name) + "'"; }

  void Write(const std::string& name, const std::string& bytes) const { WriteNative(Native(name), bytes); }
  std::string Read(const std::string& name) const { return ReadNative(Native(name)); }
};

/// The bytes of a pixel array of rows of width pixels of from bytes each, as
/// pixels of to bytes: the first channels kept, the rest filled with fill.
inline std::string Widen(const std::string& pixels, unsigned int from, unsigned int to, unsigned char fill = 255) {
  std::string wide;
  for (std::size_t i = 0; i + from <= pixels.size(); i += from) {
    wide.append(pixels, i, from < to ? from : to);
    if (to > from) wide.append(to - from, static_cast<char>(fill));
  }
  return wide;
}

/// The top left columns by rows of a pixel array width pixels wide.
inline std::string Corner(const std::string& pixels, unsigned int width, unsigned int bytesPerPixel,
                          unsigned int columns, unsigned int rows) {
  std::string corner;
  for (unsigned int row = 0; row < rows; ++row)
    corner.append(pixels, static_cast<std::size_t>(row) * width * bytesPerPixel, columns * bytesPerPixel);
  return corner;
}

inline ::testing::AssertionResult IsBitmap(const Detail::DecodedBitmap& bitmap, const System::BitmapInfo& expected,
                                           const std::string& pixels) {
  const System::BitmapInfo& info = bitmap.Get<0>();
  if (info.width != expected.width || info.height != expected.height || info.format != expected.format ||
      info.density != expected.density)
    return ::testing::AssertionFailure() << "described " << info.width << " x " << info.height << " format "
                                         << info.format << " density " << info.density << ", not " << expected.width
                                         << " x " << expected.height << " format " << expected.format << " density "
                                         << expected.density;
  if (AsString(bitmap.Get<1>()) != pixels)
    return ::testing::AssertionFailure() << bitmap.Get<1>().GetSize() << " bytes of pixels, " << pixels.size()
                                         << " expected, or other values";
  return ::testing::AssertionSuccess();
}

/// Bytes a decoder must refuse at a density.
struct FailingFile {
  const char* name;
  std::string bytes;
  unsigned int density;
};

/// The failed result of a decoder: width and height 0, no pixels, the format
/// given, density 1.
inline ::testing::AssertionResult IsFailedBitmap(const Detail::DecodedBitmap& bitmap, int format) {
  return IsBitmap(bitmap, System::BitmapInfo{0, 0, format, 1}, "");
}

}  // namespace Vantor::GLX::Testing
