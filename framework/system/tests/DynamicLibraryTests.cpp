/*
 * Loads the module named by KERF_TEST_MODULE, as a plain file and out of bundle folders laid out
 * below the test folder, and checks the functions, bundle references and paths that come back.
 * Failures are recognised by identity with the null library, on which calls still work. The bundle
 * tests build on each other: first which file a bundle resolves to, then whether that file loads.
 */
#include "framework/system/DynamicLibrary.h"

#include "framework/system/tests/DiskFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Vantor::System {
namespace {

using AnswerFunction = int (*)();
using AddressFunction = const void* (*)();

/// Where the test's own module lies, and the folder holding it.
const std::string kModule = KERF_TEST_MODULE;

// Resolves links first, so "/proc/self/exe" gives the folder of the running program; throws when
// the file does not exist.
std::string FolderOf(const std::string& file) { return std::filesystem::canonical(file).parent_path().string(); }

std::string Narrow(const WString& wide) {
  CString utf8;
  EncodeUTF8(wide, utf8);
  return std::string(utf8.GetData(), utf8.GetSize());
}

class DynamicLibraryTest : public DiskTest {
 protected:
  /// A bundle below the test folder holding a copy of the module as name.
  std::string MakeBundle(const std::string& bundle, const std::string& name) {
    const std::string folder = Native(bundle + "/Contents/MacOS");
    std::filesystem::create_directories(folder);
    // An empty name leaves the executable folder empty, for tests that want a bundle without one
    // or add their own file.
    if (!name.empty()) std::filesystem::copy_file(kModule, folder + "/" + name);
    return Native(bundle);
  }

  // A failed load gives the shared null instance and not a null pointer, so the test compares
  // addresses.
  static bool IsNull(const Reference<DynamicLibrary>& library) {
    return library.Get() == Detail::NullInstance<DynamicLibrary>::instance;
  }
};

TEST_F(DynamicLibraryTest, LoadedLibraryFindsWhatItExportsAndNothingElse) {
  Reference<DynamicLibrary> library = DynamicLibrary::Create(Wide(kModule));
  ASSERT_TRUE(library->Status());
  // The lookup knows no types: the cast has to match the function's real signature, here no
  // arguments and an int result.
  auto answer = reinterpret_cast<AnswerFunction>(library->GetFunction("KerfTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library->GetFunction("KerfTestModuleMissing"), nullptr);
  EXPECT_EQ(library->GetBundleRef(), nullptr);
}

TEST_F(DynamicLibraryTest, FailuresGiveTheNullLibraryThatFindsNothing) {
  WriteNative(Native("not-a-library.so"), "just text");
  // Three ways to fail: no such file, a file that is no module, and an empty path.
  for (const WString& path : {Path("missing.so"), Path("not-a-library.so"), WString()}) {
    Reference<DynamicLibrary> library = DynamicLibrary::Create(path);
    EXPECT_TRUE(IsNull(library)) << Narrow(path);
    EXPECT_FALSE(library->Status());
    EXPECT_EQ(library->GetFunction("KerfTestModuleAnswer"), nullptr);
  }
}

TEST_F(DynamicLibraryTest, BareNameIsTheFileInTheWorkingFolderNotOneOnTheSearchPath) {
  // The loader used to look a bare name up on its search path, so a text
  // file named like the C library loaded the real one.
  WriteNative(Native("libc.so.6"), "not the C library");
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it is changed just around the load and put
  // back before the check.
  std::filesystem::current_path(mFolder);
  Reference<DynamicLibrary> library = DynamicLibrary::Create(WStringView(L"libc.so.6"));
  std::filesystem::current_path(before);
  EXPECT_TRUE(IsNull(library));
}

TEST_F(DynamicLibraryTest, ResolveBundlePathTriesTheExecutableNamesInOrder) {
  struct Case {
    std::string bundle;
    std::vector<std::string> files;    ///< in Contents/MacOS
    std::vector<std::string> folders;  ///< in Contents/MacOS
    std::string expected;              ///< name found there, empty for none
  };
  // The first three rows take away the winner of the row before, which shows the order: the
  // bundle's name without its extension, then that name with ".bin", then "PluginHooksVST". After
  // these any other file will do, hidden ones too, but a folder counts only under the bundle's own
  // name, as "Synth" does and "sub" does not. Only the last extension is dropped: "a.b.vst" looks
  // for "a.b", not "a".
  const std::vector<Case> cases = {
      {"Synth.vst", {"other", "PluginHooksVST", "Synth.bin", "Synth"}, {}, "Synth"},
      {"Synth.vst", {"other", "PluginHooksVST", "Synth.bin"}, {}, "Synth.bin"},
      {"Synth.vst", {"other", "PluginHooksVST"}, {}, "PluginHooksVST"},
      {"Synth.vst", {"other"}, {"Synth"}, "Synth"},
      {"Synth.vst", {".hidden"}, {"sub"}, ".hidden"},
      {"Synth.vst", {}, {"sub"}, ""},
      {"Synth.vst", {}, {}, ""},
      {"a.b.vst", {"a", "a.b"}, {}, "a.b"},
      {"Plain", {"Plain"}, {}, "Plain"},
  };
  for (const Case& c : cases) {
    const std::string bundle = Native("case/" + c.bundle);
    const std::string folder = bundle + "/Contents/MacOS";
    std::filesystem::create_directories(folder);
    // Empty files are enough, since resolving goes by names and does not load anything.
    for (const std::string& file : c.files) WriteNative(folder + "/" + file, "");
    for (const std::string& sub : c.folders) std::filesystem::create_directory(folder + "/" + sub);
    const CString found = ResolveBundlePath(Wide(bundle));
    const std::string expected = c.expected.empty() ? "" : folder + "/" + c.expected;
    EXPECT_EQ(std::string(found.GetData(), found.GetSize()), expected) << c.bundle << " with " << c.files.size();
    // Most rows share the bundle name "Synth.vst", so files left from one row would be candidates
    // in the next.
    std::filesystem::remove_all(Native("case"));
  }
}

TEST_F(DynamicLibraryTest, ResolveBundlePathOfAFolderThatIsNoBundleIsEmpty) {
  std::filesystem::create_directories(Native("Synth.vst/Contents"));
  // A file of the right name, but beside Contents and not in Contents/MacOS.
  WriteNative(Native("Synth.vst/Synth"), "");
  EXPECT_TRUE(ResolveBundlePath(Path("Synth.vst")).Empty());
}

TEST_F(DynamicLibraryTest, BundleLoadsItsExecutableWithABundleReferenceOnlyWhenAsked) {
  const std::string bundle = MakeBundle("Synth.vst", "Synth");
  for (bool withReference : {false, true}) {
    Reference<DynamicLibrary> library = DynamicLibrary::CreateFromBundle(Wide(bundle), withReference);
    ASSERT_TRUE(library->Status());
    auto answer = reinterpret_cast<AnswerFunction>(library->GetFunction("KerfTestModuleAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(library->GetBundleRef() != nullptr, withReference);
  }
}

TEST_F(DynamicLibraryTest, BundleWithoutALoadableExecutableGivesTheNullLibrary) {
  MakeBundle("Empty.vst", "");
  MakeBundle("Text.vst", "");
  // Named after the bundle, so that resolving succeeds and the failure comes from loading the
  // file.
  WriteNative(Native("Text.vst/Contents/MacOS/Text"), "text");
  for (const std::string& bundle : {Native("Missing.vst"), Native("Empty.vst"), Native("Text.vst")})
    EXPECT_TRUE(IsNull(DynamicLibrary::CreateFromBundle(Wide(bundle), true))) << bundle;
}

// Gives an address inside the test program; it is not called.
int FunctionOfTheExecutable() { return 7; }

TEST_F(DynamicLibraryTest, BundlePathIsTheFolderOfTheImageHoldingTheAddress) {
  EXPECT_EQ(Narrow(GetBundlePath(reinterpret_cast<const void*>(&FunctionOfTheExecutable))), FolderOf("/proc/self/exe"));
  Reference<DynamicLibrary> library = DynamicLibrary::Create(Wide(kModule));
  // The library stays referenced to the end of the test, so the address still lies in a loaded
  // image when it is looked up.
  auto address = reinterpret_cast<AddressFunction>(library->GetFunction("KerfTestModuleAddress"));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(Narrow(GetBundlePath(address())), FolderOf(kModule));
}

TEST_F(DynamicLibraryTest, BundlePathOfAnAddressInNoImageIsEmpty) {
  int onTheStack = 0;
  EXPECT_TRUE(GetBundlePath(&onTheStack).Empty());
}

}  // namespace
}  // namespace Vantor::System
