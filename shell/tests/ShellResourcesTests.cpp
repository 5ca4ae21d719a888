/*
 * Checks the shell's embedded files from two sides. The plain tests run command line tools on the
 * source files, and the pool tests fetch the same files by name through the GUI library and
 * compare bytes, measure text or read an icon set. Source builds the path on disk that both sides
 * use.
 */
#include "framework/gui/render/Font.h"
#include "framework/gui/render/ImageSet.h"
#include "framework/gui/tree/Context.h"
#include "shell/tests/ShellSheetFixture.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

// The files the shell embeds, checked by the tools that know their formats
// and as the GUI library finds them by name.

namespace ORV::Testing {
namespace {

using Vantor::Key32;
using Vantor::GLX::Detail::Font;

// A font file in the resource folder and the family name that must appear in the scan of it.
struct FontFile {
  const char* name;
  const char* family;
};

// The family is what the font data says, which need not resemble the file name: arialbd.ttf has to
// report DejaVu Sans.
constexpr FontFile kFonts[] = {
    {"roboto-regular.ttf", "DejaVu Sans"},    {"roboto-bold.ttf", "DejaVu Sans"},
    {"roboto-light.ttf", "DejaVu Sans"},      {"arialbd.ttf", "DejaVu Sans"},
    {"japanese-regular.ttf", "MotoyaLCedar"},
};

std::string Source(const std::string& name) { return kResourceFolder + "/" + name; }

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, which is how a missing licence fails below.
std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST(ShellResources, EveryFontIsATrueTypeFaceWithItsLicenceBeside) {
  for (const FontFile& font : kFonts) {
    // The format prints family and font format with a bar between them, as in "DejaVu
    // Sans|TrueType". Searching for the bar too ties the second check to the format field.
    const std::string scan = RunTool("fc-scan --format '%{family}|%{fontformat}' '" + Source(font.name) + "'");
    EXPECT_NE(scan.find(font.family), std::string::npos) << font.name << ": " << scan;
    EXPECT_NE(scan.find("|TrueType"), std::string::npos) << font.name << ": " << scan;
  }
  for (const char* licence : {"DejaVu-LICENSE", "MotoyaLCedar-LICENSE"})
    EXPECT_FALSE(Bytes(Source(licence)).empty()) << licence;
}

TEST(ShellResources, TheLogoIsAValidPNG) {
  // The error stream is merged into the report so that a failure message also shows what the tool
  // complained about.
  const std::string report = RunTool("pngcheck -v '" + Source("logo.png") + "' 2>&1");
  EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
  EXPECT_NE(report.find("48 x 48"), std::string::npos) << report;
}

class ShellResourcesInPool : public ShellSheetTest {};

TEST_F(ShellResourcesInPool, EmbeddedFilesAreTheSourceFilesByteForByte) {
  for (const char* name : {"orv-styles.txt", "logo.png", "orv-icons.dat", "roboto-regular.ttf", "roboto-bold.ttf",
                           "roboto-light.ttf", "arialbd.ttf", "japanese-regular.ttf"}) {
    const Vantor::GLX::Detail::FontData* blob = Vantor::GLX::Detail::RetrieveBlob(*mPool, Wide(name).GetView());
    const Vantor::Array<unsigned char>& bytes = blob->GetValue();
    // The string is built from pointer and size, so zero bytes inside the binary files are
    // compared and do not end it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), Bytes(Source(name)))
        << name;
  }
}

TEST_F(ShellResourcesInPool, TheJapaneseFaceDrawsKanaTheRegularFaceLacks) {
  const Vantor::GLX::Core::Context access;
  Font::FaceDesc japanese;
  japanese.data = Vantor::GLX::Detail::RetrieveBlob(*mPool, Vantor::WStringView(L"japanese-regular.ttf"));
  japanese.size = {12, 12};
  // Copied from the Japanese face so that the two differ in font data alone, and a difference in
  // width can only come from the face.
  Font::FaceDesc regular = japanese;
  regular.data = Vantor::GLX::Detail::RetrieveBlob(*mPool, Vantor::WStringView(L"roboto-regular.ttf"));
  const float kana = Font::Retrieve({&japanese, 1})->GetTextWidth(L"\u3042");
  // The bound of 10 lies between a half-width advance of 6 and a full-width one of 12, so a narrow
  // substitute would fail.
  EXPECT_GT(kana, 10.0f) << "a full-width character of a 12 unit face";
  EXPECT_NE(Font::Retrieve({&regular, 1})->GetTextWidth(L"\u3042"), kana);
}

TEST_F(ShellResourcesInPool, TheIconSetReadsThroughAVectorSetRule) {
  // The one-rule sheet lies in the test's folder and is read by its full path, while the icon file
  // it names is found among the embedded files.
  const Vantor::Reference<Vantor::GLX::StyleSheet> sheet =
      Read(Write("icons.txt", "@VectorSet icons: { path: \"orv-icons.dat\"; };\n").GetView());
  Vantor::Object* found =
      sheet->FindResource(Vantor::RunTimeTypeIndex<Vantor::GLX::Detail::ImageSet>::value, Key32("icons"));
  ASSERT_NE(found, nullptr);
  const auto& icons = static_cast<const Vantor::GLX::Detail::ImageSet&>(*found).GetValue();
  // With exactly three entries, finding the three names below accounts for the whole set.
  ASSERT_EQ(icons.GetSize(), 3u);
  for (const char* name : {"close", "next", "busy"}) EXPECT_NE(icons.Search(Key32(name)), icons.kNotFound) << name;
}

}  // namespace
}  // namespace ORV::Testing
