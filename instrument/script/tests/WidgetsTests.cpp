/*
 * Runs short scripts that create instrument widgets or take part in drags, then checks the native
 * objects behind them from C++. Scripts hand objects over through Keep, read back with KeptObject,
 * or through Hold, which appends to held. Drag data lives on Kept(0): either a script's StartDrag
 * or the fixture's Drop puts it there, and a handler on Kept(1) receives it. Tests that call
 * EndContext do so while they still own references, so they can look at what the end of the script
 * context released and what it left alone.
 */
#include "instrument/script/tests/WidgetsTesting.h"

#include "audio/dsp/SampleDisplay.h"
#include "audio/dsp/Table.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/GLXVMEvents.h"
#include "framework/script/bindings/GLXVMObject.h"
#include "framework/script/bindings/WidgetOf.h"
#include "instrument/script/LfoDisplayForVM.h"
#include "instrument/script/Tables.h"
#include "instrument/ui/Control.h"
#include "instrument/ui/TableEditor.h"
#include "instrument/ui/TableEditorImpl.h"
#include "instrument/ui/XyPad.h"

#include <functional>
#include <string>
#include <vector>

// The instrument's widget kinds made by "CreateObject", what they do with
// what is stored on them, and the drags of file and sample lists.

namespace PlexaVM::Testing {
namespace {

using Vantor::Address;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::Data::Detail::Setter;
using Vantor::GLXVM::TrackingKeeper;
using Strings = Vantor::VM::DynamicArray<Vantor::VM::String>;
using ObjectArray = Vantor::VM::Detail::ArrayOfKind<Vantor::Object>;

/// Whether object holds a tracking keeper under the empty key.
bool HasKeeper(Vantor::Data::Dynamic& object) {
  // Starts null, so an object that does not answer the query counts as having no keeper. The IsA
  // check then confirms the type of what came back.
  Vantor::Object* found = nullptr;
  object.OnQueryObject(Address::Of<TrackingKeeper>(Key32()), found);
  return found && found->IsA<TrackingKeeper>();
}

// One row of the parameter table: the name a script passes to CreateObject, and a test that the
// object made is of the expected class.
struct Kind {
  const char* name;
  std::function<bool(Vantor::GLX::Object&)> is;
  /// Made by a factory function: tracked through a keeper in its bag.
  bool keeper;
};

// The control's row also rules out the plain script object, because that is what CreateObject
// gives for an instrument name it does not know; without that half a fallback could be mistaken
// for the real widget.
const Kind kKinds[] = {
    {"Plexa::Control",
     [](Vantor::GLX::Object& o) { return o.IsA<Plexa::Control>() && !o.IsA<Vantor::GLXVM::Object>(); }, false},
    {"Plexa::SampleDisplay", [](Vantor::GLX::Object& o) { return o.IsA<DSP::SampleDisplay>(); }, false},
    {"Plexa::TableEditor", [](Vantor::GLX::Object& o) { return o.IsA<Plexa::TableEditor>(); }, true},
    {"Plexa::LfoEditor", [](Vantor::GLX::Object& o) { return dynamic_cast<Plexa::LfoDisplayForVM*>(&o) != nullptr; },
     true},
    {"Plexa::XyPad", [](Vantor::GLX::Object& o) { return o.IsA<Plexa::XyPad>(); }, true},
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter by name in
// its messages, so it has to stay in the namespace of Kind.
void PrintTo(const Kind& kind, std::ostream* out) { *out << kind.name; }

class InstrumentKinds : public WidgetsTest, public ::testing::WithParamInterface<Kind> {};

// Measures the tracking list twice. The second script repeats the first one's plain object and
// adds the widget, so the expected difference of one is the widget alone.
TEST_P(InstrumentKinds, CreateObjectMakesTheKindsWidgetTrackedByItsContext) {
  const Kind& kind = GetParam();
  Run("GLX::Object o = new GLX::Object;");
  const unsigned int before = (*context)->GetTrackingList().GetCount();
  Run(std::string("GLX::Object o = new GLX::Object; GLX::Object k = GLX::CreateObject('") + kind.name + "'); Keep(k);");
  Vantor::GLX::Object& made = KeptObject(0);
  EXPECT_TRUE(kind.is(made)) << kind.name << " is " << made.GetClass().GetName();
  EXPECT_EQ((*context)->GetTrackingList().GetCount(), before + 1) << "one more tracked object";
  EXPECT_EQ(HasKeeper(made), kind.keeper);
  EXPECT_EQ(made.GetRetainCount(), 2u) << "the test's and the script's, nothing leaked";
  // The kept reference outlives the context, so made may still be read below. The script's
  // reference goes with the context, which takes the count from 2 to 1.
  EndContext();
  EXPECT_FALSE(HasKeeper(made)) << "the context's end released the widget's data";
  EXPECT_EQ(made.GetRetainCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, InstrumentKinds, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           // Test names may not contain colons. Dropping the seven characters of
                           // "Plexa::" turns "Plexa::XyPad" into "XyPad"; a new row needs a prefix
                           // of the same length, or its name is cut in the wrong place.
                           return std::string(info.param.name).substr(7);
                         });

TEST_F(WidgetsTest, AnotherInstrumentNameFallsThroughToThePlainScriptObject) {
  Run("GLX::Object k = GLX::CreateObject('Plexa::Knob'); Keep(k);");
  EXPECT_TRUE(KeptObject(0).IsA<Vantor::GLXVM::Object>());
}

// The fallbacks given to Get, false and 0, differ from the expected values, so a store that never
// arrived fails its check instead of passing by default.
TEST_F(WidgetsTest, StoringTheUInt8OneOnAControlStoresTheBoolTrueUnderTheSameKeyToo) {
  Run("GLX::Object k = GLX::CreateObject('Plexa::Control'); Keep(k); k['on'] = 1ub;");
  Vantor::GLX::Object& control = KeptObject(0);
  EXPECT_TRUE(Setter<bool>::Get(control, Key32("on"), false));
  EXPECT_EQ(Setter<unsigned char>::Get(control, Key32("on"), 0), 1);
}

/// A control noting the type index of each store that reaches it.
class RecordingControl : public Plexa::Control {
 public:
  // Notes the type before passing the store on, so stores appears in order of arrival even if the
  // base class were to store something else in turn.
  void OnStoreObject(Address address, Reference<Vantor::Object>& object) override {
    stores.push_back(address.GetTypeIndex());
    Plexa::Control::OnStoreObject(address, object);
  }
  std::vector<unsigned int> stores;
};

TEST_F(WidgetsTest, TheMirroredBoolReachesTheControlBeforeTheUInt8) {
  // The script does nothing for the test itself; it is run for the context, which the wrapper's
  // constructor takes.
  Run("Int32 unused = 0;");
  using Wrapped = Vantor::GLXVM::WidgetOf<RecordingControl>;
  const Reference<Wrapped, false> control(new (Vantor::Heap{}) Wrapped(**context));
  Reference<Vantor::Object> one(new (Vantor::Heap{}) Vantor::ObjectOf<unsigned char>(1));
  // A single store on the wrapper must reach RecordingControl as two: first the bool made from the
  // value 1, then the UInt8 itself.
  control->OnStoreObject(Address::Of<Vantor::ObjectOf<unsigned char>>(Key32("on")), one);
  EXPECT_EQ(control->stores,
            (std::vector<unsigned int>{Vantor::RunTimeTypeIndex<Vantor::ObjectOf<bool>>::value,
                                       Vantor::RunTimeTypeIndex<Vantor::ObjectOf<unsigned char>>::value}));
  EndContext();
}

TEST_F(WidgetsTest, ATableStoredOnTheTableEditorIsEditedAndItsGridIsAtLeastOne) {
  Run("GLX::Object k = GLX::CreateObject('Plexa::TableEditor'); Keep(k);");
  auto& editor = static_cast<Plexa::TableEditorImpl&>(KeptObject(0));
  const Reference<DSP::Table> table(new (Vantor::Heap{}) DSP::Table());
  // OnStoreObject takes its reference by non-const lvalue, so the table needs a named
  // Reference<Object> beside the typed one.
  Reference<Vantor::Object> stored(table.Get());
  editor.OnStoreObject(Address::Of<DSP::Table>(Key32("data")), stored);
  EXPECT_EQ(&editor.GetData(), table.Get()) << "bound in place";
  // Step 8 gives a grid of 8, while 0 and -3 both give 1. The comparison is made on the signed
  // value, since -3 converted to unsigned first would be a huge number and escape the lower limit.
  for (const int step : {8, 0, -3}) {
    Setter<int>::Set(editor, Key32("step"), step);
    EXPECT_EQ(editor.GetEditGrid(), static_cast<unsigned int>(step < 1 ? 1 : step)) << step;
  }
}

TEST_F(WidgetsTest, TheLfoEditorShowsAndEditsAStoredLfoUntilItIsRemoved) {
  Run("GLX::Object k = GLX::CreateObject('Plexa::LfoEditor'); Keep(k);");
  auto& editor = static_cast<Plexa::LfoDisplayForVM&>(KeptObject(0));
  unsigned int transactions = 0;
  editor.SetDelegate(Key32("count"), [&](Vantor::GLX::Object&, Vantor::GLX::Msg& msg) {
    if (msg.GetID() == Vantor::GLXVM::Event::kTransaction) ++transactions;
    return false;
  });
  const Reference<NodalVM::LFO> lfo(new (Vantor::Heap{}) NodalVM::LFO());
  // Set before the LFO is stored, so finding 0.25 in the cache below shows that the editor read
  // the LFO's present values when it was bound.
  lfo->SetPhase(0.25f);
  Reference<Vantor::Object> stored(lfo.Get());
  editor.OnStoreObject(Address::Of<NodalVM::LFO>(Key32("data")), stored);
  ASSERT_EQ(editor.GetWatchedCount(), 3u);
  EXPECT_EQ(editor.GetCache()[0], 0.5f);
  EXPECT_EQ(editor.GetCache()[1], 0.25f) << "the phase follows the shape";
  const unsigned int changes = lfo->GetChangeCount();
  // A press and a drag 32 pixels up: a quarter of the shape's range higher.
  editor.OnMouseClick(0);
  // Negative y is upwards. The shape starts at 0.5, and a quarter of its range more gives the 0.75
  // expected below.
  editor.OnMouseDrag({0, -32});
  editor.OnMouseRelease();
  EXPECT_EQ(lfo->GetShape(), 0.75f);
  EXPECT_GT(lfo->GetChangeCount(), changes);
  EXPECT_EQ(transactions, 3u) << "begin, perform, end";
  // The edit was checked on the LFO itself; the editor's cached copy is checked only after a clock
  // tick.
  editor.OnClock(0);
  EXPECT_EQ(editor.GetCache()[0], 0.75f);
  const Reference<Plexa::Display::Content> clone = editor.OnClone();
  auto* copy = dynamic_cast<Plexa::LfoDisplayForVM*>(clone.Get());
  ASSERT_NE(copy, nullptr) << "a clone of the same form";
  EXPECT_EQ(copy->GetWatchedCount(), 3u);
  EXPECT_EQ(copy->GetCache()[0], 0.75f) << "watching the same LFO";
  editor.OnRemoveObject(Address::Of<NodalVM::LFO>(Key32("data")));
  EXPECT_EQ(editor.GetWatchedCount(), 0u) << "removing the LFO disconnects";
  // At the scale of the first drag, 64 pixels would be half the range, so a binding left behind
  // would be expected to show in the shape. The test's own reference keeps the LFO alive for the
  // check.
  editor.OnMouseDrag({0, -64});
  EXPECT_EQ(lfo->GetShape(), 0.75f) << "unbound, it edits nothing";
}

/// The drags: Kept(0) is where scripts start them, Kept(1) a script view
/// below it that takes drops.
class WidgetDragTest : public WidgetsTest {
 protected:
  // Both objects are put in place before any script runs, which fixes their indices: scripts and
  // helpers alike rely on 0 being the source and 1 the target.
  void SetUp() override {
    WidgetsTest::SetUp();
    kept.objects.emplace_back(new (Vantor::Heap{}) Vantor::GLX::Object);
    kept.objects.emplace_back(new (Vantor::Heap{}) Vantor::GLX::Object);
    KeptObject(1).SetParent(KeptObject(0));
  }

  /// The drag data stored on Kept(0): its type key and payload.
  std::pair<Key32, Vantor::Object*> DragData() {
    using Data = Vantor::GLX::Detail::DragData;
    // Stored under the empty key. With no drag data the caller gets an empty key and a null
    // payload; otherwise the payload pointer is borrowed and lasts only as long as something still
    // holds the object.
    Data* data = Setter<Data>::Get(KeptObject(0), Key32());
    if (!data) return {Key32(), nullptr};
    return {data->GetValue().Get<0>(), data->GetValue().Get<1>().Get()};
  }

  /// Runs text with a drop handler on Kept(1) that gives what arrives under
  /// "data" as the script type name to Hold and prints its size.
  void RunDropTarget(const std::string& arrayType) {
    // The type name is pasted into the script's source, and the assignment from m['data'] is where
    // the payload is taken as that array type. Naming the type also matters for samples: bindings
    // in which no script names their array type offer only the native list.
    Run("GLX::Object target = Kept(1);\n"
        "target['DragDrop'] = [] UInt8 (GLX::Object s, Dynamic m) {\n"
        "  " +
        arrayType + " a = m['data']; Print(a.GetSize()); Hold(a); UInt8 r = 1ub; return r; };\n");
  }
  /// Drops payload, stored on Kept(0) as a drag of type, on Kept(1).
  template <class T>
  void Drop(T& payload) {
    // The key comes from the static type T, so pass the payload as its exact class; passed as a
    // base class it would be stored under the wrong type.
    Vantor::GLX::Detail::StoreDragData(KeptObject(0), Key32(Vantor::RunTimeTypeIndex<T>::value), payload);
    KeptObject(1).OnDragDrop(KeptObject(0));
  }
};

TEST_F(WidgetDragTest, ThreePathsDragOutAsAListOfThreeWideStringsInArrayOrder) {
  Run("Array@String paths = [\"/tmp/a.wav\", \"/tmp/b c.wav\", \"/tmp/d.aif\"];\n"
      "GLX::StartDrag(Kept(0), paths, GLX::kMouseCursorDrag, GLX::kMouseCursorDeny);\n");
  // Cancelling ends the drag but leaves its data on Kept(0), where DragData reads it next.
  KeptObject(0).CancelDrag();
  const auto [type, payload] = DragData();
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(type, Key32(Vantor::RunTimeTypeIndex<Paths>::value));
  // Guards the static_cast below, which does no check of its own.
  ASSERT_TRUE(payload->IsA<Paths>());
  const Vantor::Array<Vantor::WString>& paths = static_cast<Paths&>(*payload).GetValue();
  ASSERT_EQ(paths.GetSize(), 3u);
  EXPECT_EQ(paths[0], Vantor::WString(L"/tmp/a.wav"));
  EXPECT_EQ(paths[1], Vantor::WString(L"/tmp/b c.wav"));
  EXPECT_EQ(paths[2], Vantor::WString(L"/tmp/d.aif"));
  EXPECT_EQ(paths[2].GetData()[paths[2].GetSize()], L'\0') << "each terminated";
}

TEST_F(WidgetDragTest, AnotherNativeScriptArrayIsDraggedAsItself) {
  // Every native array class shares one class key; the file handler must
  // not take an Array@Float32 for a list of paths.
  Run("Array@Float32 values = [1f, 2f];\n"
      "Hold(values); GLX::StartDrag(Kept(0), values, GLX::kMouseCursorDrag, GLX::kMouseCursorDeny);\n");
  KeptObject(0).CancelDrag();
  const auto [type, payload] = DragData();
  ASSERT_EQ(held.size(), 1u);
  // Compares identity, not contents: Hold kept the very array the script passed to StartDrag, and
  // the payload must be that object.
  EXPECT_EQ(payload, held[0].Get());
  EXPECT_EQ(type, Key32(held[0]->GetClass().GetTypeIndex()));
}

TEST_F(WidgetDragTest, DroppedPathsReachTheScriptAsANewArrayOfCopies) {
  RunDropTarget("Array@String");
  const Reference<Paths> paths(new (Vantor::Heap{}) Paths());
  for (const wchar_t* path : {L"/x/1.wav", L"/x/2.wav", L"/x/3.wav"}) paths->GetValue().Append(Vantor::WString(path));
  Drop(*paths);
  EXPECT_EQ(Printed(), Lines{"3"});
  ASSERT_EQ(held.size(), 1u);
  ASSERT_TRUE(held[0]->IsA<Strings>());
  const auto& array = static_cast<Strings&>(*held[0]);
  EXPECT_EQ(array.GetElement(1).GetText(), Vantor::WString(L"/x/2.wav"));
  EXPECT_NE(array.GetElement(1).GetText().GetData(), paths->GetValue()[1].GetData()) << "a copy";
  // Strings take part in no cycle: the context's end leaves them.
  EndContext();
  EXPECT_EQ(array.GetElement(2).GetText(), Vantor::WString(L"/x/3.wav"));
}

TEST_F(WidgetDragTest, AnEmptyListDropsAsAnEmptyArrayWithoutStorageOfItsOwn) {
  RunDropTarget("Array@String");
  const Reference<Paths> paths(new (Vantor::Heap{}) Paths());
  Drop(*paths);
  EXPECT_EQ(Printed(), Lines{"0"});
  ASSERT_EQ(held.size(), 1u);
  // A size of 0 would also fit an allocated but empty buffer. The address of the shared null
  // object shows that no storage was made.
  EXPECT_EQ(&static_cast<Strings&>(*held[0]).GetData(), &Vantor::Detail::gNullObject);
}

TEST_F(WidgetDragTest, ABrowserSampleDragGivesTheScriptTheSameSampleObjects) {
  RunDropTarget("Array@Nodal::Sample");
  // The sample browser's form of a drag: each whole sample, start 0, length kAll.
  Vantor::VM::String a(L"a.wav"), b(L"b.wav");
  const Reference<DSP::SampleRefs> refs(new (Vantor::Heap{}) DSP::SampleRefs());
  // The braces evaluate left to right, so a.wav is samples[0] and b.wav is samples[1]. Both
  // pointers stay good when the vector grows, as it holds references to samples on the heap.
  for (DSP::Sample* sample : {&MakeSample(a), &MakeSample(b)})
    refs->GetValue().Append(DSP::SampleRef{Reference<DSP::Sample>(*sample), 0, DSP::SampleRef::kAll});
  Drop(*refs);
  EXPECT_EQ(Printed(), Lines{"2"});
  ASSERT_EQ(held.size(), 1u);
  auto* array = dynamic_cast<ObjectArray*>(held[0].Get());
  ASSERT_NE(array, nullptr) << held[0]->GetClass().GetName();
  // The cast shows only that this is an array of objects; the class key shows that it is the array
  // type for samples.
  EXPECT_EQ(held[0]->GetClass().GetKey(), kSampleArrayKey);
  EXPECT_EQ(&array->Get(0), samples[0].Get()) << "the same objects, not copies";
  EXPECT_EQ(&array->Get(1), samples[1].Get());
  // Sample storage is tracked: the context's release pass empties it. The
  // samples are the pool's: their metadata (a loaded file's beats, loop and
  // transients) once went with it, as the pass released each element's data.
  DSP::Sample::Beats::Store(*samples[0], Key32(), 8.0);
  EndContext();
  // The emptied array answers index 0 with the null sample, so reading it after the context's end
  // is still defined.
  EXPECT_EQ(&array->Get(0), Vantor::Detail::NullInstance<DSP::Sample>::instance);
  EXPECT_EQ(samples[0]->GetRetainCount(), 2u) << "the test's and the drag's";
  const DSP::Sample::Beats* beats = DSP::Sample::Beats::Find(*samples[0], Key32());
  ASSERT_NE(beats, nullptr) << "the sample kept its metadata";
  EXPECT_EQ(beats->GetValue(), 8.0);
}

TEST_F(WidgetDragTest, ScriptSamplesDragOutAsWholeSampleReferencesAndBackAsTheSameObjects) {
  Run("Array@Nodal::Sample s = [MakeSample(\"one.wav\"), MakeSample(\"two.wav\")];\n"
      "GLX::StartDrag(Kept(0), s, GLX::kMouseCursorDrag, GLX::kMouseCursorDeny);\n"
      "GLX::Object target = Kept(1);\n"
      "target['DragDrop'] = [] UInt8 (GLX::Object src, Dynamic m) {\n"
      "  Array@Nodal::Sample a = m['data']; Hold(a); UInt8 r = 1ub; return r; };\n");
  KeptObject(0).CancelDrag();
  const auto [type, payload] = DragData();
  ASSERT_NE(payload, nullptr);
  EXPECT_EQ(type, Key32(Vantor::RunTimeTypeIndex<DSP::SampleRefs>::value));
  ASSERT_TRUE(payload->IsA<DSP::SampleRefs>());
  const Vantor::Array<DSP::SampleRef>& refs = static_cast<DSP::SampleRefs&>(*payload).GetValue();
  ASSERT_EQ(refs.GetSize(), 2u);
  for (unsigned int i = 0; i < 2; ++i) {
    EXPECT_EQ(refs[i].sample.Get(), samples[i].Get());
    // A whole sample is start 0 with the largest 32-bit length, not the 100 frames that MakeSample
    // gives each one.
    EXPECT_EQ(refs[i].start, 0u);
    EXPECT_EQ(refs[i].length, 0xFFFFFFFFu);
  }
  // The return trip drops the data that StartDrag left on Kept(0); nothing is stored anew in
  // between.
  KeptObject(1).OnDragDrop(KeptObject(0));
  ASSERT_EQ(held.size(), 1u);
  auto* array = dynamic_cast<ObjectArray*>(held[0].Get());
  ASSERT_NE(array, nullptr);
  ASSERT_EQ(array->GetSize(), 2u);
  EXPECT_EQ(&array->Get(1), samples[1].Get());
}

TEST_F(WidgetDragTest, SamplesDropNothingIntoBindingsWithoutASampleArrayType) {
  // No script here names Array@Nodal::Sample, so the bindings never made it.
  Run("GLX::Object target = Kept(1);\n"
      "target['DragDrop'] = [] UInt8 (GLX::Object s, Dynamic m) { UInt8 r = 1ub; return r; };\n");
  Vantor::VM::String a(L"a.wav");
  const Reference<DSP::SampleRefs> refs(new (Vantor::Heap{}) DSP::SampleRefs());
  refs->GetValue().Append(DSP::SampleRef{Reference<DSP::Sample>(MakeSample(a)), 0, DSP::SampleRef::kAll});
  // Does by hand what Drop leaves to OnDragDrop, because the test needs the message itself to look
  // through its entries afterwards.
  Vantor::GLX::Detail::StoreDragData(KeptObject(0), Key32(Vantor::RunTimeTypeIndex<DSP::SampleRefs>::value), *refs);
  Vantor::GLX::Event msg(Vantor::GLX::MsgID::kDragDrop);
  Setter<Vantor::GLX::Object>::Set(msg, Vantor::GLXVM::Event::kDraggedKey, KeptObject(0));
  KeptObject(1).Send(msg, KeptObject(1));
  unsigned int data = 0;
  // Compares the key without the type, so entries of different types under the data key each
  // count. A script array offered beside the native list would make this 2.
  for (const auto& entry : msg.GetEntries()) data += entry.key.GetKey() == Vantor::GLXVM::Event::kDataKey ? 1 : 0;
  EXPECT_EQ(data, 1u) << "only the native list, under its own type";
}

}  // namespace
}  // namespace PlexaVM::Testing
