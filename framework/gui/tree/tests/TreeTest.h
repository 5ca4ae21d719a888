/*
 * Gives each gtest case a fresh TreeWorld, built in SetUp and ended in TearDown, and forwards the
 * world's helpers to the test bodies.
 */
#pragma once

#include "framework/gui/tree/tests/TreeFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace Vantor::GLX::Core::Testing {

/// Each test in a world of its own.
class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mWorld = std::make_unique<TreeWorld>();
    Log().clear();
  }
  // Nodes and windows from Hold and MakeWindow are released here, so references to them must not
  // be used afterwards.
  void TearDown() override { mWorld.reset(); }

  static Core::Object& Null() { return TreeWorld::Null(); }
  static Core::Window& NullWindowOf() { return TreeWorld::NullWindowOf(); }
  TestNode& Hold(std::string name) { return mWorld->Hold(std::move(name)); }
  TestWindow& MakeWindow(std::string name) { return mWorld->MakeWindow(std::move(name)); }
  RecordingRenderer& GetRenderer() { return mWorld->GetRenderer(); }

  std::unique_ptr<TreeWorld> mWorld;
};

}  // namespace Vantor::GLX::Core::Testing
