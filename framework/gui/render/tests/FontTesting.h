#pragma once

#include "framework/core/AutoNull.h"
#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/core/Singleton.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/FontTable.h"
#include "framework/gui/render/Workspaces.h"
#include "framework/gui/render/tests/CommandOutput.h"
#include "framework/gui/render/tests/MemoryBitmap.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/NullInstances.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

// What the font tests share: the fixture font, FreeType's own answers
// through python3-freetype, small fonts of boxes made with fontTools, and a
// fixture that sets the fonts' storage up as the GUI library does.

namespace Vantor::GLX::Testing {

/// Debian's python3, where python3-freetype and python3-fonttools live (a
/// python3 earlier on the path may lack them).
inline constexpr const char* kPython = "/usr/bin/python3";

inline std::string TestData(const std::string& name) { return std::string(KERF_RENDER_TEST_DATA) + "/" + name; }
/// DejaVu Sans, with its licence beside it.
inline const std::string kFixtureFont = TestData("DejaVuSans.ttf");

inline WString Wide(const std::string& text) {
  WString wide;
  for (const char c : text) wide.Append(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

/// One character as FreeType loads and renders it: metrics in 26.6 device
/// pixels, the bitmap in device pixels.
struct ReferenceGlyph {
  long advance = 0;
  long bearingY = 0;
  long height = 0;
  int left = 0;
  int top = 0;
  unsigned int width = 0;
  unsigned int rows = 0;
  std::vector<unsigned char> coverage;
};

/// By character; a character the face lacks is absent.
using ReferenceGlyphs = std::map<wchar_t, ReferenceGlyph>;

/// FreeType's glyphs of characters, through python3-freetype: font at
/// (width, height) 26.6 points, dpi and load flags.
inline ReferenceGlyphs LoadReference(const std::string& font, long width, long height, unsigned int dpi,
                                     unsigned int flags, const std::wstring& characters) {
  std::string command = std::string(kPython) + " '" + TestData("font_reference.py") + "' '" + font + "' " +
                        std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(dpi) + " " +
                        std::to_string(flags);
  for (const wchar_t character : characters) command += " " + std::to_string(static_cast<unsigned int>(character));
  int status = -1;
  const std::string output = Vantor::GLX::Testing::CommandOutput(command, &status);
  EXPECT_EQ(status, 0) << command << " (python3-freetype is installed by scripts/setup)";
  ReferenceGlyphs glyphs;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    unsigned int code = 0;
    int present = 0;
    fields >> code >> present;
    if (!present) continue;
    ReferenceGlyph glyph;
    std::string hex;
    fields >> glyph.advance >> glyph.bearingY >> glyph.height >> glyph.left >> glyph.top >> glyph.width >> glyph.rows >>
        hex;
    for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2)
      glyph.coverage.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    glyphs[static_cast<wchar_t>(code)] = glyph;
  }
  return glyphs;
}

/// A character of a font of boxes: 1000 units to the em.
struct Box {
  wchar_t character;
  int ascent;
  int descent;
  int advance;
};

/// A font of boxes written by fontTools into a file of its own, removed
/// again with it.
class BoxFont {
 public:
  explicit BoxFont(const std::vector<Box>& boxes) {
    char name[] = "/tmp/kerf-boxes-XXXXXX";
    const int descriptor = mkstemp(name);
    EXPECT_GE(descriptor, 0);
    if (descriptor >= 0) close(descriptor);
    path = name;
    std::string command = std::string(kPython) + " '" + TestData("make_font.py") + "' '" + path + "'";
    for (const Box& box : boxes)
      command += " " + std::to_string(static_cast<unsigned int>(box.character)) + ":" + std::to_string(box.ascent) +
                 ":" + std::to_string(box.descent) + ":" + std::to_string(box.advance);
    EXPECT_EQ(std::system(command.c_str()), 0) << command << " (python3-fonttools is installed by scripts/setup)";
  }
  ~BoxFont() { std::remove(path.c_str()); }
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;

  std::string path;
};

/// The state fonts need, as the GUI library sets it up: the core and file
/// libraries, the toolkit's null instances, a pool that opens plain paths,
/// the recording renderer at a density, and the fonts' storage; taken down
/// after each test.
class FontTest : public ::testing::Test {
 protected:
  FontTest() {
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    File::CreateStandardLocator()->Attach(lock, false);
  }
  void SetUp() override { UseDensity(1); }
  void TearDown() override {
    Detail::ReleaseFonts();
    Detail::InitGeometry(*Vantor::Detail::NullInstance<System::Renderer>::instance, 1);
  }
  /// Starts the fonts again at density (as a new library would).
  void UseDensity(unsigned int density) {
    Detail::ReleaseFonts();
    Detail::InitGeometry(renderer, density);
    Detail::CreateFonts(*mPool);
  }

  Detail::FontData& Data(const std::string& path = kFixtureFont) {
    return *Detail::RetrieveBlob(*mPool, Wide(path).GetView());
  }
  Detail::Font::FaceDesc Face(Size size, const std::string& path = kFixtureFont) {
    Detail::Font::FaceDesc face;
    face.data = &Data(path);
    face.size = size;
    return face;
  }
  static Detail::Font& Retrieve(const std::vector<Detail::Font::FaceDesc>& faces) {
    return *Detail::Font::Retrieve({faces.data(), static_cast<unsigned int>(faces.size())});
  }
  static Detail::Font& NullFont() { return *Vantor::Detail::NullInstance<Detail::Font>::instance; }

  /// The atlas of the font made last.
  MemoryBitmap& LastAtlas() { return *renderer.bitmaps.back(); }

  Reference<Vantor::Object, false> mCore{&Vantor::AquireLibrary()};
  Reference<Vantor::Object, false> mFiles{&File::AquireLibrary(Vantor::AquireLibrary())};
  Reference<Vantor::Object, false> mNulls{&Vantor::Detail::The<Vantor::Detail::AutoLibrary<kLibraryKey>>::Aquire()};
  Reference<File::ResourcePool> mPool{File::ResourcePool::Create("Font tests", *File::FileSystem::Create(true))};
  RecordingRenderer renderer;
};

/// The drawn rectangles of a text: sources in the atlas, targets on screen.
inline const RecordedTextures& TexturesOf(const Detail::Font::Text& text) {
  return static_cast<const RecordedTextures&>(text.GetGraphic());
}

}  // namespace Vantor::GLX::Testing
