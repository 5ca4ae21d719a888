/*
 * Checks that each folder path GetVolumes returns is non-empty and ends in a slash, and that the
 * root folder "/" is among them.
 */
#include "framework/core/file/Volumes.h"

#include <gtest/gtest.h>

namespace Vantor::File {
namespace {

TEST(GetVolumes, EveryVolumeHasAFolderPathAndTheRootIsOne) {
  const Array<Tuple<WString, WString>> volumes = GetVolumes();
  bool root = false;
  for (const auto& volume : volumes) {
    const WString& path = volume.Get<0>();
    ASSERT_FALSE(path.Empty());
    EXPECT_EQ(path.GetLast(), L'/');
    root = root || path == WStringView(L"/");
  }
  EXPECT_TRUE(root);
}

}  // namespace
}  // namespace Vantor::File
