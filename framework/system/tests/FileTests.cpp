/*
 * Checks the shared null File that stands in where no file could be had: it stays empty, survives
 * balanced references and is what a failed cast gives.
 */
#include "framework/system/File.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Vantor::System {
namespace {

TEST(NullFile, IsUnusableEmptyAndSwallowsWrites) {
  File* file = Detail::NullInstance<File>::instance;
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(file->Status());
  // Writable although unusable: Status, not IsWritable, tells whether there is a file.
  EXPECT_TRUE(file->IsWritable());
  EXPECT_EQ(file->GetSize(), 0u);
  file->Write("data", 4);
  file->SetPosition(100);
  EXPECT_EQ(file->GetPosition(), 0u);
  EXPECT_EQ(file->GetSize(), 0u);

  // Filled beforehand, so that a read touching the buffer would show.
  char destination[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(file->Read(destination, sizeof destination), 0u);
  EXPECT_EQ(std::memcmp(destination, "keep", 4), 0);
}

TEST(NullFile, IsStaticSoReferencesNeverDestroyIt) {
  File* file = Detail::NullInstance<File>::instance;
  EXPECT_FALSE(file->IsOnHeap());
  file->Retain();
  file->Release();
  EXPECT_TRUE(file->IsA<File>());
  EXPECT_STREQ(file->GetClass().GetName(), "System::File");
}

TEST(NullFile, IsWhatAFailedCastToFileYields) {
  Object unrelated;
  EXPECT_EQ(Cast<File>(&unrelated), Detail::NullInstance<File>::instance);
}

}  // namespace
}  // namespace Vantor::System
