/*
 * Tests a script component from two sides: the program it runs itself, and scripts run with
 * interface bindings made for it. Scripts are given as text, and the tests compare what they print
 * with the state of the component's property store, document and network. The program stores and
 * reads its own objects directly, while an array crossing between an interface and the program is
 * copied into the receiving context, and a value that can't be copied is counted by
 * CopyFailures(). A program has to be set before an interface value can cross, as its context
 * receives the copy.
 */
#include "instrument/script/VantorVM.h"

#include "audio/network/ParamComponent.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "instrument/script/tests/PlexaVMTesting.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlexaVM::Testing {
namespace {

using Vantor::Key32;
using Vantor::Object;
using Vantor::Reference;
using Vantor::VM::TBindings;

/// A program answering invocations with a new array of Sum(argument) + add.
std::string Answering(int add) {
  // The number is pasted into the script text, so each program can be told apart by its answers:
  // with add 200, an argument array holding 1 is answered by an array holding 201.
  return "Object OnInvoke(Key32 key, Object o) { Array@Int32 r; r.Push(Sum(o) + " + std::to_string(add) +
         "); return r; }\n";
}

class ComponentScripts : public ComponentTest {
 protected:
  ComponentScripts() {
    // TestSet() needs the parameter set's type: the program's set has it.
    Vantor::VM::Detail::Bindings& registry = *program;
    // Bound before a test sets its program, so that the program's text can name TestSet().
    Vantor::VM::Bind<&TestSet>(registry, Vantor::VM::Detail::kGlobalNamespace, "TestSet");
    // The bound functions are static and get no fixture, so they reach the current test's objects
    // through static pointers. The member initializers of set and grid have run by the time this
    // body does.
    gSet = &set;
    gGrid = grid.Get();
  }
  ~ComponentScripts() override {
    // Both objects end with this fixture, so the static pointers must not outlive it.
    gSet = nullptr;
    gGrid = nullptr;
  }

  /// The bindings of a user-interface context of vm.
  Reference<TBindings> Interface() {
    // The bindings of the domain are shared; what is specific to vm goes into a clone, so one
    // component's bindings don't end up in the shared ones.
    Reference<TBindings> bindings = Shared(NodalVM::kDomainInterface)->Clone();
    PlexaVM::BindContextSpecific(NodalVM::kDomainInterface, *bindings, vm);
    return bindings;
  }

  /// Sets the program and returns what it printed.
  Lines Program(const std::string& source) {
    // Clearing first makes the result hold this program's lines alone, without those of an earlier
    // program or interface run.
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    SetProgram(L"main.txt", source);
    Lines printed;
    // The 11 characters "[main.txt] " are cut off where a line starts with them, so "[main.txt] 7"
    // is returned as "7"; another line is returned whole.
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::ScriptLines())
      printed.push_back(line.rfind("[main.txt] ", 0) == 0 ? line.substr(11) : line);
    return printed;
  }

  /// Calls the program's function `void name()`.
  void Call(const char* name) {
    // A missing function ends only this helper, since a fatal assertion returns from the function
    // it stands in; the calling test goes on, marked as failed.
    const Vantor::VM::Detail::ScriptFunction* function = GlobalFunction(vm.GetContext(), name);
    ASSERT_NE(function, nullptr) << name;
    EXPECT_TRUE(vm.GetContext().DoCall(*function)) << name;
  }

  // Looks up by the type index of Object, whatever the type of the value, which is how one key can
  // hold an array first and an event later. The result stays null when nothing is found.
  Object* Stored(const char* key) {
    Object* found = nullptr;
    vm.GetProperties().OnQueryObject(Vantor::Address(Object::kObjectType.GetTypeIndex(), Key32(key)), found);
    return found;
  }

  // Valid only while a fixture lives, as the pointer is dereferenced without a check.
  static Nodal::Param::Component& TestSet() { return *gSet; }
  static Vantor::GLX::Grid& TheGrid() { return *gGrid; }
  static inline Nodal::Param::Component* gSet = nullptr;
  static inline Vantor::GLX::Grid* gGrid = nullptr;

  Nodal::Param::Component& set = Nodal::Testing::Make<Nodal::Param::Component>(document.Edit(), Key32("Params"));
  Reference<Vantor::GLX::Grid> grid{new (Vantor::Heap{}) Vantor::GLX::Grid(false)};
};

TEST_F(ComponentScripts, AProgramStoresTheObjectItselfAndAKeyHoldsOneValueOfAnyType) {
  // The 7 is 5 + 2: the second push comes after the store, yet shows in the queried value because
  // both are the same array. Storing the event under k then replaces the array, so Same gives 1
  // for the event and 0 for a.
  const Lines printed = Program(
      "Array@Int32 a; a.Push(5); SetProperty(self, 'k', a);\n"
      "Print(Same(QueryProperty(self, 'k'), a)); a.Push(2); Print(Sum(QueryProperty(self, 'k')));\n"
      "Nodal::Event e; SetProperty(self, 'k', e);\n"
      "Print(Same(QueryProperty(self, 'k'), e)); Print(Same(QueryProperty(self, 'k'), a));\n"
      "Print(IsNull(QueryProperty(self, 'none'))); ClearProperty(self, 'never');\n"
      "SetProperty(self, 'other', a); ClearProperty(self, 'other'); Print(IsNull(QueryProperty(self, 'other')));\n");
  EXPECT_EQ(printed, (Lines{"1", "7", "1", "0", "1", "1"}));
  EXPECT_EQ(vm.GetProperties().GetSize(), 1u) << "only k is left, holding the event";
  ASSERT_NE(Stored("k"), nullptr);
  EXPECT_TRUE(Stored("k")->IsA<NodalVM::Event>());
}

TEST_F(ComponentScripts, SettingAPropertyAsksForReconnectionAndClearingDoesNot) {
  Program("Array@Int32 g;\nvoid Set() { SetProperty(self, 'k', g); }\nvoid Clear() { ClearProperty(self, 'k'); }\n");
  // Only a module the update reaches has its flags cleared.
  document.ForceActive(true);
  // Brings both sets of flags to 0, so that what is seen later comes from the calls below.
  network->Refresh();
  ASSERT_EQ(document.GetDirtyFlags(), 0);
  ASSERT_EQ(network->GetDirtyFlags(), 0);
  const unsigned int changes = network->GetChangeCount();
  // Nothing is stored under k yet, so this is the clearing of a missing key.
  Call("Clear");
  EXPECT_EQ(document.GetDirtyFlags(), 0) << "a missing key is no error and asks for nothing";
  Call("Set");
  EXPECT_EQ(document.GetDirtyFlags(), Nodal::Core::Module::kProcessDataChanged);
  EXPECT_EQ(network->GetDirtyFlags(), Nodal::Core::Network::kRecompile);
  EXPECT_EQ(network->GetChangeCount(), changes + 1);
  // Takes back the flags raised by Set; the second Clear, which now removes a stored value, is
  // then measured from zero again.
  network->Refresh();
  const unsigned int after = network->GetChangeCount();
  Call("Clear");
  EXPECT_EQ(Stored("k"), nullptr);
  EXPECT_EQ(document.GetDirtyFlags(), 0);
  EXPECT_EQ(network->GetDirtyFlags(), 0);
  EXPECT_EQ(network->GetChangeCount(), after);
}

TEST_F(ComponentScripts, AnUnsetComponentVariableIsTheComponentItself) {
  // Declared as null, the variable still compares equal to self, in the program here and in an
  // interface below.
  EXPECT_EQ(Program("Plexa::VantorVM v = null; Print(Same(v, self));\n"), (Lines{"1"}));
  Reference<TBindings> ui = Interface();
  EXPECT_EQ(Run(*ui, "Plexa::VantorVM v = null; Print(Same(v, self));\n"), (Lines{"1"}));
}

TEST_F(ComponentScripts, AnInterfaceStoresAndReadsCopiesAndSharedTypesPassUnchanged) {
  // Gives the component a program context, and one whose text uses Array@Int32, before the
  // interface sends it such an array.
  Program(Answering(0));
  Reference<TBindings> ui = Interface();
  Reference<Vantor::VM::Context> context;
  // The array is copied twice, into the program's context when stored and into the interface's
  // when queried. So back is neither a nor the stored object, but its sum is still 5.
  const Lines printed = Run(*ui,
                            "Array@Int32 a; a.Push(5); SetProperty(self, 'k', a);\n"
                            "Object back = QueryProperty(self, 'k'); Print(Same(back, a)); Print(Sum(back));\n"
                            "Print(Owner(back));\n"
                            "Plexa::LFO l; SetProperty(self, 'l', l); Print(Same(QueryProperty(self, 'l'), l));\n",
                            &context);
  ASSERT_EQ(printed.size(), 4u);
  EXPECT_EQ(printed[0], "0") << "a copy, not the interface's array";
  EXPECT_EQ(printed[1], "5");
  EXPECT_EQ(printed[2], std::to_string(context->GetId())) << "made for the interface's context";
  EXPECT_EQ(printed[3], "1") << "an LFO is shared unchanged";
  EXPECT_EQ(CopyFailures(), 0);
  ASSERT_NE(Stored("k"), nullptr);
  EXPECT_EQ(Stored("k")->GetOwner(), vm.GetContext().GetId()) << "the store holds the program's own copy";
  EXPECT_EQ(Sum(*Stored("k")), 5);
}

TEST_F(ComponentScripts, AValueWithoutACopyIsNotStoredAndAStoredOneIsNotRead) {
  // The program must know a type for values of it to cross into it.
  Program("Array@Int32 known; Nodal::Event e; SetProperty(self, 'event', e);\n");
  Reference<TBindings> ui = Interface();
  // A first store that succeeds leaves an old value of 3 under k, which the failed store after it
  // must not touch.
  EXPECT_EQ(Run(*ui, "Array@Int32 a; a.Push(3); SetProperty(self, 'k', a);\n"), Lines{});
  EXPECT_EQ(CopyFailures(), 0);
  // Read after the successful store, so that only the failing one could raise it.
  const unsigned int changes = network->GetChangeCount();
  EXPECT_EQ(Run(*ui, "Nodal::Event e; SetProperty(self, 'k', e);\n"), Lines{});
  EXPECT_EQ(CopyFailures(), 1);
  EXPECT_EQ(network->GetChangeCount(), changes) << "a failed store asks for no re-connection";
  ASSERT_NE(Stored("k"), nullptr);
  EXPECT_EQ(Sum(*Stored("k")), 3) << "the old value stays";

  // The program stored this event itself, without a crossing. Reading it from the interface needs
  // a copy, so the script gets null and one failure is counted, unlike the missing key below.
  EXPECT_EQ(Run(*ui, "Print(IsNull(QueryProperty(self, 'event')));\n"), (Lines{"1"}));
  EXPECT_EQ(CopyFailures(), 1);
  EXPECT_EQ(Run(*ui, "Print(IsNull(QueryProperty(self, 'none')));\n"), (Lines{"1"}));
  EXPECT_EQ(CopyFailures(), 0) << "an empty key is answered silently";
}

// An answer handed back after the stack's count on it was given up would be
// gone before the caller read it when the handler made it (this array).
TEST_F(ComponentScripts, TheProgramAnswersInvocationsWithObjectsThatOutliveTheCall) {
  Program(Answering(1));
  // Called from C++ with no interface in between, so the answer is the program's own object and
  // carries its context's id.
  const Reference<Object> answer = vm.opInvoke(Key32("x"), Vantor::Detail::gNullObject);
  EXPECT_EQ(Sum(*answer), 0) << "Sum of the null object is -1, plus one";
  EXPECT_EQ(answer->GetOwner(), vm.GetContext().GetId());

  Reference<TBindings> ui = Interface();
  Reference<Vantor::VM::Context> context;
  // The handler gets a copy of a and answers 4 + 1 = 5 in a new array, which is copied once more
  // for the interface; hence the interface's id as the owner.
  const Lines printed = Run(*ui,
                            "Array@Int32 a; a.Push(4); Object r = opInvoke(self, 'x', a);\n"
                            "Print(Sum(r)); Print(Same(r, a)); Print(Owner(r));\n",
                            &context);
  EXPECT_EQ(printed, (Lines{"5", "0", std::to_string(context->GetId())}));
  EXPECT_EQ(CopyFailures(), 0);

  // The event can't cross, which counts one failure but doesn't stop the invocation: the handler
  // still runs and answers -1 + 1 = 0.
  EXPECT_EQ(Run(*ui, "Nodal::Event e; Print(Sum(opInvoke(self, 'x', e)));\n"), (Lines{"0"}))
      << "the handler gets the null object";
  EXPECT_EQ(CopyFailures(), 1);
}

TEST_F(ComponentScripts, WithoutAnInvokeHandlerInvocationsGiveTheNullObject) {
  // The name and the parameters fit, but the result is Int32 instead of Object, so the function
  // isn't taken as the handler.
  Program("Int32 OnInvoke(Key32 key, Object o) { return 1; }\n");
  EXPECT_EQ(vm.opInvoke(Key32("x"), Vantor::Detail::gNullObject).Get(), &Vantor::Detail::gNullObject);
  Reference<TBindings> ui = Interface();
  EXPECT_EQ(Run(*ui, "Array@Int32 a; Print(IsNull(opInvoke(self, 'x', a)));\n"), (Lines{"1"}));
  EXPECT_EQ(CopyFailures(), 0);
}

// Interface bindings used to keep the address of the program context of
// the time they were made: after a new program they copied into a context
// that had ended (or into the null context) and invoked the old program.
TEST_F(ComponentScripts, InterfaceBindingsReachTheProgramSetAfterThem) {
  // Made before any program is set, and used for every run below without being made again.
  Reference<TBindings> ui = Interface();
  EXPECT_EQ(Run(*ui, "Array@Int32 a; SetProperty(self, 'k', a); Print(IsNull(opInvoke(self, 'x', a)));\n"),
            (Lines{"1"}));
  EXPECT_EQ(CopyFailures(), 1) << "without a program nothing crosses";
  EXPECT_EQ(vm.GetProperties().GetSize(), 0u);
  // Two programs in a row, so that bindings stuck at the first would show: the argument 1 gives
  // 201 with the current program and would give 101 with the one before.
  Program(Answering(100));
  Program(Answering(200));
  EXPECT_EQ(vm.GetProperties().GetSize(), 0u);
  // Read after the last program is set, since the stored copy has to belong to that program's
  // context.
  const unsigned short current = vm.GetContext().GetId();
  EXPECT_EQ(Run(*ui,
                "Array@Int32 a; a.Push(1); Print(Sum(opInvoke(self, 'x', a)));\n"
                "SetProperty(self, 'k', a); Print(Sum(QueryProperty(self, 'k')));\n"),
            (Lines{"201", "1"}));
  EXPECT_EQ(CopyFailures(), 0);
  ASSERT_NE(Stored("k"), nullptr);
  EXPECT_EQ(Stored("k")->GetOwner(), current);
}

TEST_F(ComponentScripts, SettingAProgramEmptiesTheStore) {
  Program("Array@Int32 a; SetProperty(self, 'k', a);\n");
  EXPECT_EQ(vm.GetProperties().GetSize(), 1u);
  // This program only reads, so the stored value can have gone only through the change of program.
  Program("Print(IsNull(QueryProperty(self, 'k')));\n");
  EXPECT_EQ(vm.GetProperties().GetSize(), 0u);
}

TEST_F(ComponentScripts, AnInterfaceLabelsAGridInBarsAndBeats) {
  Reference<TBindings> ui = Interface();
  // Lets the interface script pass the test's own grid to DisplayTime, whose effect is then read
  // from C++.
  Vantor::VM::Bind<&TheGrid>(*ui, Vantor::VM::Detail::kGlobalNamespace, "TheGrid");
  struct Case {
    int ticks;
    float unit;
  };
  // The expected units match a quarter of the ticks in whole numbers, but at least 1: 384 / 4 =
  // 96, 8 / 4 = 2, 7 / 4 is cut to 1, and 0, 3 and -5 are raised to 1.
  for (const Case& c : {Case{384, 96.0f}, Case{0, 1.0f}, Case{3, 1.0f}, Case{-5, 1.0f}, Case{7, 1.0f}, Case{8, 2.0f}}) {
    SCOPED_TRACE(c.ticks);
    Run(*ui, "Plexa::DisplayTime(TheGrid(), " + std::to_string(c.ticks) + ");\n");
    EXPECT_EQ(grid->GetUnit(), c.unit);
    EXPECT_TRUE(grid->HasLabels());
  }
  // The loop ended with 8 ticks, so the grid is set to 384 again before its labels are read.
  Run(*ui, "Plexa::DisplayTime(TheGrid(), 384);\n");
  std::vector<std::wstring> labels;
  // A beat is 96 and a bar 384, both counted from 1. So 1000 is two bars (768) and a rest of 232,
  // which holds two whole beats: "3:3".
  for (float x : {0.0f, 96.0f, 384.0f, 1000.0f, -100.0f}) labels.push_back(Nodal::Testing::Text(grid->GetLabel()(x)));
  EXPECT_EQ(labels, (std::vector<std::wstring>{L"1:1", L"1:2", L"2:1", L"3:3", L"1:4"}));
}

TEST_F(ComponentScripts, PopulateFillsASetOnTheComponentsModule) {
  const Lines printed = Program(
      "Nodal::ParameterSet::Properties a(\"Cutoff\", 0, 4, 3); Nodal::ParameterSet::Properties b(\"On\", 1ub);\n"
      "Array@Nodal::ParameterSet::Properties list; list.Push(a); list.Push(b);\n"
      "Nodal::Populate(TestSet(), list); Print(TestSet().GetSize());\n"
      "Array@Nodal::ParameterSet::Properties none; Nodal::Populate(TestSet(), none); Print(TestSet().GetSize());\n");
  // The second 2 comes after populating with an empty list, which leaves the set as it was.
  EXPECT_EQ(printed, (Lines{"2", "2"}));
  // Index 0 is the first entry of the list, and its value of 3 is the last number given to its
  // Properties.
  EXPECT_EQ(set.GetAllocation().GetKey(0), Key32(Vantor::WStringView(L"Cutoff")));
  EXPECT_EQ(set.GetAllocation().GetValue(0).GetBits(), 3u);
}

}  // namespace
}  // namespace PlexaVM::Testing
