/*
 * Runs small scripts against a network of modules and checks what they print, what they change in
 * the C++ objects and which undo steps they leave. NetworkScript builds the tree, binds the Nodal
 * names and some test natives, and exposes the objects as script globals; Run then builds and runs
 * a text and returns its output. Scripts pass objects to Name, which looks them up in the table
 * behind gNames, so results compare as labels. Undo is judged by reading Steps before and after.
 * The last two tests bind into a bare ScriptHarness to see how Bind fails and which names a domain
 * gets.
 */
#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/network/ParamAllocation.h"
#include "audio/network/ParamComponent.h"
#include "audio/network/ParamProperties.h"
#include "audio/network/StereoStream.h"
#include "framework/core/TypeIndex.h"
#include "framework/script/Error.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/script/ComponentAccess.h"
#include "instrument/script/ModuleWrapper.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

using Nodal::Param::Properties;
using Nodal::Testing::Document;
using Nodal::Testing::Number;
using Plexa::Engine::Testing::TestEngine;
using Vantor::Key32;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::Type;
using Vantor::VM::Testing::ScriptHarness;
using Lines = std::vector<std::string>;

/// What the tests call the objects scripts get back, so a script prints
/// which one it holds.
std::vector<std::pair<const Vantor::Object*, std::string>>* gNames = nullptr;

// Returns the label under which the object was entered in gNames, or "unnamed" and its class name,
// so a wrong result in a failed test still tells what it was. The loop runs to the end, so of two
// entries for one object the later wins. gNames must point to a table, which NetworkScript sets up
// and takes away. Characters are widened one by one, which holds for ASCII labels.
Vantor::VM::String& Name(Vantor::Object& object) {
  std::string name = std::string("unnamed ") + object.GetClass().GetName();
  for (const auto& [known, label] : *gNames)
    if (known == &object) name = label;
  return *new (Vantor::Heap{}) Vantor::VM::String(std::wstring(name.begin(), name.end()).c_str());
}

unsigned char Same(Vantor::Object& first, Vantor::Object& second) { return &first == &second ? 1 : 0; }

/// The value of a set's parameter, as the block holds it.
int Value(Nodal::Param::Component& set, int index) {
  return set.GetAllocation().GetValue(static_cast<unsigned int>(index)).GetInt();
}

// Thousandths as a whole number keep float formatting out of the expected lines: 0.5 prints as
// 500.
int Milli(float x) { return static_cast<int>(std::lround(x * 1000.0f)); }

int Bits(DSP::Integral32 value) { return static_cast<int>(value.GetBits()); }

/// A component change that records nothing itself: only a script's
/// Transaction can make it undoable.
void SetNumber(Number& number, int value) { number.value_ = value; }

/// A test network as program scripts see it: an instrument module whose
/// components are, in list order, its standard component (a member of it),
/// a plain component 'same', the parameter set 'same' (Pitch 0..10 default
/// 2, Fine -5..5), three numbers (two 'same', one 'other') and the
/// parameter set 'Filter' (Cutoff 0..100 default 50, Mode Low or High); it
/// has three children A, B (documents holding a number each) and C (an
/// instrument module with nothing but its member component). Scripts reach
/// them as gEngine, gA, gB, gC and the network as gNetwork; Name tells what
/// they hold, Test::Number is the numbers' script type, Value(set, index)
/// reads a parameter's stored value and Milli(x) rounds x · 1000.
class NetworkScript : public Plexa::Engine::Testing::DiskEngineTest {
 protected:
  NetworkScript() {
    // The calls from here to filterSet fix the list order that the query cases expect: part, same
    // set, first same, second same, other, filter set. Four of these share the key 'same', so a
    // query by id has to choose by class and then by position.
    engine.AddPart(Key32("same").GetValue(), 0);
    sameSet = &AddSet(Key32("same"), {Integer(L"Pitch", 0, 10, 2), Integer(L"Fine", -5, 5, 0)});
    firstSame = &Nodal::Testing::Make<Number>(engine.Edit(), Key32("same"));
    secondSame = &Nodal::Testing::Make<Number>(engine.Edit(), Key32("same"));
    other = &Nodal::Testing::Make<Number>(engine.Edit(), Key32("other"));
    Vantor::Array<Vantor::WString> modes;
    for (const wchar_t* mode : {L"Low", L"High"}) modes.Append(Vantor::WString(mode));
    filterSet = &AddSet(Key32("Filter"), {Integer(L"Cutoff", 0, 100, 50),
                                          new (Vantor::Heap{}) Properties(L"Mode", std::move(modes), 0u, 1)});
    childA.AddNumber(Key32("n"));
    childB.AddNumber(Key32("n"));
    // Attached here, after the member initialisers have added A and B, so that C is the last
    // child.
    childC.Attach(engine.GetAccess(childC.Edit()));
    // gNames points at the vector itself and not at its entries, so the assignment and the later
    // emplace_back calls may move the entries.
    gNames = &names;
    const auto& streams = *network->FindStreamClass(Nodal::StereoStream::kObjectType);
    const auto& events = *network->FindStreamClass(Nodal::EventStream::kObjectType);
    names = {{&engine, "engine"},
             {&childA, "A"},
             {&childB, "B"},
             {&childC, "C"},
             {network.Get(), "network"},
             {&NodalVM::ModuleWrapper::Null(), "null module"},
             {Vantor::Detail::NullInstance<Nodal::Network>::instance, "null network"},
             {Vantor::Detail::NullInstance<Nodal::Component>::instance, "null component"},
             {Vantor::Detail::NullInstance<Nodal::Core::Stream>::instance, "null stream"},
             {Vantor::Detail::NullInstance<DSP::Sample>::instance, "null sample"},
             {streams.Get<2>().Get(), "stereo stream"},
             {events.Get<2>().Get(), "event stream"},
             {&*engine.GetComponents().begin(), "standard component"},
             {&*++engine.GetComponents().begin(), "part"},
             {firstSame, "first same"},
             {secondSame, "second same"},
             {other, "other"},
             {sameSet, "same set"},
             {filterSet, "filter set"},
             {&NumberOf(childA), "A's number"},
             {&NumberOf(childB), "B's number"}};

    NodalVM::Bind(NodalVM::kDomainProgram, harness.GetEnvironment());
    Bindings& registry = harness.GetEnvironment();
    // Test::Number and Test::Part are types that the fixture itself registers. A query that finds
    // nothing returns the null object stored for its type, so each of them gets one, with a label:
    // a query for a Number called 'none' prints "null number".
    const Key32 test = harness.GetEnvironment().RegisterNamespace(Vantor::CString("Test"));
    numberType = registry.RegisterObjectType(Number::kObjectType, test, "Number", false, false, nullptr, {}, {});
    registry.StoreNullObject(numberType->id, spareNumber);
    names.emplace_back(&spareNumber, "null number");
    // A component type that is not cycle-tracked, as the parameter sets are.
    const Type* parts = registry.RegisterObjectType(Plexa::Engine::Testing::Part::kObjectType, test, "Part", true,
                                                    false, nullptr, {}, {});
    registry.StoreNullObject(parts->id, sparePart);
    names.emplace_back(&sparePart, "null part");
    // The natives go to the global namespace, so scripts call them without a prefix. They come
    // after NodalVM::Bind because a native over a type the registry does not know raises an error,
    // and Value takes a parameter set.
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Name>::kEntry, Vantor::VM::kGlobal, "Name");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Bits>::kEntry, Vantor::VM::kGlobal, "Bits");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Same>::kEntry, Vantor::VM::kGlobal, "Same");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&SetNumber>::kEntry, Vantor::VM::kGlobal,
                             "SetNumber");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Value>::kEntry, Vantor::VM::kGlobal, "Value");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Milli>::kEntry, Vantor::VM::kGlobal, "Milli");
    Expose("gEngine", "Module", engine);
    Expose("gA", "Module", childA);
    Expose("gB", "Module", childB);
    Expose("gC", "Module", childC);
    Expose("gNetwork", "Network", *network);
  }
  // gNames is global and would dangle once names is destroyed with the fixture.
  ~NetworkScript() override { gNames = nullptr; }

  static Number& NumberOf(Document& document) { return document.NumberAt(0); }

  // The bounds and the default are plain values, not normalised ones: Pitch with 0, 10 and 2
  // starts at 2, which a script reaches as normalised 0.2.
  static Properties* Integer(const wchar_t* name, int min, int max, int defaultValue) {
    return new (Vantor::Heap{}) Properties(Vantor::WString(name), min, max, defaultValue, 1);
  }

  /// A parameter set of the engine holding a block of the descriptions.
  Nodal::Param::Component& AddSet(Key32 key, std::initializer_list<Properties*> descriptions) {
    auto& set = Nodal::Testing::Make<Nodal::Param::Component>(engine.Edit(), key);
    // The block is made for exactly the number of descriptions, and each goes in under a key made
    // from its own name. It is filled before Populate hands it to the set. The Reference is local,
    // so after the return it is the set's hold that keeps the block.
    const Vantor::Reference<Nodal::Param::Allocation> block(
        new (Vantor::Heap{}) Nodal::Param::Allocation(static_cast<unsigned int>(descriptions.size())));
    for (Properties* description : descriptions)
      block->AddParam(engine.Edit(), 1, Key32(description->GetName().GetView()), *description);
    set.Populate(engine.Edit(), *block);
    return set;
  }

  void Expose(const char* name, const char* typeName, Vantor::Object& object) {
    Bindings& registry = harness.GetEnvironment();
    // An unregistered type makes ASSERT_FALSE return from Expose alone, before types[0] is read
    // from an empty result. The constructor carries on, and scripts that use the name then fail to
    // build.
    const auto types = registry.GetTypes({Key32("Nodal"), Key32(typeName)}, 1);
    ASSERT_FALSE(types.Empty()) << typeName;
    registry.RegisterExternalObject(types[0].Get(), Vantor::VM::kGlobal, name, object, true);
  }

  /// Builds and runs text; what it printed, without the file's tag.
  Lines Run(const std::string& text) {
    // The text replaces main.txt on each call. Lines are cleared before the build, so what comes
    // back belongs to this run. The old context is let go only when the new one is assigned, after
    // the script has run, so the globals of an earlier run live until then; a test that needs them
    // gone sets context to null first. A script error is reported as a test failure, but the lines
    // are still returned.
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    ScriptHarness::ClearLines();
    context = harness.BuildAndRun(L"main.txt");
    const auto error = harness.Error(L"main.txt");
    EXPECT_TRUE(error.Empty()) << text << ": " << error.line << " " << error.stage << " " << error.message;
    return Printed();
  }

  /// What scripts printed since the lines were last cleared, without the file's tag.
  static Lines Printed() {
    Lines printed;
    // Only a tag at the very start is cut: "[main.txt] " is 11 characters, so "[main.txt] A"
    // becomes "A", and a line without the tag stays whole.
    for (const std::string& line : ScriptHarness::ScriptLines())
      printed.push_back(line.rfind("[main.txt] ", 0) == 0 ? line.substr(11) : line);
    return printed;
  }

  // Builds without running, so it tells only whether the script compiles; context stays that of
  // the last Run.
  bool Builds(const std::string& text) {
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    return static_cast<bool>(harness.Build(L"main.txt"));
  }

  /// Calls the script function name of the last run, without arguments.
  void Call(const char* name) {
    // Works on the context that the last Run left, so it needs one that is still held. A name that
    // is not found ends this function, not the test that called it.
    const Vantor::VM::Detail::ScriptFunction* function = PlexaVM::Testing::GlobalFunction(*context, name);
    ASSERT_NE(function, nullptr) << name;
    EXPECT_TRUE(context->DoCall(*function));
  }

  /// Whether the pool holds a sample of the file.
  bool Pooled(const std::string& name) const {
    // Query takes the file system's lock as an argument. The pointer it returns is only compared
    // with null, so it is not used once the lock has ended.
    const Vantor::File::FileSystem::Lock lock(pool->GetFileSystem());
    return pool->Query(lock, Vantor::Detail::TypeIndexOf<DSP::Sample>(), Path(name).GetView()) != nullptr;
  }

  /// A mono 16-bit WAV file of four frames.
  static std::string Wav() {
    using Plexa::Engine::Testing::Make;
    // The short literals contain zero bytes, so their length is given as 4; without it std::string
    // would stop at the first zero. 88200 is 44100 frames of 2 bytes, and the 8 data bytes make
    // the 4 frames. The RIFF size counts what follows it: 4 + 4 + 4 + 16 + 4 + 4 + 8 = 44.
    std::string format =
        std::string("\x01\x00\x01\x00", 4) + Word(44100) + Word(88200) + std::string("\x02\x00\x10\x00", 4);
    const std::string frames(8, '\x10');
    std::string body = "WAVE" + std::string("fmt ") + Word(16) + format + "data" + Word(8) + frames;
    return "RIFF" + Word(static_cast<unsigned int>(body.size())) + body;
  }
  static std::string Word(unsigned int value) {
    std::string bytes;
    // Least significant byte first, as RIFF wants it: 44100 is 0xAC44 and becomes 44 AC 00 00.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    return bytes;
  }

  unsigned int Steps() const { return network->GetNumItem(); }
  std::wstring NewestStep() const {
    // The item just older than the current position is the last step filed, as long as nothing has
    // been undone since. There must be one, as the result is dereferenced.
    return Nodal::Testing::Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }

  /// Held while the environment lives: its null objects live in the library.
  struct HeldLibrary {
    // Retained on construction and released on destruction, so the member's place in the class
    // decides how long the library is held: it stands before harness and therefore outlives it.
    HeldLibrary() { library.Retain(); }
    ~HeldLibrary() { library.Release(); }
    Vantor::Object& library = NodalVM::AquireLibrary();
  } scriptLibrary;
  Vantor::Reference<Vantor::Object> samples = DSP::AquireLibrary(*pool, &DSP::Sample::Create);
  Document& childA = AddDocument(&engine, Key32("A"));
  Document& childB = AddDocument(&engine, Key32("B"));
  TestEngine& childC = Nodal::Testing::Make<TestEngine>(*network);
  /// Where the null number lives: a module of no tree.
  Vantor::Reference<Document> spare{&Nodal::Testing::Make<Document>(*network)};
  // spare is attached to no parent, so queries on gEngine or its children cannot find the null
  // objects as if they were real components.
  Number& spareNumber = spare->AddNumber(Key32("null"));
  Plexa::Engine::Testing::Part& sparePart =
      Nodal::Testing::Make<Plexa::Engine::Testing::Part>(spare->Edit(), Key32("null"), 0, nullptr);
  Number* firstSame = nullptr;
  Number* secondSame = nullptr;
  Number* other = nullptr;
  Nodal::Param::Component* sameSet = nullptr;
  Nodal::Param::Component* filterSet = nullptr;
  std::vector<std::pair<const Vantor::Object*, std::string>> names;
  // Members are destroyed from the bottom up: context first, then harness with its environment,
  // and only then names, the spare module and the libraries that scripts and environment refer to.
  ScriptHarness harness;
  const Type* numberType = nullptr;
  Vantor::Reference<Vantor::VM::Context> context;
};

/// One script and what it prints; the undo steps it adds and the newest
/// one's label.
struct Case {
  const char* what;
  const char* script;
  Lines printed;
  // Checked even when left at 0: a case that names no steps must leave none.
  unsigned int steps = 0;
  const wchar_t* newest = nullptr;
};

TEST_F(NetworkScript, EdgeCasesOfNetworksModulesAndComponents) {
  Plexa::Engine::Testing::PartFactory parts(engine.log);
  // Some expected numbers follow from the ranges. Pitch runs 0..10, so normalised 0.5 stores 5,
  // while 0.2 stores 2, the default, and so changes nothing and files no step. Cutoff at 50 of
  // 0..100 reads as 500 thousandths. In the last case the second EnableComponent finds 'dyn'
  // already there, so the count goes from 6 to 7 and back to 6, and the two steps are one enabling
  // and one disabling.
  const Case cases[] = {
      {"GetChild out of range, counted unsigned, gives the null module",
       "Print(Name(gEngine.GetChild(-1))); Print(Name(gEngine.GetChild(gEngine.GetNumChild())));\n"
       "Print(Name(gEngine.GetChild(2))); Print(gEngine.GetNumChild());",
       {"null module", "null module", "C", "3"}},
      {"foreach visits the children in attach order, a module without children not at all",
       "foreach (m : gEngine) Print(Name(m)); foreach (m : gA) Print(\"never\"); Print(gA.GetNumChild());",
       {"A", "B", "C", "0"}},
      {"the tree's links, a missing one the null module",
       "Print(Name(gEngine.GetFirstChild())); Print(Name(gEngine.GetLastChild())); Print(Name(gA.GetNext()));\n"
       "Print(Name(gB.GetPrev())); Print(Name(gA.GetPrev())); Print(Name(gC.GetNext()));\n"
       "Print(Name(gA.GetFirstChild()));",
       {"A", "C", "B", "A", "null module", "null module", "null module"}},
      {"QueryComponent of Component takes any class; of Number it skips the plain component",
       "Print(Name(Nodal::QueryComponent@Nodal::Component(gEngine, 'same')));\n"
       "Print(Name(Nodal::QueryComponent@Test::Number(gEngine, 'same')));\n"
       "Print(Name(Nodal::QueryComponent@Test::Number(gEngine, 'other')));",
       {"part", "first same", "other"}},
      {"no match gives the type's null object; the null component's id is the empty key",
       "Print(Name(Nodal::QueryComponent@Test::Number(gEngine, 'none')));\n"
       "Nodal::Component c = Nodal::QueryComponent@Nodal::Component(gEngine, 'none'); Print(Name(c));\n"
       "Print(c.id == reinterpret@Key32(5381));",
       {"null number", "null component", "1"}},
      {"QueryComponents in list order, heap-owned only",
       "Array@Nodal::Component all = Nodal::QueryComponents@Nodal::Component(gEngine); Print(all.GetSize());\n"
       "foreach (c : all) Print(Name(c));\n"
       "Array@Test::Number numbers = Nodal::QueryComponents@Test::Number(gEngine); Print(numbers.GetSize());",
       {"6", "part", "same set", "first same", "second same", "other", "filter set", "3"}},
      {"QueryComponents of ParameterSet: only the two sets, in list order",
       "Array@Nodal::ParameterSet sets = Nodal::QueryComponents@Nodal::ParameterSet(gEngine);\n"
       "Print(sets.GetSize()); foreach (s : sets) { Print(Name(s)); Print(s.GetProperties(0).GetLabel()); }\n"
       "Print(Nodal::QueryComponents@Nodal::ParameterSet(gC).GetSize());\n"
       "Print(Nodal::QueryComponents@Nodal::ParameterSet(gA).GetSize());",
       {"2", "same set", "Pitch", "filter set", "Cutoff", "0", "0"}},
      {"QueryComponent of ParameterSet skips the earlier plain component of the id; none gives the null set, which "
       "is the null component and holds the placeholder block",
       "Print(Name(Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'same')));\n"
       "Print(Name(Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'Filter')));\n"
       "Print(Name(Nodal::QueryComponent@Nodal::Component(gEngine, 'Filter')));\n"
       "Nodal::ParameterSet none = Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'other'); Print(Name(none));\n"
       "Print(Same(none, Nodal::QueryComponent@Nodal::Component(gEngine, 'none')));\n"
       "Print(none.GetSize()); Nodal::Parameter p(none, 0); Print(p.properties.GetLabel() == \"\");\n"
       "Print(Name(Nodal::QueryComponent@Nodal::ParameterSet(gC, 'same')));",
       {"same set", "filter set", "filter set", "null component", "1", "1", "1", "null component"}},
      {"a parameter of a set found by a query reads and sets the set's block, without an undo step",
       "Nodal::ParameterSet s = Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'Filter'); Print(s.GetSize());\n"
       "Print(s.GetProperties(1).GetLabel()); Nodal::Parameter p(s, 0); Print(p.properties.GetLabel());\n"
       "Print(Value(s, 0)); Print(Milli(p.GetNormalised())); p.SetNormalised(1f); Print(Value(s, 0));\n"
       "Nodal::Parameter m(s, 1); m.SetNormalised(1f); Print(m.properties.NormalisedToString(1f));\n"
       "Print(Value(s, 1));\n"
       "Print(Value(Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'same'), 0));",
       {"2", "Mode", "Cutoff", "50", "500", "100", "High", "1", "2"}},
      {"a Transaction on a parameter set makes a script's change of a value one undo step",
       "void Tune() {\n"
       "  Nodal::ParameterSet s = Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'same');\n"
       "  Nodal::Transaction t(s, \"Tune\"); Nodal::Parameter p(s, 0); p.SetNormalised(0.5f);\n"
       "}\n"
       "Tune(); Print(Value(Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'same'), 0));",
       {"5"},
       1,
       L"Tune"},
      {"a Transaction on a parameter set whose values stay leaves no undo step",
       "void Keep() {\n"
       "  Nodal::ParameterSet s = Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'same');\n"
       "  Nodal::Transaction t(s, \"Keep\"); Nodal::Parameter p(s, 0); p.SetNormalised(0.2f);\n"
       "  Nodal::Monitor m(s); m.Poll(); p.SetNormalised(0.2f); Print(m.Poll());\n"
       "}\n"
       "Keep();",
       {"0"}},
      {"queries of a type that is not cycle-tracked",
       "Array@Test::Part parts = Nodal::QueryComponents@Test::Part(gEngine); Print(parts.GetSize());\n"
       "foreach (p : parts) Print(Name(p)); Print(Name(Nodal::QueryComponent@Test::Part(gEngine, 'other')));\n"
       "Print(Nodal::QueryComponents@Test::Part(gC).GetSize());",
       {"1", "part", "null part", "0"}},
      {"a module whose only component is a member of it shows none",
       "Print(Nodal::QueryComponents@Nodal::Component(gC).GetSize());\n"
       "Print(Name(Nodal::QueryComponent@Nodal::Component(gC, reinterpret@Key32(1970499405))));\n"
       "Print(Name(Nodal::QueryComponent@Nodal::Component(gEngine, reinterpret@Key32(1970499405))));",
       {"0", "null component", "null component"}},
      {"default streams: by kind, none for another key or a network a script made",
       "Print(Name(gNetwork.GetDefaultStream('Stereo'))); Print(Name(gNetwork.GetDefaultStream('Event')));\n"
       "Print(Name(gNetwork.GetDefaultStream(reinterpret@Key32(0)))); Nodal::Network made;\n"
       "Print(Name(made.GetDefaultStream('Stereo'))); Print(Name(made.GetDefaultStream('Event')));",
       {"stereo stream", "event stream", "null stream", "null stream", "null stream"}},
      {"variables: a key never set reads all zero bits",
       "Print(Bits(gNetwork.GetVariable('BufferSize'))); Print(Bits(gNetwork.GetVariable('Never')));\n"
       "Nodal::Network made; Print(Bits(made.GetVariable('BufferSize')));",
       {"128", "0", "0"}},
      {"modules know their class and network",
       "Print(gEngine.GetClassID() == 'TestEngine'); Print(gA.GetClassID() == 'A'); Print(Name(gA.GetNetwork()));",
       {"1", "1", "network"}},
      {"the null module answers with absence",
       "Nodal::Module none = gC.GetNext(); Print(none.GetClassID() == reinterpret@Key32(5381));\n"
       "Print(none.GetNumChild()); Print(Name(none.GetNetwork())); Print(none.GetFilename() == \"\");\n"
       "Print(none.Open(\"/tmp\")); Print(none.Save(\"/tmp/none.test\", 0ub)); foreach (m : none) Print(1);",
       {"1", "0", "null network", "1", "0", "0"}},
      {"EnableComponent on a module that is no instrument module: the null component, no step",
       "Print(Name(gA.EnableComponent('Plexa::Engine::Testing::Part', 'p'))); "
       "gA.DisableComponent('Plexa::Engine::Testing::Part', 'p'); "
       "Print(Nodal::QueryComponents@Nodal::Component(gA).GetSize());",
       {"null component", "1"}},
      {"EnableComponent makes the dynamic component once, as one step; DisableComponent removes it",
       "Nodal::Component p = gEngine.EnableComponent('Plexa::Engine::Testing::Part', 'dyn'); Print(p.id == 'dyn');\n"
       "Nodal::Component q = gEngine.EnableComponent('Plexa::Engine::Testing::Part', 'dyn');\n"
       "Print(Nodal::QueryComponents@Nodal::Component(gEngine).GetSize());\n"
       "gEngine.DisableComponent('Plexa::Engine::Testing::Part', 'dyn');\n"
       "Print(Nodal::QueryComponents@Nodal::Component(gEngine).GetSize());",
       {"1", "7", "6"},
       2,
       L"Disable Part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases share one fixture, and some set parameters: the Tune case leaves Pitch at 5, and
    // without a reset the Keep case after it would change 5 to 2 and file a step. The resets come
    // before the step count is read, so they cannot be taken for the script's doing.
    sameSet->OnReset();
    filterSet->OnReset();
    const unsigned int before = Steps();
    EXPECT_EQ(Run(c.script), c.printed);
    // Ending the context releases what the script's globals hold, so a step filed by such a
    // release is counted for this case and not for the next.
    context = nullptr;
    EXPECT_EQ(Steps() - before, c.steps);
    if (c.newest) {
      EXPECT_EQ(NewestStep(), c.newest);
    }
  }
}

TEST_F(NetworkScript, QueriesExistOnlyForComponentClasses) {
  // The accepted line comes first to show that a query of this form builds at all; the refused
  // ones then turn on the class or on the extra argument.
  EXPECT_TRUE(Builds("Nodal::Component c = Nodal::QueryComponent@Nodal::Component(gEngine, 'x');"));
  EXPECT_FALSE(Builds("Nodal::Table t = Nodal::QueryComponent@Nodal::Table(gEngine, 'x');")) << "not a component";
  EXPECT_FALSE(Builds("Array@Nodal::Event e = Nodal::QueryComponents@Nodal::Event(gEngine);")) << "not a component";
  EXPECT_FALSE(Builds("Array@Nodal::Component c = Nodal::QueryComponents@Nodal::Component(gEngine, 'x');"))
      << "one call argument only";
}

TEST_F(NetworkScript, TwoHeldTransactionsAreOneUndoStepLabelledWithTheFirst) {
  const unsigned int before = Steps();
  // Both transactions are locals of Edit and live until it returns, so the second opens while the
  // first is still held. A's number goes from 0 to 5 and B's from 0 to 7; one Undo takes both
  // back, though each has its own transaction.
  Run("void Edit() {\n"
      "  Test::Number a = Nodal::QueryComponent@Test::Number(gA, 'n');\n"
      "  Test::Number b = Nodal::QueryComponent@Test::Number(gB, 'n');\n"
      "  Nodal::Transaction first(a, \"Move\"); SetNumber(a, 5);\n"
      "  Nodal::Transaction second(b, \"Other\"); SetNumber(b, 7);\n"
      "}\n"
      "Edit();\n");
  ASSERT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Move");
  network->Undo();
  EXPECT_EQ(NumberOf(childA).value_, 0);
  EXPECT_EQ(NumberOf(childB).value_, 0);
  network->Redo();
  EXPECT_EQ(NumberOf(childA).value_, 5);
  EXPECT_EQ(NumberOf(childB).value_, 7);
}

TEST_F(NetworkScript, HeldTransactionsOnBothParameterSetsUndoTheirScriptValuesAsOneStep) {
  const unsigned int before = Steps();
  // The Poll at global level uses up what the new monitor has to report, so the later 1 and 0
  // speak of the edit alone. sets[0] is the 'same' set because QueryComponents keeps list order.
  // Normalised 1 puts Pitch at 10 and normalised 0 puts Cutoff at 0.
  EXPECT_EQ(Run("Nodal::Monitor gWatch(Nodal::QueryComponent@Nodal::ParameterSet(gEngine, 'same')); gWatch.Poll();\n"
                "void Watch() { Print(gWatch.Poll()); }\n"
                "void Edit() {\n"
                "  Array@Nodal::ParameterSet sets = Nodal::QueryComponents@Nodal::ParameterSet(gEngine);\n"
                "  Nodal::Transaction first(sets[0], \"Pitch up\"); Nodal::Parameter pitch(sets[0], 0);\n"
                "  pitch.SetNormalised(1f);\n"
                "  Nodal::Transaction second(sets[1], \"Open\"); Nodal::Parameter cutoff(sets[1], 0);\n"
                "  cutoff.SetNormalised(0f);\n"
                "}\n"
                "Edit(); Watch(); Watch();\n"),
            (Lines{"1", "0"}));
  ASSERT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Pitch up");
  EXPECT_EQ(Value(*sameSet, 0), 10);
  EXPECT_EQ(Value(*filterSet, 0), 0);
  network->Undo();
  EXPECT_EQ(Value(*sameSet, 0), 2);
  EXPECT_EQ(Value(*filterSet, 0), 50);
  EXPECT_EQ(Value(*sameSet, 1), 0) << "the untouched parameter as it was";
  // The context of the Run above is still held, and with it gWatch, so Watch goes on from its last
  // Poll. Clearing first keeps the earlier 1 and 0 out of Printed.
  ScriptHarness::ClearLines();
  Call("Watch");
  Call("Watch");
  EXPECT_EQ(Printed(), (Lines{"1", "0"})) << "a monitor of the set sees the undo once";
  network->Redo();
  EXPECT_EQ(Value(*sameSet, 0), 10);
  EXPECT_EQ(Value(*filterSet, 0), 0);
}

TEST_F(NetworkScript, AnUnchangedComponentLeavesNoRecord) {
  const unsigned int before = Steps();
  // The transaction on A's number closes without a change to it, so no step may follow, and the
  // count in before stays valid for the second half.
  Run("void Look() {\n"
      "  Nodal::Component a = Nodal::QueryComponent@Nodal::Component(gA, 'n'); Nodal::Transaction t(a, \"Look\");\n"
      "}\n"
      "Look();\n");
  EXPECT_EQ(Steps(), before) << "nothing changed, nothing filed";

  // Held beside an edit of another component: one step, which replays only the changed one.
  Run("void Edit() {\n"
      "  Nodal::Component a = Nodal::QueryComponent@Nodal::Component(gA, 'n'); Nodal::Transaction look(a, \"Touch\");\n"
      "  Test::Number b = Nodal::QueryComponent@Test::Number(gB, 'n');\n"
      "  Nodal::Transaction edit(b, \"Set\"); SetNumber(b, 3);\n"
      "}\n"
      "Edit();\n");
  ASSERT_EQ(Steps(), before + 1);
  // The label is that of the first transaction, even though its component did not change and has
  // no record in the step.
  EXPECT_EQ(NewestStep(), L"Touch");
  network->Undo();
  EXPECT_EQ(NumberOf(childB).value_, 0);
  // Values alone could not show which components were replayed, since A's number is 0 either way;
  // decodedForUndo tells them apart.
  EXPECT_TRUE(NumberOf(childB).decodedForUndo);
  EXPECT_FALSE(NumberOf(childA).decodedForUndo) << "A's number has no record to replay";
}

TEST_F(NetworkScript, ATransactionOnAComponentWhoseModuleIsGoneRecordsNothing) {
  Document& doomed = AddDocument();
  Number& number = doomed.AddNumber(Key32("d"));
  names.emplace_back(&doomed, "doomed");
  Expose("gDoomed", "Module", doomed);
  // gKept is a script global, so the number outlives its module. Edit is only defined here and
  // called later, once the module has gone.
  Run("Test::Number gKept = Nodal::QueryComponent@Test::Number(gDoomed, 'd');\n"
      "void Edit() { Nodal::Transaction t(gKept, \"Late\"); SetNumber(gKept, 4); }\n");
  ASSERT_NE(context.Get(), nullptr);
  Vantor::Reference<Number> kept(&number);
  // The environment's hold on the module goes with a fresh one; the detach ends the module.
  harness.GetEnvironment()->RegisterExternalObject(numberType, Vantor::VM::kGlobal, "gDoomed", number, true);
  doomed.Detach(network->GetRoot().GetAccess(doomed.Edit()));
  // The rest means something only if the number has lost its module, so the test stops here
  // otherwise.
  ASSERT_FALSE(number.IsConnected());
  const unsigned int before = Steps();
  Call("Edit");
  EXPECT_EQ(Steps(), before);
  EXPECT_EQ(number.value_, 4);
}

TEST_F(NetworkScript, OpenAndSaveAModuleDocumentInAFolder) {
  // A sample that only the pool holds: opening flushes the pool first.
  Write("loop.wav", Wav());
  DSP::Sample::Retrieve(Path("loop.wav"));
  ASSERT_TRUE(Pooled("loop.wav"));
  const std::string path = Native("b.test");
  const unsigned int before = Steps();
  // 5 is saved, then overwritten with 9, and Open brings 5 back. Opening a missing file and saving
  // into a folder that does not exist print 0, and the document keeps what it had. SetNumber files
  // nothing outside a transaction, so the one new step is the successful Open.
  EXPECT_EQ(Run("Test::Number b = Nodal::QueryComponent@Test::Number(gB, 'n'); SetNumber(b, 5);\n"
                "Print(gB.Save(\"" +
                path + "\", 0ub)); Print(gB.GetFilename() == \"" + path +
                "\");\n"
                "SetNumber(b, 9); Print(gB.Open(\"" +
                path +
                "\"));\n"
                "Print(gB.Open(\"" +
                Native("missing.test") +
                "\"));\n"
                "Print(gB.Save(\"" +
                Native("no/folder/b.test") +
                "\", 0ub));\n"
                "Print(gB.Save(\"" +
                Native("whole.test") + "\", 1ub));\n"),
            (Lines{"1", "1", "1", "0", "0", "1"}));
  EXPECT_EQ(NumberOf(childB).value_, 5) << "the document as saved";
  EXPECT_FALSE(Pooled("loop.wav"));
  EXPECT_EQ(Read("b.test").substr(0, 4), "NODL");
  EXPECT_NE(Read("whole.test").substr(0, 4), "NODL") << "a monolith is an archive around the document";
  EXPECT_FALSE(Read("whole.test").empty());
  EXPECT_EQ(Steps(), before + 1);
  EXPECT_EQ(NewestStep(), L"Open 'b.test'");
}

TEST_F(NetworkScript, SamplesAreSharedByPathAndNeverMissing) {
  Write("loop.wav", Wav());
  const std::string wav = Native("loop.wav");
  const std::string missing = Native("missing.wav");
  // One path gives one object, so a and b are the same. A missing file still gives a sample with
  // its own path, distinct from a, while the empty path gives the null sample.
  EXPECT_EQ(Run("Nodal::Sample a(\"" + wav + "\"); Nodal::Sample b(\"" + wav +
                "\"); Print(Same(a, b));\n"
                "Print(a.GetPath() == \"" +
                wav +
                "\");\n"
                "Nodal::Sample m(\"" +
                missing + "\"); Print(m.GetPath() == \"" + missing +
                "\");\n"
                "Print(Same(m, a));\n"
                "Nodal::Sample none(\"\"); Print(Name(none));\n"),
            (Lines{"1", "1", "1", "0", "null sample"}));
  const Vantor::Reference<DSP::Sample> loaded = DSP::Sample::Retrieve(Path("loop.wav"));
  EXPECT_EQ(loaded->GetFrames(), 4u);
  EXPECT_EQ(DSP::Sample::Retrieve(Path("missing.wav"))->GetFrames(), 1u) << "a silent frame";
}

/// An environment that cannot make function types, as if its registry had
/// none: a native over one is registered against a type it does not know.
class WithoutFunctionTypes final : public Vantor::VM::TBindings {
 public:
  // inner is not owned, so it must outlive the wrapper. Apart from InstantiateTemplateType, the
  // members hand their calls on unchanged.
  explicit WithoutFunctionTypes(TBindings& inner) : mInner(&inner) {}

  // A clone comes from the inner environment and is not wrapped again, so the refusal of function
  // types does not carry over to it.
  Vantor::Reference<TBindings> Clone() const override { return mInner->Clone(); }
  Key32 RegisterNamespace(Vantor::CString&& name) override { return mInner->RegisterNamespace(std::move(name)); }
  const Namespaces& GetNamespaces() const override { return mInner->GetNamespaces(); }
  Vantor::CStringView GetNamespaceString(Key32 nameSpace) const override {
    return mInner->GetNamespaceString(nameSpace);
  }
  const Constant* RegisterConstValue(const Type* type, Key32 nameSpace, Vantor::CStringView name,
                                     Vantor::ArrayViewOfType<const unsigned char> value) override {
    return mInner->RegisterConstValue(type, nameSpace, name, value);
  }
  const Constants& GetConstValues() const override { return mInner->GetConstValues(); }
  const Constant* GetConstValue(Name name) const override { return mInner->GetConstValue(name); }
  const TemplateType& RegisterTemplateType(Key32 nameSpace, Vantor::CStringView name, unsigned int maxArguments,
                                           TypeInstantiator instantiator) override {
    return mInner->RegisterTemplateType(nameSpace, name, maxArguments, instantiator);
  }
  const TemplateTypes& GetTemplateTypes() const override { return mInner->GetTemplateTypes(); }
  const TemplateType* GetTemplateType(Name name) const override { return mInner->GetTemplateType(name); }
  const TemplateFunction& RegisterTemplateFunction(Key32 nameSpace, Vantor::CStringView name,
                                                   unsigned int templateArguments, ArgumentList parameters,
                                                   FunctionInstantiator instantiator,
                                                   Vantor::VM::Detail::ExternalFunction::SubType subType) override {
    return mInner->RegisterTemplateFunction(nameSpace, name, templateArguments, parameters, instantiator, subType);
  }
  Vantor::VM::Detail::Range<TemplateFunctions> GetTemplateFunctions(Name name) const override {
    return mInner->GetTemplateFunctions(name);
  }
  const TemplateFunctions& GetTemplateFunctionTable() const override { return mInner->GetTemplateFunctionTable(); }
  const Type* InstantiateTemplateType(Name name, TypeList arguments) override {
    // Only the name part is compared, so Fn is refused in whatever namespace it is asked for.
    // Other templates, such as Array, still go through.
    if (name.Get<1>() == Key32("Fn")) return nullptr;
    return mInner->InstantiateTemplateType(name, arguments);
  }
  const InstantiatedTemplateType* GetInstantiatedTemplateType(const Type* type) const override {
    return mInner->GetInstantiatedTemplateType(type);
  }
  // These operators give out the inner registry itself, so what is registered through it does not
  // pass this class. Only an instantiation asked of the TBindings interface meets the refusal.
  operator Bindings&() override { return *mInner; }
  operator const Bindings&() const override { return *mInner; }
  Bindings* operator->() const override { return &**mInner; }
  Bindings& operator*() const override { return **mInner; }

 private:
  TBindings* mInner;
};

TEST(NodalBindFailure, AFailedRegistrationPassesOutAfterTheTimingLine) {
  struct HeldLibrary {
    HeldLibrary() { library.Retain(); }
    ~HeldLibrary() { library.Release(); }
    Vantor::Object& library = NodalVM::AquireLibrary();
  } held;
  ScriptHarness harness;
  WithoutFunctionTypes environment(harness.GetEnvironment());
  ScriptHarness::ClearLines();
  bool raised = false;
  try {
    // Bind comes to a native that takes a function, asks for its Fn type and gets null. The error
    // has to reach the caller with the stage "Bind", and its message must begin with a fixed text,
    // while the rest is left open.
    NodalVM::Bind(NodalVM::kDomainProgram, environment);
  } catch (const Vantor::VM::Error& error) {
    raised = true;
    EXPECT_EQ(std::string(error.GetStage().GetData()), "Bind");
    EXPECT_EQ(std::string(error.GetMessage().GetData()).rfind("unknown argument type ", 0), 0u)
        << error.GetMessage().GetData();
  }
  EXPECT_TRUE(raised);
  Lines timing;
  // Exactly one line shows that the timing is still written when Bind ends by throwing, and not
  // written twice.
  for (const std::string& line : ScriptHarness::MachineLines())
    if (line.find("Bind Nodal ") != std::string::npos) timing.push_back(line);
  EXPECT_EQ(timing.size(), 1u);
  // Registration is not rolled back: Network came before the failing native and stays, while
  // Sample would have come after it and is absent.
  const Bindings& registry = harness.GetEnvironment();
  EXPECT_FALSE(registry.GetTypes({Key32("Nodal"), Key32("Network")}, 1).Empty()) << "registered before the failure";
  EXPECT_TRUE(registry.GetTypes({Key32("Nodal"), Key32("Sample")}, 1).Empty()) << "the registration stopped";
}

TEST(NodalBindDomains, ProgramNamesInEveryDomainButTheProcessors) {
  struct HeldLibrary {
    HeldLibrary() { library.Retain(); }
    ~HeldLibrary() { library.Release(); }
    Vantor::Object& library = NodalVM::AquireLibrary();
  } held;
  // 6 has the bits of 2 and 4 together, so a mixed domain is tried as well. The processor bit
  // alone decides: where it is set, alone or with another, none of the program names may appear.
  for (const NodalVM::Domain domain : {1u, 2u, 4u, 6u}) {
    SCOPED_TRACE(domain);
    ScriptHarness harness;
    NodalVM::Bind(domain, harness.GetEnvironment());
    const Bindings& registry = harness.GetEnvironment();
    const bool program = (domain & NodalVM::kDomainProcessor) == 0;
    for (const char* type : {"Network", "Module", "Transaction", "Sample"})
      EXPECT_EQ(!registry.GetTypes({Key32("Nodal"), Key32(type)}, 1).Empty(), program) << type;
    for (const char* function :
         {"GetDefaultStream", "GetVariable", "GetNetwork", "GetClassID", "Open", "Save", "GetFilename",
          "EnableComponent", "DisableComponent", "CreateEventListener", "GetChild", "GetPath"})
      EXPECT_EQ(!registry.GetExternalFunctions({Key32("Nodal"), Key32(function)}, 1).Empty(), program) << function;
    for (const char* query : {"QueryComponent", "QueryComponents"})
      EXPECT_EQ(!harness.GetEnvironment().GetTemplateFunctions({Key32("Nodal"), Key32(query)}).Empty(), program)
          << query;
    EXPECT_FALSE(registry.GetTypes({Key32("Nodal"), Key32("Component")}, 1).Empty()) << "in every domain";
    EXPECT_EQ(!registry.GetTypes({Vantor::VM::kGlobal, Key32("ItemIterator@Nodal::Module")}, 1).Empty(), program);
    if (!program) continue;
    for (const char* name : {"Network", "Module", "Transaction", "Sample"}) {
      const Type& type = *registry.GetTypes({Key32("Nodal"), Key32(name)}, 1)[0];
      // The mask gives 0 only if neither flag is set, so a type marked with just one of them fails
      // too.
      EXPECT_EQ(type.flags & (Type::kNonCircular | Type::kThreadsafe), 0) << name;
      // Module, Transaction and Sample have no factory: the scripts above get their modules from
      // existing ones and construct the other two with arguments, while a Network is declared with
      // none.
      EXPECT_EQ(type.factory != nullptr, std::string(name) == "Network") << name << ": only a network is made";
    }
    // Compared by address: what a script calls Array@Nodal::Component has to be the very class
    // that C++ code uses for an array of components, not one that merely looks alike.
    const Type* components = registry.GetTypes({Vantor::VM::kGlobal, Key32("Array@Nodal::Component")}, 1)[0].Get();
    EXPECT_EQ(components->objectClass, &Vantor::VM::DynamicArray<Nodal::Component>::kObjectType);
  }
}

}  // namespace
