/*
 * These tests pin down what ReleaseStyleSheets does to the files registered with the IDE client:
 * an entry holding a style sheet keeps its name but points at the null object, and other entries
 * stay as they are. The first test registers three objects of its own and watches the sheet's
 * retain count. The second lets the shell's Graphics bring in its sheet and releases that. Both
 * read the outcome through Files, and both switch the IDE on first and off last.
 */
#include "shell/Library.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/library/Library.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/render/tests/RecordingRenderer.h"
#include "framework/gui/tree/Desktop.h"
#include "shell/Graphics.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Letting the IDE go of the style sheets it holds, so that the sheets can
// go with the editors that read them.

namespace ORV::Testing {
namespace {

using Vantor::Heap;
using Vantor::Reference;

using StyleSheetRelease = ShellTest;

/// The client's files: path to object.
std::map<std::wstring, const Vantor::Object*> Files(const Vantor::IDE::Client& client) {
  // The map holds plain pointers and retains nothing, so an entry may be compared by address but
  // is only good to dereference while the client or the test still holds the object.
  std::map<std::wstring, const Vantor::Object*> files;
  client.EnumerateFiles([&files](const Vantor::WString& path, const Vantor::Object& object) {
    if (!Testing::IsListedSheet(path.GetView())) files[std::wstring(path.begin(), path.end())] = &object;
  });
  return files;
}

TEST_F(StyleSheetRelease, SheetsKeepTheirNamesWithTheNullObjectAndOtherFilesStay) {
  Open();
  global->EnableIDE(true);
  Vantor::IDE::Client& client = global->GetIDEClient();
  const Reference<Vantor::GLX::StyleSheet, false> sheet(new (Heap{}) Vantor::GLX::StyleSheet());
  const Reference<Vantor::GLX::Style, false> notASheet(new (Heap{}) Vantor::GLX::Style(1.0f, Vantor::Key32("x")));
  const Reference<Vantor::Object, false> script(new (Heap{}) Vantor::ObjectOf<int>(7));
  client.AddFile(Vantor::WStringView(L"orv-styles.txt"), *sheet);
  client.AddFile(Vantor::WStringView(L"panel.txt"), *notASheet);
  client.AddFile(Vantor::WStringView(L"main.script"), *script);
  // The count is taken after AddFile, so it includes the client's hold; one less after the release
  // shows that the client gave up exactly one reference while the test's own keeps the sheet
  // alive.
  const unsigned int held = sheet->GetRetainCount();

  global->ReleaseStyleSheets();
  const std::map<std::wstring, const Vantor::Object*> files = Files(client);
  ASSERT_EQ(files.size(), 3u) << "every name is still listed";
  EXPECT_EQ(files.at(L"orv-styles.txt"), &Vantor::Detail::gNullObject);
  EXPECT_EQ(files.at(L"panel.txt"), notASheet.Get()) << "a style that is no sheet stays";
  EXPECT_EQ(files.at(L"main.script"), script.Get());
  EXPECT_EQ(sheet->GetRetainCount(), held - 1) << "the client let the sheet go";
  global->EnableIDE(false);
}

TEST_F(StyleSheetRelease, TheShellSheetIsEditedLiveUntilTheIDELetsItGo) {
  Open();
  global->EnableIDE(true);
  Vantor::GLX::Testing::RecordingRenderer renderer;
  Vantor::GLX::Core::Desktop::Aquire(global->GetResourcePool(), renderer);
  Reference<Vantor::GLX::Library, false> gui(
      &Vantor::GLX::AquireLibrary(global->GetResourcePool(), Vantor::System::Renderer::Configuration()));
  Reference<Graphics, false> shell(&Graphics::Aquire());
  EXPECT_EQ(Files(global->GetIDEClient()).at(L"orv-styles.txt"), shell->sheet.Get()) << "read through the IDE";

  // The release comes while shell and gui are still held, so the null object in the list is the
  // work of this call and not of the libraries going away below.
  global->ReleaseStyleSheets();
  EXPECT_EQ(Files(global->GetIDEClient()).at(L"orv-styles.txt"), &Vantor::Detail::gNullObject);
  shell = nullptr;
  gui = nullptr;
  global->EnableIDE(false);
}

}  // namespace
}  // namespace ORV::Testing
