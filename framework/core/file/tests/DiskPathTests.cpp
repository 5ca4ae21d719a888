#include "framework/core/file/DiskPath.h"
#include "framework/core/file/tests/DiskTest.h"

#include <filesystem>

namespace Vantor::File::Testing {
namespace {

/// A folder "in" holding a file, a sub-folder and links that stay inside
/// or lead out, beside a folder "out" with a file of its own.
class DiskPathTest : public DiskTest {
 protected:
  DiskPathTest() {
    std::filesystem::create_directories(Native("in/sub"));
    std::filesystem::create_directories(Native("out"));
    WriteNative(Native("in/a.txt"), "a");
    WriteNative(Native("out/secret.txt"), "s");
    std::filesystem::create_symlink(Native("in/a.txt"), Native("in/link-in.txt"));
    std::filesystem::create_symlink(Native("out/secret.txt"), Native("in/link-out.txt"));
    std::filesystem::create_directory_symlink(Native("out"), Native("in/away"));
  }
  /// The real path of name inside the test's folder, as the system resolves the folder.
  std::wstring Real(const std::string& name) const {
    return Text(Wide(std::filesystem::canonical(mFolder).string() + "/" + name).GetView());
  }
};

TEST_F(DiskPathTest, APathCountsByWhereItLeadsNotHowItIsWritten) {
  struct Case {
    const char* name;
    std::string path;
    std::string leadsTo;  // inside the test's folder; empty: refused
  };
  const Case cases[] = {
      {"a file beside", "a.txt", "in/a.txt"},
      {"a sub-folder's file to be written", "sub/new.txt", "in/sub/new.txt"},
      {"the folder itself", ".", "in"},
      {"dot-dot that stays inside", "sub/../a.txt", "in/a.txt"},
      {"dot-dot out of the folder", "../out/secret.txt", ""},
      {"dot-dot out to a file to be written", "../new.txt", ""},
      {"an absolute path inside", Native("in/a.txt"), "in/a.txt"},
      {"an absolute path outside", Native("out/secret.txt"), ""},
      {"a link that stays inside", "link-in.txt", "in/a.txt"},
      {"a link that leads out", "link-out.txt", ""},
      {"a file under a linked folder outside", "away/secret.txt", ""},
      {"dot-dot after a link climbs from where it leads", "away/../in/a.txt", "in/a.txt"},
      {"a new file under a linked folder outside", "away/new.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WString found = ResolveOnDiskInside(Path("in").GetView(), Wide(c.path).GetView());
    EXPECT_EQ(Text(found.GetView()), c.leadsTo.empty() ? std::wstring() : Real(c.leadsTo));
  }
}

TEST_F(DiskPathTest, ARelativeFolderHoldsNothing) {
  EXPECT_TRUE(ResolveOnDiskInside(L"in", L"a.txt").Empty());
  EXPECT_TRUE(ResolveOnDisk(L"in/a.txt").Empty());
}

}  // namespace
}  // namespace Vantor::File::Testing
