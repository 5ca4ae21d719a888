/*
 * Loads one style sheet through the GUI library at a fixed scale and checks what comes out of it:
 * resources, sizes, states, button texts and compiled layers. The fixture builds a client, reads
 * the sheet with its help and holds both for the length of a test. Tests name a style by a path
 * such as "menu > item > hover", which FindStyle walks from the sheet, while At turns a failed
 * lookup into the shared null style. The broad checks run over tables and print the path with a
 * failure. The last tests go further and look at the layers a style compiles into.
 */
#include "framework/core/Node.h"
#include "framework/core/file/PropertySheetText.h"
#include "framework/gui/layers/ImageLayer.h"
#include "framework/gui/layers/TextLayer.h"
#include "framework/gui/library/CStyle.h"
#include "framework/gui/library/Layer.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/tests/StyleTesting.h"
#include "framework/gui/render/Font.h"
#include "framework/gui/render/ImageSet.h"
#include "framework/gui/tree/Context.h"
#include "framework/ide/client/Client.h"
#include "framework/ide/client/Global.h"
#include "framework/system/Library.h"
#include "instrument/ui/tests/ViewResourcesTesting.h"
#include "shell/tests/ShellSheetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The views' embedded sheet as the GUI library reads it at the interface
// scale of a large window: its head, the blocks, children and states the
// views look up, and what a missing name gives.

namespace Plexa::Testing {
namespace {

using ORV::Testing::FindStyle;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::GLX::Style;
using Vantor::GLX::StyleSheet;
using Vantor::GLX::Detail::Font;
using Vantor::GLX::Detail::ImageSet;
using Vantor::GLX::Testing::Floats;
using Vantor::GLX::Testing::SameFloats;

// The 16 is the length of the name in characters, so it has to change together with the name.
constexpr Vantor::WStringView kSheet{L"plexa-styles.txt", 16};
// The sheet is read at this one scale, so the sizes expected below are shown to hold for 1.125 and
// for no other scale.
constexpr float kScale = 1.125f;

// Adds a client and the sheet under test to the base fixture. Both are made anew for each test, so
// nothing a test does to its client or its handles carries over to the next one through these
// members.
class PlexaSheet : public ORV::Testing::ShellSheetTest {
 protected:
  // The order matters: the pool belongs to the base fixture and is dereferenced by both later
  // steps, and the client has to exist before the sheet is read, because it is passed to that
  // call.
  void SetUp() override {
    ShellSheetTest::SetUp();
    mClient = Vantor::IDE::Client::Create(Vantor::IDE::Global::Enable(mSettings, *mPool, Vantor::WStringView()),
                                          Vantor::WStringView(L"Styles"));
    mSheet = Vantor::GLX::Detail::RetrieveStyleSheet(*mPool, kSheet, kScale, *mClient).Get();
  }
  // Undoes SetUp in reverse: first the sheet handle, then the client it was read with, and the
  // base fixture last.
  void TearDown() override {
    mSheet = nullptr;
    mClient = Reference<Vantor::IDE::Client>();
    ShellSheetTest::TearDown();
  }

  // Gives a reference in every case, so a table test can use the result directly. For a path the
  // sheet lacks this is the shared null style, and the row then fails on its values instead of
  // ending the run on a null pointer. Tests that must tell a missing style apart call FindStyle
  // and check for null.
  Style& At(const std::string& path) const {
    Style* style = FindStyle(*mSheet, path);
    return style ? *style : *Vantor::Detail::NullInstance<Style>::instance;
  }

  /// The IDE binds the platform library's debug log.
  Reference<Vantor::Object, false> mPlatform{&Vantor::System::AquireLibrary()};
  // Handed to the IDE with nothing written into it here. As a member it exists before SetUp and is
  // destroyed only after TearDown has released the client.
  Vantor::Data::Dynamic mSettings;
  Reference<Vantor::IDE::Client> mClient;
  /// Held only between SetUp and TearDown, while the GUI library lives.
  Reference<StyleSheet, false> mSheet;
};

// Checks for errors in three places, the sheet itself, each file the client lists and the log, and
// then that exactly one sheet is included.
TEST_F(PlexaSheet, ReadsWithoutAnErrorAfterTheShellSheetItIncludes) {
  EXPECT_EQ(mSheet->GetID(), Key32("Plexa"));
  EXPECT_EQ(mSheet->GetError(), nullptr);
  // The paths are copied while the client enumerates, and the client is asked about errors only
  // after the enumeration has ended.
  std::vector<std::wstring> files;
  mClient->EnumerateFiles(
      [&](const Vantor::WString& path, const Vantor::Object&) { files.emplace_back(path.GetData(), path.GetSize()); });
  // With no files the loop below would check nothing and still pass, so an empty list stops the
  // test.
  ASSERT_FALSE(files.empty());
  for (const std::wstring& file : files)
    EXPECT_EQ(mClient->GetError(Vantor::WStringView(file.c_str())), nullptr)
        << Narrow(Vantor::WStringView(file.c_str()));
  // This has to hold before element 0 is read on the next line.
  ASSERT_EQ(mSheet->GetIncludes().GetSize(), 1u);
  EXPECT_EQ(mSheet->GetIncludes()[0]->GetID(), Key32("orv"));
  // The streamed part is evaluated only when the check fails, and then the log has at least one
  // line, so index 0 exists.
  EXPECT_TRUE(mLog.GetLines().empty()) << mLog.GetLines()[0];
}

// A resource that is not found comes back as the null instance of its type, so the fonts are
// tested by comparing addresses and not contents.
TEST_F(PlexaSheet, TheHeadMakesItsFontsIconsAndBitmap) {
  for (const char* font : {"ArialSmall", "ArialMedium", "ArialLarge", "light", "RobotoMedium", "RobotoRegular"})
    EXPECT_NE(&mSheet->FindResource<Font>(Key32(font)), Vantor::Detail::NullInstance<Font>::instance) << font;
  const ImageSet& icons = mSheet->FindResource<ImageSet>(Key32("icons"));
  EXPECT_EQ(icons.GetValue().GetSize(), 44u);
  // The same kind of image set must be found under a key written as hex digits and under a key
  // made from a name. Each holds a single frame with the key "images.png".
  for (Key32 name : {Vantor::File::PropertySheet::KeyFromHex(Vantor::CStringView("06000000", 8)), Key32("player")}) {
    const ImageSet& bitmap = mSheet->FindResource<ImageSet>(name);
    // Guards the read of element 0 below and names the failing key by its number.
    ASSERT_EQ(bitmap.GetValue().GetSize(), 1u) << name.GetValue();
    EXPECT_EQ(bitmap.GetValue()[0].key, Key32("images.png"));
  }
  // Ties the resource to its use: the first foreground entry of this style has to mention the
  // bitmap by the name looked up above.
  EXPECT_NE(Vantor::GLX::Testing::Strings(At("Header > Player"), "fg")[0].find("bitmap: player"), std::string::npos);
}

// One row of the size table. The values are a vector because a property is written with one, two
// or four numbers, such as {32}, {30, 32} or {-4, -4, 4, 4}.
struct Sized {
  const char* path;
  const char* property;
  std::vector<float> values;
};

// Walks the table with non-fatal checks, so a single run reports each row that differs, with its
// path and property.
TEST_F(PlexaSheet, EveryBlockTheViewsNameHasItsSize) {
  // Blocks and their states are separate rows: "Icon" has opacity 0.45, its hover state 0.55 and
  // its selected state 1.0, and "Header > Cloud" repeats these three values. The two tutorial
  // arrow rows with margins mirror each other, differing only in the sign of the first and third
  // numbers.
  const Sized cases[] = {
      {"Hints", "max", {192, 512}},
      {"Hints", "margin", {12, 44}},
      {"Hints", "padding", {2, 4}},
      {"Hints", "opacity", {0.85f}},
      {"Hints > Content", "size", {144, 0}},
      {"Tutorial > Frame", "margin", {12}},
      {"Tutorial > Frame > Text", "margin", {24}},
      {"Tutorial > Frame > Text", "max", {192, 512}},
      {"Tutorial > Frame > Arrow", "size", {24}},
      {"Tutorial > Frame > Arrow > NorthWest", "margin", {-4, -4, 4, 4}},
      {"Tutorial > Frame > Arrow > NorthEast", "margin", {4, -4, -4, 4}},
      {"Tutorial > Skip", "size", {32}},
      {"menu", "padding", {4, 6}},
      {"menu > x", "size", {16}},
      {"menu > y", "size", {16}},
      {"menu > item", "size", {22}},
      {"menu > item", "max", {256}},
      {"menu > option", "size", {22}},
      {"menu > folder", "size", {22}},
      {"menu > separator", "size", {8}},
      {"menu > section", "size", {22}},
      {"menu > section", "margin", {0, 4, 0, 4}},
      {"Icon", "size", {30, 32}},
      {"Icon", "opacity", {0.45f}},
      {"Icon > hover", "opacity", {0.55f}},
      {"Icon > selected", "opacity", {1.0f}},
      {"Header > Cloud", "opacity", {0.45f}},
      {"Header > Cloud > hover", "opacity", {0.55f}},
      {"Header > Cloud > selected", "opacity", {1.0f}},
      {"Header", "size", {32}},
      {"Header > Transport > Restart", "size", {28}},
      {"Header > Transport > Play > selected", "opacity", {0.95f}},
      {"Header > Transport > Tempo", "size", {56, 0}},
      {"Header > Transport > EXT", "margin", {6, 0, 8, 0}},
      {"Header > spacer", "size", {4}},
      {"Header > separator", "size", {1}},
      {"Header > separator > special", "margin", {6, 4, 0, 4}},
      {"Header > Browser", "size", {28, 32}},
      {"Header > Browser", "margin", {4, 0, 0, 0}},
      {"Header > Cloud", "size", {30, 32}},
      {"Header > Files > hover", "opacity", {0.55f}},
      {"Header > Undo > selected", "opacity", {0.9f}},
      {"Header > FullScreen", "size", {32}},
      {"Header > Info", "size", {26, 32}},
      {"Header > Info", "margin", {2, 0, 6, 0}},
      {"Header > Player", "margin", {-6, 0, 2, 0}},
      {"Header > Popup", "size", {30, 32}},
      {"Header > Popup", "opacity", {0.4f}},
      {"Header > Popup > menu", "padding", {4, 6}},
      {"Header > ValueDisplay", "size", {120, 24}},
      {"Header > ValueDisplay > value", "margin", {8, 0, 0, 0}},
      {"Browser", "max", {448}},
      {"Browser > resizable", "size", {256, 0}},
      {"Browser > header", "size", {40}},
      {"Browser > header > indent", "margin", {8, 0}},
      {"Browser > up", "opacity", {0.375f}},
      {"Browser > up > selected", "opacity", {0.75f}},
      {"Browser > favourite > selected", "opacity", {0.859f}},
      {"Browser > list", "indent", {20}},
      {"Browser > list > content", "item-size", {25}},
      {"Browser > list > y > bar", "size", {22}},
      {"Browser > section", "size", {28}},
      {"Browser > item", "size", {192, 25}},
      {"Browser > assigned-item", "size", {192, 25}},
      {"Browser > assigned-item > TextEdit", "size", {48, 17}},
      {"Browser > folder-item", "size", {192, 25}},
      {"Browser > file-item", "size", {192, 25}},
      {"Browser > sample-item", "size", {192, 25}},
      {"Browser > sndpak-item", "size", {192, 25}},
      {"Browser > footer", "size", {32}},
      {"Browser > footer > tab", "size", {40, 0}},
      {"Browser > footer > tab > left", "margin", {4, 7, 0, 6}},
      {"Browser > footer > tab > right", "margin", {0, 7, 4, 6}},
      {"Browser > footer > audition > progress", "size", {26}},
      {"Browser > footer > Prev", "size", {26, 32}},
      {"Browser > footer > Options", "size", {20}},
      {"Browser > Sampling > Thumbnail", "size", {64, 28}},
      {"presetmenu", "size", {32}},
      {"presetmenu > menu", "size", {288, 0}},
      {"presetmenu > menu", "max", {320, 1024}},
      {"presetmenu > prev", "size", {26, 32}},
      {"presetmenu > save > selected", "opacity", {0.75f}},
      {"presetmenu > embed", "size", {24, 32}},
      {"presetmenu > folderbar", "size", {26}},
      {"presetmenu > list", "margin", {4, 2, 4, 4}},
      {"presetmenu > list > content", "item-size", {22}},
      {"presetmenu > list > y", "margin", {-16, 0, 0, 0}},
      {"ValueEdit", "size", {160, 32}},
  };
  for (const Sized& c : cases)
    EXPECT_TRUE(SameFloats(Floats(At(c.path), c.property), c.values)) << c.path << " " << c.property;
  // Kept as text, the pane's width follows the interface scale when the style compiles.
  const Vantor::CString* width = Vantor::GLX::Testing::Find<Vantor::CString>(At("Browser"), "size");
  // The pointer is dereferenced next, so a property that is not found as text ends the test here.
  ASSERT_NE(width, nullptr);
  // The string is built from pointer and length, so the comparison covers the whole stored text
  // and not just a part up to a zero character.
  EXPECT_EQ(std::string(width->GetData(), width->GetSize()), "@232,0");
}

// Covers three lists with different demands: the first must be found and be states, while the
// arrow directions and the remaining blocks need only be found.
TEST_F(PlexaSheet, EveryStateTheViewsSetIsThere) {
  // States nest, and the path gives the order of nesting: "menu > item > focused > selected >
  // hover" is looked up as hover inside selected inside focused. A state that exists only in
  // another order does not satisfy its row.
  const char* states[] = {
      "menu > item > disabled",
      "menu > item > hover",
      "menu > item > focused",
      "menu > item > selected",
      "menu > item > focused > selected",
      "menu > item > focused > selected > hover",
      "menu > item > focused > selected > disabled",
      "menu > item > selected > disabled",
      "menu > option > hover > selected",
      "menu > option > disabled",
      "menu > option > selected > disabled",
      "menu > folder > selected",
      "menu > folder > focused > hover",
      "Header > Transport > Tempo > active",
      "Header > Transport > EXT > hover",
      "Header > Transport > EXT > selected",
      "Browser > item > disabled > hover",
      "Browser > item > disabled > selected",
      "Browser > assigned-item > disabled > selected",
      "Browser > folder-item > hover",
      "Browser > sample-item > selected",
      "Browser > list > y > bar > hover",
      "Browser > Sampling > Thumbnail > selected > waveform",
      "presetmenu > hover",
      "presetmenu > item > selected",
      "SampleDisplay > channel > left",
      "SampleDisplay > channel > right",
  };
  for (const char* path : states) {
    // FindStyle is called directly because the null result matters here; At would hide it behind
    // the null style.
    Style* style = FindStyle(*mSheet, path);
    ASSERT_NE(style, nullptr) << path;
    EXPECT_TRUE(style->IsState()) << path;
  }
  // These names are looked up from the arrow's own style and not from the sheet, so a path may
  // start at any style.
  for (const char* direction : {"NorthWest", "North", "NorthEast", "West", "East", "SouthWest", "South", "SouthEast"})
    EXPECT_NE(FindStyle(At("Tutorial > Frame > Arrow"), direction), nullptr) << direction;
  // For these, being present is enough. Nothing is said about their values or whether they are
  // states.
  for (const char* block :
       {"DragOver", "DragCursor", "Tutorial > Frame > Text > Title", "Tutorial > Frame > Text > Content",
        "Tutorial > Circle", "Tutorial > OK", "Browser > selector", "Browser > popup > menu", "Browser > break",
        "Browser > footer > button", "Browser > footer > volume", "Browser > footer > Options > menu", "locate",
        "debug", "SampleDisplay > Missing", "Nimbus > DownloadOverlay", "Header > Params", "Header > History",
        "Header > Redo", "Nimbus > Content > Overlay > Logo", "Nimbus > Content > Query > Chain",
        "Nimbus > Content > InfoBar", "Nimbus > Content > Results > QuickSearch > Text",
        "Nimbus > Content > Results > List > Item", "Nimbus > Content > Results > Footer > Options",
        "Nimbus > Content > Menu"})
    EXPECT_NE(FindStyle(*mSheet, block), nullptr) << block;
}

// A lookup by key returns the fallback it was given when there is no such child. The checks
// compare addresses, because a found child with no properties could otherwise be taken for the
// fallback.
TEST_F(PlexaSheet, ANameTheSheetLacksGivesTheEmptyStyle) {
  Style& empty = *Vantor::Detail::NullInstance<Style>::instance;
  Style& menu = At("menu");
  // If "menu" were itself missing, At would return the same null style and the failed lookups
  // below would prove nothing.
  ASSERT_NE(&menu, &empty);
  // One key is given as a raw number and the next two are made from names; each must lead to the
  // fallback, from a block as well as from the sheet.
  EXPECT_EQ(&menu.QueryChildByID(Key32(0xB3A90D31u), empty), &empty);
  EXPECT_EQ(&menu.QueryChildByID(Key32("no-such-child"), empty), &empty);
  EXPECT_EQ(&mSheet->QueryChildByID(Key32("NoSuchBlock"), empty), &empty);
  // The counterpart to the misses: a child that exists must not come back as the fallback.
  EXPECT_NE(&menu.QueryChildByID(Key32("item"), empty), &empty);
}

TEST_F(PlexaSheet, TheSheetGivesTheTextsOfItsButtons) {
  const Vantor::GLX::Core::Context access;
  for (const char* path : {"Tutorial > OK", "Header > Transport > EXT"}) {
    const std::vector<std::string> layers = Vantor::GLX::Testing::Strings(At(path), "fg");
    ASSERT_EQ(layers.size(), 1u) << path;
    // The expected text is the last step of the path. For "Tutorial > OK" the last space is at
    // index 10, so the word starts at 11 and is "OK".
    const std::string word = std::string(path).substr(std::string(path).rfind(' ') + 1);
    // The semicolon belongs to the search, so a longer text that merely begins with the word does
    // not match.
    EXPECT_NE(layers[0].find("value: " + word + ";"), std::string::npos) << layers[0];
  }
}

TEST_F(PlexaSheet, TheIconSetHoldsEveryFrameTheSheetNamesAtItsDesignSize) {
  const auto& icons = mSheet->FindResource<ImageSet>(Key32("icons")).GetValue();
  // The set has six frames more than the table below. Those six are covered by this count alone,
  // so adding or removing any frame means changing the number here and in the test of the sheet's
  // head.
  ASSERT_EQ(icons.GetSize(), 44u);
  struct Frame {
    const char* name;
    float size;
  };
  // Frames are square, so one number serves for width and height. The sizes used are 16, 20, 24
  // and 64.
  const Frame frames[] = {
      {"add", 20},      {"arrow-e", 24},  {"arrow-n", 24},    {"arrow-ne", 24}, {"arrow-nw", 24}, {"arrow-s", 24},
      {"arrow-se", 24}, {"arrow-sw", 24}, {"arrow-w", 24},    {"audition", 20}, {"back", 20},     {"browse", 20},
      {"cancel", 20},   {"cloud", 20},    {"control", 20},    {"cycle", 20},    {"file", 16},     {"filebrowser", 20},
      {"filter", 20},   {"folder", 16},   {"fullscreen", 24}, {"history", 20},  {"info", 20},     {"menu", 20},
      {"more", 20},     {"next", 20},     {"ok", 20},         {"play", 20},     {"prev", 20},     {"redo", 20},
      {"restart", 20},  {"sample", 16},   {"save", 20},       {"shop", 20},     {"star", 20},     {"submenu", 16},
      {"undo", 20},     {"warning", 64},
  };
  // Keeps the table from losing or gaining a row unnoticed.
  ASSERT_EQ(std::size(frames), 38u);
  for (const Frame& frame : frames) {
    const unsigned int at = icons.Search(Key32(frame.name));
    // The index is used right below, so a missing frame must stop the test before the set is read
    // with it.
    ASSERT_NE(at, icons.kNotFound) << frame.name;
    const Vantor::GLX::Size& size = icons[at].value->GetSize();
    EXPECT_FLOAT_EQ(size.width, frame.size) << frame.name;
    EXPECT_FLOAT_EQ(size.height, frame.size) << frame.name;
  }
}

// Compares the text of the foreground layers with a frame name. The frame often differs from the
// block's name: "presetmenu > embed" shows "sample", and file items and sndpak items share "file".
TEST_F(PlexaSheet, EachButtonShowsItsIconFrame) {
  struct Shown {
    const char* path;
    const char* frame;
  };
  const Shown cases[] = {
      {"Tutorial > Frame > Arrow > NorthWest", "arrow-nw"},
      {"Tutorial > Frame > Arrow > North", "arrow-n"},
      {"Tutorial > Frame > Arrow > NorthEast", "arrow-ne"},
      {"Tutorial > Frame > Arrow > West", "arrow-w"},
      {"Tutorial > Frame > Arrow > East", "arrow-e"},
      {"Tutorial > Frame > Arrow > SouthWest", "arrow-sw"},
      {"Tutorial > Frame > Arrow > South", "arrow-s"},
      {"Tutorial > Frame > Arrow > SouthEast", "arrow-se"},
      {"menu > folder", "submenu"},
      {"Header > Transport > Restart", "restart"},
      {"Header > Transport > Play", "play"},
      {"Header > Browser", "browse"},
      {"Header > Cloud", "cloud"},
      {"Header > Files", "filebrowser"},
      {"Header > Params", "control"},
      {"Header > History", "history"},
      {"Header > Undo", "undo"},
      {"Header > Redo", "redo"},
      {"Header > FullScreen", "fullscreen"},
      {"Header > Info", "info"},
      {"Header > Popup", "menu"},
      {"Browser > up", "back"},
      {"Browser > favourite", "star"},
      {"Browser > filter", "filter"},
      {"Browser > folder-item", "folder"},
      {"Browser > file-item", "file"},
      {"Browser > sample-item", "sample"},
      {"Browser > sndpak-item", "file"},
      {"Browser > footer > add", "add"},
      {"Browser > footer > cycle", "cycle"},
      {"Browser > footer > audition", "audition"},
      {"Browser > footer > Prev", "prev"},
      {"Browser > footer > Next", "next"},
      {"Browser > footer > Options", "more"},
      {"presetmenu > prev", "prev"},
      {"presetmenu > next", "next"},
      {"presetmenu > save", "save"},
      {"presetmenu > embed", "sample"},
      {"presetmenu > folderbar", "submenu"},
  };
  for (const Shown& c : cases) {
    // The entries are joined first, so the icon may be in any foreground layer and need not be the
    // first.
    std::string layers;
    for (const std::string& layer : Vantor::GLX::Testing::Strings(At(c.path), "fg")) layers += layer;
    // The closing semicolon keeps similar names apart: without it "arrow-n" would also be found in
    // "arrow-ne" and "arrow-nw".
    EXPECT_NE(layers.find("id: icons; frame: " + std::string(c.frame) + ";"), std::string::npos)
        << c.path << ": " << layers;
  }
}

/// The first layer of kind T that style draws in front, or null.
template <class T>
const T* FirstInFront(Style& style) {
  // The style's compiled form is searched in its stored order. The cast is sound because IsA has
  // just confirmed the kind, and the result is a bare pointer that takes no reference of its own
  // to the layer.
  for (const Reference<const Vantor::GLX::Detail::Layer>& layer :
       Vantor::GLX::Detail::CompiledStyleOf(style).GetForegroundLayers())
    if (layer->IsA<T>()) return static_cast<const T*>(layer.Get());
  return nullptr;
}

// The sheet spelled the centre "centre", which the layers do not read: the
// icons stood in the top-left corners of their buttons and the texts at their
// left edges, in the header, the browser, the preset menu and the dialogs.
TEST_F(PlexaSheet, IconsAndTextsStandWhereTheSheetCentresThem) {
  using Vantor::GLX::Detail::ImageLayer;
  const Vantor::GLX::Core::Context access;
  const Reference<Vantor::GLX::Object> button(*new (Vantor::Heap{}) Vantor::GLX::Object());
  // A button of 60 by 50 has its centre at 30, 25. The unequal sides give the two axes different
  // targets, so mixing them up would show.
  button->SetSize({60, 50});
  for (const char* path : {"Header > Transport > Play", "Header > Undo", "Header > Popup", "Browser > up",
                           "Browser > footer > Options", "presetmenu > save", "Nimbus > Icon"}) {
    const ImageLayer* icon = FirstInFront<ImageLayer>(At(path));
    ASSERT_NE(icon, nullptr) << path;
    ASSERT_TRUE(static_cast<const Vantor::GLX::Detail::Layer&>(*icon).NeedsState())
        << path << ": drawn at the corner, unplaced";
    // Placing works on a state object made for this button: OnAlign writes position and size into
    // it, and they are read back from there. That is why the layer must first say that it needs a
    // state.
    Reference<Vantor::Object> state(&icon->CreateState(*button));
    float unused = 0;
    icon->OnAlign(*button, state, unused);
    const auto& placed = static_cast<const Vantor::GLX::Detail::ImageObjectData&>(*state);
    // An icon without any size placed at 30, 25 would pass both centre checks, so its width is
    // checked first.
    EXPECT_GT(placed.size.width, 1.0f) << path << ": the icon itself";
    // The centre is the position plus half the size. An icon 20 wide and 20 high, for example, has
    // to stand at 20, 15, since 20 + 10 = 30 and 15 + 10 = 25.
    EXPECT_FLOAT_EQ(placed.position.x + placed.size.width / 2, 30.0f) << path;
    EXPECT_FLOAT_EQ(placed.position.y + placed.size.height / 2, 25.0f) << path;
  }
  for (const char* path : {"Tutorial > OK", "Tutorial > Skip", "Header > Transport > Tempo", "Header > Transport > EXT",
                           "Browser > footer > button", "Browser > footer > tab", "locate"}) {
    const auto* text = FirstInFront<Vantor::GLX::Detail::TextLayer>(At(path));
    ASSERT_NE(text, nullptr) << path;
    // For texts only the compiled alignment is compared; no text is laid out or measured here.
    EXPECT_EQ(text->GetRecord().textAlignment, Vantor::GLX::kAlignCentre) << path;
  }
}

// Compiles the whole sheet, so blocks that no table above names are covered as well.
TEST_F(PlexaSheet, EveryBlockCompilesIntoLayersOfKnownKinds) {
  const ORV::Testing::CompiledLayers compiled = ORV::Testing::CompileEveryBlock(*mSheet);
  EXPECT_EQ(compiled.unknown, 0u) << "layers of an unknown kind";
  // A lower bound, not an exact count: the sheet can grow freely, but one that compiles to almost
  // nothing cannot pass merely by having no unknown layers.
  EXPECT_GT(compiled.layers, 150u);
  EXPECT_TRUE(mLog.GetLines().empty()) << mLog.GetLines()[0];
}

}  // namespace
}  // namespace Plexa::Testing
