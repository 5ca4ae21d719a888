#pragma once

#include "framework/core/Dynamic.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/tree/ObjectInternal.h"
#include "framework/gui/widgets/tests/SplitPanes.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>
#include <string>
#include <vector>

// A file browser over an audition module of its own, headless: the GUI
// library draws into a recording renderer and the test lays the browser out
// itself. Folders and files are made under the shell tests' temporary home.

namespace Plexa::Testing {

inline std::wstring Std(Vantor::WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

class FileBrowserTest : public AuditionViewTest<> {
 protected:
  void SetUp() override {
    // The documents folder is the second default favourite beside the desktop.
    char pattern[] = "/tmp/kerf-browser-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    temporary = pattern;
    documents = temporary + "/documents/";
    std::filesystem::create_directories(documents);
    setenv("KERF_FOLDER_DOCUMENTS", documents.c_str(), 1);
    AuditionViewTest::SetUp();
    std::filesystem::create_directories(Desktop());
    root = mHome + "/files/";
    std::filesystem::create_directories(root);
  }
  void TearDown() override {
    holder = nullptr;
    browser = nullptr;
    // The listings left behind end and are joined: no worker outlives the test.
    EXPECT_TRUE(TickUntil([] { return !ORV::ThreadPool::IsAwake() || ORV::ThreadPool::Aquire().GetJobCount() == 0; }));
    AuditionViewTest::TearDown();
    unsetenv("KERF_FOLDER_DOCUMENTS");
    std::error_code ignored;
    std::filesystem::remove_all(temporary, ignored);
  }

  std::string Desktop() const { return mHome + "/desktop/"; }

  /// A browser 300 x 400 in a holder that keeps every OpenFileEvent's path.
  FileBrowser& MakeBrowser() {
    holder = new (Vantor::Heap{}) Vantor::GLX::Testing::Holder();
    browser = new (Vantor::Heap{}) FileBrowser(rig->audition, *hints);
    browser->SetParent(*holder);
    browser->SetRect({0, 0, 300, 400});
    Vantor::GLX::SetEventHandler(*holder, kOpenFileEvent, [this](Vantor::GLX::Object&, Vantor::GLX::Msg& msg) {
      const Vantor::WString path = Vantor::Data::Detail::Setter<Vantor::WString>::Get(msg, kPathProperty, Vantor::WString());
      opened.push_back(Std(path));
      return true;
    });
    Layout();
    return *browser;
  }
  void Layout() { Vantor::GLX::Core::Object::Internal::Refresh(*holder); }
  /// Ticks until the folder list shown has its rows, then lays it out.
  void Land() {
    ASSERT_TRUE(TickUntil([&] { return browser->GetDirectory().IsListed(); })) << "the folder is never listed";
    Layout();
  }

  void Touch(const std::string& relative, const std::string& bytes = "x") {
    const std::filesystem::path path(root + relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void Folder(const std::string& relative) { std::filesystem::create_directories(root + relative); }
  static void Sox(const std::string& path) {
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 -t wav '" + path + "' synth 0.2 sine 440 2>&1");
  }
  /// The bytes of the file at path; "(none)" when there is none.
  static std::string ReadWhole(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return "(none)";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  Vantor::WString Path(const std::string& relative) const { return Wide(root + relative); }

  /// The rows of the folder shown, once they have landed.
  std::vector<std::wstring> Rows() {
    Land();
    std::vector<std::wstring> rows;
    for (const FileBrowser::Item& item : browser->GetDirectory().GetItems())
      rows.push_back(Std(item.name.GetView()) + (item.isFolder ? L"/" : L""));
    return rows;
  }
  std::vector<unsigned int> Selected() {
    Land();
    Vantor::GLX::AbstractList::Selection selection;
    browser->GetDirectory().GetList().OnGetSelection(selection);
    std::vector<unsigned int> rows;
    for (unsigned int i = 0; i < selection.GetSize(); ++i) rows.push_back(selection[i].key);
    return rows;
  }
  std::vector<std::wstring> LevelNames() const {
    std::vector<std::wstring> names;
    for (const FileBrowser::DirState& level : browser->GetLevels()) names.push_back(Std(level.name.GetView()));
    return names;
  }

  Vantor::Reference<Vantor::GLX::Object, false> holder;
  Vantor::Reference<FileBrowser, false> browser;
  std::vector<std::wstring> opened;
  std::string root;
  std::string documents;
  std::string temporary;
};

}  // namespace Plexa::Testing
