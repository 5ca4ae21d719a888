/*
 * Runs script components on an engine module as a document would: programs are written to a
 * folder, loaded by path and judged by what they print. The fixture joins a network, an engine
 * with three event pins and a host that records the component's requests. From there the tests
 * follow a program through loading, reloading, teardown, undo and removal, and check which process
 * function and data a refresh chooses. Printed lines and host records pile up between calls, so
 * they are cleared or taken before each step that is checked. The last part covers calls from
 * another script context and the configuration callback.
 */
#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "audio/dsp/Sample.h"
#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/Grid.h"
#include "framework/script/Context.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/script/GetConfig.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/Tables.h"
#include "instrument/script/VantorVMImpl.h"
#include "instrument/script/tests/ScriptFunctionTesting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Plexa::Engine::Testing {
namespace {

using Vantor::Key32;
using Vantor::Object;
using Vantor::Reference;
using Bytes = VantorVMImpl::Bytes;
using Lines = std::vector<std::string>;
using ByteList = std::vector<unsigned char>;

/// Records what a component asks of its module.
class RecordingHost final : public VantorVM::iHost {
 public:
  // Enabling a component may already ask for this, so a test that wants a default program sets the
  // member before Enable().
  Vantor::WString GetDefaultProgram() override { return defaultProgram; }
  void OnSetIO(Vantor::ArrayViewOfType<const unsigned char> io) override {
    // The bytes are copied, as the view does not own them and the tests compare them after the
    // call has returned.
    declarations.emplace_back(io.GetData(), io.GetData() + io.GetSize());
  }
  // Only counts and leaves the function as it is, so a refresh still shows the bypass the
  // component itself chose.
  void BindBypass(iComponent::ProcessFn&) override { ++bypasses; }
  Vantor::Array<Vantor::WString> GetAllowedFolders() override { return allowed; }

  Vantor::WString defaultProgram;
  Vantor::Array<Vantor::WString> allowed;
  std::vector<ByteList> declarations;
  int bypasses = 0;
};

/// An instrument engine with one event input and two event outputs.
class ScriptEngine final : public TestEngine {
  VANTOR_OBJECT_CLASS(ScriptEngine, TestEngine, "Plexa::Engine::Testing::ScriptEngine")
 public:
  explicit ScriptEngine(Nodal::Network& network) : TestEngine(network) {
    // The flag true makes an input and false an output. These three pins are the three event
    // streams the refresh test expects in the process data.
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(Edit(), true);
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(Edit(), false);
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(Edit(), false);
  }
};

/// A script component on an engine module, made through the module's
/// component request, its scripts written to the test's folder.
class ScriptComponentTest : public Nodal::Testing::DiskDocumentTest {
 protected:
  ScriptComponentTest() {
    engine.Attach(network->GetRoot().GetAccess(engine.Edit()));
    // The host is stored in the engine before any test enables a component, because a component
    // gets its host through its module.
    Vantor::Data::Detail::Setter<VantorVM::iHost*>::Set(engine, VantorVM::kHostKey, &host);
    host.allowed.Append(Path(""));
  }
  // The contexts end with the network, before the libraries their objects come from.
  ~ScriptComponentTest() override { network = Reference<Nodal::Network, false>(); }

  VantorVMImpl& Enable(Key32 key = Key32("VM")) {
    // The class id decides the type that is made, which is what makes the cast valid. The key
    // tells components of one class apart.
    return static_cast<VantorVMImpl&>(engine.EnableComponent2(VantorVM::kClassID, key));
  }
  /// Writes source to name and loads it as vm's program; what it printed.
  Lines Load(VantorVMImpl& vm, const std::string& name, const std::string& source) {
    Write(name, source);
    // Lines left from an earlier step are dropped, so the answer holds just what this load
    // printed, including a teardown of the program before.
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    vm.SetProgram(Path(name));
    return Printed();
  }
  static Lines Printed() {
    Lines printed;
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::ScriptLines()) {
      const std::size_t end = line.rfind("] ");
      // A line that starts with a bracket loses everything up to its last "] ", so "[x] run"
      // becomes "run". A test's own text must therefore not contain "] ", or its beginning would
      // be cut off too.
      printed.push_back(line.rfind('[', 0) == 0 && end != std::string::npos ? line.substr(end + 2) : line);
    }
    // Taking the lines also clears them: a second call with nothing printed in between gives an
    // empty list, and several tests use that to show that nothing ran.
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    return printed;
  }
  std::wstring Newest() const {
    // The description of the newest step is read from the entry before the current one, so there
    // must have been at least one step.
    return Nodal::Testing::Text(Nodal::Network::GetHistoryDescription(*network->GetOlder(*network->GetCurrent())));
  }
  /// The process function and data the component chooses now.
  struct Refreshed {
    // Starts as null, so a refresh that chose no function would fail the comparisons instead of
    // passing by chance.
    iComponent::ProcessFn function = nullptr;
    Reference<Object> data;
  };
  static Refreshed Refresh(VantorVMImpl& vm) {
    Refreshed refreshed;
    vm.OnRefresh(refreshed.function, refreshed.data);
    return refreshed;
  }
  static ByteList Contents(const Bytes& array) {
    ByteList contents;
    // A script UInt8 takes one byte, so the first byte of each element is its whole value.
    for (unsigned int i = 0; i < array.GetSize(); ++i) contents.push_back(array.Get(i).bytes[0]);
    return contents;
  }

  /// The network's script library outlives what the harness compiled against the shared sets.
  struct HeldLibrary {
    // Members are destroyed in reverse order: the harness goes first, then the shared bindings,
    // and this hold on the library last. Moving held below them would turn that round.
    HeldLibrary() : library(NodalVM::AquireLibrary()) { library.Retain(); }
    ~HeldLibrary() { library.Release(); }
    Object& library;
  } held;
  /// Held by the tests that compile with the harness against the shared sets, so that those
  /// outlive what the harness's compiler keeps.
  Reference<VantorVMImpl::Bindings, false> shared;
  Vantor::VM::Testing::ScriptHarness harness;
  // The engine keeps the address of this member. The destructor's body lets go of the network
  // before any member is destroyed, so the host is still there while the components go.
  RecordingHost host;
  ScriptEngine& engine = Nodal::Testing::Make<ScriptEngine>(*network);
};

TEST_F(ScriptComponentTest, TheModuleMakesAPersistentComponentWithItsHostAndTheSharedBindings) {
  // Both the path and the file must be in place before Enable(), which already loads and runs the
  // program.
  host.defaultProgram = Path("default.txt");
  Write("default.txt", "void OnInitalise() { Print(\"default\"); }\n");
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  VantorVMImpl& vm = Enable();
  EXPECT_EQ(Printed(), (Lines{"default"})) << "the first reset loads the host's default program";
  EXPECT_EQ(Nodal::Testing::Text(vm.GetClassName()), L"VantorVM");
  EXPECT_EQ(Newest(), L"Enable VantorVM");
  EXPECT_TRUE(vm.IsPersistent());
  EXPECT_TRUE(vm.Enabled());
  EXPECT_EQ(&vm.GetHost(), &host);
  EXPECT_EQ(vm.GetKey(), Key32("VM"));
  EXPECT_TRUE(VantorVMImpl::Bindings::Exists());
  EXPECT_NE(VantorVMImpl::Bindings::Aquire().GetByteArrayType(), nullptr);
  EXPECT_NE(VantorVMImpl::Bindings::Aquire().GetByteType(), nullptr);
  EXPECT_EQ(&vm.GetProgramClient(), Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance)
      << "without the shell's IDE both clients are the null client";
}

TEST_F(ScriptComponentTest, AModuleWithoutAHostGivesTheNullHostAndTheBindingsGoWithTheLastComponent) {
  Nodal::Testing::Document& plain = AddDocument();
  auto& vm = static_cast<VantorVMImpl&>(Detail::CreateVantorVM(plain.Edit(), Key32("Solo")));
  // Keeps the component alive past Detach, which may drop the document's own reference to it.
  const Reference<Object> held(&vm);
  EXPECT_EQ(&vm.GetHost(), &iHostNull());
  EXPECT_TRUE(iHostNull().GetDefaultProgram().Empty());
  EXPECT_TRUE(iHostNull().GetAllowedFolders().Empty());
  EXPECT_TRUE(VantorVMImpl::Bindings::Exists());
  vm.Detach(plain.Edit());
}

TEST_F(ScriptComponentTest, TheBindingsLiveWhileAnyComponentHoldsThem) {
  {
    // The inner block ends the test's reference to b before the check below; otherwise the last
    // component would still be there and keep the bindings.
    Nodal::Testing::Document& plain = AddDocument();
    Reference<Object> a(&Detail::CreateVantorVM(plain.Edit(), Key32("A")));
    Reference<Object> b(&Detail::CreateVantorVM(plain.Edit(), Key32("B")));
    // A plain pointer on purpose: a Reference would itself keep the bindings alive, and the check
    // after the block would fail.
    const VantorVMImpl::Bindings* shared = &VantorVMImpl::Bindings::Aquire();
    static_cast<Nodal::Component&>(*a).Detach(plain.Edit());
    // Detaching takes the component from the document and this drops the test's reference. Only
    // with both gone can the component end and release its share of the bindings.
    a = Reference<Object>();
    EXPECT_TRUE(VantorVMImpl::Bindings::Exists());
    EXPECT_EQ(&VantorVMImpl::Bindings::Aquire(), shared);
    static_cast<Nodal::Component&>(*b).Detach(plain.Edit());
  }
  EXPECT_FALSE(VantorVMImpl::Bindings::Exists()) << "gone with the last component";
  VantorVMImpl& vm = Enable();
  EXPECT_TRUE(VantorVMImpl::Bindings::Exists()) << "made again by the next";
  EXPECT_EQ(Load(vm, "again.txt", "void OnInitalise() { Print(\"again\"); }\n"), (Lines{"again"}));
}

TEST_F(ScriptComponentTest, TheProgramsEdgeCases) {
  VantorVMImpl& vm = Enable();
  struct Case {
    const char* name;
    std::string source;
    bool initialise;
    Lines printed;
  };
  // Each row gives a program, whether it counts as initialised and what it prints. In the last row
  // OnInitalise returns Int32 instead of void, so it is not taken as the handler and "no" is not
  // printed.
  const Case cases[] = {
      {"with handlers",
       "Print(\"run\"); void OnInitalise() { Print(\"init\"); } Object OnUpdate() { return null; }\n"
       "Object OnInvoke(Key32 k, Object o) { return o; } Int32 OnStore(Array@UInt8 b) { return 1; }\n"
       "void OnRestore(Int32 n, Array@UInt8 b) {}\n",
       true,
       {"run", "init"}},
      {"without OnInitalise", "Print(\"run\"); Object OnUpdate() { return null; }\n", false, {"run"}},
      {"OnInitalise of another signature", "Int32 OnInitalise() { Print(\"no\"); return 1; }\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(vm, std::string(c.name) + ".txt", c.source), c.printed);
    const Refreshed refreshed = Refresh(vm);
    EXPECT_EQ(refreshed.function, &VantorVMImpl::OnBypass<true>) << "no processor: the component bypasses";
    EXPECT_EQ(refreshed.data.Get(), &Vantor::Detail::gNullObject);
    const bool handlers = c.initialise;
    // The first program's handler returns the object it was given, so getting vm back shows that
    // it ran. The other two programs answer with something else.
    EXPECT_EQ(vm.opInvoke(Key32("k"), vm).Get() == &vm, handlers) << "the invoke handler is found only after it";
  }
}

TEST_F(ScriptComponentTest, SettingTheSameProgramAgainChangesNothing) {
  VantorVMImpl& vm = Enable();
  const std::string source = "Print(\"run\"); void OnInitalise() {} void OnTeardown() { Print(\"down\"); }\n";
  EXPECT_EQ(Load(vm, "main.txt", source), (Lines{"run"}));
  EXPECT_EQ(Newest(), L"Open main.txt");
  // The addresses of the history entry and the context are kept to show identity: a reload with
  // the same result would print the same lines but could not keep both.
  const auto* current = network->GetCurrent();
  const Vantor::VM::Context* context = &vm.GetContext();
  EXPECT_EQ(Load(vm, "main.txt", source), Lines{}) << "no teardown, no new run";
  EXPECT_EQ(network->GetCurrent(), current) << "no undo record";
  EXPECT_EQ(&vm.GetContext(), context);
  EXPECT_EQ(Load(vm, "other.txt", "void OnInitalise() {}\n"), (Lines{"down"})) << "another path tears the old one down";
  EXPECT_EQ(Newest(), L"Open other.txt");
  // Takes back the opening of other.txt, so main.txt is compiled and run anew and prints "run"
  // again. The program being left has no teardown and adds no line.
  network->Undo();
  EXPECT_EQ(Printed(), (Lines{"run"})) << "undo opens the program before";
  EXPECT_EQ(Nodal::Testing::Text(vm.GetProgramPath().GetView()), Nodal::Testing::Text(Path("main.txt").GetView()));
}

// The teardown handler used to run only when a program was replaced or
// unloaded: never at a quit, nor when an instance went.
TEST_F(ScriptComponentTest, TheTeardownRunsOnceAtTheInstancesCloseAndWhenTheComponentIsDetached) {
  VantorVMImpl& vm = Enable();
  EXPECT_EQ(Load(vm, "closing.txt", "void OnInitalise() {} void OnTeardown() { Print(\"closing\"); }\n"), Lines{});
  vm.OnClose();
  EXPECT_EQ(Printed(), (Lines{"closing"})) << "as the instance closes";
  vm.OnClose();
  EXPECT_EQ(Printed(), Lines{}) << "once";
  EXPECT_TRUE(vm.GetContext().IsValid()) << "the program stays for the last store";
  // The new program has its own teardown to run, although the one before was already closed. That
  // is why the disabling below prints "detached".
  EXPECT_EQ(Load(vm, "detached.txt", "void OnInitalise() {} void OnTeardown() { Print(\"detached\"); }\n"), Lines{})
      << "no second teardown of the closed program";
  engine.DisableComponent2(Key32("Plexa::VantorVM"), Key32("VM"));
  EXPECT_EQ(Printed(), (Lines{"detached"})) << "the component detached from a whole module";
}

TEST_F(ScriptComponentTest, AProgramWithoutOnInitaliseIsReportedUnlessTheCompilerReportedIt) {
  VantorVMImpl& vm = Enable();
  shared = Reference<VantorVMImpl::Bindings, false>(&VantorVMImpl::Bindings::Aquire());
  struct Case {
    const char* name;
    const char* source;
    std::string stage;
    std::string message;
  };
  // An empty stage and message stand for no error, except for broken.txt, which the loop picks out
  // by name because the compiler's own wording is not fixed here.
  const Case cases[] = {
      {"none.txt", "Int32 x = 1;\n", "bind", "void OnInitalise() not found"},
      {"broken.txt", "Int32 x = ;\n", "", ""},
      {"fine.txt", "void OnInitalise() {}\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.source);
    // This form takes the bindings, compiler and client from outside, so that errors arrive at the
    // harness, where they can be looked up by path.
    vm.SetProgram(Path(c.name), shared->GetInterface(), harness.GetCompiler(), harness.GetClient());
    const auto error = harness.Error(Path(c.name).GetView());
    if (c.stage.empty() && std::string(c.name) == "broken.txt") {
      EXPECT_FALSE(error.Empty()) << "the compiler's error";
      // A program that did not compile has no OnInitalise either, but a second report about that
      // would hide the real cause.
      EXPECT_NE(error.stage, "bind");
      EXPECT_FALSE(vm.GetContext().IsValid());
    } else {
      EXPECT_EQ(error.stage, c.stage);
      EXPECT_EQ(error.message, c.message);
      if (!c.stage.empty()) {
        EXPECT_EQ(error.line, 0u);
      }
    }
  }
}

TEST_F(ScriptComponentTest, TheInputOutputDeclarationIsCutOrGrownToFourBytes) {
  VantorVMImpl& vm = Enable();
  struct Case {
    const char* name;
    ByteList stored;
    bool declared;
    ByteList given;
  };
  // Longer declarations lose their tail and shorter ones are filled with zeros. The row "empty"
  // stores an array without elements, which still counts as a declaration, while "none" stores
  // nothing at all.
  const Case cases[] = {
      {"six", {1, 2, 3, 4, 5, 6}, true, {1, 2, 3, 4}},
      {"four", {9, 8, 7, 6}, true, {9, 8, 7, 6}},
      {"two", {5, 7}, true, {5, 7, 0, 0}},
      {"empty", {}, true, {0, 0, 0, 0}},
      {"none", {}, false, {}},
  };
  int file = 0;
  bool declaredBefore = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.declarations.clear();
    // Each program stores its own declaration in its OnInitalise.
    std::string program = "void OnInitalise() {\n";
    if (c.declared) {
      program += "  Array@UInt8 io;\n";
      for (unsigned char byte : c.stored) program += "  io.Push(ToUInt8(" + std::to_string(byte) + "));\n";
      program += "  Dynamic store = module;\n  store['io'] = io;\n";
    }
    program += "}\n";
    // Every row needs a file name of its own, since setting the path that is already loaded does
    // nothing.
    Load(vm, "io" + std::to_string(file++) + ".txt", program);
    // The program before gives its declaration back first.
    std::vector<ByteList> expected;
    // Loading "four" after "six" gives {0, 0, 0, 0} and then {9, 8, 7, 6}. Loading "none" after
    // "empty" gives the zeros alone.
    if (declaredBefore) expected.push_back({0, 0, 0, 0});
    if (c.declared) expected.push_back(c.given);
    EXPECT_EQ(host.declarations, expected);
    declaredBefore = c.declared;
    if (!c.declared) continue;
    // Starts as null so that a query that finds nothing can be told from one that finds the array.
    Object* stored = nullptr;
    engine.OnQueryObject(Vantor::Address(Vantor::RunTimeTypeIndex<Bytes>::value, VantorVM::kIODeclarationKey), stored);
    ASSERT_TRUE(stored && stored->IsA<Bytes>());
    EXPECT_EQ(Contents(static_cast<Bytes&>(*stored)), c.given) << "the stored array keeps the length 4";
  }
  host.declarations.clear();
  // The row before declared nothing, so there is nothing to give back, and without OnInitalise
  // this program has no declaration of its own.
  Load(vm, "silent.txt", "Int32 x = 1;\n");
  EXPECT_TRUE(host.declarations.empty()) << "only an initialised program declares";
}

TEST_F(ScriptComponentTest, AProgramThatDeclaresNothingGivesTheOutputItsPredecessorDeclaredBack) {
  // The declaration used to survive the program change: the next program's
  // processor, sending no notes, silenced the engine.
  VantorVMImpl& vm = Enable();
  host.declarations.clear();
  Load(vm, "declares.txt",
       "void OnInitalise() {\n"
       "  Array@UInt8 io; io.Push(ToUInt8(1)); io.Push(ToUInt8(1)); io.Push(ToUInt8(0)); io.Push(ToUInt8(0));\n"
       "  Dynamic store = module;\n"
       "  store['io'] = io;\n"
       "}\n");
  Load(vm, "plain.txt", "void OnInitalise() {}\n");
  // The first entry is the declaration itself. The four zeros come from the change to plain.txt,
  // which declares nothing.
  EXPECT_EQ(host.declarations, (std::vector<ByteList>{{1, 1, 0, 0}, {0, 0, 0, 0}}));
  Object* stored = nullptr;
  engine.OnQueryObject(Vantor::Address(Vantor::RunTimeTypeIndex<Bytes>::value, VantorVM::kIODeclarationKey), stored);
  EXPECT_EQ(stored, nullptr) << "the old program's declaration went with it";
  Load(vm, "other.txt", "void OnInitalise() {}\n");
  EXPECT_EQ(host.declarations.size(), 2u) << "nothing is given back twice";
}

TEST_F(ScriptComponentTest, AProgramDeclaresItsInputsAndOutputsInItsModulesStore) {
  VantorVMImpl& vm = Enable();
  // Clears what may already be stored under the key, so the declaration found afterwards can only
  // come from this program.
  engine.OnRemoveObject(Vantor::Address(Vantor::RunTimeTypeIndex<Bytes>::value, VantorVM::kIODeclarationKey));
  host.declarations.clear();
  Load(vm, "declares.txt",
       "void OnInitalise() {\n"
       "  Array@UInt8 io; io.Push(ToUInt8(1)); io.Push(ToUInt8(2)); io.Push(ToUInt8(0)); io.Push(ToUInt8(3));\n"
       "  Dynamic store = module;\n"
       "  store['io'] = io;\n"
       "}\n");
  ASSERT_EQ(host.declarations.size(), 1u) << "the module is the store the declaration is looked up in";
  EXPECT_EQ(host.declarations[0], (ByteList{1, 2, 0, 3}));
}

TEST_F(ScriptComponentTest, ViewsAreReplacedByKeyAndGoWithTheProgram) {
  VantorVMImpl& vm = Enable();
  Load(vm, "views.txt",
       "void OnInitalise() { SetView(self, 'a', \"One\", \"x\"); SetView(self, 'b', \"Two\", \"y\");\n"
       "SetView(self, 'a', \"Three\", \"z\"); }\n");
  // Setting 'a' again removes the first view of that key and appends the new one. Three calls
  // therefore leave two views in the order b, a, with "Three" and "z" at index 1.
  ASSERT_EQ(vm.GetViews().GetSize(), 2u);
  EXPECT_EQ(vm.GetViews()[0].key, Key32("b"));
  EXPECT_EQ(Nodal::Testing::Text(vm.GetViews()[1].text.GetView()), L"Three");
  EXPECT_EQ(std::string(vm.GetViews()[1].narrow.GetData(), vm.GetViews()[1].narrow.GetSize()), "z");
  EXPECT_EQ(Nodal::Testing::Text(vm.GetViews()[0].text.GetView()), L"Two");
  EXPECT_EQ(std::string(vm.GetViews()[0].narrow.GetData(), vm.GetViews()[0].narrow.GetSize()), "y");
  Load(vm, "plain.txt", "void OnInitalise() {}\n");
  EXPECT_EQ(vm.GetViews().GetSize(), 0u);
}

TEST_F(ScriptComponentTest, UpdateAndEnableAskForReconnection) {
  VantorVMImpl& vm = Enable();
  Load(vm, "update.txt", "void OnInitalise() {} void Go() { self.Update(); }\n");
  engine.ForceActive(true);
  network->Refresh();
  // The flags must be clear before the call, or a mark left by loading would pass for the one that
  // Update() sets.
  ASSERT_EQ(network->GetDirtyFlags(), 0);
  const Vantor::VM::Detail::ScriptFunction* go = ::PlexaVM::Testing::GlobalFunction(vm.GetContext(), "Go");
  ASSERT_NE(go, nullptr);
  EXPECT_TRUE(vm.GetContext().DoCall(*go));
  // Compares the whole value, so the call may set the recompile flag and no other.
  EXPECT_EQ(network->GetDirtyFlags(), Nodal::Core::Network::kRecompile);
  network->Refresh();
  ASSERT_EQ(network->GetDirtyFlags(), 0);
  vm.Enable(false);
  EXPECT_EQ(network->GetDirtyFlags(), Nodal::Core::Network::kRecompile) << "enabling re-connects the module too";
}

TEST_F(ScriptComponentTest, ARefreshProcessesOnlyWhenEnabledWithAnUpdateHandlerAndABlockFunction) {
  VantorVMImpl& vm = Enable();
  Write("processor.txt",
        "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) {}\n"
        "void Block(Nodal::Access a, Int32 frames) {}\n");
  const std::string processor = "void OnInitalise() { SetProcessor(self, \"processor.txt\", \"Prepare\", \"Block\"); }\n";
  struct Case {
    const char* name;
    std::string source;
    bool enabled;
    bool processes;
  };
  // The first row meets all the conditions and each of the others breaks one: disabled, no update
  // handler, no processor, or an OnUpdate whose parameter gives it another signature.
  const Case cases[] = {
      {"processing", processor + "Plexa::LFO l; Object OnUpdate() { return l; }\n", true, true},
      {"disabled", processor + "Plexa::LFO l; Object OnUpdate() { return l; }\n", false, false},
      {"no update handler", processor, true, false},
      {"no processor", "void OnInitalise() {} Plexa::LFO l; Object OnUpdate() { return l; }\n", true, false},
      {"an update handler of another signature", processor + "Plexa::LFO l; Object OnUpdate(Int32 x) { return l; }\n",
       true, false},
  };
  int file = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(vm, "p" + std::to_string(file++) + ".txt", c.source);
    ASSERT_TRUE(vm.GetContext().IsValid()) << "the program builds";
    // Set for every row, as the component keeps the disabled state of the second row when the next
    // program is loaded.
    vm.Enable(c.enabled);
    // Reset after loading and enabling, so that the count covers this one refresh.
    host.bypasses = 0;
    const Refreshed refreshed = Refresh(vm);
    if (!c.processes) {
      EXPECT_EQ(refreshed.function, &VantorVMImpl::OnBypass<true>);
      EXPECT_EQ(refreshed.data.Get(), &Vantor::Detail::gNullObject);
      EXPECT_EQ(host.bypasses, 1) << "the host may bind its own bypass";
      continue;
    }
    EXPECT_EQ(refreshed.function, &VantorVMImpl::OnProcess<true>);
    EXPECT_EQ(host.bypasses, 0);
    // The data is reached through a plain Object reference, so its type is checked before the cast
    // below.
    ASSERT_TRUE(refreshed.data->IsA<VantorVMImpl::ProcessData>());
    const auto& data = static_cast<const VantorVMImpl::ProcessData&>(*refreshed.data);
    EXPECT_EQ(data.context.Get(), &vm.GetProcessorContext());
    EXPECT_NE(data.prepare, nullptr);
    EXPECT_NE(data.block, nullptr);
    // One for the input and two for the outputs that ScriptEngine makes.
    EXPECT_EQ(data.events.GetSize(), 3u) << "the event streams of every pin";
    EXPECT_TRUE(data.state->IsA<NodalVM::LFO>()) << "the update handler's answer, shared unchanged";
  }
}

TEST_F(ScriptComponentTest, AStateThatCannotCrossIsTheNullObject) {
  VantorVMImpl& vm = Enable();
  Write("processor.txt",
        "void Prepare(Nodal::Access a, Nodal::ProcessData d, Object state) {}\n"
        "void Block(Nodal::Access a, Int32 frames) {}\n");
  Load(vm, "main.txt",
       "void OnInitalise() { SetProcessor(self, \"processor.txt\", \"Prepare\", \"Block\"); }\n"
       "Object OnUpdate() { return self; }\n");
  // The failures below are counted in the machine's lines, so everything from the loading has to
  // be gone before the refresh.
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  const Refreshed refreshed = Refresh(vm);
  // A state that cannot be copied does not stop the processing: the block function still runs and
  // gets the null object as its state.
  ASSERT_EQ(refreshed.function, &VantorVMImpl::OnProcess<true>);
  EXPECT_EQ(static_cast<const VantorVMImpl::ProcessData&>(*refreshed.data).state.Get(), &Vantor::Detail::gNullObject);
  int failures = 0;
  for (const std::string& line : Vantor::VM::Testing::ScriptHarness::MachineLines())
    failures += line.find("cross-context copy failed") != std::string::npos;
  // Exactly one report for the refresh, so the null state does not go unnoticed and is not
  // reported twice either.
  EXPECT_EQ(failures, 1);
}

// Each function leaves a trace: OnStore writes v and a 3 and returns 42, and OnRestore prints that
// number, the byte count and the first byte. With v set to 9 by an invocation, a reload prints
// init, 42, 2, 9. A new program starts with v at 1, so a 9 can only have come through the stored
// bytes.
constexpr const char* kStateful =
    "UInt8 v = 1ub;\n"
    "void OnInitalise() { Print(\"init\"); }\n"
    "Int32 OnStore(Array@UInt8 b) { b.Push(v); b.Push(3ub); return 42; }\n"
    "void OnRestore(Int32 n, Array@UInt8 b) { Print(n); Print(b.GetSize()); v = b[0]; Print(v); }\n"
    "Object OnInvoke(Key32 k, Object o) { v = 9ub; return o; }\n";

TEST_F(ScriptComponentTest, ReloadKeepsTheStateThroughStoreAndRestore) {
  VantorVMImpl& vm = Enable();
  EXPECT_EQ(Load(vm, "state.txt", kStateful), (Lines{"init"}));
  // The key and the object do not matter here; any invocation sets v to 9.
  vm.opInvoke(Key32("set"), vm);
  vm.Reload();
  EXPECT_EQ(Printed(), (Lines{"init", "42", "2", "9"})) << "the new program restores the old one's bytes";
  EXPECT_EQ(Nodal::Testing::Text(vm.GetProgramPath().GetView()), Nodal::Testing::Text(Path("state.txt").GetView()));
  // No invocation lies between the two reloads, so this 9 shows that OnRestore put the value back
  // into v, not just that the bytes arrived.
  vm.Reload();
  EXPECT_EQ(Printed(), (Lines{"init", "42", "2", "9"})) << "and again from the restored value";
  EXPECT_EQ(Newest(), L"Open state.txt");

  Load(vm, "stateless.txt", "void OnInitalise() { Print(\"plain\"); }\n");
  // Load has already taken the first "plain", so the one line found below comes from the reload.
  // OnRestore is not called without bytes from OnStore.
  vm.Reload();
  EXPECT_EQ(Printed(), (Lines{"plain"})) << "without a store handler nothing is restored";
}

TEST_F(ScriptComponentTest, ResetReloadsTheProgramAndEnables) {
  VantorVMImpl& vm = Enable();
  Load(vm, "state.txt", kStateful);
  vm.opInvoke(Key32("set"), vm);
  vm.Enable(false);
  // The step is named "Enable" for switching off as well, so the text does not tell the direction.
  EXPECT_EQ(Newest(), L"Enable");
  EXPECT_FALSE(vm.Enabled());
  // A reset carries the state over as Reload does and also switches the component on again, though
  // it was disabled just before.
  vm.OnReset();
  EXPECT_EQ(Printed(), (Lines{"init", "42", "2", "9"}));
  EXPECT_TRUE(vm.Enabled());
}

TEST_F(ScriptComponentTest, UnloadTearsDownAndRemovesTheComponent) {
  VantorVMImpl& vm = Enable();
  // Unload takes the component out of the engine, which could end it. This reference keeps vm
  // valid for the checks after that.
  Reference<Object> held(&vm);
  vm.Unload();
  EXPECT_EQ(engine.QueryComponent(VantorVM::kClassID, Key32("VM")), &vm) << "without a program nothing happens";

  Load(vm, "main.txt", "void OnInitalise() {} void OnTeardown() { Print(\"down\"); }\n");
  vm.Unload();
  // The teardown has to run while the program still exists, so it comes before the data is
  // released.
  EXPECT_EQ(Printed(), (Lines{"down"}));
  EXPECT_EQ(engine.QueryComponent(VantorVM::kClassID, Key32("VM")), nullptr);
  EXPECT_EQ(Newest(), L"Disable VantorVM");
  EXPECT_FALSE(vm.GetContext().IsValid()) << "its data went with it";
  EXPECT_TRUE(vm.GetProgramPath().Empty());
}

TEST_F(ScriptComponentTest, ReleasingTheDataDropsProgramProcessorHandlersAndProperties) {
  VantorVMImpl& vm = Enable();
  // The property is set by a statement outside any function, so it is there as soon as the program
  // has run.
  Load(vm, "main.txt", "Array@Int32 a; SetProperty(self, 'k', a);\nvoid OnInitalise() {}\n"
                       "Object OnInvoke(Key32 k, Object o) { return o; }\n");
  ASSERT_EQ(vm.GetProperties().GetSize(), 1u);
  EXPECT_TRUE(vm.OnReleaseData(nullptr));
  EXPECT_EQ(vm.GetProperties().GetSize(), 0u);
  EXPECT_FALSE(vm.GetContext().IsValid());
  EXPECT_FALSE(vm.GetProcessorContext().IsValid());
  EXPECT_TRUE(vm.GetProgramPath().Empty());
  // With the handler gone the call still answers with an object, the null object, so a caller need
  // not test for a null pointer.
  EXPECT_EQ(vm.opInvoke(Key32("k"), vm).Get(), &Vantor::Detail::gNullObject);
}

TEST_F(ScriptComponentTest, AnInvocationFromAnotherContextCrossesByCopy) {
  VantorVMImpl& vm = Enable();
  Load(vm, "main.txt",
       "void OnInitalise() {}\n"
       "Object OnInvoke(Key32 k, Object o) { Array@UInt8 r; r.Push(7ub); if (o == null) r.Push(0ub); return r; }\n");
  // A user interface's context, made from the program's shared set as a view would.
  shared = Reference<VantorVMImpl::Bindings, false>(&VantorVMImpl::Bindings::Aquire());
  // A clone is used because the Grid type and the functions bound to vm are added below; adding
  // them to the shared set would change it for every other user.
  Reference<Vantor::VM::TBindings> ui = shared->GetInterface().Clone();
  (*ui)->RegisterObjectType(Vantor::GLX::Grid::kObjectType, ui->RegisterNamespace(Vantor::CString("GLX")), "Grid",
                            false, false, nullptr, {}, {});
  PlexaVM::BindContextSpecific(NodalVM::kDomainInterface, *ui, vm);
  Write("ui.txt", "Int32 x = 0;\n");
  // Running even this small program gives a valid context with an id of its own, which the owner
  // check below relies on.
  const Reference<Vantor::VM::Context> caller = Vantor::VM::Detail::BuildAndRunImpl(
      Path("ui.txt").GetView(), harness.GetCompiler(), *ui, *(*ui)->GetVoid(), harness.GetClient());
  ASSERT_TRUE(caller->IsValid());

  // The argument is made in the caller's context, so the handler, which runs in the component's
  // context, can only get a copy.
  Bytes& argument = Bytes::CreateWithSize(*caller, *shared->GetByteArrayType(), 2);
  const Reference<Object> kept(&argument);
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  // The handler answers {7} when it gets an object and {7, 0} when it gets null, so the length of
  // the answer tells what arrived.
  const Reference<Object> copied = vm.opInvokeFromUI(*caller, Key32("k"), argument);
  ASSERT_TRUE(copied->IsA<Bytes>());
  EXPECT_EQ(Contents(static_cast<Bytes&>(*copied)), (ByteList{7})) << "the copyable argument arrived";
  // The answer was made in the component's context. It must belong to the caller's, or the caller
  // would hold an object of a context that can end before it.
  EXPECT_EQ(copied->GetOwner(), caller->GetId()) << "the answer is the caller's copy";

  // The component's own type has no copy: the handler gets the null object.
  const Reference<Object> answered = vm.opInvokeFromUI(*caller, Key32("k"), vm);
  ASSERT_TRUE(answered->IsA<Bytes>());
  EXPECT_EQ(Contents(static_cast<Bytes&>(*answered)), (ByteList{7, 0}));
  int failures = 0;
  for (const std::string& line : Vantor::VM::Testing::ScriptHarness::MachineLines())
    failures += line.find("cross-context copy failed") != std::string::npos;
  // The lines were cleared before the first call, so this covers both: the array crossed without a
  // report and the component caused the single failure.
  EXPECT_EQ(failures, 1);
}

// The answer table of programs without a product.
Vantor::Array<unsigned char> ContentPath(Key32 key, Vantor::ArrayViewOfType<const unsigned char>) {
  // An empty answer means that the key is not known here, and the one who asks then uses its own
  // default.
  if (key != VantorVM::kContentPathKey) return {};
  Vantor::Array<unsigned char> bytes;
  // The answer is a packed string, as GetConfig unpacks the bytes into the type it was asked for.
  Vantor::Data::Detail::Packer<Vantor::WString>::Pack(Vantor::WStringView(L"/content/"), bytes);
  return bytes;
}

TEST(ScriptComponentConfig, TheContentPathIsTheProductsAnswerOrEmpty) {
  EXPECT_TRUE(VantorVM::GetContentPath().Empty()) << "nobody answers";
  // The callback is shared by the whole process. The one before is kept and put back below, so
  // that later tests do not get this answer.
  const CallbackTable previous = RegisterCallback(&ContentPath);
  EXPECT_EQ(Nodal::Testing::Text(VantorVM::GetContentPath().GetView()), L"/content/");
  // The callback answers this key with no bytes, so the default "x" passed in comes back.
  EXPECT_EQ(Nodal::Testing::Text(GetConfig<Vantor::WString>(Key32(1u), Vantor::WString(L"x")).GetView()), L"x");
  RegisterCallback(previous);
  const Reference<DSP::Sample> sample(new (Vantor::Heap{}) DSP::Sample(Vantor::WString(L"s"), 44100.0f, 1, 4));
  EXPECT_FALSE(IsEdited(*sample));
}

}  // namespace
}  // namespace Plexa::Engine::Testing
