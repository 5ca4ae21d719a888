/*
 * Presses the content panel's publish button on folders of small presets and checks what the job
 * shows and which records reach a recording database. The fixture adds a sampler library, a short
 * sample and a stub encoder to the admin panel fixture; OpenOnSource then brings the panel to a
 * finished file list. Jobs work beside the test's thread, so the test watches atomic counters to
 * learn how far one has come, and ticks the panel's clock to update the overlay and to take
 * finished jobs away.
 */
#include "instrument/ui/AdminContentPanel.h"

#include "audio/network/Library.h"
#include "framework/system/primitives/Thread.h"
#include "instrument/ui/ContentPreparation.h"
#include "instrument/ui/VolumeCode.h"
#include "instrument/ui/tests/AdminPanelTesting.h"
#include "instrument/ui/tests/ContentPreparationTesting.h"
#include "instrument/ui/tests/ViewManagerTesting.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/MetaData.h"
#include "shell/DialogTexts.h"
#include "shell/Library.h"
#include "shell/Progress.h"
#include "shell/tests/ShellTesting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

// The content panel's publish button over presets of the preview sampler:
// the job's progress overlay, the records it adds, and a press while a job
// is stored.

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;
using Testing::Std;
using Testing::Wide;

class AdminPublishTest : public Testing::AdminPanelTest {
 protected:
  void SetUp() override {
    // Comes first because the lines below already use mHome and the global shell object.
    AdminPanelTest::SetUp();
    library = &Nodal::AquireLibrary(ORV::global->GetResourcePool());
    source = mHome + "/Source/";
    std::filesystem::create_directories(source);
    // Kept outside the source folder, so the presets can refer to the sample without the panel
    // listing it; a test that wants it listed copies it in.
    kick = mHome + "/kick.wav";
    // 4410 samples at 44100 per second give a tenth of a second of sound.
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + kick + "' synth 4410s sine 440 2>&1");
    Testing::PreviewEngine::sTicks = 1536;
    // Publishing runs the encoder stored in the settings, so the script written here takes its
    // place and no real encoder is needed.
    StoreEncoderPath(ORV::global->GetSettings(),
                     Wide(Testing::WriteStubEncoder(mHome + "/encoder.sh", mHome + "/encoder.log")).GetView());
  }
  void TearDown() override {
    // The frame goes before the library reference, and both before the base fixture takes down
    // what they rest on.
    CloseFrame();
    library = nullptr;
    AdminPanelTest::TearDown();
  }

  /// The frame on its content tab, product 1001 chosen, its folder collected.
  void OpenOnSource() {
    OpenFrame(0);
    frame->SetLocal(1001, kContent, Wide(source).GetView());
    SelectInView(0);
    // A fatal failure ends only this helper, so the tests check the list's size right after
    // calling it.
    ASSERT_TRUE(FinishJob());
  }
  /// Clock ticks until the panel's job is gone; whether it went in time.
  bool FinishJob() {
    if (!Testing::RunJobOut(Content(), std::chrono::seconds(30))) return false;
    // Lays the panel out once more, since the finished job may have changed the list or removed
    // the overlay.
    Frame();
    return true;
  }
  /// The text of the panel's progress overlay; "(none)" without one.
  std::wstring Overlay() {
    for (GLX::Object* child : Testing::ChildrenOf(Content())) {
      // The overlay is found by its ID among the panel's children, and the progress object one
      // level below it by its type.
      if (child->GetID() != ORV::kOverlayID) continue;
      for (GLX::Object* shown : Testing::ChildrenOf(*child))
        if (shown->IsA<ORV::Progress>()) return Std(GLX::GetText(*shown, Vantor::Key32()));
    }
    return L"(none)";
  }
  // Polls a counter that the job's thread raises. A value already at or past the wanted one
  // returns at once; after 30 seconds the answer is false, so a stuck job fails the test instead
  // of hanging it.
  static bool WaitFor(const std::atomic<unsigned int>& value, unsigned int wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (value.load() < wanted)
      if (std::chrono::steady_clock::now() > deadline) return false;
      else Vantor::System::SuspendThread(1);
    return true;
  }
  void Press() {
    GLX::Event press(GLX::MsgID::kMouseDown);
    Content().GetPublishButton().Emit(press);
  }
  // Reads one field of a change's encoded metadata as text. The two fallback texts differ, so a
  // failed comparison tells a change without metadata from a record that lacks the field.
  static std::string Field(const Testing::RecordingCloud::Change& change, Vantor::Key32 key) {
    const Vantor::Array<unsigned char>* bytes =
        change.fields.SearchValue(Quarry::kMetaData, static_cast<const Vantor::Array<unsigned char>*>(nullptr));
    if (!bytes) return "(no metadata)";
    const Vantor::Reference<Vantor::Data::Dynamic> record = Quarry::DecodeMetaData(bytes->GetView());
    const Vantor::Array<unsigned char>* field = Quarry::FindField(*record, key);
    return field ? std::string(field->begin(), field->end()) : "(absent)";
  }

  Vantor::Reference<Nodal::Library, false> library;
  std::string source;
  std::string kick;
};

TEST_F(AdminPublishTest, TwoPresetsShowAThirdThenTwoThirdsAndBecomeTwoRecords) {
  Testing::MakePreset(source + "One.tpv", {kick});
  Testing::MakePreset(source + "Two.tpv", {kick});
  OpenOnSource();
  ASSERT_EQ(Content().GetPaths().GetSize(), 2u);
  ASSERT_EQ(Std(GLX::GetText(Content().GetPublishButton(), Vantor::Key32())), L"Add to Foo");

  // Must exist before the press. This opener holds the job at a preset until the test raises
  // allowed, which makes the steps between visible; the other tests use the default one and let
  // the job run through.
  const Testing::PresetOpener opener(nullptr, true);
  Press();
  ASSERT_NE(Content().GetJob(), nullptr);
  EXPECT_EQ(Content().GetPaths().GetSize(), 2u) << "a copy went to the job";
  // The first request shows that the job has started on a preset but finished none, so the tick
  // below still finds the waiting text.
  ASSERT_TRUE(WaitFor(Testing::PresetOpener::requests, 1));
  Content().OnClock(0.025f);
  EXPECT_EQ(Overlay(), L"Please wait...");
  Testing::PresetOpener::allowed = 1;
  ASSERT_TRUE(WaitFor(Testing::PresetOpener::requests, 2));
  Content().OnClock(0.025f);
  // Progress counts one step more than there are presets: with two, one finished preset is 1 of 3,
  // or 33.3%, and both are 2 of 3, or 66.7%.
  EXPECT_EQ(Overlay(), L"Encoding 33.3%");
  Testing::PresetOpener::allowed = 2;
  while (Content().GetJob()->IsBusy()) Vantor::System::SuspendThread(1);
  // Read from the job itself, without a clock tick, because a tick could take the finished job
  // away before its last progress is seen.
  EXPECT_EQ(Std(Admin::ContentPanel::FormatProgress(Content().GetJob()->GetProgress())), L"Encoding 66.7%");
  ASSERT_TRUE(FinishJob());
  EXPECT_EQ(Overlay(), L"(none)");
  // The list used to stay empty after publishing, until the folder changed.
  EXPECT_EQ(Content().GetList().GetNumItem(), 2u);
  // rfind from position 0 tests for a prefix; the total size after the comma is left open.
  EXPECT_EQ(Std(GLX::GetText(Content().GetSummaryRow().value, Vantor::Key32())).rfind(L"2 files, ", 0), 0u);

  ASSERT_EQ(content->changes.size(), 2u);
  // The expected volume field is the code made from the product's name, Foo.
  const Vantor::CString volume = MakeVolumeCode(Vantor::CStringView("Foo", 3));
  for (unsigned int i = 0; i < 2; ++i) {
    const Testing::RecordingCloud::Change& change = content->changes[i];
    EXPECT_EQ(change.uid, 0u) << "a new record";
    EXPECT_EQ(Field(change, kName), i == 0 ? "One" : "Two");
    EXPECT_EQ(Field(change, kFileType), "tpv");
    EXPECT_EQ(Field(change, kProduct), "Foo");
    EXPECT_EQ(Field(change, kVolume), std::string(volume.begin(), volume.end()));
    // Preview and preset travel as chunks of their own beside the metadata, so Field cannot read
    // them.
    const auto* preview = change.fields.SearchValue(kPreview, static_cast<const Vantor::Array<unsigned char>*>(nullptr));
    const auto* preset = change.fields.SearchValue(kContent, static_cast<const Vantor::Array<unsigned char>*>(nullptr));
    ASSERT_NE(preview, nullptr);
    ASSERT_NE(preset, nullptr);
    EXPECT_FALSE(preview->Empty()) << "the stub's copy of the rendered preview";
    EXPECT_FALSE(preset->Empty());
  }
}

TEST_F(AdminPublishTest, AListedWaveFileMakesNoRecord) {
  Testing::MakePreset(source + "One.tpv", {kick});
  std::filesystem::copy_file(kick, source + "kick.wav");
  OpenOnSource();
  ASSERT_EQ(Content().GetPaths().GetSize(), 2u) << "the preset and the sample are listed";
  const Testing::PresetOpener opener;
  Press();
  ASSERT_TRUE(FinishJob());
  ASSERT_EQ(content->changes.size(), 1u);
  EXPECT_EQ(Field(content->changes[0], kName), "One");
}

TEST_F(AdminPublishTest, APressWhileAJobIsStoredKeepsTheList) {
  Testing::MakePreset(source + "One.tpv", {kick});
  std::filesystem::copy_file(kick, source + "kick.wav");
  OpenOnSource();
  const unsigned int listed = Content().GetPaths().GetSize();
  ASSERT_EQ(listed, 2u);
  // A folder dropped collects again: that job is stored until the clock takes it.
  Vantor::Reference<Testing::Paths> dropped(*new (Vantor::Heap{}) Testing::Paths());
  dropped->GetValue().Append(Wide(source));
  EXPECT_TRUE(Content().OnDropExternal(*dropped));
  // Draws without ticking the clock, so the collection job is still stored when the button is
  // pressed.
  Frame();
  ASSERT_NE(Content().GetJob(), nullptr);
  const Testing::PresetOpener opener;
  Press();
  // The list used to go to a job that StartJob then dropped.
  EXPECT_EQ(Content().GetPaths().GetSize(), listed);
  ASSERT_TRUE(FinishJob());
  // Checked after the stored job has ended, so a press that was merely put off until then would
  // show up here as well.
  EXPECT_TRUE(content->changes.empty()) << "nothing was published";
  EXPECT_EQ(Content().GetPaths().GetSize(), listed);
}

}  // namespace
}  // namespace Plexa::Nimbus
