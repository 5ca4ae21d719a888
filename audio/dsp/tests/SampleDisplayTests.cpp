/*
 * Drives a SampleDisplay by setting samples, decoding saved view states and passing styles, then
 * reads back its view, rows, grid, notice and labels. A state is two floats and a mode byte,
 * decoded through the display and held until a sample can take it. Layout stands between most
 * changes and their checks, since the view, rows and texts catch up there; tests that leave it out
 * check what must hold before the next frame. Messages the display sends are read from what the
 * fixture heard last.
 */
#include "audio/dsp/SampleDisplay.h"

#include "audio/dsp/NameDisplay.h"
#include "audio/dsp/SampleDisplayMessages.h"
#include "audio/dsp/tests/SampleDisplayFixture.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/render/tests/CommandOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace DSP {
namespace {

using namespace Vantor::GLX;
using Testing::SampleDisplayTest;
using Vantor::Key32;
using Vantor::Reference;

std::wstring Str(const Vantor::WString& text) { return std::wstring(text.GetData(), text.GetSize()); }

Vantor::Array<unsigned char> StateBytes(const SampleViewState& state) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  state.Encode(encoder);
  return bytes;
}

void DecodeInto(SampleDisplay& display, const Vantor::Array<unsigned char>& bytes) {
  Vantor::Data::Decoder decoder(bytes);
  display.Decode(decoder);
}

Vantor::Array<unsigned char> Encoded(const SampleDisplay& display) {
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  display.Encode(encoder);
  return bytes;
}

// GetRow and GetChannelButton return an object whether or not it is in use, so the tests tell a
// shown one by its parent.
bool IsChildOf(const Core::Object& child, const Core::Object& parent) { return &child.GetParent() == &parent; }

TEST_F(SampleDisplayTest, TheSameSampleAndRangeChangeNothingANewRangeBoundsTheRows) {
  const auto sample = MakeSample(L"a.wav", 1, 20000);
  EXPECT_TRUE(display->SetSample(*sample, {0, SampleDisplay::kWhole}));
  EXPECT_FALSE(display->SetSample(*sample, {0, SampleDisplay::kWhole}));
  EXPECT_TRUE(display->SetSample(*sample, {100, 5000}));
  EXPECT_EQ(display->GetRange(), (SampleDisplay::Range{100, 5000}));
  const auto bounds = GetBounds(display->GetContentObject().GetRows(), Key32());
  EXPECT_EQ(bounds.first, (Size{0, 0}));
  // The width limit is the range's second number, 5000, neither the sample's 20000 frames nor 5000
  // - 100 = 4900. The height has practically no limit here.
  EXPECT_EQ(bounds.second, (Size{5000, 1e9f}));
}

TEST_F(SampleDisplayTest, ADecodedViewWaitsForTheStereoSampleAndShowsBothChannels) {
  for (const bool updatedBetween : {false, true}) {
    SCOPED_TRACE(updatedBetween ? "a frame between" : "at once");
    // Each pass must start without a sample, or the state would be decoded against the stereo
    // sample of the pass before.
    display->ClearSample();
    DecodeInto(*display, StateBytes({1000.0f, 5000.0f, 2}));
    // Before, a frame before the sample came applied the view to the null
    // sample and the stereo one opened zoomed out.
    if (updatedBetween) Layout();
    const auto sample = MakeSample(L"stereo.wav", 2, 20000);
    display->SetSample(*sample, {0, SampleDisplay::kWhole});
    Layout();
    const ViewPort::View& view = display->GetView();
    EXPECT_EQ(view.GetOffset().x, 1000.0f);
    EXPECT_EQ(view.GetViewRange().width, 5000.0f);
    EXPECT_EQ(view.GetViewRange().height, 4.0f);
    EXPECT_TRUE(IsChildOf(display->GetRow(1), display->GetContentObject().GetRows()));
    EXPECT_TRUE(IsChildOf(display->GetChannelButton(), display->GetOverlay()));
    EXPECT_EQ(display->GetViewMode(), 2);
  }
}

TEST_F(SampleDisplayTest, ANewSampleOpensZoomedOutAndKeepsItsViewAcrossUpdates) {
  const auto sample = MakeSample(L"a.wav", 1, 20000);
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  Layout();
  EXPECT_EQ(display->GetView().GetOffset().x, 0.0f);
  EXPECT_EQ(display->GetView().GetViewRange().width, 20000.0f);
  // A view unlike the zoomed-out one is set first, so an Update that opened the sample afresh
  // would show as 0 and 20000.
  display->GetView().SetView({300, 0}, {1000, 2});
  display->Update();
  Layout();
  EXPECT_EQ(display->GetView().GetOffset().x, 300.0f);
  EXPECT_EQ(display->GetView().GetViewRange().width, 1000.0f);
}

TEST_F(SampleDisplayTest, TheRowsAndHeightFollowChannelsAndForm) {
  struct Case {
    const char* name;
    unsigned int channels;
    std::uint8_t mode;
    float height;
    bool secondRow, button;
  };
  // The low bits of the mode choose left (0), right (1) or both (2), and 0x80 asks for
  // spectrograms. A waveform row is 2 high and a spectrogram row 1, so 0x82 on stereo gives 2 rows
  // x 1 = 2, while mode 2 on mono still gives one row of 2. The button follows the channel count,
  // not the rows: stereo showing left alone has it.
  const Case cases[] = {
      {"mono asking for both", 1, 2, 2.0f, false, false},
      {"stereo left", 2, 0, 2.0f, false, true},
      {"stereo right", 2, 1, 2.0f, false, true},
      {"stereo both", 2, 2, 4.0f, true, true},
      {"stereo both as spectrograms", 2, 0x82, 2.0f, true, true},
      {"mono spectrogram", 1, 0x80, 1.0f, false, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const auto sample = MakeSample(L"a.wav", test.channels, 20000);
    DecodeInto(*display, StateBytes({0.0f, 20000.0f, test.mode}));
    display->SetSample(*sample, {0, SampleDisplay::kWhole});
    Layout();
    EXPECT_EQ(display->GetView().GetViewRange().height, test.height);
    EXPECT_EQ(IsChildOf(display->GetRow(1), display->GetContentObject().GetRows()), test.secondRow);
    EXPECT_EQ(IsChildOf(display->GetChannelButton(), display->GetOverlay()), test.button);
    EXPECT_EQ(display->GetRow(0).ShowsSpectrogram(), (test.mode & 0x80) != 0);
  }
}

TEST_F(SampleDisplayTest, TheRightChannelAloneShowsInTheFirstRow) {
  const auto sample = MakeSample(L"a.wav", 2, 20000);
  DecodeInto(*display, StateBytes({0.0f, 20000.0f, 1}));
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  Layout();
  // Comparing addresses works because Aquire hands out the waveform the row already holds for this
  // sample and channel.
  EXPECT_EQ(&display->GetRow(0).GetContent(), Waveform::Aquire(*sample, 1).Get());
}

/// The floats and the byte as Python's struct module reads them.
std::string UnpackedByPython(const std::string& folder, const Vantor::Array<unsigned char>& bytes) {
  const std::string file = folder + "/state";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Python opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
  // '<ffB' means little-endian without padding, 4 + 4 + 1 = 9 bytes, and unpack raises an error at
  // any other length. This checks the byte layout independently of the display's own Decoder.
  const std::string command =
      "python3 -c \"import struct,sys; print(struct.unpack('<ffB', open(sys.argv[1], "
      "'rb').read()))\" '" +
      file + "'";
  return Vantor::GLX::Testing::CommandOutput(command);
}

TEST_F(SampleDisplayTest, AMissingSampleEncodesNoViewButItsMode) {
  DecodeInto(*display, StateBytes({1000.0f, 5000.0f, 1}));
  const auto missing = Retrieve("Drums/Loop 1.wav");
  ASSERT_TRUE(missing->IsMissing());
  display->SetSample(*missing, {0, SampleDisplay::kWhole});
  Layout();
  const Vantor::Array<unsigned char> bytes = Encoded(*display);
  ASSERT_EQ(bytes.GetSize(), SampleViewState::kSize);
  // A missing sample gets offset 0 and width 1e9 in place of the decoded 1000 and 5000; only the
  // mode 1 survives.
  EXPECT_EQ(UnpackedByPython(Native(""), bytes), "(0.0, 1000000000.0, 1)\n");
}

TEST_F(SampleDisplayTest, AStateDecodedButNotYetShownIsTheOneEncoded) {
  // Before, the view's own (0, 0) was written: a save right after a restore lost the zoom.
  DecodeInto(*display, StateBytes({1000.0f, 5000.0f, 2}));
  // No sample is set and no layout runs, so the waiting state is the only source these numbers can
  // have.
  EXPECT_EQ(UnpackedByPython(Native(""), Encoded(*display)), "(1000.0, 5000.0, 2)\n");
}

TEST_F(SampleDisplayTest, ADamagedStateLeavesTheViewAlone) {
  // Before, a not-a-number range went into the view and every layer read it.
  const auto sample = MakeSample(L"a.wav", 1, 20000);
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  Layout();
  const float nan = std::nanf("");
  // Each state has one bad float and a good mode of 0x80, so a mode still 0 afterwards shows that
  // the state is refused as a whole and not field by field.
  for (const SampleViewState& damaged :
       {SampleViewState{nan, 100.0f, 0x80}, SampleViewState{0.0f, nan, 0x80}, SampleViewState{0.0f, -5.0f, 0x80},
        SampleViewState{0.0f, 1.0f / 0.0f, 0x80}}) {
    DecodeInto(*display, StateBytes(damaged));
    Layout();
    EXPECT_EQ(display->GetView().GetOffset().x, 0.0f);
    EXPECT_EQ(display->GetView().GetViewRange().width, 20000.0f);
    EXPECT_EQ(display->GetViewMode(), 0);
  }
  Vantor::Array<unsigned char> shorter = StateBytes({10.0f, 300.0f, 0x80});
  // Dropping the last of the 9 bytes loses the mode and leaves both floats intact.
  shorter.Pop();
  DecodeInto(*display, shorter);
  EXPECT_EQ(display->GetViewMode(), 0) << "a short state is no state";
}

TEST_F(SampleDisplayTest, TheMissingNoticeNamesTheFileWithoutItsFolder) {
  const auto missing = Retrieve("Drums/Loop 1.wav");
  display->SetSample(*missing, {0, SampleDisplay::kWhole});
  Layout();
  Object* notice = nullptr;
  for (Core::Object* child = display->GetFirst(); child; child = child->GetNext())
    if (static_cast<Object*>(child)->GetID() == SampleDisplay::kMissing) notice = static_cast<Object*>(child);
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(Str(GetText(*notice, Key32())), L"'Loop 1.wav' not found");

  // Before, a notice kept from the first missing file went on naming it.
  const auto other = Retrieve("Drums/Kick.wav");
  display->SetSample(*other, {0, SampleDisplay::kWhole});
  Layout();
  // The pointer found for the first file is read again, so the notice has to be renamed in place
  // rather than replaced by a new object.
  EXPECT_EQ(Str(GetText(*notice, Key32())), L"'Kick.wav' not found");

  notice->OnMouseClick(0);
  ASSERT_EQ(Heard(MissingPathMsg::kID), 1u);
  // The notice displays the bare name, but its click sends the full path.
  EXPECT_EQ(Str(static_cast<MissingPathMsg&>(*last).GetPath()), Str(Path("Drums/Kick.wav")));
}

TEST_F(SampleDisplayTest, TheRulerLabelsFramesAsMillisecondsWithOneDecimal) {
  const auto sample = MakeSample(L"a.wav", 1, 20000, 44100.0f);
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  const Grid& grid = display->GetGrid();
  // The label takes frames and uses the sample's rate: 44100 / 44100 Hz = 1000 ms and 441 / 44100
  // Hz = 10 ms.
  EXPECT_EQ(Str(grid.GetLabel()(44100.0f)), L"1000.0 ms");
  EXPECT_EQ(Str(grid.GetLabel()(441.0f)), L"10.0 ms");
  EXPECT_EQ(Vantor::Data::Detail::Setter<Grid>::Get(display->GetContentObject(), Key32()), &grid)
      << "the content's style draws it";
}

TEST_F(SampleDisplayTest, TheStyleReachesTheMarkersAndTheLabelByTheirIds) {
  Reference<Style> style(new (Vantor::Heap{}) Style(1.0f, Key32("display")));
  const auto add = [](Style& parent, Key32 id) -> Style& {
    Reference<Vantor::Object> child(new (Vantor::Heap{}) Style(1.0f, id));
    parent.OnStoreObject(Vantor::Address::Of<Style>(id), child);
    // The reference stays valid after child goes out of scope because the parent style holds the
    // stored object.
    return static_cast<Style&>(*child);
  };
  Style& content = add(*style, SampleDisplay::kContent);
  Style& markers = add(content, SampleDisplay::kMarkers);
  Style& waveform = add(content, WaveformDisplay::kID);
  Style& info = add(*style, SampleDisplay::kInfo);
  Reference<Object> marker(new (Vantor::Heap{}) Object());
  // The marker is a plain Object, so its ID is all that can lead it to the markers style.
  marker->SetID(SampleDisplay::kMarkers);
  marker->SetParent(display->GetContentObject());
  auto* label = new (Vantor::Heap{}) SampleDisplay::NameDisplay(*display);
  display->SetStyle(*style);
  Layout();
  EXPECT_EQ(&display->GetContentObject().GetBaseStyle(), &content);
  EXPECT_EQ(&display->GetRow(0).GetBaseStyle(), &waveform);
  EXPECT_EQ(&display->GetRow(1).GetBaseStyle(), &waveform);
  EXPECT_EQ(&marker->GetBaseStyle(), &markers);
  EXPECT_EQ(&label->GetBaseStyle(), &info);
}

TEST_F(SampleDisplayTest, TheSnapDistanceIsSixPixels) {
  const auto sample = MakeSample(L"a.wav", 1, 100000);
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  Layout();
  // Scaling by the view's pixel width makes it 100 frames per pixel whatever the window size, so
  // six pixels are 600 frames.
  display->GetView().SetView({0, 0}, {100.0f * display->GetView().GetViewSize().width, 2});
  EXPECT_EQ(display->GetSnapSensitivity(), 600);
}

TEST_F(SampleDisplayTest, ASampleStoredUnderTheContentAddressIsShownWhole) {
  const auto sample = MakeSample(L"a.wav", 1, 1000);
  // A narrow range comes first, so the default range checked at the end proves that a stored
  // sample does not inherit the previous one.
  display->SetSample(*sample, {10, 20});
  const auto other = MakeSample(L"b.wav", 1, 1000);
  Vantor::Reference<Vantor::Object> stored(*other);
  display->OnStoreObject(Vantor::Address(Vantor::RunTimeTypeIndex<Sample>::value, SampleDisplay::kContent), stored);
  EXPECT_EQ(&display->GetSample(), other.Get());
  EXPECT_EQ(display->GetRange(), (SampleDisplay::Range{}));
}

TEST_F(SampleDisplayTest, TheNameLabelShowsTheFileNameAndLocatesTheFullPath) {
  auto* label = new (Vantor::Heap{}) SampleDisplay::NameDisplay(*display);
  Layout();
  EXPECT_EQ(Str(GetText(label->GetLabel(), Key32())), L"No Sample");
  EXPECT_TRUE(label->GetLocateButton().CheckState(kDisabled));
  EXPECT_EQ(label->GetLocateButton().MouseEnabled(), 0);

  const auto sample = MakeSample(L"/loops/Drums/Loop 1.wav", 1, 1000);
  display->SetSample(*sample, {0, SampleDisplay::kWhole});
  Layout();
  EXPECT_EQ(Str(GetText(label->GetLabel(), Key32())), L"Loop 1.wav");
  EXPECT_FALSE(label->GetLocateButton().CheckState(kDisabled));
  label->GetLocateButton().OnMouseClick(0);
  ASSERT_EQ(Heard(kLocateEvent), 1u);
  EXPECT_EQ(Str(Vantor::Data::Detail::Setter<Vantor::WString>::Get(*last, Property::kPath, Vantor::WString())),
            L"/loops/Drums/Loop 1.wav");
}

TEST_F(SampleDisplayTest, ARowLetsGoOfTheSpectrogramOfASampleTheDisplayDrops) {
  // Before, the row kept the old sample's spectrogram until the next frame
  // while the sample went with the display's hold, and the analysis read
  // freed frames.
  DecodeInto(*display, StateBytes({0.0f, 1e6f, 0x80}));
  auto first = MakeSample(L"a.wav", 1, 400000);
  display->SetSample(*first, {0, SampleDisplay::kWhole});
  Layout();
  // Only the address is kept and compared; the object may be freed once the row lets go, so it
  // must not be read through this pointer.
  const Vantor::Object* shown = &display->GetRow(0).GetContent();
  ASSERT_TRUE(display->GetRow(0).ShowsSpectrogram());
  // The test's own reference goes, so that it cannot keep the first sample alive after the display
  // drops it.
  first = nullptr;
  const auto second = MakeSample(L"b.wav", 1, 1000);
  display->SetSample(*second, {0, SampleDisplay::kWhole});
  // Checked before Layout: the row has to let go during SetSample itself.
  EXPECT_NE(&display->GetRow(0).GetContent(), shown);
  Layout();
  EXPECT_TRUE(display->GetRow(0).ShowsSpectrogram());
}

}  // namespace
}  // namespace DSP
