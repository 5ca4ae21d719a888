/*
 * Runs scripts against a parameter set in a document module and compares what they print with what
 * C++ finds in the set's block of values. ParameterSetTest fills the set, binds the library
 * together with a few static helpers, and lets those helpers reach the running test through
 * gFixture. A parameter reference holds on to the block it was made from, while the set can be
 * given a new block, and several tests turn on that difference. ParameterBlock calls a script
 * function block by block under an allocation and lock counter, and Reader puts a real audio
 * thread against repeated installs.
 */
#include "instrument/script/ParameterVM.h"

#include "audio/network/tests/DocumentTesting.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/testing/ScriptHarness.h"
#include "framework/testing/AudioThreadCounter.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

using Nodal::Param::Allocation;
using Nodal::Param::Component;
using Nodal::Param::Properties;
using Vantor::Key32;
using Vantor::Reference;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::Type;
using Vantor::VM::Testing::ScriptHarness;
using Lines = std::vector<std::string>;

/// Holds the script library while it lives.
struct HeldLibrary {
  HeldLibrary() : library(NodalVM::AquireLibrary()) { library.Retain(); }
  ~HeldLibrary() { library.Release(); }
  Vantor::Object& library;
};

// Makes a description on the heap and returns it without holding a reference; callers hand it
// straight to a block through Add.
Properties& Integer(const wchar_t* name, int min, int max, int defaultValue) {
  return *new (Vantor::Heap{}) Properties(Vantor::WString(name), min, max, defaultValue, 1);
}

/// A document module with one parameter set of five parameters: Steps
/// (integer 0 to 10), Offset (integer 5 to 10, default 5), Mode (A, B, C),
/// Gain (real -2 to 2), Voices (integer 1 to 16, default 4) and Only (an
/// enumeration of one item: an empty range).
class ParameterSetTest : public Nodal::Testing::DocumentTest {
 protected:
  // The order has to match the Add calls in the constructor, because the scripts address
  // parameters by the plain numbers 0 to 5.
  enum : unsigned int { kSteps, kOffset, kMode, kGain, kVoices, kOnly, kCount };

  // Fills a separate block first and hands it to the set in one step with Populate. The document
  // and the set are members, so they exist before this body runs.
  ParameterSetTest() {
    Reference<Allocation> block(new (Vantor::Heap{}) Allocation(kCount));
    Add(*block, Integer(L"Steps", 0, 10, 0));
    Add(*block, Integer(L"Offset", 5, 10, 5));
    Vantor::Array<Vantor::WString> labels;
    for (const wchar_t* label : {L"A", L"B", L"C"}) labels.Append(Vantor::WString(label));
    Add(*block, *new (Vantor::Heap{}) Properties(L"Mode", std::move(labels), 0u, 1));
    Add(*block, *new (Vantor::Heap{}) Properties(L"Gain", -2.0f, 2.0f, 0.0f, 0.0f, *Nodal::kAsReal, 1));
    Add(*block, Integer(L"Voices", 1, 16, 4));
    Vantor::Array<Vantor::WString> only;
    only.Append(Vantor::WString(L"Only"));
    Add(*block, *new (Vantor::Heap{}) Properties(L"Only", std::move(only), 0u, 1));
    set.Populate(document.Edit(), *block);
    // Set last, once the parameters are in place; from here the static script helpers can find
    // this test.
    gFixture = this;
  }
  ~ParameterSetTest() override {
    gFixture = nullptr;
    // Writes through empty references reach the shared placeholder block.
    Placeholder().SetValueMT(0, DSP::Integral32(0));
  }

  // The null allocation, one object shared by the whole process. Null sets, default parameters and
  // out-of-range indexes end up here, and writes to it are kept, so a test that reads it has to
  // set it back to 0 first.
  static Allocation& Placeholder() { return *Vantor::Detail::NullInstance<Allocation>::instance; }

  void Add(Allocation& block, Properties& description) {
    // The key is made from the name, so two descriptions with the same name get the same key. The
    // "Twin" parameters further down rely on this being allowed.
    block.AddParam(document.Edit(), 1, Key32(description.GetName().GetView()), description);
  }

  /// The library's names for the domain, and the test's own: TestSet(),
  /// ValueOf(index), Milli(x), NaN(), Bits(key), IntOf(value), Keep(description)
  /// and Populate(set, descriptions) on the module's access.
  void Bind(NodalVM::Domain domain) {
    Vantor::VM::TBindings& environment = harness.GetEnvironment();
    NodalVM::Bind(domain, environment);
    Bindings& registry = environment;
    // Works only after NodalVM::Bind, which registers the Properties type looked up here.
    const auto found = registry.GetTypes({Key32("Nodal::ParameterSet"), Key32("Properties")}, 1);
    ASSERT_FALSE(found.Empty());
    const Type* elements[] = {found[0].Get()};
    // Scripts pass Array@Nodal::ParameterSet::Properties to Populate, so the array type for that
    // element is made before the function that takes it is bound.
    Vantor::VM::Detail::InstantiateTemplateContainer<Vantor::VM::DynamicArray<Properties>>(
        environment, "Array", Vantor::VM::Detail::ViewOf(elements));
    const Key32 global = Vantor::VM::Detail::kGlobalNamespace;
    Vantor::VM::Bind<&TestSet>(registry, global, "TestSet");
    Vantor::VM::Bind<&ValueOf>(registry, global, "ValueOf");
    Vantor::VM::Bind<&Milli>(registry, global, "Milli");
    Vantor::VM::Bind<&NaN>(registry, global, "NaN");
    Vantor::VM::Bind<&Bits>(registry, global, "Bits");
    Vantor::VM::Bind<&IntOf>(registry, global, "IntOf");
    Vantor::VM::Bind<&Keep>(registry, global, "Keep");
    Vantor::VM::Bind<&Populate>(registry, global, "Populate");
  }

  // Gives the printed lines without their 11-character source prefix. Errors are recorded but do
  // not stop the test, and the text of the script is part of the message so the failing one can be
  // told from the others.
  Lines Run(const std::string& text) {
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    ScriptHarness::ClearLines();
    const Reference<Vantor::VM::Context> context = harness.BuildAndRun(L"main.txt");
    const auto error = harness.Error(L"main.txt");
    EXPECT_TRUE(error.Empty()) << text << ": " << error.line << " " << error.stage << " " << error.message;
    Lines printed;
    for (const std::string& line : ScriptHarness::ScriptLines())
      printed.push_back(line.rfind("[main.txt] ", 0) == 0 ? line.substr(11) : line);
    return printed;
  }

  static Component& TestSet() { return gFixture->set; }
  // Reads the current block at the time of the call, not one remembered from before, and returns
  // the raw bits. That suits the integer, enumeration and switch parameters; a real one would come
  // out as its bit pattern.
  static int ValueOf(int index) {
    return static_cast<int>(gFixture->set.GetAllocation().GetValue(static_cast<unsigned int>(index)).GetBits());
  }
  // Turns a position into whole thousandths, 0.75 into 750, so the expected lines do not depend on
  // how floats are printed.
  static int Milli(float x) { return static_cast<int>(std::lround(x * 1000.0f)); }
  static float NaN() { return std::nanf(""); }
  static int Bits(Key32 key) { return static_cast<int>(key.GetValue()); }
  static int IntOf(DSP::Integral32 value) { return static_cast<int>(value.GetBits()); }
  // Takes a reference, so a description outlives the script and context that made it and can be
  // examined in C++ afterwards.
  static void Keep(Properties& description) { gFixture->kept.emplace_back(&description); }
  // Supplies the edit access of the document, which the script does not have, and otherwise passes
  // its arguments through.
  static void Populate(Component& set, Vantor::VM::DynamicArray<Properties>& descriptions) {
    NodalVM::ParametersWrapper::Populate(gFixture->document.Edit(), set, descriptions);
  }

  // The bound helpers are static functions without a fixture argument, so they go through this
  // pointer. It is null outside a test's lifetime.
  static ParameterSetTest* gFixture;

  // The order of these members matters: the set is made with the document's edit access, and the
  // library is declared before the harness so that it is released after it.
  Nodal::Testing::Document& document = AddDocument();
  Component& set = Nodal::Testing::Make<Component>(document.Edit(), Key32("Params"));
  std::vector<Reference<Properties>> kept;
  HeldLibrary held;
  ScriptHarness harness;
};

ParameterSetTest* ParameterSetTest::gFixture = nullptr;

// The expected text for a key printed with Bits: both use the same cast to int, so the sign
// agrees.
std::string Int(Key32 key) { return std::to_string(static_cast<int>(key.GetValue())); }

TEST_F(ParameterSetTest, ScriptsReadAndSetParametersThroughTheSharedNormalisers) {
  Bind(NodalVM::kDomainProgram);
  struct Case {
    const char* name;
    const char* text;
    Lines printed;
    /// Whether every description the script keeps is the null one.
    bool keepsNull = false;
  };
  // A monitor answers 1 on its first poll, then only after a value really changed: writing 0 over
  // 0, or 10 over 10, leaves it at 0. Index -1 turns into the largest unsigned number and 6 equals
  // the count, so both lead to the placeholder. That is why writing through p shows up in q as
  // 1000 while parameter 0 stays 0.
  const Case cases[] = {
      {"integer 0..10: ties go to the even neighbour",
       "Nodal::Parameter p(TestSet(), 0); p.SetNormalised(0.25f); Print(ValueOf(0));\n"
       "p.SetNormalised(0.15f); Print(ValueOf(0)); p.SetNormalised(1f); Print(ValueOf(0));",
       {"2", "2", "10"}},
      {"integer 5..10: the minimum takes no part",
       "Nodal::Parameter p(TestSet(), 1); p.SetNormalised(0f); Print(ValueOf(1));\n"
       "p.SetNormalised(1f); Print(ValueOf(1)); Print(Milli(p.GetNormalised()));",
       {"0", "10", "1000"}},
      {"an enumeration of three items",
       "Nodal::Parameter p(TestSet(), 2); p.SetNormalised(0.5f); Print(ValueOf(2));\n"
       "Print(p.properties.NormalisedToString(0.5f)); p.SetNormalised(0.2f); Print(ValueOf(2));",
       {"1", "B", "0"}},
      {"positions are clamped and NaN counts as 1",
       "Nodal::Parameter p(TestSet(), 3); p.SetNormalised(-0.5f); Print(Milli(p.GetNormalised()));\n"
       "p.SetNormalised(2f); Print(Milli(p.GetNormalised())); p.SetNormalised(0.5f);\n"
       "p.SetNormalised(NaN()); Print(Milli(p.GetNormalised()));\n"
       "Nodal::Parameter s(TestSet(), 0); Print(s.properties.NormalisedToString(NaN()));\n"
       "Print(s.properties.NormalisedToString(-0.5f));",
       {"0", "1000", "1000", "10", "0"}},
      {"the monitor sequence",
       "Nodal::Monitor m(TestSet()); Print(m.Poll()); Print(m.Poll());\n"
       "Nodal::Parameter p(TestSet(), 0); p.SetNormalised(0f); Print(m.Poll());\n"
       "p.SetNormalised(1f); Print(m.Poll()); Print(m.Poll()); p.SetNormalised(1f); Print(m.Poll());",
       {"1", "0", "0", "1", "0", "0"}},
      {"indexes out of range, compared unsigned",
       "Nodal::Parameter p(TestSet(), -1); Nodal::Parameter q(TestSet(), 6);\n"
       "Print(Milli(p.GetNormalised())); Print(Bits(TestSet().GetID(-1))); Print(Bits(TestSet().GetID(6)));\n"
       "Keep(TestSet().GetProperties(6)); Keep(TestSet().GetProperties(-1)); Keep(p.properties);\n"
       "p.SetNormalised(1f); Print(Milli(q.GetNormalised())); Print(ValueOf(0));",
       {"0", "5381", "5381", "1000", "0"},
       true},
      {"the null parameter set holds the placeholder block",
       "Nodal::ParameterSet s = null; Print(s.GetSize()); Print(Bits(s.GetID(0)));\n"
       "Nodal::Parameter p(s, 0); Print(Milli(p.GetNormalised())); Keep(s.GetProperties(0));\n"
       "Nodal::Monitor m; Print(m.Poll()); Print(m.Poll());\n"
       "Nodal::Parameter e; e.SetNormalised(0.5f); Print(Milli(p.GetNormalised())); Print(m.Poll());",
       {"1", "5381", "0", "1", "0", "500", "1"},
       true},
      {"keys, labels and the size",
       "Nodal::ParameterSet s = TestSet(); Print(s.GetSize()); Print(Bits(s.GetID(2)));\n"
       "Print(s.GetProperties(4).GetLabel()); Nodal::Parameter p(s, 4); Print(p.properties.GetLabel());",
       {"6", Int(Key32("Mode")), "Voices", "Voices"}},
      {"an empty range answers position 0 and fails nothing",
       "Nodal::Parameter p(TestSet(), 5); Print(Milli(p.GetNormalised())); p.SetNormalised(1f);\n"
       "Print(ValueOf(5)); Print(Milli(p.GetNormalised())); Print(p.properties.NormalisedToString(0.7f));",
       {"0", "0", "0", "Only"}},
      // A view of the live values let a script's writes skip the hand-over
      // to the audio thread; the copy neither follows nor reaches the block.
      {"values are a copy taken at the call",
       "Array@Nodal::Integral v = TestSet().GetValues(); Print(v.GetSize());\n"
       "Nodal::Parameter p(TestSet(), 0); p.SetNormalised(1f); Print(IntOf(v[0])); Print(ValueOf(0));\n"
       "v[4] = v[0]; Print(ValueOf(4)); Print(IntOf(TestSet().GetValues()[0]));",
       {"6", "0", "10", "4", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the defaults back, since the cases share one set. The last case, for one, expects 0 in
    // its copy of Steps and 4 in Voices, whatever earlier cases wrote.
    set.OnReset();
    // The out-of-range case writes position 1 into the placeholder, and the null-set case right
    // after it expects to read 0 there.
    Placeholder().SetValueMT(0, DSP::Integral32(0));
    kept.clear();
    EXPECT_EQ(Run(c.text), c.printed);
    if (c.keepsNull) {
      // With nothing kept the loop below would pass without checking a thing.
      ASSERT_FALSE(kept.empty());
      for (const auto& description : kept)
        EXPECT_EQ(description.Get(), Vantor::Detail::NullInstance<Properties>::instance);
    }
  }
}

// The script keeps eight descriptions in the order a, b, i, e, n, t, f, d, and the C++ half reads
// them back as kept[0] to kept[7].
TEST_F(ParameterSetTest, TheFourFactoriesStoreWhatTheirTypesAsk) {
  Bind(NodalVM::kDomainProgram);
  const Lines printed = Run(
      "Nodal::ParameterSet::Properties a(\"Zero\", 0f, 1f, 0f, 0.25f); Keep(a);\n"
      "Nodal::ParameterSet::Properties b(\"Half\", -1f, 1f, 0.5f, 0f); Keep(b);\n"
      "Nodal::ParameterSet::Properties i(\"Int\", 1, 16, 4); Keep(i);\n"
      "Array@String items = [\"Saw\", \"Square\", \"Noise\"];\n"
      "Nodal::ParameterSet::Properties e(\"Wave\", items, 7); Keep(e);\n"
      "Array@String none; Nodal::ParameterSet::Properties n(\"None\", none, 0); Keep(n);\n"
      "Nodal::ParameterSet::Properties t(\"On\", 5ub); Keep(t); Nodal::ParameterSet::Properties f(\"Off\", 0ub); Keep(f);\n"
      "Nodal::ParameterSet::Properties d; Keep(d);\n"
      "Print(e.GetLabel()); Print(e.NormalisedToString(1f)); Print(n.NormalisedToString(1f));\n"
      "Print(t.NormalisedToString(1f)); Print(i.NormalisedToString(0.5f));");
  // Position 1 on three items is the last, "Noise". With no items the maximum is -1, so position 1
  // gives -1, and the number is printed for want of a label. On 1 to 16, 0.5 times 16 is 8.
  EXPECT_EQ(printed, (Lines{"Wave", "Noise", "-1", "On", "8"}));
  ASSERT_EQ(kept.size(), 8u);
  const Properties& zero = *kept[0];
  EXPECT_EQ(zero.GetType(), Properties::kReal);
  // The script asked for step 0, which is stored as 1e-5. Half's step of 0.5 is kept as given. The
  // fourth number in the script is the step and the fifth the default.
  EXPECT_EQ(zero.GetStep().GetFloat(), 1e-5f);
  EXPECT_EQ(zero.GetDefault().GetFloat(), 0.25f);
  EXPECT_EQ(&zero.GetFormatter(), Nodal::kAsReal);
  EXPECT_EQ(kept[1]->GetStep().GetFloat(), 0.5f);
  EXPECT_EQ(kept[1]->GetMin().GetFloat(), -1.0f);
  const Properties& integer = *kept[2];
  EXPECT_EQ(integer.GetType(), Properties::kInteger);
  EXPECT_EQ(integer.GetMin().GetInt(), 1);
  EXPECT_EQ(integer.GetMax().GetInt(), 16);
  EXPECT_EQ(integer.GetStep().GetInt(), 1);
  EXPECT_EQ(integer.GetDefault().GetInt(), 4);
  const Properties& choice = *kept[3];
  EXPECT_EQ(choice.GetType(), Properties::kEnumeration);
  EXPECT_EQ(choice.GetMax().GetInt(), 2);
  EXPECT_EQ(choice.GetDefault().GetInt(), 7) << "the default index is not checked";
  // Value 4 on three labels gives "Square", the label at index 1, which is the remainder of 4
  // divided by 3.
  EXPECT_EQ(Nodal::Testing::Text(choice.GetValueLabel(DSP::Integral32(4)).GetView()), L"Square");
  // The maximum is the number of items less one, so an empty list has the range 0 to -1 and still
  // makes a description.
  EXPECT_EQ(kept[4]->GetMax().GetInt(), -1);
  EXPECT_EQ(kept[5]->GetType(), Properties::kBool);
  // The script passed 5; a switch stores any such non-zero default as 1.
  EXPECT_EQ(kept[5]->GetDefault().GetInt(), 1);
  EXPECT_EQ(kept[5]->GetMax().GetInt(), 1);
  EXPECT_EQ(kept[6]->GetDefault().GetInt(), 0);
  // The seven descriptions made with arguments carry flags 3. The default one, checked next,
  // carries 0.
  for (unsigned int i = 0; i < 7; ++i) EXPECT_EQ(kept[i]->GetFlags(), 3) << i;
  const Properties& made = *kept[7];
  EXPECT_EQ(made.GetType(), Properties::kReal);
  EXPECT_EQ(made.GetFlags(), 0);
  EXPECT_EQ(made.GetMax().GetFloat(), 1.0f);
  EXPECT_NE(&made, Vantor::Detail::NullInstance<Properties>::instance) << "the create hook makes a new description";
}

TEST_F(ParameterSetTest, TheLibraryRegistersTheParameterTypesAsShared) {
  Bind(NodalVM::kDomainProgram);
  const Bindings& registry = harness.GetEnvironment();
  // Null for a name that is not registered. All five results are asserted together before the
  // first is used.
  const auto type = [&](const char* nameSpace, const char* name) -> const Type* {
    const auto found = registry.GetTypes({Key32(nameSpace), Key32(name)}, 1);
    return found.Empty() ? nullptr : found[0].Get();
  };
  const Type* parameter = type("Nodal", "Parameter");
  const Type* monitor = type("Nodal", "Monitor");
  const Type* properties = type("Nodal::ParameterSet", "Properties");
  const Type* reference = type("Nodal::ParameterSet", "ObjectRef@Properties");
  const Type* set = type("Nodal", "ParameterSet");
  ASSERT_TRUE(parameter && monitor && properties && reference && set);
  // Parameters and monitors may be shared between threads, as ParameterBlock needs for its
  // arguments; descriptions and sets may not.
  for (const Type* shared : {parameter, monitor}) EXPECT_NE(shared->flags & Type::kThreadsafe, 0);
  for (const Type* single : {properties, set}) EXPECT_EQ(single->flags & Type::kThreadsafe, 0);
  for (const Type* any : {parameter, monitor, properties, set}) EXPECT_NE(any->flags & Type::kNonCircular, 0);
  // The reference is one pointer wide and cannot be assigned, so a script can call through
  // p.properties but not point it at another description.
  EXPECT_EQ(reference->flags & Type::kAssignable, 0);
  EXPECT_EQ(reference->size, 8);
  ASSERT_EQ(parameter->members.GetSize(), 1u);
  EXPECT_EQ(parameter->members[0].variable.type, reference);
  // A script variable that holds no parameter lands on this object, so its description and block
  // have to be usable null instances, not null pointers.
  NodalVM::Parameter& null = *Vantor::Detail::NullInstance<NodalVM::Parameter>::instance;
  EXPECT_EQ(null.properties.object, Vantor::Detail::NullInstance<Properties>::instance);
  EXPECT_EQ(&null.GetAllocation(), &Placeholder());
}

TEST_F(ParameterSetTest, PopulateReplacesTheBlockAndOldReferencesKeepTheOldOne) {
  Bind(NodalVM::kDomainProgram);
  // Keeps the first block alive after the set lets go of it, so its values and owner can be read
  // at the end.
  Reference<Allocation> before(&set.GetAllocation());
  // An empty list leaves the set as it was, still 6 parameters, and a list given to the null set
  // is ignored, so its size stays 1. The block has to be the same object afterwards.
  EXPECT_EQ(Run("Array@Nodal::ParameterSet::Properties none; Populate(TestSet(), none); Print(TestSet().GetSize());"
                "Nodal::ParameterSet s = null; Array@Nodal::ParameterSet::Properties one; Nodal::ParameterSet::Properties d;"
                "one.Push(d); "
                "Populate(s, one); Print(s.GetSize());"),
            (Lines{"6", "1"}));
  EXPECT_EQ(&set.GetAllocation(), before.Get());

  // The new block holds the defaults 3 and 1 under two equal keys. The reference made before the
  // swap writes 1 into its own old block, so parameter 0 of the set stays 3. A reference made
  // after it reads 3 of 4, printed as 750, and has the new label.
  const Lines printed = Run(
      "Nodal::Parameter old(TestSet(), 0); Nodal::Monitor m(TestSet()); m.Poll();\n"
      "Nodal::ParameterSet::Properties a(\"Twin\", 0, 4, 3); Nodal::ParameterSet::Properties b(\"Twin\", 1ub);\n"
      "Array@Nodal::ParameterSet::Properties list; list.Push(a); list.Push(b); Populate(TestSet(), list);\n"
      "Print(TestSet().GetSize()); Print(Bits(TestSet().GetID(0)) == Bits(TestSet().GetID(1)));\n"
      "Print(ValueOf(0)); Print(ValueOf(1)); old.SetNormalised(1f); Print(Milli(old.GetNormalised()));\n"
      "Print(ValueOf(0)); Print(m.Poll()); Nodal::Parameter fresh(TestSet(), 0); Print(Milli(fresh.GetNormalised()));\n"
      "Print(old.properties.GetLabel()); Print(fresh.properties.GetLabel());");
  EXPECT_EQ(printed, (Lines{"2", "1", "3", "1", "1000", "3", "1", "750", "Steps", "Twin"}));
  EXPECT_EQ(set.GetAllocation().GetKey(0), Key32("Twin"));
  // The old block lost its owner when it was replaced, although references still hold it; only the
  // new block names the set.
  EXPECT_EQ(&before->GetOwner(), Vantor::Detail::NullInstance<Component>::instance);
  EXPECT_EQ(&set.GetAllocation().GetOwner(), &set);
  EXPECT_EQ(before->GetValue(0).GetInt(), 10) << "the old reference wrote the old block";
}

/// The script's block function on the audio thread: reads a parameter, sets
/// it to the other end and polls a monitor of its block, every block.
class ParameterBlock : public ParameterSetTest {
 protected:
  // Starting from 0, a block writes 1 and the next writes -1, which is clamped to 0, so Steps goes
  // back and forth between 10 and 0. The poll then has to see that change. If it did not, the
  // script would write 0.5, stored as 5, and both the change counter and the final value would
  // give it away.
  void Build() {
    Bind(NodalVM::kDomainProcessor);
    harness.Source(L"main.txt",
                   "void Block(Nodal::Parameter p, Nodal::Monitor m) {\n"
                   "  if (p.GetNormalised() < 0.5f) { p.SetNormalised(1f); } else { p.SetNormalised(-1f); }\n"
                   "  if (m.Poll() == 0ub) { p.SetNormalised(0.5f); }\n"
                   "}\n");
    context = harness.BuildAndRun(L"main.txt");
    ASSERT_TRUE(PlexaVM::Testing::BuiltCleanly(harness, L"main.txt"));
    block = PlexaVM::Testing::GlobalFunction(*context, "Block");
    ASSERT_NE(block, nullptr);
  }

  // Calls Block once with the parameter and the monitor, in the order it declares them, and tells
  // whether the call ran. Build has to have succeeded first.
  bool RunBlock() {
    Vantor::VM::Detail::ValueStack& stack = context->GetStack();
    const unsigned int size = stack.GetSize();
    // The call gives back one reference for each object pushed, so one is added for each
    // beforehand. The parameter's count is compared after the long run.
    parameter->Retain();
    monitor->Retain();
    Vantor::VM::Detail::Push(stack, static_cast<Vantor::Object*>(parameter.Get()));
    Vantor::VM::Detail::Push(stack, static_cast<Vantor::Object*>(monitor.Get()));
    const bool ran = context->DoCall(*block);
    // Returns the stack to its earlier size, so ten thousand calls start from the same place.
    stack.SetSizeForOverwrite(size);
    return ran;
  }

  Reference<Vantor::VM::Context> context;
  const Vantor::VM::Detail::ScriptFunction* block = nullptr;
  // Made after the base constructor has populated the set, so it refers to the real block and not
  // to the one the set had before.
  Reference<NodalVM::Parameter> parameter{new (Vantor::Heap{}) NodalVM::Parameter(set, kSteps)};
  Reference<NodalVM::Monitor> monitor{new (Vantor::Heap{}) NodalVM::Monitor(set)};
};

TEST_F(ParameterBlock, TenThousandScriptBlocksNeitherAllocateNorLock) {
  Build();
  const Bindings& registry = harness.GetEnvironment();
  // Names bound for the program domain in the tests above are absent in the processor domain: the
  // value copy, the description lookup and, below, the position text.
  for (const char* mainOnly : {"GetValues", "GetProperties"})
    EXPECT_TRUE(registry.GetExternalFunctions({Key32("Nodal"), Key32(mainOnly)}, 1).Empty()) << mainOnly;
  EXPECT_TRUE(registry.GetExternalFunctions({Key32("Nodal::ParameterSet"), Key32("NormalisedToString")}, 1).Empty());
  // A first block outside the count. It moves Steps from 0 to 10, and the counters read next are
  // the baselines.
  ASSERT_TRUE(RunBlock());
  EXPECT_EQ(set.GetAllocation().GetValue(kSteps).GetInt(), 10);
  const unsigned int changes = set.GetAllocation().GetChangeCounter();
  const unsigned int parameterCount = parameter->GetRetainCount();

  unsigned int failed = 0;
  Vantor::Testing::AudioThreadCounter counter;
  for (int i = 0; i < 10000; ++i)
    if (!RunBlock()) ++failed;
  // Counting ends before the checks, since gtest may allocate.
  counter.Stop();
  EXPECT_EQ(counter.GetHeapCalls(), 0u);
  EXPECT_EQ(counter.GetFrameworkCalls(), 0u);
  EXPECT_EQ(counter.GetMutexLocks(), 0u);
  EXPECT_EQ(failed, 0u);
  // Every block toggles the value, so every poll saw a change.
  EXPECT_EQ(set.GetAllocation().GetChangeCounter() - changes, 10000u);
  // Ten thousand is even, so the value is back at the 10 it had after the first block.
  EXPECT_EQ(set.GetAllocation().GetValue(kSteps).GetInt(), 10);
  // The last block's own poll already took the last change.
  EXPECT_FALSE(monitor->Poll());
  EXPECT_EQ(parameter->GetRetainCount(), parameterCount);
}

/// A module whose block function reads the set's current block, as the
/// audio side of a parameter set does, and writes through a reference.
class Reader : public Nodal::Testing::Document {
 public:
  using Document::Document;

  // Sets the block function on each connection and counts the ones caused by changed process data,
  // which the test compares with the number of installs.
  void OnConnect(ConnectFlags flags, TProcessInfo<true>& info) override {
    Document::OnConnect(flags, info);
    if (flags.Has(kProcessDataChanged)) ++reconnects;
    info.SetBlockFunction(&Read);
  }

  // Fetches the set's block anew on each call and uses it only until it returns, so a newly
  // installed block is picked up by a later call. The write alternates between 1 and 0, starting
  // with 1.
  static void Read(unsigned int, const TProcessInfo<false>& info) noexcept {
    auto& reader = static_cast<Reader&>(*info.module);
    const Allocation& block = reader.set->GetAllocation();
    for (unsigned int i = 0; i < block.GetCount(); ++i) reader.sum += block.GetValue(i).GetInt();
    reader.parameter->SetNormalised(reader.blocks % 2 ? 0.0f : 1.0f);
    ++reader.blocks;
  }

  // Both pointers have to be set before the module is made active, because Read uses them without
  // a check.
  Component* set = nullptr;
  NodalVM::Parameter* parameter = nullptr;
  // Plain fields written by the audio thread; the test reads them only after joining it.
  long long sum = 0;
  unsigned int blocks = 0;
  /// OnConnect calls that asked for the module's re-connection.
  unsigned int reconnects = 0;
};

TEST_F(ParameterSetTest, PopulateWhileTheAudioThreadReadsTheSet) {
  // Run by hand under ThreadSanitizer as well: a swap without the network
  // lock raced with the block function's read of the set's block, and the
  // old block could be freed while that read still used it.
  Reader& reader = Nodal::Testing::Make<Reader>(*network);
  reader.Attach(network->GetRoot().GetAccess(reader.Edit()));
  Component& shared = Nodal::Testing::Make<Component>(reader.Edit(), Key32("Shared"));
  // Made before the first install, so it refers to the placeholder and stays with it through all
  // twenty rounds.
  const Reference<NodalVM::Parameter> parameter(new (Vantor::Heap{}) NodalVM::Parameter(shared, 0));
  reader.set = &shared;
  reader.parameter = parameter.Get();
  // Comes after the pointers are set: from the refresh on, the network may call Read.
  reader.ForceActive(true);
  network->Refresh();
  // Connecting the module may already have counted, so only the difference from here is compared.
  const unsigned int reconnects = reader.reconnects;

  std::atomic<bool> stop{false};
  std::atomic<unsigned int> blocks{0};
  std::thread audio([&] {
    while (!stop.load()) {
      // Taken again for each block and held while it is processed, so the thread moves on to the
      // newest processors and the ones in use stay alive until Process returns.
      const Nodal::Core::Network::Processors::Retained processor(network->GetProcessors());
      processor->Process(32);
      blocks.fetch_add(1);
    }
  });
  Reference<Allocation> first;
  // Round n installs n + 1 parameters with the defaults 0 to n, so the size differs each time and
  // the last block has 20.
  for (unsigned int round = 0; round < 20; ++round) {
    Reference<Allocation> block(new (Vantor::Heap{}) Allocation(round + 1));
    for (unsigned int i = 0; i <= round; ++i) Add(*block, Integer(L"P", 0, 8, static_cast<int>(i)));
    NodalVM::ParametersWrapper::Install(reader.Edit(), shared, *block);
    if (round == 0) first = block;
    // Waits for two more blocks. One may have been under way when start was read; the second is
    // certain to have begun after the install.
    const unsigned int start = blocks.load();
    while (blocks.load() < start + 2) std::this_thread::yield();
  }
  stop.store(true);
  // The join is what makes the reader's plain counters readable here.
  audio.join();
  EXPECT_EQ(shared.GetAllocation().GetCount(), 20u);
  EXPECT_EQ(reader.reconnects - reconnects, 20u) << "every install re-connects the module";
  EXPECT_GT(reader.blocks, 0u);
  // The first block adds only 0, but from the second round on the defaults are positive: 0 + 1
  // there, so the sum has to grow if new blocks are really read.
  EXPECT_GT(reader.sum, 0);
  // The first block is kept by this test alone; the reference made before
  // it was installed kept the placeholder and wrote only there.
  EXPECT_EQ(first->GetRetainCount(), 1u);
  EXPECT_EQ(&parameter->GetAllocation(), &Placeholder());
}

}  // namespace
