#pragma once

#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/HeadlessLibrary.h"
#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Matrix.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/tree/Renderer.h"
#include "framework/testing/picture/PictureRenderer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// What the picture tests share: their sheet read from its text, the root
// laid out and drawn, and the drawing compared with a reference picture in
// tests/data. KERF_WRITE_PICTURES=<folder> writes the drawn pictures there
// as PPMs; KERF_UPDATE_REFERENCES=1 writes them as the references.

namespace Quarry::Testing {

/// The property sheet of a test's text, named for its messages.
template <std::size_t N>
Vantor::Reference<Vantor::GLX::StyleSheet, false> ReadSheet(const char (&text)[N], const wchar_t* name) {
  return Vantor::GLX::Testing::HeadlessLibrary::Read({reinterpret_cast<const unsigned char*>(text), N - 1}, name)
      .Get();
}

/// root laid out at width x height in passes and drawn over black.
inline Vantor::System::Common::Testing::Picture DrawRoot(Vantor::System::Common::Testing::PictureRenderer& drawing,
                                                         Vantor::GLX::Object& root, int width, int height,
                                                         int passes = 3) {
  namespace Core = Vantor::GLX::Core;
  const Core::Context access;
  for (int pass = 0; pass < passes; ++pass) {
    root.SetRect({0, 0, static_cast<float>(width), static_cast<float>(height)});
    Core::Object::Internal::Visit(root);
  }
  return drawing.Draw(width, height, {0, 0, 0, 1}, [&](Vantor::System::Canvas&) {
    Core::Matrix matrix;
    matrix.clip[2] = width;
    matrix.clip[3] = height;
    root.GetRenderer().OnDraw(matrix, root, true);
  });
}

/// Writes picture to path as a binary PPM.
inline void WritePicture(const Vantor::System::Common::Testing::Picture& picture, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(picture.bytes.data()), static_cast<std::streamsize>(picture.bytes.size()));
}

/// Expects drawn (width wide, on the shaders path or not) to match
/// tests/data/<name>.ppm within tolerance per level.
inline void ComparePicture(const Vantor::System::Common::Testing::Picture& drawn, const std::string& name,
                           bool shaders, int width, int tolerance) {
  using namespace Vantor::System::Common::Testing;
  ASSERT_EQ(drawn.width, width) << "the canvas could not be read";
  if (const char* folder = std::getenv("KERF_WRITE_PICTURES"))
    WritePicture(drawn, std::string(folder) + "/" + name + (shaders ? "-shaders.ppm" : "-fixed.ppm"));
  const std::string path = std::string(KERF_QUARRY_TEST_DATA) + "/" + name + ".ppm";
  if (const char* update = std::getenv("KERF_UPDATE_REFERENCES"); update && std::string(update) == "1")
    WritePicture(drawn, path);
  const Picture reference = ReadPPM(path);
  ASSERT_GT(reference.width, 0) << "no reference " << name;
  const std::vector<std::string> differences = Differences(drawn, reference, tolerance);
  EXPECT_TRUE(differences.empty()) << differences.size() << " pixels differ\n" << Lines(differences);
}

}  // namespace Quarry::Testing
