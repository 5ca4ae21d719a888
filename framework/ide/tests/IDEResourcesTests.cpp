/*
 * Checks the IDE's resource files from two sides: command-line tools examine the files in the
 * source folder, and the GUI library retrieves the embedded ones through a pool with a resource
 * locator attached. The byte-for-byte comparison joins the two sides, since it makes what the
 * tools find in a source file hold for its embedded copy. The remaining tests load the style sheet
 * from the pool and look up its styles, fonts, images and layers.
 */
#include "framework/core/Node.h"
#include "framework/core/file/FileSystem.h"
#include "framework/core/file/ResourceLocator.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/ImageSet.h"
#include "framework/gui/tree/Context.h"
#include "framework/ide/client/Client.h"
#include "framework/testing/RunTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// The IDE's embedded files: checked by the tools that know their formats,
// and read as the GUI library finds them by name.

namespace Vantor::IDE {
namespace {

using Vantor::Testing::RunTool;

// The build has to define the macro as a string literal. Source() adds the slash.
const std::string kResourceFolder = IDE_RESOURCE_DIR;

std::string Source(const std::string& name) { return kResourceFolder + "/" + name; }

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string, so a missing source shows up as a failed comparison and not as an exception.
std::string Bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

struct Face {
  const char* file;
  const char* scan;  // family|style|format as fc-scan names them
};

// The texts have to match the tool's output exactly, in the order the format string in the test
// below asks for: family, style, format.
constexpr Face kFaces[] = {
    {"ide-font", "DejaVu Sans|Book|TrueType"},
    {"ide-font-bold", "DejaVu Sans|Bold|TrueType"},
    {"ide-mono", "DejaVu Sans Mono|Book|TrueType"},
};

TEST(IDEResourceFiles, TheFontsAreTheDejaVuFacesWithTheirLicenceBeside) {
  // A font may list several family and style names, and [0] takes the first of each. The single
  // quotes keep the shell from reading the braces and bars, so the resource folder's path must not
  // contain a single quote.
  for (const Face& face : kFaces)
    EXPECT_EQ(RunTool("fc-scan --format '%{family[0]}|%{style[0]}|%{fontformat}' '" + Source(face.file) + "'"),
              face.scan)
        << face.file;
  EXPECT_NE(Bytes(Source("DejaVu-LICENSE")).find("Bitstream Vera"), std::string::npos);
}

TEST(IDEResourceFiles, TheIconStripIsAValidPNGOfTwoTilesAtDensityTwo) {
  // Error output is merged in, so that a complaint from the tool, or from the shell when the tool
  // is missing, appears in the failure message.
  const std::string report = RunTool("pngcheck -v '" + Source("ide-icons.png") + "' 2>&1");
  EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
  EXPECT_NE(report.find("128 x 64"), std::string::npos) << "two 32-point tiles of 64 pixels: " << report;
}

/// The GUI library with its pool finding the embedded files by name.
class IDEResourcesInPool : public GLX::Testing::LibraryTest {
 protected:
  // The locator must be on the file system before anything is retrieved, so the sheet is loaded by
  // each test and not kept as a member.
  void SetUp() override {
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    File::CreateResourceLocator()->Attach(lock, true);
  }
  // The null instance of Client is passed in place of a real one, so the sheet can be read without
  // the IDE being enabled.
  Reference<GLX::StyleSheet> Sheet() const {
    return GLX::Detail::RetrieveStyleSheet(*mPool, WStringView(L"vantor-styles.txt"), 1.0f,
                                           *Vantor::Detail::NullInstance<Client>::instance);
  }
  // Follows the names down from root, one child a step: {"Icon", "hover"} finds Icon, then hover
  // inside it. A missing step turns the result null and the remaining steps do nothing; an empty
  // path gives root itself.
  static GLX::Style* Find(GLX::Style& root, std::initializer_list<const char*> path) {
    GLX::Style* at = &root;
    for (const char* step : path)
      if (at) at = at->FindChild(Key32(step));
    return at;
  }

  Reference<GLX::Library, false> mLibrary{&Aquire()};
};

TEST_F(IDEResourcesInPool, EmbeddedFilesAreTheSourceFilesByteForByte) {
  for (const char* name :
       {"vantor-styles.txt", "ide-icons.png", "ide-icons.dat", "ide-font", "ide-font-bold", "ide-mono"}) {
    // Widening character by character is right only because these names are plain ASCII.
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const GLX::Detail::FontData* blob =
        GLX::Detail::RetrieveBlob(*mPool, WStringView(wide.data(), static_cast<unsigned int>(wide.size())));
    ASSERT_NE(blob, nullptr) << name;
    const Array<unsigned char>& bytes = blob->GetValue();
    // Compared with its size, since fonts and images contain zero bytes that would end a C string
    // early.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize()), Bytes(Source(name)))
        << name;
  }
}

TEST_F(IDEResourcesInPool, TheSheetReadsWithoutErrorAndHoldsEveryStyleOfTheIDE) {
  const Reference<GLX::StyleSheet> sheet = Sheet();
  // A read error is reported with its line and message but does not stop the test, so the styles
  // missing because of it are listed as well.
  if (const ErrorRecord* error = sheet->GetError()) {
    const CString& message = error->GetValue().Get<2>();
    ADD_FAILURE() << "line " << error->GetValue().Get<1>() << ": " << std::string(message.GetData(), message.GetSize());
  }
  EXPECT_EQ(sheet->GetID(), Key32("IDE"));
  // Each row is a path from the sheet's root. A style renamed in the sheet has to be renamed here
  // too, because the lookup goes by the key of the exact name.
  const std::initializer_list<const char*> paths[] = {
      {"Icon"},
      {"Icon", "hover"},
      {"Icon", "selected"},
      {"Builder"},
      {"Settings"},
      {"Debug"},
      {"UI"},
      {"Documentation"},
      {"Menu", "section"},
      {"Menu", "item", "error"},
      {"Menu", "item", "disabled"},
      {"Menu", "item", "hover"},
      {"Menu", "item", "focused"},
      {"Menu", "item", "selected"},
      {"Menu", "option"},
      {"Menu", "folder"},
      {"Menu", "separator"},
      {"Button", "selected"},
      {"Button", "hover"},
      {"Button", "disabled"},
      {"Popup", "hover"},
      {"Popup", "menu", "item"},
      {"InfoItem", "Key"},
      {"InfoItem", "Value", "TextEdit"},
      {"InfoItem", "hover"},
      {"InfoItem", "selected"},
      {"InfoItem", "Warning"},
      {"InfoItem", "Error"},
      {"Dialog", "header", "tab", "selected"},
      {"Dialog", "header", "tab", "hover"},
      {"Dialog", "body"},
      {"Dialog", "footer"},
      {"Bar", "SubGroup"},
      {"Bar", "Button"},
      {"ConsoleGroup", "header", "tab"},
      {"List", "content"},
      {"List", "x"},
      {"List", "y"},
      {"List", "node", "header"},
      {"List", "node", "body"},
      {"Rectangle"},
      {"ParentRectangle"},
      {"PropertyEditor", "Bar"},
      {"PropertyEditor", "Nodes"},
      {"PropertyEditor", "Values"},
      {"PropertyEditor", "Modal"},
      {"PropertyEditor", "Dialog"},
      {"TextEditor", "content", "selected"},
  };
  for (const auto& path : paths) {
    std::string name;
    // Joins the steps for the message, so a missing style reads "Menu > item > error".
    for (const char* step : path) name += std::string(name.empty() ? "" : " > ") + step;
    EXPECT_NE(Find(*sheet, path), nullptr) << name;
  }
  // These two are found through a parent style: Button is a child of Bar and y a child of List, as
  // in the table above. They fail if the inheritance is lost even while every style in the table
  // is still there.
  EXPECT_NE(Find(*sheet, {"ConsoleGroup", "header", "Button"}), nullptr) << "the header inherits Bar";
  EXPECT_NE(Find(*sheet, {"TextEditor", "y"}), nullptr) << "the text editor inherits List";
}

TEST_F(IDEResourcesInPool, TheSheetsFontsAndIconsComeFromTheEmbeddedFiles) {
  const Reference<GLX::StyleSheet> sheet = Sheet();
  for (const char* font : {"Small", "Medium", "Code"})
    EXPECT_NE(sheet->FindResource(RunTimeTypeIndex<GLX::Detail::Font>::value, Key32(font)), nullptr) << font;
  // The lookup goes by type as well as by key, which is what makes the static_cast valid. The
  // bitmap set and the vector set have separate keys, with and without ".png".
  const auto* bitmap = static_cast<const GLX::Detail::ImageSet*>(
      sheet->FindResource(RunTimeTypeIndex<GLX::Detail::ImageSet>::value, Key32("ide-icons.png")));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->GetValue().GetSize(), 2u) << "Builder and Settings";
  const auto* vectors = static_cast<const GLX::Detail::ImageSet*>(
      sheet->FindResource(RunTimeTypeIndex<GLX::Detail::ImageSet>::value, Key32("ide-icons")));
  ASSERT_NE(vectors, nullptr);
  EXPECT_EQ(vectors->GetValue().GetSize(), 2u);
  for (const char* frame : {"debug", "ui"})
    EXPECT_NE(vectors->GetValue().Search(Key32(frame)), vectors->GetValue().kNotFound) << frame;
}

TEST_F(IDEResourcesInPool, EveryLayerOfTheSheetIsOfAKnownKind) {
  const Reference<GLX::StyleSheet> sheet = Sheet();
  // Not used by name: it is there for what its constructor and destructor do around the reading of
  // the styles.
  const GLX::Core::Context access;
  unsigned int layers = 0;
  NodeBranchIterator<GLX::Style> walk(*sheet);
  for (GLX::Style* style = walk.Next(); style; style = walk.Next()) {
    const GLX::Detail::CStyle& compiled = GLX::Detail::CompiledStyleOf(*style);
    // Pointers to the two lists let one loop cover background and foreground without copying
    // either.
    for (const auto* list : {&compiled.GetBackgroundLayers(), &compiled.GetForegroundLayers()})
      for (const Reference<const GLX::Detail::Layer>& layer : *list) {
        ++layers;
        // A NullLayer is what a layer of unknown kind ends up as. The message can give only the
        // style's key value, since the name is not kept at hand here.
        EXPECT_FALSE(layer->IsA<GLX::Detail::NullLayer>()) << "a layer of style " << style->GetID().GetValue();
      }
  }
  // Guards against an empty pass: if the walk found no styles, or the styles no layers, the check
  // inside the loop would never run and the test would succeed.
  EXPECT_GT(layers, 100u);
}

}  // namespace
}  // namespace Vantor::IDE
