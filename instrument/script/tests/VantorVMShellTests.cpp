/*
 * Runs a script component inside an open shell and checks it with the IDE off and on. SetUp opens
 * the shell, Enable then builds a small network with one engine and creates the component there,
 * and scripts written to the home folder report back through the lines they print. Teardown goes
 * the other way: the rig ends first, the shell after it.
 */
#include "audio/network/EventStream.h"
#include "audio/network/Pin.h"
#include "framework/ide/client/ClientImpl.h"
#include "framework/ide/client/Global.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/engine/tests/EngineNetwork.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/script/VantorVMImpl.h"
#include "shell/tests/ShellFixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace Plexa::Engine::Testing {
namespace {

using Lines = std::vector<std::string>;

/// An engine with an event input and output on a network of its own.
struct Rig : EngineNetwork {
  // Keeps one reference on the library for the rig's life. It is declared before the harness and
  // the engine, and members end in reverse order, so Release runs after both are gone.
  struct HeldLibrary {
    HeldLibrary() : library(NodalVM::AquireLibrary()) { library.Retain(); }
    ~HeldLibrary() { library.Release(); }
    Vantor::Object& library;
  } held;
  Vantor::VM::Testing::ScriptHarness harness;
  TestEngine& engine = Add<TestEngine>();
  Rig() {
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(engine.Edit(), true);
    new (Vantor::Heap{}) Nodal::PinOf<Nodal::EventStream>(engine.Edit(), false);
  }
  // The component's contexts end with the network, before the libraries.
  ~Rig() { network = Vantor::Reference<Nodal::Network, false>(); }
};

/// A script component while the shell runs, its IDE on or off.
class ScriptComponentShellTest : public ORV::Testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    Open();
  }
  void TearDown() override {
    rig.reset();
    ShellTest::TearDown();
  }
  // emplace ends an earlier rig, and the returned reference is good only while the current one
  // lives. The cast is unchecked and relies on kClassID creating a VantorVMImpl.
  VantorVMImpl& Enable() {
    rig.emplace();
    return static_cast<VantorVMImpl&>(rig->engine.EnableComponent2(VantorVM::kClassID, Vantor::Key32("VM")));
  }
  // The temporary stream closes at the end of its statement, so the source is on disk before a
  // caller loads the path.
  Vantor::WString Script(const std::string& name, const std::string& source) {
    std::ofstream(mHome + "/" + name) << source;
    return Wide(mHome + "/" + name);
  }
  // Keeps what follows the last "] " of a line, or the whole line without one, so a script's own
  // text must not hold "] ". Clearing afterwards makes a call return only what came since the one
  // before.
  static Lines Printed() {
    Lines printed;
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::ScriptLines())
      printed.push_back(line.substr(line.rfind("] ") == std::string::npos ? 0 : line.rfind("] ") + 2));
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    return printed;
  }
  // Compares addresses, since the null client is one shared instance.
  static bool IsNullClient(const Vantor::IDE::Client& client) {
    return &client == Vantor::Detail::NullInstance<Vantor::IDE::Client>::instance;
  }

  // Optional, so that it can be built after the shell opens and dropped before it closes.
  std::optional<Rig> rig;
};

TEST_F(ScriptComponentShellTest, WithTheIDEOffBothClientsAreTheNullClient) {
  VantorVMImpl& vm = Enable();
  EXPECT_TRUE(IsNullClient(vm.GetProgramClient()));
  EXPECT_TRUE(IsNullClient(vm.GetProcessorClient()));
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  vm.SetProgram(Script("main.txt", "void OnInitalise() { Print(\"on the shell's pool\"); }\n"));
  EXPECT_EQ(Printed(), (Lines{"on the shell's pool"}));
}

TEST_F(ScriptComponentShellTest, WithTheIDEOnEachClientReloadsTheProgramAndHoldsItsErrors) {
  ORV::global->EnableIDE(true);
  VantorVMImpl& vm = Enable();
  ASSERT_FALSE(IsNullClient(vm.GetProgramClient()));
  ASSERT_FALSE(IsNullClient(vm.GetProcessorClient()));
  EXPECT_NE(&vm.GetProgramClient(), &vm.GetProcessorClient());

  // OnStore answers 5 and OnRestore prints its number, so a printed "5" proves that the stored
  // number travelled from the old run to the new one.
  const Vantor::WString path = Script("main.txt",
                                      "UInt8 v = 1ub; void OnInitalise() { Print(\"init\"); }\n"
                                      "Int32 OnStore(Array@UInt8 b) { b.Push(v); return 5; }\n"
                                      "void OnRestore(Int32 n, Array@UInt8 b) { Print(n); }\n");
  Vantor::VM::Testing::ScriptHarness::ClearLines();
  vm.SetProgram(path);
  EXPECT_EQ(Printed(), (Lines{"init"}));
  EXPECT_EQ(Nodal::Testing::Text(vm.GetProgramClient().GetGroup()), L"main.txt");
  for (const Vantor::IDE::Client* client : {&vm.GetProgramClient(), &vm.GetProcessorClient()}) {
    // The cast to ClientImpl holds because neither client is the null one, as asserted above. The
    // reload prints "init" from the fresh start and then "5" from the restore.
    static_cast<const Vantor::IDE::ClientImpl&>(*client).CallOnReload();
    EXPECT_EQ(Printed(), (Lines{"init", "5"})) << "a reload keeps the state";
  }

  // A program that does not build: the compiler's error stands, no "bind" error over it.
  const Vantor::WString broken = Script("broken.txt", "Int32 x = ;\n");
  vm.SetProgram(broken);
  const Vantor::IDE::ErrorRecord* error = vm.GetProgramClient().GetError(broken.GetView());
  ASSERT_NE(error, nullptr);
  const Vantor::CString& stage = error->GetValue().Get<2>();
  EXPECT_NE(std::string(stage.GetData(), stage.GetSize()), "bind");

  // This source compiles but defines no OnInitalise, so the failure comes from binding and not
  // from the compiler.
  const Vantor::WString none = Script("none.txt", "Int32 x = 1;\n");
  vm.SetProgram(none);
  const Vantor::IDE::ErrorRecord* bind = vm.GetProgramClient().GetError(none.GetView());
  ASSERT_NE(bind, nullptr) << "published on the program's path";
  const Vantor::CString& message = bind->GetValue().Get<3>();
  EXPECT_EQ(std::string(message.GetData(), message.GetSize()), "void OnInitalise() not found");
  EXPECT_EQ(bind->GetValue().Get<1>(), 0u);
  // The component and its clients end while the IDE is still on; the global switch goes back after
  // them.
  rig.reset();
  ORV::global->EnableIDE(false);
}

}  // namespace
}  // namespace Plexa::Engine::Testing
