#pragma once

#include "framework/core/Library.h"
#include "framework/core/Reference.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

namespace Vantor::System::Linux {

/// A fresh App for each test, ended afterwards. The test holds the core
/// library too, so that the App's end does not take it along with the test's
/// own strings.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { Build(); }
  void TearDown() override {
    if (!mApp) return;
    mApp->Release();
    EXPECT_FALSE(App::IsAwake());
  }

  App& Build() {
    mApp = &App::Aquire();
    mApp->Retain();
    return *mApp;
  }

  Reference<Library, false> mCore{&Vantor::AquireLibrary()};
  App* mApp = nullptr;
};

}  // namespace Vantor::System::Linux
