#pragma once

#include "audio/timestretch/Analysis.h"
#include "audio/timestretch/Library.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/system/Services.h"
#include "framework/system/linux/App.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace Chrona::Testing {

/// An analysis whose transients and progress the test sets.
class StagedAnalysis final : public Analysis {
 public:
  const AnalysisProgress& GetProgress() const override { return progress; }
  void Cancel() override { progress.finished.store(true); }
  void GetTransients(unsigned int, Transients& out) const override {
    for (const auto& transient : transients) out.Insert(transient.key, transient.value);
  }

  AnalysisProgress progress;
  Transients transients;
};

/// The GUI library over the recording renderer, the platform layer (whose
/// modifier state the views read) and the time-stretch library over a
/// caches folder of the test's own.
class ViewsTest : public Vantor::GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kerf-chrona-views-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    mRoot = pattern;
    std::filesystem::create_directories(mRoot + "/caches/");
    setenv("KERF_FOLDER_CACHES", (mRoot + "/caches/").c_str(), 1);
    mApp = &Vantor::System::Linux::App::Aquire();
    mApp->Retain();
    HeldLibraryTest::SetUp();
    mChrona = AquireLibrary();
  }
  void TearDown() override {
    mChrona = nullptr;
    HeldLibraryTest::TearDown();
    mApp->SetModifierKeys(0);
    mApp->Release();
    unsetenv("KERF_FOLDER_CACHES");
    std::error_code ignored;
    std::filesystem::remove_all(mRoot, ignored);
  }

  void HoldShift(bool held) { mApp->SetModifierKeys(held ? Vantor::System::kModifierShift : 0); }

  std::string mRoot;
  Vantor::System::Linux::App* mApp = nullptr;
  Vantor::Reference<Vantor::Object, false> mChrona;
};

}  // namespace Chrona::Testing
