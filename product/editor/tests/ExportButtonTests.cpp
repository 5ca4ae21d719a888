/*
 * Drives the export strip with made-up mouse messages, menu presses and, in the last test, a real
 * pointer under X, and then looks at the files, settings and notices left behind. Dialogs are
 * answered by a scripted zenity, so a test has to script the answer before it makes the gesture.
 * Renders advance with the ticks, and Rendered has to return before a finished file is read. What
 * was written is judged by outside tools such as soxi, midicsv and sndfile-info rather than by the
 * program's own readers.
 */
#include "product/editor/ExportButton.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/MenuImpl.h"
#include "framework/system/tests/ScriptedProgram.h"
#include "instrument/app/Folders.h"
#include "instrument/ui/Hint.h"
#include "product/editor/ExportButtonPrivate.h"
#include "product/editor/ExportRender.h"
#include "product/editor/tests/PageTesting.h"
#include "shell/tests/NotificationTexts.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"
#include "shell/Notifications.h"

#include "framework/core/ObjectOf.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/linux/View.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The export strip over a Kerf page: what its gestures, its menu and its
// renders leave on the disk and in the settings.

extern char** environ;

namespace Kerf::Editor::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Data::Detail::Setter;
using Renderer = Plexa::Engine::OfflineRenderer;
using Lines = std::vector<std::string>;

/// What a command printed, a line each.
Lines Output(const std::string& command) {
  Lines lines;
  // The pointer closes the pipe on each way out, and a failed popen leaves it null, for which the
  // deleter is not run. The exit status is not looked at: a failing command just yields the lines
  // it printed.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return lines;
  char buffer[512];
  std::string line;
  while (fgets(buffer, sizeof buffer, pipe.get())) {
    line += buffer;
    // A line longer than the buffer arrives in pieces, which are joined until the newline comes.
    // Text after the last newline is not returned, so a command has to end its output with one.
    if (line.back() != '\n') continue;
    line.pop_back();
    lines.push_back(line);
    line.clear();
  }
  return lines;
}

std::string First(const std::string& command) {
  const Lines lines = Output(command);
  // An empty string stands for no output, so a missing tool or file fails a comparison instead of
  // reading past the list.
  return lines.empty() ? std::string() : lines.front();
}

/// The bytes python's struct packs, as hexadecimal digits.
std::string Packed(const std::string& format, const std::string& value) {
  // Python does the packing, so the expected bytes do not come from the code under test. "<I" with
  // 32 gives "20000000", the low byte first.
  return First("python3 -c \"import struct; print(struct.pack('" + format + "', " + value + ").hex())\"");
}

std::string Hex(const Vantor::Array<unsigned char>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    // The high half comes first, in lower case, the form Packed gets from python.
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

/// How many bytes of the WAV file's frames are not zero.
long SoundingBytes(const std::string& path) {
  // Silence counts 0. This is a number of bytes and not a level: one 24 bit frame can add up to
  // three for each channel.
  const std::string count = First("python3 -c \"import wave; w = wave.open('" + path +
                                  "'); print(sum(1 for b in w.readframes(w.getnframes()) if b))\" 2>/dev/null");
  // -1 tells a file that is missing or could not be read from one that is merely silent.
  return count.empty() ? -1 : std::stol(count);
}

// The fixture of the export tests: a page test with a scripted zenity and an export folder of its
// own below the test's home. Its helpers work the strip as a user would.
class ExportTest : public PageTest {
 protected:
  // Set in the constructor because PageTest::SetUp runs after it and has to find the size in
  // place.
  ExportTest() { mViewSize = {kPageWidth, kPageHeight}; }

  void SetUp() override {
    PageTest::SetUp();
    // A skip in the base SetUp does not stop this one, so it returns by itself. TearDown still
    // runs then, and resetting the empty mZenity does no harm.
    if (IsSkipped()) return;
    mZenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(mHome, "zenity");
    mExports = mHome + "/exports/";
    std::filesystem::create_directories(mExports);
    // Stored in the settings and not in the page, so it holds for each page a test opens
    // afterwards.
    Plexa::SetAudioExportFolder(ORV::global->GetProduct(), Wide(mExports).GetView());
  }
  void TearDown() override {
    // The scripted program was set up inside mHome, so it goes before the base fixture is torn
    // down.
    mZenity.reset();
    PageTest::TearDown();
  }

  static ExportButton& Strip(OpenPage& page) { return page.GetExportButton(); }
  static Vantor::Data::Dynamic& Settings() { return ORV::global->GetSettings(); }

  /// A press on button, a move by (dx, dy) and the release, as the window sends them.
  static void Gesture(ExportButton& strip, GLX::Object& button, float dx, float dy) {
    // The press is emitted on the button, while the move and the release are sent from the button
    // to the strip. The whole distance arrives in one drag message, and with no distance there is
    // none, which makes the gesture a click.
    GLX::Event down(GLX::MsgID::kMouseDown);
    button.Emit(down);
    if (dx != 0.0f || dy != 0.0f) {
      GLX::Event drag(GLX::MsgID::kMouseDrag);
      Setter<GLX::Point>::Set(drag, GLX::Property::kDelta, GLX::Point{dx, dy});
      button.Send(drag, strip);
    }
    GLX::Event up(GLX::MsgID::kMouseUp);
    button.Send(up, strip);
  }
  static void Click(ExportButton& strip, GLX::Object& button) { Gesture(strip, button, 0.0f, 0.0f); }

  /// One round of X events and one tick, until done.
  template <class Done>
  bool FrameUntil(Done done) {
    // Events are polled before the tick and done is asked last, so it sees what this round
    // brought. The result is false if done never came true, which callers have to check.
    return ORV::Testing::WaitUntil([&] {
      mApp->Poll();
      Tick();
      return done();
    });
  }
  /// Ticks until the strip's latest render has written its files.
  bool Rendered(ExportButton& strip) {
    // There is no render before the first export, hence the null test. Call this after the
    // gesture: a finished render from before would answer true at once.
    return TickUntil([&] { return strip.GetLatestRender() && strip.GetLatestRender()->IsDone(); });
  }
  /// The messages posted on the page's network since the last call.
  static Lines Posted(OpenPage& page) {
    Lines posted;
    Nodal::Network& network = page.GetEngine().GetNetwork();
    // Reading a message takes it off the queue, and an empty one means the queue is used up.
    // Calling this just to drop the messages is therefore useful too.
    for (Vantor::WString text = network.GetNextMessage(); !text.Empty(); text = network.GetNextMessage())
      posted.push_back(Narrow(text));
    return posted;
  }

  /// The options menu as it opens: each entry's text and whether it shows selected.
  struct Entry {
    // The object pointer is borrowed from the menu, so an entry can be pressed only while the menu
    // it came from is still held.
    std::string text;
    bool selected;
    GLX::Object* object;
  };
  static std::vector<Entry> Entries(GLX::Menu& menu) {
    std::vector<Entry> entries;
    auto& content = static_cast<GLX::MenuImpl&>(menu).GetContent();
    // The same walk as over the page's children, the oldest first, so that index 0 is the top
    // entry. A separator comes out as an entry with empty text.
    for (GLX::Core::Object* item = content.GetLast(); item; item = item->GetPrevious()) {
      auto& object = static_cast<GLX::Object&>(*item);
      entries.push_back({Narrow(GLX::GetText(object, Key32())), object.CheckState(GLX::kSelected), &object});
    }
    return entries;
  }
  static Vantor::Reference<GLX::Menu> OpenOptions(OpenPage& page) {
    Vantor::Reference<GLX::Menu> menu = GLX::Menu::Create();
    Vantor::Data::Dynamic fields;
    // The strip fills whatever menu the message carries. Handing it one of our own lets the test
    // read the entries without a menu on the screen.
    Setter<GLX::Object>::Set(fields, GLX::Property::kMenu, *menu);
    EXPECT_TRUE(GLX::Event::Emit(Strip(page).GetOptions(), GLX::MsgID::kMenuOpen, std::move(fields)));
    return menu;
  }
  /// The submenu of the entry named text, its entries.
  static std::vector<Entry> SubMenu(GLX::Menu& menu, const std::string& text) {
    // The name alone is not enough, the entry must own a submenu too. Without a match the test is
    // marked as failed and gets an empty list, so the caller can go on.
    for (const Entry& entry : Entries(menu))
      if (entry.text == text)
        if (GLX::MenuImpl* submenu = GLX::MenuImpl::GetSubMenu(*entry.object)) return Entries(*submenu);
    ADD_FAILURE() << "no submenu " << text;
    return {};
  }
  // Joins all the selected entries, so "16;24;" would give away two choices at once and "" none at
  // all.
  static std::string Chosen(const std::vector<Entry>& entries) {
    std::string chosen;
    for (const Entry& entry : entries)
      if (entry.selected) chosen += entry.text + ";";
    return chosen;
  }
  static void Press(GLX::Object& entry) {
    // The press alone makes the choice. No release is sent.
    GLX::Event down(GLX::MsgID::kMouseDown);
    entry.Emit(down);
  }

  /// The page's loop cut into four slices of 22050 frames. Cut by hand: a
  /// split moves its points to zero crossings, which the noise places anew
  /// in every test.
  OpenPage& QuarterPage() {
    OpenPage& page = NewPage();
    LoadLoop(page);
    // Drops the messages that loading has posted, so that a later call returns only what the test
    // itself caused.
    Posted(page);
    return page;
  }
  /// A copy of the loop (or 2 seconds of noise) named name in the test's
  /// folder, loaded and cut every step frames.
  OpenPage& PageOf(const std::string& name, std::int32_t step, bool noise = false) {
    // Exports are named after the sample, so the name of this copy decides what the exported files
    // will be called.
    const std::string path = mHome + "/" + name;
    if (noise)
      ORV::Testing::RunTool("sox -n -r 44100 -b 16 -c 1 '" + path + "' synth 2 whitenoise vol 0.5 2>&1");
    else
      std::filesystem::copy_file(Loop(), path, std::filesystem::copy_options::overwrite_existing);
    OpenPage& page = NewPage();
    Engine& engine = page.GetEngine();
    engine.SetSample(*DSP::Sample::Retrieve(Wide(path).GetView()), false);
    // The noise is as long as the loop, 2 seconds of 44100 frames, so one limit serves both. A
    // step of 800 makes 110 cuts and with them 111 slices.
    for (std::int32_t start = step; start < kLoopFrames; start += step) engine.AddSlice(start, false);
    Refresh(page);
    Posted(page);
    return page;
  }
  /// Exactly the slices of these orders, in this order.
  static void SelectOrders(OpenPage& page, const std::vector<unsigned int>& orders) {
    // Has one place for each wanted order, filled in while walking the map, so the selection
    // follows the caller's order and not the map's. The list needs at least one order, and each
    // has to belong to a slice.
    std::vector<Sampler::Group*> groups(orders.size());
    for (const auto& entry : page.GetEngine().GetSlices().slices)
      for (std::size_t i = 0; i < orders.size(); ++i)
        if (entry.value.order == orders[i]) groups[i] = entry.value.group.Get();
    Sampler::Selection& selection = page.GetSelection();
    ASSERT_NE(groups[0], nullptr);
    // The first one becomes the focus and starts the selection, then Select adds the others to it.
    // The other way round, the focus would come last.
    selection.SetFocus(*groups[0]);
    for (std::size_t i = 1; i < groups.size(); ++i) selection.Select(*groups[i]);
  }

  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> mZenity;
  // Ends in a slash, so tests append a folder name to it directly.
  std::string mExports;
};

/// The texts the strip's window shows as notifications.
Lines Notices(ExportButton& strip) {
  Lines texts;
  // Read from the host of the strip's window, where failures are reported. The stages of a drag
  // stand on the page itself, which is why Stages asks there.
  for (const std::wstring& text : ORV::Testing::NotificationTexts(ORV::GetNotificationHost(strip)))
    texts.push_back(Narrow(Vantor::WString(text.c_str())));
  return texts;
}
/// The stages of drag exports the page shows.
Lines Stages(OpenPage& page) {
  Lines texts;
  for (const std::wstring& text : ORV::Testing::NotificationTexts(page)) texts.push_back(Narrow(Vantor::WString(text.c_str())));
  return texts;
}

TEST_F(ExportTest, TheStripHoldsItsButtonsInOrderWithTheirHintsAndThePointingHand) {
  OpenPage& page = NewPage();
  ExportButton& strip = Strip(page);
  EXPECT_EQ(strip.GetMouseCursor(), Vantor::System::kMouseCursorPointer);
  std::vector<const GLX::Core::Object*> children;
  for (const GLX::Core::Object* child = strip.GetLast(); child; child = child->GetPrevious()) children.push_back(child);
  EXPECT_EQ(children, (std::vector<const GLX::Core::Object*>{&strip.GetMidiButton(), &strip.GetSliceButton(),
                                                             &strip.GetLoopButton(), &strip.GetOptions()}));
  // Each hint is looked up through the control, so a part without its entry in the hint file fails
  // here by its title.
  const struct {
    GLX::Object& part;
    const char* title;
  } hints[] = {{strip.GetMidiButton(), "Export MIDI"},
               {strip.GetSliceButton(), "Export Slices"},
               {strip.GetLoopButton(), "Export Loop"},
               {strip.GetOptions(), "Export Options"}};
  for (const auto& hint : hints) {
    const Plexa::HintFile::Entry* entry = Plexa::GetHint(hint.part);
    ASSERT_NE(entry, nullptr) << hint.title;
    EXPECT_EQ(Narrow(entry->Get<Plexa::HintFile::kTitle>()), hint.title);
  }
  EXPECT_TRUE(
      Plexa::GetHint(strip.GetSliceButton())->Get<Plexa::HintFile::kFlags>().Has(Plexa::HintFile::kMandatoryStep));
}

TEST_F(ExportTest, TheOptionsMenuShowsTheStoredQualityAndStoresEachChoice) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  Vantor::Reference<GLX::Menu> menu = OpenOptions(page);
  std::vector<std::string> texts;
  for (const Entry& entry : Entries(*menu)) texts.push_back(entry.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Set Drag-Drop Render Folder", "Open Drag-Drop Render Folder", "",
                                             "SampleRate", "BitDepth"}));
  // With nothing in the settings the menu still has to show a choice, and these are the defaults.
  EXPECT_EQ(Chosen(SubMenu(*menu, "SampleRate")), "Auto;") << "nothing stored";
  EXPECT_EQ(Chosen(SubMenu(*menu, "BitDepth")), "24;") << "nothing stored";

  // Each choice differs from the one stored before it, going from Auto to 88200, 44100, 96000 and
  // back to Auto, so a press that stored nothing cannot pass. Rates are kept as 4 byte floats with
  // 0 for Auto, depths as 32 bit integers.
  const struct {
    const char* submenu;
    const char* entry;
    Key32 key;
    std::string bytes;
    const char* shown;
  } choices[] = {
      {"SampleRate", "88200", ExportButton::kSampleRateKey, Packed("<f", "88200.0"), "88200;"},
      {"SampleRate", "44100", ExportButton::kSampleRateKey, Packed("<f", "44100.0"), "44100;"},
      {"SampleRate", "96000", ExportButton::kSampleRateKey, Packed("<f", "96000.0"), "96000;"},
      {"SampleRate", "Auto", ExportButton::kSampleRateKey, Packed("<f", "0.0"), "Auto;"},
      {"BitDepth", "32", ExportButton::kBitDepthKey, Packed("<I", "32"), "32;"},
      {"BitDepth", "16", ExportButton::kBitDepthKey, Packed("<I", "16"), "16;"},
      {"BitDepth", "24", ExportButton::kBitDepthKey, Packed("<I", "24"), "24;"},
  };
  for (const auto& choice : choices) {
    SCOPED_TRACE(std::string(choice.submenu) + " " + choice.entry);
    // Opened anew for each choice, since the entries show the settings as they were when the menu
    // was filled.
    menu = OpenOptions(page);
    for (const Entry& entry : SubMenu(*menu, choice.submenu))
      if (entry.text == choice.entry) Press(*entry.object);
    const ORV::Bytes* stored = ORV::FindSetting(Settings(), choice.key);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(Hex(stored->GetValue()), choice.bytes);
    // Read back through yet another menu, so that the stored value and not the pressed entry
    // decides what shows. The temporary menu lives to the end of this statement, long enough for
    // its entries.
    EXPECT_EQ(Chosen(SubMenu(*OpenOptions(page), choice.submenu)), choice.shown);
  }
  // A rate the menu does not list shows Auto; a depth it does not list, none.
  ExportButton::Private::SetQuality(Settings(), ExportButton::kSampleRateKey, 48000.0f);
  // The braces fix the type: the setting takes its size from the value, and a depth is stored as a
  // 32 bit integer.
  ExportButton::Private::SetQuality(Settings(), ExportButton::kBitDepthKey, std::uint32_t{8});
  menu = OpenOptions(page);
  EXPECT_EQ(Chosen(SubMenu(*menu, "SampleRate")), "Auto;");
  EXPECT_EQ(Chosen(SubMenu(*menu, "BitDepth")), "");
}

TEST_F(ExportTest, TheDragFolderChoiceIsStoredAndACancelKeepsIt) {
  OpenPage& page = NewPage();
  LoadLoop(page);
  const std::string chosen = mHome + "/chosen";
  std::filesystem::create_directories(chosen);
  // One answer for each run: the first dialog returns the folder and the second is cancelled.
  // After both the same folder has to be set, with a slash added to what the dialog gave.
  mZenity->Script({chosen, "exit 1"});
  for (int run = 0; run < 2; ++run) {
    Vantor::Reference<GLX::Menu> menu = OpenOptions(page);
    Press(*Entries(*menu)[0].object);
    EXPECT_EQ(Narrow(Plexa::GetAudioExportFolder(ORV::global->GetProduct())), chosen + "/");
  }
  const std::vector<Vantor::System::Testing::ScriptedProgram::Arguments> runs = mZenity->Runs();
  // The opener is handed the folder the menu showed.
  {
    std::filesystem::create_directories(mHome + "/opener");
    // Put into a folder of its own, apart from zenity, so that its runs are counted separately.
    const Vantor::System::Testing::ScriptedProgram opener(mHome + "/opener", "xdg-open");
    opener.Script({""});
    Vantor::Reference<GLX::Menu> menu = OpenOptions(page);
    Press(*Entries(*menu)[1].object);
    ASSERT_EQ(opener.Runs().size(), 1u);
    EXPECT_TRUE(opener.Has(opener.Runs()[0], chosen + "/"));
  }
  EXPECT_TRUE(mZenity->Has(runs[0], "--title=Select Export Folder"));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_TRUE(mZenity->Has(runs[0], "--filename=" + mExports)) << "the dialog starts at the current folder";
  EXPECT_TRUE(mZenity->Has(runs[1], "--filename=" + chosen + "/")) << "and then at the chosen one";
}

TEST_F(ExportTest, AClickedMidiExportHoldsTheSliceNotesAtTheClock) {
  OpenPage& page = QuarterPage();
  const std::string path = mHome + "/notes.mid";
  mZenity->Script({path});
  Click(Strip(page), Strip(page).GetMidiButton());
  const auto runs = mZenity->Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(mZenity->Has(runs[0], "--title=Export MIDI"));
  const Engine::SliceMap& map = page.GetEngine().GetSlices();
  ASSERT_EQ(map.slices.GetSize(), 4u);
  // A slice of 22050 frames lasts half a second, which is one beat at 2 beats a second and so 384
  // ticks. The notes start at multiples of 384 and end one tick before the next, and only the last
  // runs to the full 4 * 384 = 1536.
  const int ons[] = {0, 384, 768, 1152};
  const int offs[] = {383, 767, 1151, 1536};
  Lines expected;
  for (unsigned int i = 0; i < 4; ++i) {
    const std::string key = std::to_string(map.slices[i].value.key);
    // A slice without a key of its own, or one beyond the MIDI range, could not appear as the note
    // expected below.
    ASSERT_LE(map.slices[i].value.key, 127);
    expected.push_back("1, " + std::to_string(ons[i]) + ", Note_on_c, 0, " + key + ", 127");
    expected.push_back("1, " + std::to_string(offs[i]) + ", Note_off_c, 0, " + key + ", 0");
  }
  // In tick order: each note ends before the next begins.
  const Lines csv = Output("midicsv '" + path + "'");
  ASSERT_FALSE(csv.empty());
  // The fields after the name are format 0, one track and 384 ticks for a quarter note, the clock
  // the numbers above are counted in.
  EXPECT_EQ(csv.front(), "0, 0, Header, 0, 1, 384");
  Lines notes;
  // Keeps the notes only, so tempo, names or other events in the track do not matter to the test.
  for (const std::string& line : csv)
    if (line.find("Note_") != std::string::npos) notes.push_back(line);
  EXPECT_EQ(notes, expected);

  // A cancelled dialog writes nothing.
  std::filesystem::remove(path);
  mZenity->Script({"exit 1"});
  // The old file was removed just before, so any file found now would have come from the cancelled
  // export.
  Click(Strip(page), Strip(page).GetMidiButton());
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ExportTest, TheMidiDragFileOfAnUnsavedPresetIsKerfMidRewrittenByEachDrag) {
  OpenPage& page = QuarterPage();
  const std::string path = Narrow(page.GetTempFolder()) + "Kerf.mid";
  // Neither direction alone goes past 2, but the move as a whole is about 2.24 long and so counts
  // as a drag.
  Gesture(Strip(page), Strip(page).GetMidiButton(), 2.0f, 1.0f);
  EXPECT_EQ(Stages(page), Lines{"MIDI file ready for drag-drop"});
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(mZenity->Runs().empty()) << "the release after a drag opens no dialog";
  // Emptied so that the next two checks can tell a rewritten file from an untouched one.
  std::filesystem::resize_file(path, 0);
  Gesture(Strip(page), Strip(page).GetMidiButton(), 1.5f, 0.0f);
  EXPECT_EQ(std::filesystem::file_size(path), 0u) << "a move of 2 or less is a click";
  EXPECT_EQ(mZenity->Runs().size(), 1u) << "a click opens the dialog";
  // Straight up, so a move against the axis has to count by its distance and not by its sign.
  Gesture(Strip(page), Strip(page).GetMidiButton(), 0.0f, -3.0f);
  // 22 bytes are what the two chunk headers take, 14 for the file and 8 for the track. More than
  // that means the track holds events.
  EXPECT_GT(std::filesystem::file_size(path), 22u) << "every drag writes the file anew";
}

TEST_F(ExportTest, SlicesAreNamedAfterTheSampleAndTheirOrderAndRenderedAtTheChosenQuality) {
  OpenPage& page = PageOf("Beat.wav", 800);
  // The file name counts from 1 and pads to two digits: orders 0, 8 and 99 give 01, 09 and 100.
  // Cuts every 800 frames make enough slices for order 99 to exist.
  SelectOrders(page, {0, 8, 99});
  const std::string folder = mHome + "/slices";
  std::filesystem::create_directories(folder);
  // Two answers for two clicks. Both name the same folder, so the second export has to replace the
  // files of the first.
  mZenity->Script({folder, folder});
  Click(Strip(page), Strip(page).GetSliceButton());
  ASSERT_TRUE(Rendered(Strip(page)));
  EXPECT_TRUE(Stages(page).empty()) << "a click export shows no drag stage";
  const std::string names[] = {"Beat Slice 01.wav", "Beat Slice 09.wav", "Beat Slice 100.wav"};
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    SCOPED_TRACE(name);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(First("soxi -b '" + path + "'"), "24");
    EXPECT_EQ(First("soxi -r '" + path + "'"), "44100");
    EXPECT_EQ(First("soxi -c '" + path + "'"), "1") << "a mono loop renders mono";
  }
  // Written to the settings while the page is open, so the next export has to read the quality
  // afresh.
  ExportButton::Private::SetQuality(Settings(), ExportButton::kSampleRateKey, 88200.0f);
  ExportButton::Private::SetQuality(Settings(), ExportButton::kBitDepthKey, std::uint32_t{32});
  Click(Strip(page), Strip(page).GetSliceButton());
  ASSERT_TRUE(Rendered(Strip(page)));
  Lines info = Output("sndfile-info '" + folder + "/Beat Slice 09.wav'");
  std::string all;
  for (const std::string& line : info) all += line + "\n";
  EXPECT_NE(all.find("Sample Rate : 88200"), std::string::npos) << all;
  // Format tag 3 is floating point: at 32 bits the samples are written as floats and not as
  // integers.
  EXPECT_NE(all.find(": 0x3 => WAVE_FORMAT_IEEE_FLOAT"), std::string::npos) << all;
}

TEST_F(ExportTest, ASliceJobLastsItsLengthInBeatsAtTheHostTempo) {
  OpenPage& page = QuarterPage();
  SelectOrders(page, {1});
  // Made directly instead of by a click, which leaves the jobs open to inspection without a
  // dialog.
  ExportRender& render = ExportButton::Private::CreateRender(Strip(page));
  render.AddSlices(page.GetSelection(), Wide(mHome + "/").GetView());
  ASSERT_EQ(render.GetJobs().GetSize(), 1u);
  const ExportRender::Job& job = render.GetJobs()[0];
  EXPECT_EQ(job.Get<0>(), Renderer::kJobNote);
  Vantor::Data::Dynamic& settings = *job.Get<2>();
  // In beats a second, not a minute: 2.0 is 120 BPM. The slice of 22050 frames lasts half a second
  // and so exactly 1 beat.
  EXPECT_DOUBLE_EQ(Setter<double>::Get(settings, Renderer::kRenderTempoKey, 0.0), 2.0);
  EXPECT_DOUBLE_EQ(Setter<double>::Get(settings, Renderer::kBeatsKey, 0.0), 1.0) << "22050 frames at 44100 Hz";
  EXPECT_TRUE(Setter<bool>::Get(settings, Renderer::kRenderTailKey, false));
  EXPECT_EQ(Narrow(job.Get<1>()), mHome + "/loop Slice 02.wav");
  Nodal::Network& network = render.GetRenderer().GetNetwork();
  // These are variables of the render's own network. The quality was never chosen here, so they
  // show what the defaults come to for a 44100 Hz loop.
  EXPECT_EQ(network.GetVariable(Nodal::Core::kPPQ, 0).GetInt(), 384);
  EXPECT_FLOAT_EQ(network.GetVariable(Nodal::Core::kSampleRate, 0.0f).GetFloat(), 44100.0f);
  EXPECT_EQ(network.GetVariable(Renderer::kBitDepth, 0).GetInt(), 24);
  EXPECT_EQ(Strip(page).GetLatestRender(), &render);
}

// The slice's number used to be taken for the extension of a sample named
// with a dot, so every slice went to one file "Beat.wav".
TEST_F(ExportTest, ADotInTheSampleNameKeepsTheSliceNumbers) {
  OpenPage& page = PageOf("Beat.v2.wav", 22050);
  // Two slices are needed to see the point: both names have to differ, and only the last ".wav"
  // may be taken off the sample's name.
  SelectOrders(page, {0, 1});
  ExportRender& render = ExportButton::Private::CreateRender(Strip(page));
  render.AddSlices(page.GetSelection(), Wide(mHome + "/").GetView());
  ASSERT_EQ(render.GetJobs().GetSize(), 2u);
  EXPECT_EQ(Narrow(render.GetJobs()[0].Get<1>()), mHome + "/Beat.v2 Slice 01.wav");
  EXPECT_EQ(Narrow(render.GetJobs()[1].Get<1>()), mHome + "/Beat.v2 Slice 02.wav");
}

// Slices without a key of their own, before the first user key, used to be
// rendered with note 255 and so came out silent.
TEST_F(ExportTest, AnUnkeyedSliceExportsItsAudio) {
  OpenPage& page = QuarterPage();
  Engine& engine = page.GetEngine();
  // One key in the middle of the map is enough: the slices before it are left with kNoKey, which
  // the assertion below makes sure of.
  engine.SetNote(*engine.GetSlices().slices[2].value.group, 70);
  Refresh(page);
  // A copy and not a reference, so order and key stay as they were before the export.
  const Engine::Slice first = engine.GetSlices().slices[0].value;
  ASSERT_EQ(first.key, Engine::Slice::kNoKey);
  SelectOrders(page, {first.order});
  const std::string folder = mHome + "/unkeyed";
  std::filesystem::create_directories(folder);
  mZenity->Script({folder});
  Click(Strip(page), Strip(page).GetSliceButton());
  ASSERT_TRUE(Rendered(Strip(page)));
  char name[32];
  // Built with the same two digit padding as the export uses.
  std::snprintf(name, sizeof name, "/loop Slice %02u.wav", first.order + 1u);
  EXPECT_GT(SoundingBytes(folder + name), 1000);
  EXPECT_EQ(engine.GetSlices().slices[0].value.key, Engine::Slice::kNoKey) << "the editor's engine keeps its keys";
}

// Past key 127 the automatic keys gave notes no renderer plays: the 69th
// slice on from the root key 60 used to render silence.
TEST_F(ExportTest, MoreSlicesThanKeysRenderInFurtherRenders) {
  // Noise, so that no slice is silent by nature. Cuts every 640 frames give 137 cuts and 138
  // slices, more than fit into one render.
  OpenPage& page = PageOf("Many.wav", 640, true);
  const unsigned int count = page.GetEngine().GetSlices().slices.GetSize();
  // If the batch ever grew past this count, one render would hold all the slices and the test
  // would show nothing.
  ASSERT_GT(count, ExportRender::kBatch);
  std::vector<unsigned int> orders;
  for (unsigned int order = 0; order < count; ++order) orders.push_back(order);
  SelectOrders(page, orders);
  const std::string folder = mHome + "/many";
  std::filesystem::create_directories(folder);
  mZenity->Script({folder});
  Click(Strip(page), Strip(page).GetSliceButton());
  ASSERT_TRUE(Rendered(Strip(page)));
  const ExportRender& render = *Strip(page).GetLatestRender();
  ASSERT_EQ(render.GetJobs().GetSize(), count);
  // The notes start again from 0 in the second render, so the last of 138 slices, order 137, plays
  // note 137 - kBatch there.
  EXPECT_EQ(Setter<std::uint8_t>::Get(*render.GetJobs()[count - 1].Get<2>(), Renderer::kNoteKey, 0),
            count - 1 - ExportRender::kBatch);
  // Keyed 100 and 200 from the root key before; 0 and 2 in their renders now.
  for (unsigned int order : {40u, 130u}) {
    // One slice from early on and one from near the end, each of which must have sound in its
    // file.
    char name[32];
    std::snprintf(name, sizeof name, "/Many Slice %02u.wav", order + 1);
    EXPECT_GT(SoundingBytes(folder + name), 100) << name;
  }
}

// The shell's minute calendar, of 365.25-day years, used to name this
// minute 2019-03-07-15-05, six hours off the user's clock.
TEST_F(ExportTest, TheDatedDragFolderIsTheMinuteInUTC) {
  // The first two lie 59 seconds apart in one minute and share a folder, so finding the folder
  // already there must not be an error. The others test the turn of a year and the last second of
  // a leap day.
  const struct {
    std::int64_t seconds;
    const char* folder;
  } cases[] = {{1551949500, "2019-03-07-09-05/"},
               {1551949559, "2019-03-07-09-05/"},
               {1451606400, "2016-01-01-00-00/"},
               {1709251199, "2024-02-29-23-59/"},
               {1735689600, "2025-01-01-00-00/"}};
  for (const auto& c : cases) {
    const std::string path = Narrow(ExportButton::MakeDragFolder(Wide(mExports).GetView(), c.seconds));
    EXPECT_EQ(path, mExports + c.folder);
    // The call makes the folder and does not just name it.
    EXPECT_TRUE(std::filesystem::is_directory(path));
  }
}


// A file that could not be written used to be exported and dragged all the
// same, without a word: a drag then dropped nothing, or an old file.
TEST_F(ExportTest, AnExportWhoseFileCannotBeWrittenSaysSoAndDragsNothing) {
  OpenPage& page = QuarterPage();
  // Below a plain file no folder can be made, whoever runs the test.
  const std::string blocked = mHome + "/plain";
  std::ofstream(blocked) << "x";
  mZenity->Script({blocked + "/notes.mid"});
  Click(Strip(page), Strip(page).GetMidiButton());
  // The text list is compared as a whole, so a second notice or another wording would fail too.
  EXPECT_EQ(Notices(Strip(page)), Lines{"The MIDI file could not be written"});

  Plexa::SetAudioExportFolder(ORV::global->GetProduct(), Wide(blocked + "/exports/").GetView());
  Gesture(Strip(page), Strip(page).GetLoopButton(), 3.0f, 0.0f);
  // Notices add up in the window, so the one from the MIDI export still comes first.
  EXPECT_EQ(Notices(Strip(page)),
            (Lines{"The MIDI file could not be written", "The drag-drop render folder could not be written"}));
  EXPECT_TRUE(Stages(page).empty()) << "no render began";
}

TEST_F(ExportTest, ADragOfTheLoopMakesItsEmptyFileThenRendersIt) {
  OpenPage& page = QuarterPage();
  // A fixed time makes the folder's name known in advance and puts the second drag into the same
  // minute.
  Strip(page).SetClock([]() noexcept -> std::int64_t { return 1551949500; });
  Gesture(Strip(page), Strip(page).GetLoopButton(), 3.0f, 0.0f);
  const std::string path = mExports + "2019-03-07-09-05/Kerf.wav";
  // Before the render's second pass the file is still the empty one.
  const bool played = Strip(page).GetLatestRender()->GetRenderer().GetProgress() >= 1.0f;
  ASSERT_TRUE(std::filesystem::exists(path));
  // The render may already have got ahead during the gesture, in which case the file need not be
  // empty any more. The stage check below allows for the same.
  if (!played) {
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
  }
  const Lines rendering = Stages(page);
  EXPECT_TRUE(rendering == Lines{"Rendering, hold mouse button..."} || (played && rendering == Lines{"Files ready for drag-drop"}))
      << rendering.size();
  ASSERT_TRUE(Rendered(Strip(page)));
  // Both stood in the list at once.
  EXPECT_EQ(Stages(page), Lines{"Files ready for drag-drop"}) << "the last stage in place of the first";
  // All four slices of 22050 frames. The same count after the second drag shows that the file was
  // replaced and not added to.
  EXPECT_EQ(First("soxi -s '" + path + "'"), "88200");
  EXPECT_TRUE(mZenity->Runs().empty()) << "the release after the drag exports nothing more";
  // A second drag in the same minute: the same folder, the file made anew.
  Gesture(Strip(page), Strip(page).GetLoopButton(), 0.0f, 3.0f);
  ASSERT_TRUE(Rendered(Strip(page)));
  // Counts everything in the export folder: a second dated folder, or a file left beside the
  // first, would make it 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(mExports), std::filesystem::directory_iterator()), 1);
  EXPECT_EQ(First("soxi -s '" + path + "'"), "88200");
}

/// Another program's window under the pointer: writes down the paths
/// dropped on it and whether each file existed then.
class DropRecorder final : public GLX::Object {
 public:
  DropRecorder() {
    EnableMouse(true, true);
    // Fits the window in both directions, so the drop lands on it wherever the pointer lets go.
    SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  }
  bool OnDropExternal(const Vantor::Object& data) override {
    using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
    // A drop of files carries a list of wide paths. Anything else is turned down with false and
    // leaves no record.
    const auto* dropped = dynamic_cast<const Paths*>(&data);
    if (!dropped) return false;
    for (const Vantor::WString& path : dropped->GetValue()) {
      paths.push_back(Narrow(path));
      // Asked at the moment of the drop, because the test looks only later, when the render may
      // have made the file in the meantime. The path is stored first, since back() reads it.
      existed.push_back(std::filesystem::exists(paths.back()));
    }
    return true;
  }

  std::vector<std::string> paths;
  std::vector<bool> existed;
};

/// The toolkit window's X id.
unsigned long XWindowOf(GLX::Core::Window& window) {
  // Reaches below the toolkit to the Linux view, because xdotool knows windows by their X id only.
  return static_cast<Vantor::System::Linux::View*>(window.GetPlatformWindow().GetSystemWindow())->GetXWindow();
}

/// Where object lies in its window.
GLX::Point WindowPoint(const GLX::Core::Object& object) {
  GLX::Point point{0, 0};
  // The topmost object's parent is a shared null instance and not a null pointer, so the walk has
  // to stop at that address.
  for (const GLX::Core::Object* at = &object; at != Vantor::Detail::NullInstance<GLX::Core::Object>::instance;
       at = &at->GetParent()) {
    point.x += at->GetPosition().x;
    point.y += at->GetPosition().y;
  }
  return point;
}

TEST_F(ExportTest, ALoopDraggedOutWithThePointerDropsItsFileOnAnotherWindow) {
  // The pointer is moved by a real tool here, so the test is skipped where that tool is not
  // installed.
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xdotool";
  OpenPage& page = QuarterPage();
  GLX::Window& source = static_cast<GLX::Window&>(Editor(0));
  page.SetParent(source.GetForeground());
  page.SetRect({0, 0, kPageWidth, kPageHeight});
  // The window goes after the page's engine: the page leaves it first.
  const std::unique_ptr<OpenPage, void (*)(OpenPage*)> placed(&page, [](OpenPage* held) { held->Detach(); });
  // The other program: a second editor window beside the first, taking drops.
  StartHost({300, 200});
  OpenEditor(1);
  GLX::Window& target = static_cast<GLX::Window&>(Editor(1));
  const Vantor::Reference<DropRecorder> recorder(*new (Vantor::Heap{}) DropRecorder());
  recorder->SetParent(target.GetForeground());
  const std::string targetID = std::to_string(XWindowOf(target));
  // Moved aside so that the pointer really leaves the first window on its way to the second.
  ORV::Testing::RunTool("xdotool windowmove " + targetID + " 950 100");
  // The aim is taken from the button's place and size, which are there only after a layout.
  ASSERT_TRUE(FrameUntil([&] { return Strip(page).GetLoopButton().GetSize().width > 0; }));
  // Taken before the drag and once more after it, since the minute may change in between. The
  // dropped path may carry either.
  const std::string minute = First("date -u +%Y-%m-%d-%H-%M");
  const GLX::Point at = WindowPoint(Strip(page).GetLoopButton());
  const GLX::Size size = Strip(page).GetLoopButton().GetSize();
  const std::string x = std::to_string(static_cast<int>(at.x + size.width / 2));
  const std::string y = std::to_string(static_cast<int>(at.y + size.height / 2));
  const std::string sourceID = std::to_string(XWindowOf(source));
  // Press, move past the threshold, carry the pointer over and let go.
  const std::string script = "xdotool mousemove --sync --window " + sourceID + " " + x + " " + y +
                             " sleep 0.3 mousedown 1 sleep 0.3 mousemove_relative --sync 6 0 sleep 0.5"
                             " mousemove --window " +
                             targetID + " 150 100 sleep 0.3 mousemove_relative 2 2 sleep 0.3 mouseup 1";
  std::vector<std::string> arguments;
  std::istringstream words(script);
  for (std::string word; words >> word;) arguments.push_back(word);
  std::vector<char*> argv;
  // The pointers lead into the strings of arguments, so they are gathered only once that list is
  // complete. Adding a string later could move the others and leave the pointers behind.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t tool = -1;
  // Started without waiting for it: both windows have to go on handling X events while the tool
  // moves the pointer, and a blocking call would stall the drag.
  ASSERT_EQ(posix_spawnp(&tool, "xdotool", nullptr, nullptr, argv.data(), environ), 0);
  int status = -1;
  bool exited = false;
  const bool ended = FrameUntil([&] {
    // Polls without blocking. Once the tool has been reaped it must not be waited for again, hence
    // the test of exited first.
    exited = exited || waitpid(tool, &status, WNOHANG) == tool;
    // Waits for both, as the tool can end before the drop has been delivered to the other window.
    return exited && !recorder->paths.empty();
  });
  // If time ran out the tool may still hold the mouse button down, so it is killed and then reaped
  // before the test can end.
  if (!exited) kill(tool, SIGKILL), waitpid(tool, &status, 0);
  ASSERT_TRUE(ended) << "no drop reached the other window";
  const std::string later = First("date -u +%Y-%m-%d-%H-%M");
  ASSERT_EQ(recorder->paths.size(), 1u);
  const std::string& dropped = recorder->paths[0];
  EXPECT_TRUE(dropped == mExports + minute + "/Kerf.wav" || dropped == mExports + later + "/Kerf.wav") << dropped;
  EXPECT_TRUE(recorder->existed[0]);
  ASSERT_TRUE(Rendered(Strip(page)));
  EXPECT_EQ(Stages(page), Lines{"Files ready for drag-drop"});
  EXPECT_EQ(First("soxi -s '" + dropped + "'"), "88200") << "4 beats at 2 beats a second";
  std::string info;
  // Joined into one text, so the search does not depend on the line the chunk is listed in and a
  // failure prints everything.
  for (const std::string& line : Output("sndfile-info '" + dropped + "'")) info += line + "\n";
  EXPECT_NE(info.find("acid"), std::string::npos) << "the loop file carries its beats\n" << info;
  EXPECT_TRUE(mZenity->Runs().empty()) << "the release exports nothing more";
}

}  // namespace
}  // namespace Kerf::Editor::Testing
