/*
 * Checks what a sample display does with clicks, drops, menu commands and its load dialog, by
 * calling the handlers directly and then looking at the display's view mode and at the messages
 * its parent heard. Show brings the display into a known state through style, encoded view state,
 * sample and layout, in that order. The parent's answer, take, matters because a refused message
 * can lead the display to send another. The view mode combines a channel choice, 0 for left, 1 for
 * right and 2 for both, with 0x80 for the spectrogram.
 */
#include "audio/dsp/SampleDisplay.h"

#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/dsp/SampleRef.h"
#include "audio/dsp/tests/SampleDisplayFixture.h"

#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/Animation.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/ContextMenu.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/system/tests/ScriptedProgram.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace DSP {
namespace {

using namespace Vantor::GLX;
using Testing::SampleDisplayTest;
using Vantor::Key32;
using Vantor::Reference;

// The size is passed along, so the conversion does not rely on a terminating zero.
std::wstring Str(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

/// A display style whose rows may show spectrograms when asked.
Reference<Style> MakeDisplayStyle(bool spectrogram) {
  Reference<Style> root(new (Vantor::Heap{}) Style(1.0f, Key32("display")));
  // Stores a new style in parent under its id and returns the child, so that calls can be nested
  // to go a level deeper. The result outlives the local reference because the parent holds on to
  // the child.
  const auto add = [](Style& parent, Key32 id) -> Style& {
    Reference<Vantor::Object> child(new (Vantor::Heap{}) Style(1.0f, id));
    parent.OnStoreObject(Vantor::Address::Of<Style>(id), child);
    return static_cast<Style&>(*child);
  };
  Style& waveform = add(add(*root, SampleDisplay::kContent), WaveformDisplay::kID);
  if (spectrogram) add(waveform, Key32("spectrogram"));
  return root;
}

/// Markers of a fixed trim that write down the commands they get.
class TestMarkers final : public SampleDisplay::Markers {
 public:
  // The overridden commands put a word and a space into log, so that one string shows both which
  // commands ran and in what order.
  explicit TestMarkers(SampleDisplay::Range trim) : trim(trim) {}
  SampleDisplay::Range GetTrim() const override { return trim; }
  void ZoomToTrim() override { log += "zoom "; }
  void ResetTrim() override { log += "reset "; }
  void ApplyTrim() override { log += "apply "; }
  SampleDisplay::Range trim;
  std::string log;
};

class SampleDisplayInputTest : public SampleDisplayTest {
 protected:
  // The menu is closed first, while the display it was opened for still exists, and the display is
  // let go before the style and the sample it uses.
  void TearDown() override {
    CloseContextMenu();
    display = nullptr;
    style = nullptr;
    sample = nullptr;
    SampleDisplayTest::TearDown();
  }

  void Show(unsigned int channels, std::uint8_t mode, bool spectrogramStyle, const wchar_t* name = L"/loops/a.wav") {
    sample = MakeSample(name, channels, 20000).Get();
    style = MakeDisplayStyle(spectrogramStyle).Get();
    display->SetStyle(*style);
    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    // The mode goes in as part of an encoded view state, with offset 0 and a width of 20000, the
    // full length of the sample. It is decoded before SetSample, so the tests also rely on the
    // display keeping the mode when the sample arrives.
    SampleViewState{0.0f, 20000.0f, mode}.Encode(encoder);
    Vantor::Data::Decoder decoder(bytes);
    display->Decode(decoder);
    display->SetSample(*sample, {0, SampleDisplay::kWhole});
    Layout();
  }

  /// The entries of the open context menu: texts, "-" for separators, a
  /// "*" after a ticked option and a "~" after a disabled entry.
  static std::vector<std::wstring> MenuEntries() {
    std::vector<std::wstring> entries;
    if (!ContextMenu::st_self) return entries;
    Core::Object& content = ContextMenu::st_self->GetContent();
    // The last child is the topmost entry, so going back through the siblings lists the menu from
    // top to bottom.
    for (Core::Object* at = content.GetLast(); at; at = at->GetPrevious()) {
      Object& entry = static_cast<Object&>(*at);
      std::wstring text = Str(GetText(entry, Key32()));
      // A separator is known by its lack of text. The marks come afterwards, so a ticked entry
      // reads "Both*" and a disabled one "Reset Trim~", and a caller has to compare with the marks
      // included.
      if (text.empty()) text = L"-";
      if (entry.CheckState(kSelected)) text += L"*";
      if (entry.CheckState(kDisabled)) text += L"~";
      entries.push_back(text);
    }
    return entries;
  }
  // Needs an open menu with at least one entry, unlike MenuEntries, which gives an empty list when
  // there is no menu. A text that is not found is recorded as a failure, and the topmost entry is
  // returned so that the caller still has an object to click.
  static Object& MenuEntry(const std::wstring& text) {
    Core::Object& content = ContextMenu::st_self->GetContent();
    for (Core::Object* at = content.GetLast(); at; at = at->GetPrevious())
      if (Str(GetText(static_cast<Object&>(*at), Key32())) == text) return static_cast<Object&>(*at);
    ADD_FAILURE() << "no entry";
    return static_cast<Object&>(*content.GetLast());
  }

  Reference<Sample, false> sample;
  Reference<Style, false> style;
};

TEST_F(SampleDisplayInputTest, TheChannelButtonCyclesLeftRightBothAndKeepsTheForm) {
  Show(2, 0x80, true);
  std::vector<unsigned int> modes;
  for (int i = 0; i < 4; ++i) {
    display->GetChannelButton().OnMouseClick(0);
    modes.push_back(display->GetViewMode());
  }
  // The channel runs through 0, 1, 2 and back to 0 while 0x80 stays set, so the fourth click
  // repeats the result of the first.
  EXPECT_EQ(modes, (std::vector<unsigned int>{0x81, 0x82, 0x80, 0x81}));
  EXPECT_EQ(Heard(MsgID::kMouseDown), 0u) << "the display takes the click";
}

TEST_F(SampleDisplayInputTest, AChannelButtonClickOnAMonoSampleIsSwallowed) {
  Show(1, 0, false);
  // The button is put into the overlay by hand, which gives its click a way up. The mode must stay
  // at 0, as there is no second channel to go to, and the parent must not hear the press either.
  display->GetChannelButton().SetParent(display->GetOverlay());
  display->GetChannelButton().OnMouseClick(0);
  EXPECT_EQ(display->GetViewMode(), 0);
  EXPECT_EQ(Heard(MsgID::kMouseDown), 0u);
}

TEST_F(SampleDisplayInputTest, AContentClickSendsThePositionFirstAndTheClickOnlyWhenNobodyTookIt) {
  Show(1, 0, false);
  // The parent takes what it hears by default, so the position message ends the matter. Once take
  // is false that message is refused and ContentClickMsg follows it; heard keeps the order of
  // sending.
  display->GetRow(0).OnMouseClick(0);
  EXPECT_EQ(heard, (std::vector<unsigned int>{PositionMsg::kID.GetValue()}));
  heard.clear();
  take = false;
  display->GetRow(0).OnMouseClick(0);
  EXPECT_EQ(heard, (std::vector<unsigned int>{PositionMsg::kID.GetValue(), ContentClickMsg::kID.GetValue()}));
}

/// A dragged object whose payload names type and holds object.
Reference<Object> MakeDragged(unsigned int type, Vantor::Object& object) {
  using Payload = Vantor::ObjectOf<Vantor::Tuple<Key32, Reference<Vantor::Object>>>;
  // The type and the object are separate arguments so that a test can name one class and hold
  // another. For a truthful payload the caller passes the type index of the object's own class.
  Reference<Object> dragged(new (Vantor::Heap{}) Object());
  Reference<Payload> payload(new (Vantor::Heap{}) Payload());
  payload->GetValue().Get<0>() = Key32(type);
  payload->GetValue().Get<1>() = object;
  Vantor::Data::Detail::Setter<Payload>::Set(*dragged, Key32(), *payload);
  return dragged;
}

TEST_F(SampleDisplayInputTest, ADropOfSampleReferencesSendsTheFirstSampleOnly) {
  Show(1, 0, false);
  const auto first = MakeSample(L"first.wav", 1, 100), second = MakeSample(L"second.wav", 1, 100);
  Reference<SampleRefs> refs(new (Vantor::Heap{}) SampleRefs());
  refs->Append(SampleRef{first});
  refs->Append(SampleRef{second});
  const Reference<Object> dragged = MakeDragged(Vantor::RunTimeTypeIndex<SampleRefs>::value, *refs);
  EXPECT_TRUE(display->OnDragOver(*dragged));
  display->OnDragDrop(*dragged);
  EXPECT_EQ(heard, (std::vector<unsigned int>{SampleMsg::kID.GetValue()}));
  // The message is a clone kept by the parent, yet the address matches: it refers to the dropped
  // sample itself and not to a copy of it.
  EXPECT_EQ(&static_cast<SampleMsg&>(*last).GetSample(), first.Get());
}

/// Whether the display takes a drop of dragged.
bool TakesDrop(SampleDisplay& display, Object& dragged) {
  // Goes through Send instead of calling OnDragDrop, since the question is whether the message was
  // taken, and the return value of Send tells that.
  Event msg(MsgID::kDragDrop);
  Vantor::Data::Detail::Setter<Object>::Set(msg, Vantor::GLX::Property::kDragSource, dragged);
  return display.Send(msg, display);
}

TEST_F(SampleDisplayInputTest, DropsOfAnythingElseAreLeftToTheViewPort) {
  Show(1, 0, false);
  Reference<SampleRefs> empty(new (Vantor::Heap{}) SampleRefs());
  using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
  Reference<Paths> paths(new (Vantor::Heap{}) Paths());
  paths->Append(Vantor::WString(L"/a.wav"));
  struct Case {
    const char* name;
    Reference<Object> dragged;
    bool over;
  };
  // Accepting the hover and taking the drop are separate decisions. An empty SampleRefs has the
  // right type, so OnDragOver agrees, but there is no first sample to send and the drop stays
  // untaken.
  const Case cases[] = {
      {"an empty list is accepted but drops nothing", MakeDragged(Vantor::RunTimeTypeIndex<SampleRefs>::value, *empty),
       true},
      {"a list of paths", MakeDragged(Vantor::RunTimeTypeIndex<Paths>::value, *paths), false},
      // A payload naming one type and holding another must not be read as the first.
      {"a mislabelled payload", MakeDragged(Vantor::RunTimeTypeIndex<SampleRefs>::value, *paths), false},
      {"no payload", Reference<Object>(new (Vantor::Heap{}) Object()), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    heard.clear();
    // The parent refuses what it hears, so that a true answer from TakesDrop could not be the
    // parent's doing.
    take = false;
    EXPECT_EQ(display->OnDragOver(*test.dragged), test.over);
    EXPECT_FALSE(TakesDrop(*display, *test.dragged));
    EXPECT_EQ(Heard(SampleMsg::kID), 0u);
  }
}

TEST_F(SampleDisplayInputTest, TheContextMenuOffersWhatTheSampleAndStyleAllow) {
  struct Case {
    const char* name;
    unsigned int channels;
    std::uint8_t mode;
    bool spectrogramStyle;
    std::vector<std::wstring> entries;
  };
  // The channel entries need a second channel and the spectrogram entry needs the sub-style, and
  // each group brings its own separator. The ticks follow the mode: 1 marks Right, while 0x82
  // marks both Both and Spectrogram.
  const Case cases[] = {
      {"mono", 1, 0, false, {L"Open Sample"}},
      {"stereo right", 2, 1, false, {L"Open Sample", L"-", L"Left", L"Right*", L"Both"}},
      {"stereo both as spectrograms",
       2,
       0x82,
       true,
       {L"Open Sample", L"-", L"Left", L"Right", L"Both*", L"-", L"Spectrogram*"}},
      {"mono that may be a spectrogram", 1, 0, true, {L"Open Sample", L"-", L"Spectrogram"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Show(test.channels, test.mode, test.spectrogramStyle);
    display->GetRow(0).OnMouseClick(1);
    EXPECT_EQ(MenuEntries(), test.entries);
    // The list of heard messages is not emptied between the cases, so this covers the right clicks
    // made so far: none of them may be reported as a content click.
    EXPECT_EQ(Heard(ContentClickMsg::kID), 0u);
  }
}

TEST_F(SampleDisplayInputTest, MarkersAddTheTrimCommandsEnabledOnlyForAPartialTrim) {
  Show(1, 0, false);
  // The sample made by Show has 20000 frames, so this trim covers it completely and leaves nothing
  // to reset or apply. Those two commands are then disabled, while the zoom commands stay
  // available.
  const Reference<TestMarkers> whole(new (Vantor::Heap{}) TestMarkers({0, 20000}));
  const Reference<TestMarkers> part(new (Vantor::Heap{}) TestMarkers({100, 5000}));
  display->ShowContextMenu(whole.Get());
  EXPECT_EQ(MenuEntries(), (std::vector<std::wstring>{L"Open Sample", L"-", L"Zoom To Trim", L"Zoom Out", L"-",
                                                      L"Reset Trim~", L"Apply Trim~"}));
  display->ShowContextMenu(part.Get());
  EXPECT_EQ(MenuEntries(), (std::vector<std::wstring>{L"Open Sample", L"-", L"Zoom To Trim", L"Zoom Out", L"-",
                                                      L"Reset Trim", L"Apply Trim"}));
  for (const wchar_t* command : {L"Zoom To Trim", L"Reset Trim", L"Apply Trim"}) {
    // The menu is opened anew for each command, so that finding an entry does not depend on what
    // the click before did to the menu.
    display->ShowContextMenu(part.Get());
    MenuEntry(command).OnMouseClick(0);
  }
  EXPECT_EQ(part->log, "zoom reset apply ");

  display->ShowContextMenu(part.Get());
  // This command acts on the display and not on the markers, so its effect is looked for as an
  // animation stored on the display under "x".
  MenuEntry(L"Zoom Out").OnMouseClick(0);
  EXPECT_NE(Vantor::Data::Detail::Setter<Animation>::Get(*display, Key32("x")), nullptr) << "a zoom runs on x";
  const auto other = MakeSample(L"b.wav", 1, 1000);
  display->SetSample(*other, {0, SampleDisplay::kWhole});
  EXPECT_EQ(Vantor::Data::Detail::Setter<Animation>::Get(*display, Key32("x")), nullptr) << "a new sample stops it";
}

TEST_F(SampleDisplayInputTest, TheChannelButtonTakesASubStylePerChannelAndTheWholeStyleForBoth) {
  style = MakeDisplayStyle(false).Get();
  Reference<Vantor::Object> channel(new (Vantor::Heap{}) Style(1.0f, SampleDisplay::kChannel));
  style->OnStoreObject(Vantor::Address::Of<Style>(SampleDisplay::kChannel), channel);
  Reference<Vantor::Object> first(new (Vantor::Heap{}) Style(1.0f, Key32("left")));
  // The channel style gets a sub-style for left and none for right. The display starts at left, so
  // the passes below read the stored sub-style, then the empty one used for right, and at last the
  // channel style itself for both.
  static_cast<Style&>(*channel).OnStoreObject(Vantor::Address::Of<Style>(Key32("left")), first);
  display->SetStyle(*style);
  sample = MakeSample(L"a.wav", 2, 20000).Get();
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  std::vector<const Style*> styles;
  for (int i = 0; i < 3; ++i) {
    // The button's style is settled by the update, so the layout has to run before it is read. The
    // click then moves on to the channel of the next pass.
    Layout();
    styles.push_back(&display->GetChannelButton().GetBaseStyle());
    display->GetChannelButton().OnMouseClick(0);
  }
  EXPECT_EQ(styles[0], first.Get());
  EXPECT_NE(styles[1], first.Get());
  EXPECT_NE(styles[1], Vantor::Detail::NullInstance<Style>::instance) << "a missing second sub-style is an empty one";
  EXPECT_EQ(styles[2], channel.Get());
}

TEST_F(SampleDisplayInputTest, ChoosingRightFromASpectrogramShowsTheRightWaveform) {
  Show(2, 0x82, true);
  display->GetRow(0).OnMouseClick(1);
  MenuEntry(L"Right").OnMouseClick(0);
  // Choosing a channel in the menu drops the spectrogram, so 0x82 becomes 1 and not 0x81. The
  // channel button behaves differently and keeps 0x80.
  EXPECT_EQ(display->GetViewMode(), 1);
  Layout();
  EXPECT_FALSE(display->GetRow(0).ShowsSpectrogram());
  // Aquire has to give the same waveform for the same sample and channel, so comparing addresses
  // tells which channel the row shows.
  EXPECT_EQ(&display->GetRow(0).GetContent(), Waveform::Aquire(*sample, 1).Get());

  display->GetRow(0).OnMouseClick(1);
  MenuEntry(L"Spectrogram").OnMouseClick(0);
  EXPECT_EQ(display->GetViewMode(), 0x81) << "the form changes, the channel stays";
}

// "Load Sample": zenity is a script first on PATH that logs its arguments
// and prints the next line of its answers ("exit N" exits with N instead).

class LoadSampleTest : public SampleDisplayInputTest {
 protected:
  void SetUp() override {
    // The base prepares the folder that Native points into, so the script can be put there only
    // afterwards. TearDown goes the other way round.
    SampleDisplayInputTest::SetUp();
    zenity = std::make_unique<Vantor::System::Testing::ScriptedProgram>(Native("stub"), "zenity");
  }
  void TearDown() override {
    zenity.reset();
    SampleDisplayInputTest::TearDown();
  }
  void Answer(const std::string& line) const { zenity->Script({line}); }
  /// Every argument of every run, a line each.
  std::string Log() const {
    std::string log;
    for (const auto& run : zenity->Runs())
      for (const std::string& argument : run) log += argument + "\n";
    return log;
  }

  std::unique_ptr<Vantor::System::Testing::ScriptedProgram> zenity;
};

TEST_F(LoadSampleTest, ADoubleClickLoadsTheChosenFileAndSendsItWithoutAClick) {
  int status = 0;
  // The recording has a rate of 48000 while MakeSample uses 44100 by default, so the rate checked
  // below shows that the sample sent came from this file.
  Run("sox -n -r 48000 -c 1 -b 16 '" + Native("take.wav") + "' synth 0.1 sine 440 2>&1", &status);
  ASSERT_EQ(status, 0);
  // The folder is created but no a.wav is put into it: the shown sample is made in memory, and its
  // name is there to give the dialog a folder to open in.
  std::filesystem::create_directories(Native("loops"));
  const Vantor::WString name = Path("loops/a.wav");
  Show(1, 0, false, std::wstring(name.GetData(), name.GetSize()).c_str());
  Answer(Native("take.wav"));
  // The argument 2 makes this a double click, as 0 makes a plain click and 1 a right one.
  display->GetRow(0).OnMouseClick(2);
  EXPECT_NE(Log().find("Load Sample"), std::string::npos) << Log();
  EXPECT_NE(Log().find("--filename=" + Native("loops/")), std::string::npos)
      << "opens in the sample's folder: " << Log();
  // The complete list is compared, since a double click must not send the PositionMsg or
  // ContentClickMsg of a plain one. Being fatal, the check also protects the cast of last that
  // follows.
  ASSERT_EQ(heard, (std::vector<unsigned int>{SampleMsg::kID.GetValue()}));
  Sample& loaded = static_cast<SampleMsg&>(*last).GetSample();
  EXPECT_EQ(Str(loaded.GetName()), Str(Path("take.wav")));
  EXPECT_EQ(loaded.GetRate(), 48000.0f);
  EXPECT_EQ(&display->GetSample(), sample.Get()) << "the owner decides what shows";
}

TEST_F(LoadSampleTest, ACancelOrAFileThatDoesNotLoadSendsNothing) {
  std::ofstream(Native("noise.wav")) << "not audio";
  Show(1, 0, false);
  // The first answer ends the dialog with status 1 and no path, the second names a file that
  // exists but holds no audio. Both have to end without a SampleMsg.
  for (const std::string& answer : {std::string("exit 1"), Native("noise.wav")}) {
    SCOPED_TRACE(answer);
    heard.clear();
    Answer(answer);
    display->GetRow(0).OnMouseClick(2);
    EXPECT_FALSE(Log().empty()) << "the dialog ran";
    EXPECT_EQ(Heard(SampleMsg::kID), 0u);
  }
}

}  // namespace
}  // namespace DSP
