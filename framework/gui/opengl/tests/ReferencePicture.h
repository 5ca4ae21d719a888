#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace Vantor::System::Common::Testing {

/// RGB pixels, three bytes each, the top row first: what a window canvas's
/// ExportBitmap reads back and what a binary PPM (P6, 255 levels) holds. The
/// drawing tests compare read-backs with reference PPMs in tests/data.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> bytes;

  std::array<int, 3> At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {bytes[at], bytes[at + 1], bytes[at + 2]};
  }
};

/// The picture of a binary PPM without comments; an empty one when the file
/// is missing or not of that form.
inline Picture ReadPPM(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::string magic;
  Picture picture;
  int levels = 0;
  file >> magic >> picture.width >> picture.height >> levels;
  file.get();
  if (!file || magic != "P6" || levels != 255 || picture.width <= 0 || picture.height <= 0) return {};
  picture.bytes.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  file.read(reinterpret_cast<char*>(picture.bytes.data()), static_cast<std::streamsize>(picture.bytes.size()));
  return file ? picture : Picture{};
}

/// The pixels where the pictures differ by more than tolerance in a channel,
/// as "(x, y): r g b, expected r g b", the first limit of them and then how
/// many there are in all; one line when the sizes differ. Empty when they
/// match.
inline std::vector<std::string> Differences(const Picture& actual, const Picture& expected, int tolerance,
                                            std::size_t limit = 20) {
  if (actual.width != expected.width || actual.height != expected.height ||
      actual.bytes.size() != expected.bytes.size())
    return {"size " + std::to_string(actual.width) + " x " + std::to_string(actual.height) + ", expected " +
            std::to_string(expected.width) + " x " + std::to_string(expected.height)};
  std::vector<std::string> lines;
  std::size_t found = 0;
  char text[96];
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const std::array<int, 3> a = actual.At(x, y);
      const std::array<int, 3> e = expected.At(x, y);
      bool near = true;
      for (unsigned int c = 0; c < 3; ++c) near = near && std::abs(a[c] - e[c]) <= tolerance;
      if (near) continue;
      if (++found > limit) continue;
      std::snprintf(text, sizeof text, "(%d, %d): %d %d %d, expected %d %d %d", x, y, a[0], a[1], a[2], e[0], e[1],
                    e[2]);
      lines.push_back(text);
    }
  if (found > limit) lines.push_back(std::to_string(found) + " pixels in all");
  return lines;
}

}  // namespace Vantor::System::Common::Testing
