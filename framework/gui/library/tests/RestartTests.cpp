#include "framework/gui/library/Restart.h"

#include "framework/system/AudioPlugin.h"
#include "framework/system/tests/AppFixture.h"
#include "framework/testing/host/StandaloneHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Vantor::GLX {
namespace {

using Log = std::vector<std::string>;

/// A client that writes its editor's openings and closings into a shared log.
class EditorClient final : public System::AudioPlugin::NullClient {
 public:
  EditorClient(Log& log, std::string name) : mLog(log), mName(std::move(name)) {}

  Reference<System::Window> OnOpenEditor() override {
    mLog.push_back("open " + mName);
    return new (Heap{}) System::NullWindow();
  }
  void OnCloseEditor() override { mLog.push_back("close " + mName); }

 private:
  Log& mLog;
  std::string mName;
};

/// An instance that is no plug-in host: a restart passes it by.
class BareHost final : public System::Instance {};

/// Two standalone hosts with their editors open, behind an instance that is no host.
class RestartTest : public System::Linux::AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    for (const char* name : {"A", "B"}) {
      mHosts.push_back(std::make_unique<Vantor::Testing::StandaloneHost>(0, 2));
      mHosts.back()->Attach(*new (Heap{}) EditorClient(log, name));
      mHosts.back()->Get().OpenEditor();
    }
    log.clear();
  }
  void TearDown() override {
    mHosts.clear();
    AppTest::TearDown();
  }

  Log log;

 private:
  BareHost mBare;
  std::vector<std::unique_ptr<Vantor::Testing::StandaloneHost>> mHosts;
};

TEST_F(RestartTest, TheNextTickClosesEveryEditorRunsTheFunctionAndOpensThemAgainInOrder) {
  Restart([this] { log.push_back("function"); });
  EXPECT_TRUE(log.empty()) << "nothing before the tick";
  mApp->OnTimer();
  EXPECT_EQ(log, (Log{"close A", "close B", "function", "open A", "open B"}));
  mApp->OnTimer();
  EXPECT_EQ(log.size(), 5u) << "once";
}

TEST_F(RestartTest, WithoutAFunctionTheEditorsAreOnlyRebuilt) {
  // The empty function used to raise its error with every editor closed,
  // which left them closed.
  Restart(FnOfType<void()>());
  mApp->OnTimer();
  EXPECT_EQ(log, (Log{"close A", "close B", "open A", "open B"}));
}

}  // namespace
}  // namespace Vantor::GLX
