/*
 * Checks how the audition bar decides between previewing a path, opening it and ignoring it, and
 * how its buttons, knob, progress ring and stored setting follow. No window is used: the tests
 * call the bar's handlers directly and run the audio engine block by block through the rig.
 * Attaching to a window is imitated by OnAttachWindow(), which reads the stored preview setting.
 * Stopping a preview starts a fade, so a test has to run blocks until the module is silent.
 */
#include "instrument/ui/AuditionBar.h"

#include "framework/core/Dynamic.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/FileSystem.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "instrument/app/ContentPaths.h"
#include "instrument/engine/Audition.h"
#include "instrument/ui/tests/AuditionRig.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Session.h"
#include "shell/GlobalSettings.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The audition bar over an audition module on a network of its own, in the
// shell tests' temporary home: files made by sox, cloud chunks cached where
// the record store keeps them.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Reference;

/// The cloud database, record and chunk of the cached item, and their path.
constexpr std::uint32_t kDatabase = 0x11223344u;
constexpr std::uint32_t kRecord = 7u;
constexpr std::uint32_t kChunk = 0x0Au;
// The three ids as little-endian bytes in hex: 0x11223344 becomes 44332211, 7 becomes 07000000 and
// 0x0A becomes 0a000000. A change to a constant above has to be made here too.
constexpr const wchar_t* kCachedPath = L":cld/44332211/07000000/0a000000";

class AuditionBarTest : public AuditionBarViewTest<> {
 protected:
  // The base setup comes first because it provides the home folder and the session. The two extra
  // files separate name from content: tone.kf holds good audio under an ending that is not a
  // sample's, and broken.wav has a sample's ending but no audio.
  void SetUp() override {
    AuditionBarViewTest::SetUp();
    Sox(mHome + "/tone.wav");
    std::filesystem::copy_file(mHome + "/tone.wav", mHome + "/tone.kf");
    std::ofstream(mHome + "/broken.wav") << "not audio";
    // The session itself is asked where the chunk belongs, so the file lands where a lookup of
    // kCachedPath goes, whatever the folder layout is.
    const Vantor::WString chunk = session->Retrieve(Vantor::Key32(Plexa::Nimbus::kNamespace), Vantor::Key32(kDatabase))
                                      .GetChunkPath(kRecord, Vantor::Key32(kChunk));
    const std::filesystem::path cached(std::wstring(chunk.GetData(), chunk.GetSize()));
    std::filesystem::create_directories(cached.parent_path());
    Sox(cached.string());
  }

  // The format is given with -t because the cached chunk's path need not end in .wav. Half a
  // second at 44100 Hz is 22050 frames, short enough to play out in a loop.
  static void Sox(const std::string& path) {
    ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 -t wav '" + path + "' synth 0.5 sine 440 2>&1");
  }
  // Hands the bar a mouse-down as if it came from the button, and expects the bar to report it
  // handled.
  void Click(GLX::Object& button) {
    GLX::Event down(GLX::MsgID::kMouseDown);
    EXPECT_TRUE(bar->OnMessage(button, down));
  }
  /// Sets the mode by clicks from a bar that starts with preview off.
  void SetMode(unsigned char mode) {
    // Storing false first gives a known start, since a fresh store would switch preview on and the
    // click below would then switch it off. The assertion at the end leaves only this helper, not
    // the calling test.
    ORV::StoreBoolSetting(ORV::global->GetSettings(), AuditionBar::kAuditionSetting, false);
    bar->OnAttachWindow();
    if (mode & AuditionBar::kPreview) Click(bar->GetAuditionButton());
    if (mode & AuditionBar::kCycle) Click(bar->GetCycleButton());
    ASSERT_EQ(bar->GetMode(), mode);
  }
  /// Runs blocks until the preview has faded out.
  bool RunUntilSilent() {
    // The limit of 1000 blocks turns a preview that never ends into a false result instead of a
    // hang.
    for (int i = 0; i < 1000 && rig->audition.Playing(); ++i) rig->Block();
    return !rig->audition.Playing();
  }
  // Tells a setting that was never written, "(absent)", from one stored as off, "00". Each byte
  // that is not zero is shown as "01", whatever its value.
  std::string StoredAudition() {
    const ORV::Bytes* value = ORV::FindSetting(ORV::global->GetSettings(), AuditionBar::kAuditionSetting);
    if (!value) return "(absent)";
    std::string hex;
    for (unsigned char byte : value->GetValue()) hex += byte ? "01" : "00";
    return hex;
  }
  Vantor::WString Wide(const std::string& text) const { return ShellTest::Wide(text); }
};

// Runs every path in all four modes, 32 cases, each with a new bar on the same audition module.
TEST_F(AuditionBarTest, EachModeOpensPreviewsOrIgnoresEachKindOfPath) {
  // Audition() returns true for the first two outcomes: the path was handed on to be opened, or a
  // preview started.
  enum Outcome { kOpened, kStarted, kNothing };
  struct Case {
    const char* name;
    std::wstring path;
  };
  // Data and size come from two separate temporaries of equal content; both live until the end of
  // the whole initializer, so the pointers stay valid while the strings are copied.
  const std::vector<Case> paths = {
      {"file", std::wstring(Wide(mHome + "/tone.wav").GetData(), Wide(mHome + "/tone.wav").GetSize())},
      {"failed load", std::wstring(Wide(mHome + "/broken.wav").GetData(), Wide(mHome + "/broken.wav").GetSize())},
      {"cached cloud item", kCachedPath},
      {"two-segment cloud path", L":cld/44332211/07000000"},
      {"cloud id not of eight digits", L":cld/443322/07000000/0a000000"},
      // The locator opens this path (its first eight digits name the
      // chunk); the bar had a parser of its own, which refused it.
      {"cloud part of more than eight digits", L":cld/44332211/07000000/0A000000ff"},
      {"other", L"/no/such/file.wav"},
      // A preset previewed as a sample left a sample of its path in the pool,
      // which its own loop then resolved to when it opened.
      {"file of no sample format",
       std::wstring(Wide(mHome + "/tone.kf").GetData(), Wide(mHome + "/tone.kf").GetSize())}};
  // For the preview mode, whether each path starts a preview, in the order above.
  const bool previews[] = {true, false, true, false, false, true, false, false};
  // Cycling wins over preview: with its bit set every path is opened, even the broken and the
  // missing one. With preview alone the table decides, so entries 0, 2 and 5 start. With neither,
  // nothing happens.
  for (unsigned char mode = 0; mode < 4; ++mode) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      MakeBar();
      SetMode(mode);
      opened.clear();
      const Vantor::WString path(paths[i].path.c_str());
      const bool result = bar->Audition(path);
      const Outcome expected = (mode & AuditionBar::kCycle) ? kOpened
                               : mode == AuditionBar::kPreview && previews[i] ? kStarted
                                                                              : kNothing;
      const std::string what = std::string(paths[i].name) + ", mode " + std::to_string(mode);
      EXPECT_EQ(result, expected != kNothing) << what;
      EXPECT_EQ(opened.size(), expected == kOpened ? 1u : 0u) << what;
      if (expected == kOpened) {
        EXPECT_EQ(opened[0], paths[i].path) << what;
      }
      EXPECT_EQ(rig->audition.Playing(), expected == kStarted) << what;
      // Called in every case, also when nothing plays. The module is shared, so a fade left
      // running would make the next case appear to have started a preview.
      bar->StopAudition();
      EXPECT_TRUE(RunUntilSilent()) << what;
    }
  }
}

TEST_F(AuditionBarTest, AnOnlineItemPreviewsItsOwnChunkThoughASearchFolderHoldsAFileOfItsName) {
  // The factory presets lie in a search folder under the names the factory
  // content has online; such a preset read as a sample plays nothing.
  std::ofstream(mHome + "/Item.kf") << "a preset, not audio";
  Vantor::File::FileSystem& files = ORV::global->GetFileSystem();
  // Held to the end of the test, as attaching the folder and installing the locator both take it.
  // Locals are destroyed in reverse, so the locator goes first, then the folder reference, then
  // the lock.
  const Vantor::File::FileSystem::Lock lock(files);
  const Reference<Vantor::File::SearchPath> folder(new (Vantor::Heap{})
                                                       Vantor::File::SearchPath(Wide(mHome), Vantor::Key32()));
  folder->Attach(lock, true);
  const Vantor::File::FileSystem::ScopedLocator scope(*folder, lock);
  const Vantor::WString path(L":cld/44332211/07000000/0a000000/Item.kf");
  // Without this the test could pass for the wrong reason: the preview proves something only if
  // the text file in the folder really answers for the same path.
  ASSERT_TRUE(Exists(files, path)) << "the search folder answers for the name";
  MakeBar();
  SetMode(AuditionBar::kPreview);
  EXPECT_TRUE(bar->Audition(path));
  EXPECT_TRUE(rig->audition.Playing()) << "the cached preview chunk";
  bar->StopAudition();
  EXPECT_TRUE(RunUntilSilent());
}

TEST_F(AuditionBarTest, AFreshSettingsStorePreviewsAndCycleIsNeverStored) {
  MakeBar();
  // The mode stays 0 until OnAttachWindow() has read the settings; with nothing stored, preview is
  // then on.
  EXPECT_EQ(bar->GetMode(), 0) << "before any window";
  bar->OnAttachWindow();
  EXPECT_EQ(bar->GetMode(), AuditionBar::kPreview);
  EXPECT_EQ(StoredAudition(), "(absent)") << "the default is never written";
  Click(bar->GetCycleButton());
  EXPECT_TRUE(bar->CycleMode());
  EXPECT_EQ(StoredAudition(), "(absent)");
  // The new bar shares the settings store with the old one, so a stored cycle mode would show
  // here.
  MakeBar();
  EXPECT_FALSE(bar->CycleMode()) << "a new bar";
}

// The first click ends the preview and leaves the mode alone; only a click with nothing playing
// toggles the mode and writes it.
TEST_F(AuditionBarTest, AnAuditionClickWhilePreviewingOnlyStopsAndTheNextSwitchesPreviewOff) {
  MakeBar();
  bar->OnAttachWindow();
  ASSERT_TRUE(bar->Audition(Wide(mHome + "/tone.wav")));
  EXPECT_EQ(&bar->GetProgress().GetParent(), &static_cast<GLX::Core::Object&>(bar->GetAuditionButton()))
      << "the ring lies over the button while previewing";
  rig->Block();
  Click(bar->GetAuditionButton());
  EXPECT_EQ(bar->GetMode(), AuditionBar::kPreview) << "only stopped";
  // Checked before the fade has run: the ring leaves the button as soon as the preview is stopped,
  // while the module may still be sounding.
  EXPECT_NE(&bar->GetProgress().GetParent(), &static_cast<GLX::Core::Object&>(bar->GetAuditionButton()));
  ASSERT_TRUE(RunUntilSilent());
  Click(bar->GetAuditionButton());
  EXPECT_EQ(bar->GetMode(), 0);
  EXPECT_EQ(StoredAudition(), "00");
}

TEST_F(AuditionBarTest, TheClockFollowsTheProgressAndStopsWhenThePreviewEnds) {
  MakeBar();
  bar->OnAttachWindow();
  ASSERT_TRUE(bar->Audition(Wide(mHome + "/tone.wav")));
  // Ten blocks must stay shorter than the half-second tone, or the progress would no longer lie
  // below 1.
  for (int i = 0; i < 10; ++i) rig->Block();
  bar->OnClock(0.01f);
  EXPECT_GT(bar->GetProgress().GetValue(), 0.0f);
  EXPECT_LT(bar->GetProgress().GetValue(), 1.0f);
  ASSERT_TRUE(RunUntilSilent());
  // The preview has run out by itself here, with no click or stop, and this clock call comes
  // before the ring is expected off the button.
  bar->OnClock(0.01f);
  EXPECT_NE(&bar->GetProgress().GetParent(), &static_cast<GLX::Core::Object&>(bar->GetAuditionButton()));
}

TEST_F(AuditionBarTest, TurningTheKnobSetsTheVolumeOfTheAuditionModule) {
  MakeBar();
  EXPECT_FLOAT_EQ(bar->GetVolume().GetDefault(), AuditionBar::kDefaultVolume);
  EXPECT_FLOAT_EQ(bar->GetVolume().GetValue(), rig->audition.GetVolume());
  // Setting the value moves the knob; the transaction message sent by hand below is what the bar
  // answers by passing the volume to the module.
  bar->GetVolume().SetValue(0.25f);
  GLX::Event transaction(GLX::MsgID::kTransaction);
  EXPECT_TRUE(bar->OnMessage(bar->GetVolume(), transaction));
  EXPECT_FLOAT_EQ(rig->audition.GetVolume(), 0.25f);
}

TEST_F(AuditionBarTest, CyclingHidesTheAuditionButtonAndKnobAndSelectsTheCycleButton) {
  MakeBar();
  bar->OnAttachWindow();
  // The buttons' selected and hidden states are brought up to date by OnUpdate(), so it is called
  // after each change of mode and before the checks.
  bar->OnUpdate();
  EXPECT_TRUE(bar->GetAuditionButton().CheckState(GLX::kSelected)) << "preview on";
  EXPECT_FALSE(GLX::HasExited(bar->GetAuditionButton()));
  Click(bar->GetCycleButton());
  bar->OnUpdate();
  EXPECT_TRUE(bar->GetCycleButton().CheckState(GLX::kSelected));
  EXPECT_TRUE(GLX::HasExited(bar->GetAuditionButton()));
  EXPECT_TRUE(GLX::HasExited(bar->GetVolume()));
  // The same mouse-down as in Click(), but marked as the right button. The bar must return false,
  // leaving the event to others, and cycle mode must stay on.
  GLX::Event right(GLX::MsgID::kMouseDown);
  Vantor::Data::Detail::Setter<bool>::Set(right, GLX::Property::kRmb, true);
  EXPECT_FALSE(bar->OnMessage(bar->GetCycleButton(), right)) << "a right click is not the bar's";
  EXPECT_TRUE(bar->CycleMode());
}

}  // namespace
}  // namespace Plexa::Testing
