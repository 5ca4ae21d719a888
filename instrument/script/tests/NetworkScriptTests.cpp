#include "audio/dsp/Library.h"
#include "audio/dsp/Sample.h"
#include "audio/network/StereoStream.h"
#include "framework/core/TypeIndex.h"
#include "framework/script/Error.h"
#include "framework/script/Executable.h"
#include "framework/script/ScriptFunction.h"
#include "framework/script/Stack.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/script/ModuleWrapper.h"
#include "instrument/script/NodalVM.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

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

Vantor::VM::String& Name(Vantor::Object& object) {
  std::string name = std::string("unnamed ") + object.GetClass().GetName();
  for (const auto& [known, label] : *gNames)
    if (known == &object) name = label;
  return *new (Vantor::Heap{}) Vantor::VM::String(std::wstring(name.begin(), name.end()).c_str());
}

int Bits(DSP::Integral32 value) { return static_cast<int>(value.GetBits()); }

/// A component change that records nothing itself: only a script's
/// Transaction can make it undoable.
void SetNumber(Number& number, int value) { number.value_ = value; }

/// A test network as program scripts see it: an instrument module (its
/// standard component a member of it; a plain component; three numbers, two
/// with the id of the plain one) with three children A, B (documents
/// holding a number each) and C (an instrument module with nothing but its
/// member component). Scripts reach them as gEngine, gA, gB, gC and the
/// network as gNetwork; Name tells what they hold, Test::Number is the
/// numbers' script type.
class NetworkScript : public Plexa::Engine::Testing::DiskEngineTest {
 protected:
  NetworkScript() {
    engine.AddPart(Key32("same").GetValue(), 0);
    firstSame = &Nodal::Testing::Make<Number>(engine.Edit(), Key32("same"));
    secondSame = &Nodal::Testing::Make<Number>(engine.Edit(), Key32("same"));
    other = &Nodal::Testing::Make<Number>(engine.Edit(), Key32("other"));
    childA.AddNumber(Key32("n"));
    childB.AddNumber(Key32("n"));
    childC.Attach(engine.GetAccess(childC.Edit()));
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
             {&NodalVM::GetNullStream(), "null stream"},
             {streams.Get<2>().Get(), "stereo stream"},
             {events.Get<2>().Get(), "event stream"},
             {&*engine.GetComponents().begin(), "standard component"},
             {&*++engine.GetComponents().begin(), "part"},
             {firstSame, "first same"},
             {secondSame, "second same"},
             {other, "other"},
             {&NumberOf(childA), "A's number"},
             {&NumberOf(childB), "B's number"}};

    NodalVM::Bind(NodalVM::kDomainProgram, harness.GetEnvironment());
    Bindings& registry = harness.GetEnvironment();
    const Key32 test = harness.GetEnvironment().RegisterNamespace(Vantor::CString("Test"));
    numberType = registry.RegisterObjectType(Number::kObjectType, test, "Number", false, false, nullptr, {}, {});
    registry.StoreNullObject(numberType->id, spareNumber);
    names.emplace_back(&spareNumber, "null number");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Name>::kEntry, Vantor::VM::kGlobal, "Name");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Bits>::kEntry, Vantor::VM::kGlobal, "Bits");
    Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&SetNumber>::kEntry, Vantor::VM::kGlobal,
                             "SetNumber");
    Expose("gEngine", "Module", engine);
    Expose("gA", "Module", childA);
    Expose("gB", "Module", childB);
    Expose("gC", "Module", childC);
    Expose("gNetwork", "Network", *network);
  }
  ~NetworkScript() override { gNames = nullptr; }

  static Number& NumberOf(Document& document) { return document.NumberAt(0); }

  void Expose(const char* name, const char* typeName, Vantor::Object& object) {
    Bindings& registry = harness.GetEnvironment();
    const auto types = registry.GetTypes({Key32("Nodal"), Key32(typeName)}, 1);
    ASSERT_FALSE(types.Empty()) << typeName;
    registry.RegisterExternalObject(types[0].Get(), Vantor::VM::kGlobal, name, object, true);
  }

  /// Builds and runs text; what it printed, without the file's tag.
  Lines Run(const std::string& text) {
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    ScriptHarness::ClearLines();
    context = harness.BuildAndRun(L"main.txt");
    const auto error = harness.Error(L"main.txt");
    EXPECT_TRUE(error.Empty()) << text << ": " << error.line << " " << error.stage << " " << error.message;
    Lines printed;
    for (const std::string& line : ScriptHarness::ScriptLines())
      printed.push_back(line.rfind("[main.txt] ", 0) == 0 ? line.substr(11) : line);
    return printed;
  }

  bool Builds(const std::string& text) {
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    return static_cast<bool>(harness.Build(L"main.txt"));
  }

  /// Calls the script function name of the last run, without arguments.
  void Call(const char* name) {
    const Vantor::VM::Detail::ScriptFunction* function = nullptr;
    for (const auto& entry :
         context->GetExecutable().GetScriptFunctions({Vantor::VM::Detail::kGlobalNamespace, Key32(name)}))
      function = &entry.value;
    ASSERT_NE(function, nullptr) << name;
    EXPECT_TRUE(context->DoCall(*function));
  }

  unsigned int Steps() const { return network->GetNumItem(); }
  std::wstring NewestStep() const {
    return Nodal::Testing::Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }

  /// Held while the environment lives: its null objects live in the library.
  struct HeldLibrary {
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
  Number& spareNumber = spare->AddNumber(Key32("null"));
  Number* firstSame = nullptr;
  Number* secondSame = nullptr;
  Number* other = nullptr;
  std::vector<std::pair<const Vantor::Object*, std::string>> names;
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
  unsigned int steps = 0;
  const wchar_t* newest = nullptr;
};

TEST_F(NetworkScript, EdgeCasesOfNetworksModulesAndComponents) {
  Plexa::Engine::Testing::PartFactory parts(engine.log);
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
       {"4", "part", "first same", "second same", "other", "3"}},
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
       {"1", "5", "4"},
       2,
       L"Disable Part"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const unsigned int before = Steps();
    EXPECT_EQ(Run(c.script), c.printed);
    context = nullptr;
    EXPECT_EQ(Steps() - before, c.steps);
    if (c.newest) {
      EXPECT_EQ(NewestStep(), c.newest);
    }
  }
}

}  // namespace
