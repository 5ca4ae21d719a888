#pragma once

#include "framework/core/UTF8.h"
#include "framework/core/file/FileLocator.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/gui/library/tests/StyleTesting.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Library.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::GLX::Testing {

/// Hears of every file a retrieval tells the IDE about.
class RecordingClient final : public IDE::Client {
 public:
  std::vector<std::pair<std::wstring, const Vantor::Object*>> added;

  void SetGroup(WStringView) override {}
  WStringView GetGroup() const override { return {}; }
  void SetOnReload(FnOfType<void()>) override {}
  void ClearFiles() override {}
  void RemoveFile(WStringView) override {}
  void AddFile(WStringView path, const Vantor::Object& object) override {
    added.emplace_back(std::wstring(path.GetData(), path.GetSize()), &object);
  }
  void EnumerateFiles(const FileVisitor&) const override {}
  const IDE::ErrorRecord* GetError(WStringView) const override { return nullptr; }
};

/// A GUI library whose pool opens plain paths, and a folder of its own for
/// the sheets a test writes, removed with them afterwards.
class StyleSheetTest : public LibraryTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-styles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mFolder = pattern;
    mLibrary = &Aquire();
    ASSERT_TRUE(mResources.emplace().Replaced());
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    File::CreateStandardLocator()->Attach(lock, false);
  }
  void TearDown() override {
    mResources.reset();
    mLibrary = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
  }

  /// Writes text to name inside the folder, making the folders on the way;
  /// the path as the framework takes it.
  WString Write(const std::string& name, const std::string& text) const {
    const std::filesystem::path path = mFolder + "/" + name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return Wide(path.string());
  }
  /// The path of name inside the folder, whether there is a file or not.
  WString Path(const std::string& name) const { return Wide(mFolder + "/" + name); }
  /// The folder, or a folder inside it, ending in "/".
  WString Folder(const std::string& inside = std::string()) const {
    return Wide(mFolder + "/" + (inside.empty() ? std::string() : inside + "/"));
  }
  /// Plain names are looked for in the folder inside the test's folder first.
  void Search(const std::string& inside) const {
    const File::FileSystem::Lock lock(mPool->GetFileSystem());
    File::CreateSearchPath(Folder(inside).GetView(), Key32())->Attach(lock, true);
  }
  Reference<StyleSheet> Read(WStringView name, float scale = 1.0f) const {
    return Detail::RetrieveStyleSheet(*mPool, name, scale, NullClient());
  }
  Reference<StyleSheet> Read(const WString& name, float scale = 1.0f) const { return Read(name.GetView(), scale); }
  Reference<StyleSheet> Read(const wchar_t* name, float scale = 1.0f) const { return Read(WStringView(name), scale); }

  static IDE::Client& NullClient() { return *Vantor::Detail::NullInstance<IDE::Client>::instance; }
  static WString Wide(const std::string& utf8) {
    WString wide;
    DecodeUTF8(CStringView(utf8.data(), static_cast<unsigned int>(utf8.size())), wide);
    return wide;
  }
  static std::wstring Text(WStringView text) { return std::wstring(text.GetData(), text.GetSize()); }

  std::optional<StandInResources> mResources;
  Reference<Library, false> mLibrary;
  std::string mFolder;
};

/// The same with the IDE switched on, and a client of its own.
class StyleSheetIdeTest : public StyleSheetTest {
 protected:
  void SetUp() override {
    StyleSheetTest::SetUp();
    mClient = IDE::Client::Create(IDE::Global::Enable(mSettings, *mPool, WStringView()), WStringView(L"Styles"));
  }
  void TearDown() override {
    mClient = Reference<IDE::Client>();
    EXPECT_FALSE(IDE::Global::IsEnabled());
    StyleSheetTest::TearDown();
  }

  /// The IDE binds the platform library's debug log.
  Reference<Vantor::Object, false> mPlatform{&System::AquireLibrary()};
  Data::Dynamic mSettings;
  Reference<IDE::Client> mClient;
};

}  // namespace Vantor::GLX::Testing
