/*
 * Drives an XY pad through its public calls, its clock, its mouse hooks and its script call
 * operator, and checks the outcome in the layer data, the parameter values and the undo history.
 * The fixture makes a network with one XY module, whose component supplies the parameters, and
 * parents the pad to an owner that records what it hears. Parameter changes reach a bound pad at
 * OnClock, so tests poll before they compare positions. Gestures go the other way: a bound pad
 * writes parameters as one undo step, an unbound one moves itself and reports to the owner.
 */
#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/tests/LibraryFixture.h"
#include "framework/script/String.h"
#include "instrument/ui/XyPadImpl.h"
#include "instrument/ui/tests/XyPadTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// The XY pad's model: grid, cells, binding, polling, the script calls, and
// gestures played through the object's input hooks.

namespace Plexa::Testing {
namespace {

namespace GLX = Vantor::GLX;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::Data::Detail::Setter;

// Compared by address: a pad without a component refers to this shared instance, not to a null
// pointer.
Nodal::Param::Component& NullComponent() { return *Vantor::Detail::NullInstance<Nodal::Param::Component>::instance; }

class XyPadTest : public GLX::Testing::HeldLibraryTest {
 protected:
  void SetUp() override {
    // The base comes first here and last in TearDown, so the pad and its owner live wholly inside
    // what it sets up.
    HeldLibraryTest::SetUp();
    component = &AddXyModule(*network, modules);
    pad = XyPad::Create();
    // The drag tests count on this size: 50 across is 50/200 = 0.25 of the x range, 10 down is
    // 10/100 = 0.1 of the y range.
    pad->SetSize({200, 100});
    owner = new (Vantor::Heap{}) PadOwner();
    pad->SetParent(*owner);
  }
  void TearDown() override {
    // The pad goes before the owner it is parented to. Left to the members' destructors, both
    // would outlive the base's TearDown.
    pad = nullptr;
    owner = nullptr;
    HeldLibraryTest::TearDown();
  }

  // An unchecked cast, which relies on XyPad::Create making an XyPadImpl.
  XyPadImpl& Impl() const { return static_cast<XyPadImpl&>(*pad); }
  XyPadImpl::LayerData& Data() const { return Impl().GetLayerData(); }
  float Value(unsigned int index) const { return component->GetAllocation().GetValue(index).GetFloat(); }
  // Changes the parameter without telling the pad, which a bound pad notices at its next OnClock.
  void SetValue(unsigned int index, float value) {
    component->GetAllocation().SetValueMT(index, DSP::Integral32(value));
  }
  // Reads the entry one older than the current one, so a step must exist: assert GetNumItem before
  // calling.
  std::wstring NewestStep() const {
    const Vantor::WString text = Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent()));
    return std::wstring(text.GetData(), text.GetSize());
  }

  // Members are destroyed in reverse order, so the library reference, declared first, is dropped
  // after the network and the modules.
  Reference<Nodal::Library> nodal{&Nodal::AquireLibrary(*mPool)};
  Reference<Nodal::Network, false> network{&Nodal::Testing::Make<Nodal::Network>(*mPool)};
  Vantor::Array<Reference<Nodal::Module>> modules;
  Nodal::Param::Component* component = nullptr;
  Reference<XyPad> pad;
  Reference<PadOwner> owner;
};

TEST_F(XyPadTest, ANewPadIsAnUnboundTwoByTwoMorphPadAtTheCentre) {
  // The same address from the lookup and from GetLayerData shows that there is one record, not a
  // copy.
  XyPadImpl::LayerData* filed = Setter<XyPadImpl::LayerData>::Get(*pad, Key32());
  EXPECT_EQ(filed, &Data()) << "filed under the layer data's type and the empty key";
  EXPECT_EQ(Key32().GetValue(), 5381u);
  EXPECT_EQ(Data().morph, 1);
  EXPECT_EQ(Data().connected, 0);
  EXPECT_EQ(pad->GetGrid(), (Vantor::System::Size<int>{2, 2}));
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.5f, 0.5f}));
  ASSERT_EQ(Data().cells.GetSize(), 4u);
  for (const XyPadImpl::LayerData::Cell& cell : Data().cells) {
    EXPECT_TRUE(cell.used);
    EXPECT_EQ(cell.label.GetSize(), 0u);
  }
  EXPECT_EQ(&Impl().GetComponent(), &NullComponent());
}

TEST_F(XyPadTest, GridsClampEachAxisAndNewCellsStartUnused) {
  const struct {
    // Each axis is held to 1 to 8 on its own: 9x0 is stored as 8x1, -3x12 as 1x8.
    Vantor::System::Size<int> asked, stored;
  } cases[] = {{{9, 0}, {8, 1}}, {{-3, 12}, {1, 8}}, {{3, 2}, {3, 2}}, {{1, 1}, {1, 1}}};
  for (const auto& c : cases) {
    pad->SetGrid(c.asked);
    EXPECT_EQ(pad->GetGrid(), c.stored) << c.asked.width << "x" << c.asked.height;
    EXPECT_EQ(Data().cells.GetSize(), static_cast<unsigned int>(c.stored.width * c.stored.height));
  }
  pad->SetGrid({2, 2});
  pad->SetCellInfo(0, true, GLX::kWhite, Vantor::WStringView(L"A", 1));
  pad->SetGrid({3, 2});
  EXPECT_EQ(std::wstring(Data().cells[0].label.GetData(), 1), L"A") << "existing records keep their index";
  // Going from 2x2 to 3x2 adds records 4 and 5. Unlike the four cells of a new pad, added ones
  // start unused, with both colours fully clear.
  const XyPadImpl::LayerData::Cell& added = Data().cells[5];
  EXPECT_FALSE(added.used);
  EXPECT_EQ(Rgba(added.own), Rgba((GLX::Colour{0, 0, 0, 0})));
  EXPECT_EQ(Rgba(added.shown), Rgba((GLX::Colour{0, 0, 0, 0})));
}

TEST_F(XyPadTest, CellInfoPastTheCellsChangesNothing) {
  pad->SetCellInfo(3, false, GLX::Colour{0.5f, 0, 0, 1}, Vantor::WStringView(L"Last", 4));
  EXPECT_FALSE(Data().cells[3].used);
  EXPECT_EQ(Rgba(Data().cells[3].own), Rgba((GLX::Colour{0.5f, 0, 0, 1})));
  EXPECT_EQ(Rgba(Data().cells[3].shown), Rgba(Data().cells[3].own));
  pad->SetCellInfo(4, false, GLX::kWhite, Vantor::WStringView(L"Past", 4));
  EXPECT_EQ(Data().cells.GetSize(), 4u);
  // Cell 3 is left out because the first call cleared its flag. An index 4 that wrapped round to
  // cell 0 would show here.
  for (unsigned int i = 0; i < 3; ++i) EXPECT_TRUE(Data().cells[i].used) << i;
}

TEST_F(XyPadTest, MorphShowsTheArrowAndSnappingTheHand) {
  // A new pad already morphs, so it is switched off first to make both changes visible.
  pad->EnableMorph(false);
  EXPECT_EQ(Data().morph, 0);
  EXPECT_EQ(pad->GetMouseCursor(), Vantor::System::kMouseCursorPointer);
  pad->EnableMorph(true);
  EXPECT_EQ(pad->GetMouseCursor(), Vantor::System::kMouseCursorArrow);
}

TEST_F(XyPadTest, TheIntegerPositionIsTheCellHoldingThePosition) {
  pad->SetGrid({4, 3});
  const struct {
    GLX::Point position;
    // On the 4x3 grid 0.5, 0.5 gives 2 and 1.5, so cell 2, 1. At 1, 1 the products 4 and 3 are
    // held to the last cell, 3, 2. Positions outside 0 to 1 land on the nearest edge, and NaN
    // counts as 0.
    XyPad::Cell cell;
  } cases[] = {{{0, 0}, {0, 0}},         {{0.5f, 0.5f}, {2, 1}}, {{1, 1}, {3, 2}},
               {{0.24f, 0.34f}, {0, 1}}, {{-0.5f, 2}, {0, 2}},   {{NAN, -INFINITY}, {0, 0}}};
  for (const auto& c : cases) {
    pad->SetPosition(c.position);
    EXPECT_EQ(pad->GetIntegerPosition(), c.cell) << c.position.x << "," << c.position.y;
  }
}

TEST_F(XyPadTest, ABoundPadShowsItsParametersAtTheNextPoll) {
  SetValue(kX, 0.25f);
  SetValue(kY, 0.75f);
  pad->Connect(*component, kX, 2);
  EXPECT_EQ(Data().connected, 1);
  EXPECT_EQ(Impl().GetCount(), 2u);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.5f, 0.5f})) << "not before the poll";
  pad->OnClock(0.025f);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.25f, 0.75f}));
  SetValue(kY, 0.5f);
  pad->OnClock(0.025f);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.25f, 0.5f}));
  // Disconnect itself puts the pad back at the centre, with no poll in between.
  pad->Disconnect();
  EXPECT_EQ(Data().connected, 0);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.5f, 0.5f}));
  SetValue(kX, 1);
  pad->OnClock(0.025f);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.5f, 0.5f})) << "unbound, nothing is polled";
}

TEST_F(XyPadTest, TheFirstIndexIsKeptInsideTheComponentAndOneValueBindsXOnly) {
  SetValue(kY, 0.3f);
  pad->SetPosition({0.5f, 0.9f});
  // A single bound value drives x, whichever parameter it is: x takes Y's 0.3 while y keeps the
  // 0.9 set by hand.
  pad->Connect(*component, 7, 1);
  EXPECT_EQ(Impl().GetCount(), 1u) << "first 7 becomes the last, Y";
  pad->OnClock(0.025f);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.3f, 0.9f})) << "x only";
}

TEST_F(XyPadTest, AComponentWithTooFewValuesBindsNoneButMarksThePadConnected) {
  pad->Connect(*component, kX, 2);
  ASSERT_EQ(Impl().GetCount(), 2u);
  // Binding Y and one past it used to keep the previous values while the
  // gestures opened a parameter transaction past the component's last.
  pad->Connect(*component, kY, 2);
  // Y is the last parameter, so two values from there do not fit. The count drops to 0, not to the
  // one that would, and replaces the earlier binding of two.
  EXPECT_EQ(Impl().GetCount(), 0u);
  EXPECT_EQ(Data().connected, 1);
  pad->OnMouseClick(0);
  pad->OnMouseDrag({50, 0});
  pad->OnMouseRelease();
  EXPECT_EQ(network->GetNumItem(), 0u) << "no step: nothing was bound";
}

TEST_F(XyPadTest, MoreThanTwoValuesBindTwo) {
  // The cache holds two values; binding three used to poll past it.
  pad->Connect(*component, kGain, 3);
  EXPECT_EQ(Impl().GetCount(), 2u);
  SetValue(kGain, 0.125f);
  pad->OnClock(0.025f);
  // x is kGain at 0.125 and y is the parameter after it, still 0.
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.125f, 0}));
}

TEST_F(XyPadTest, ABoundMorphDragIsOneUndoStepSetXy) {
  pad->Connect(*component, kX, 2);
  // This poll takes the pad from the centre to the parameters' 0, 0, where the drag then starts.
  pad->OnClock(0.025f);
  EXPECT_EQ(pad->OnMouseClick(0), GLX::Core::kMouseCaptureIncremental) << "captured with a relative pointer";
  EXPECT_NE(Setter<XyPadImpl::DragState>::Find(*pad, Setter<XyPadImpl::DragState>::AddressOf(Key32())), nullptr);
  pad->OnMouseDrag({50, 10});
  EXPECT_FLOAT_EQ(Value(kX), 0.25f) << "the full width is the full range";
  EXPECT_FLOAT_EQ(Value(kY), 0.1f);
  // Deltas count from the click, not from the previous drag: 100/200 gives 0.5, where adding to
  // the earlier 0.25 would give 0.75. Down the pad 300/100 gives 3, held to 1.
  pad->OnMouseDrag({100, 300});
  EXPECT_FLOAT_EQ(Value(kX), 0.5f);
  EXPECT_FLOAT_EQ(Value(kY), 1.0f) << "clamped";
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0, 0})) << "the position follows at the next poll";
  pad->OnMouseRelease();
  EXPECT_EQ(Setter<XyPadImpl::DragState>::Find(*pad, Setter<XyPadImpl::DragState>::AddressOf(Key32())), nullptr);
  ASSERT_EQ(network->GetNumItem(), 1u);
  EXPECT_EQ(NewestStep(), L"Set XY");
  pad->OnClock(0.025f);
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.5f, 1.0f}));
  network->Undo();
  EXPECT_EQ(Value(kX), 0.0f);
  EXPECT_EQ(Value(kY), 0.0f) << "both values in the one step";
  EXPECT_TRUE(owner->heard.empty()) << "a bound pad reports no value transactions";
}

TEST_F(XyPadTest, AnUnboundDragMovesThePadAndReportsBeginPerformEnd) {
  pad->SetPosition({0.25f, 0.5f});
  pad->OnMouseClick(0);
  // The click alone already performs once; the drag adds the second perform.
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"begin", "perform"}));
  // 0.25 - 100/200 is -0.25, held at 0, and the zero y delta leaves 0.5 alone.
  pad->OnMouseDrag({-100, 0});
  EXPECT_EQ(pad->GetPosition(), (GLX::Point{0, 0.5f})) << "clamped at 0";
  pad->OnMouseRelease();
  EXPECT_EQ(owner->heard, (std::vector<std::string>{"begin", "perform", "perform", "end"}));
  EXPECT_EQ(network->GetNumItem(), 0u);
}

TEST_F(XyPadTest, AOneByOnePadClickedGivesTheMiddleNotNaN) {
  // The click used to divide by the cells less one, 0, on each axis.
  pad->SetGrid({1, 1});
  // Off the middle first, so that the first pass shows the click moving the pad there.
  pad->SetPosition({0, 0});
  for (const unsigned char buttons : {0, 2}) {
    pad->EnableMorph(buttons != 0);
    pad->OnMouseClick(buttons);
    pad->OnMouseRelease();
    EXPECT_EQ(pad->GetPosition(), (GLX::Point{0.5f, 0.5f})) << "buttons " << int{buttons};
    EXPECT_EQ(pad->GetIntegerPosition(), (XyPad::Cell{0, 0}));
  }
}

TEST_F(XyPadTest, ADragAfterTheReleaseIsNotTaken) {
  pad->OnMouseClick(0);
  pad->OnMouseRelease();
  // Sent as an event because OnMessage returns whether the pad took it. The release has already
  // removed the DragState.
  GLX::Event drag(GLX::MsgID::kMouseDrag);
  Setter<GLX::Point>::Set(drag, GLX::Property::kDelta, GLX::Point{10, 10});
  EXPECT_FALSE(pad->OnMessage(*pad, drag));
}

/// Arguments as a script hands them over.
struct Arguments {
  Arguments& Int(const char* key, int value) {
    Setter<int>::Set(*bag, Key32(key), value);
    return *this;
  }
  // A Setter files a value under its type as well as its key, so the byte argument needs its own
  // method beside Int.
  Arguments& Byte(const char* key, unsigned char value) {
    Setter<unsigned char>::Set(*bag, Key32(key), value);
    return *this;
  }
  Arguments& Label(const wchar_t* text) {
    Reference<Vantor::VM::String> label(new (Vantor::Heap{}) Vantor::VM::String(Vantor::WStringView(text)));
    Setter<Vantor::VM::String>::Set(*bag, Key32("label"), *label);
    return *this;
  }
  // A temporary Arguments lives to the end of the full expression, so its bag outlasts the call it
  // is passed to.
  Reference<Vantor::Data::Dynamic> bag{new (Vantor::Heap{}) Vantor::Data::Dynamic()};
};

TEST_F(XyPadTest, ScriptCallsTakeTheirArgumentsOrTheirDefaults) {
  Vantor::Object& none = Vantor::Detail::gNullObject;
  // A script names its call, so the hash of each name must equal the constant the pad compares
  // with.
  EXPECT_EQ(Key32("SetCellInfo"), XyPadImpl::kSetCellInfoCall);
  EXPECT_EQ(Key32("Connect"), XyPadImpl::kConnectCall);
  EXPECT_EQ(Key32("SetGrid"), XyPadImpl::kSetGridCall);

  EXPECT_EQ(&(*pad)(XyPadImpl::kSetGridCall, *Arguments().Int("x", 3).Int("y", 9).bag), &none);
  EXPECT_EQ(pad->GetGrid(), (Vantor::System::Size<int>{3, 8}));
  (*pad)(XyPadImpl::kSetGridCall, *Arguments().bag);
  EXPECT_EQ(pad->GetGrid(), (Vantor::System::Size<int>{1, 1})) << "each axis defaults to 1";

  pad->SetGrid({2, 2});
  // Cleared by hand so that the later call without arguments visibly sets cell 0 to used, the
  // default.
  for (XyPadImpl::LayerData::Cell& cell : Data().cells) cell.used = false;
  EXPECT_EQ(&(*pad)(XyPadImpl::kSetCellInfoCall, *Arguments().Int("idx", 2).Byte("used", 0).Label(L"Hi").bag), &none);
  EXPECT_FALSE(Data().cells[2].used);
  EXPECT_EQ(std::wstring(Data().cells[2].label.GetData(), Data().cells[2].label.GetSize()), L"Hi");
  EXPECT_EQ(Rgba(Data().cells[2].own), Rgba(GLX::kWhite));
  (*pad)(XyPadImpl::kSetCellInfoCall, *Arguments().bag);
  EXPECT_TRUE(Data().cells[0].used) << "cell 0, used, no label";
  EXPECT_EQ(Data().cells[0].label.GetSize(), 0u);

  Arguments connect;
  Setter<Nodal::Param::Component>::Set(*connect.bag, Key32("component"), *component);
  // No count is passed, yet two values are bound: that is the default.
  connect.Int("offset", kX);
  EXPECT_EQ(&(*pad)(XyPadImpl::kConnectCall, *connect.bag), &none);
  EXPECT_EQ(&Impl().GetComponent(), component);
  EXPECT_EQ(Impl().GetCount(), 2u);
  (*pad)(XyPadImpl::kConnectCall, *Arguments().bag);
  EXPECT_EQ(&Impl().GetComponent(), &NullComponent()) << "no component: the null one";
  EXPECT_EQ(Data().connected, 1);
}

TEST_F(XyPadTest, ScriptCallsWithoutADynamicArgumentDoNothing) {
  // An object of another type than Dynamic, so there is nothing to read arguments from; even the
  // defaults are not applied, or the grid would become 1x1.
  const Reference<Vantor::VM::String> text(new (Vantor::Heap{}) Vantor::VM::String());
  for (Key32 call : {XyPadImpl::kSetGridCall, XyPadImpl::kSetCellInfoCall, XyPadImpl::kConnectCall})
    EXPECT_EQ(&(*pad)(call, *text), &Vantor::Detail::gNullObject);
  EXPECT_EQ(pad->GetGrid(), (Vantor::System::Size<int>{2, 2}));
  EXPECT_EQ(Data().connected, 0);
  EXPECT_EQ(&(*pad)(Key32("Other"), *Arguments().bag), &Vantor::Detail::gNullObject);
}

}  // namespace
}  // namespace Plexa::Testing
