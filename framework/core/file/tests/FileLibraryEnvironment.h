#pragma once

#include <gtest/gtest.h>

namespace Vantor::File::Testing {

/// Holds the file library, and through it the core library, for every test
/// of this program, as the shell holds it for the life of its process: the
/// null objects of the file layer exist only while the library does.
class FileLibraryEnvironment final : public ::testing::Environment {
 public:
  void SetUp() override { Hold(); }
  void TearDown() override { LetGo(); }

  /// Takes the program's reference; does nothing while it is held.
  static void Hold();
  /// Drops the program's reference, for tests of the library's own life.
  static void LetGo();
};

}  // namespace Vantor::File::Testing
