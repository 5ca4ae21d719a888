#include "framework/core/file/tests/DiskTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Vantor::File::Testing {
namespace {

/// A fixture that makes its file while it is constructed, as the sampler's
/// voice fixtures make their samples. With the folder made in SetUp, the
/// file went to "/made.wav", which every test process running at the same
/// time wrote and read, and a sample loaded half-written.
class MadeWhileConstructed : public DiskTest {
 protected:
  MadeWhileConstructed() : mMade(Native("made.wav")) { WriteNative(mMade, "bytes"); }

  const std::string mMade;
};

TEST_F(MadeWhileConstructed, FilesOfTheConstructorLieInTheTestsOwnFolder) {
  const std::filesystem::path folder(mFolder);
  EXPECT_EQ(folder.parent_path(), "/tmp");
  EXPECT_EQ(folder.filename().string().rfind("kerf-file-", 0), 0u) << mFolder;
  EXPECT_EQ(std::filesystem::path(mMade).parent_path(), folder);
  EXPECT_EQ(ReadNative(mMade), "bytes");
}

}  // namespace
}  // namespace Vantor::File::Testing
