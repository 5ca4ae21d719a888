#pragma once

#include "audio/network/tests/DocumentTesting.h"
#include "framework/core/Key.h"
#include "framework/gui/library/Grid.h"
#include "framework/script/Context.h"
#include "framework/script/TBindings.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/compiler/Build.h"
#include "framework/script/testing/ScriptHarness.h"
#include "instrument/script/NodalVM.h"
#include "instrument/script/PlexaVM.h"
#include "instrument/script/VantorVMImpl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace PlexaVM::Testing {

using Lines = std::vector<std::string>;

/// Holds the network's script library while it lives.
struct HeldLibrary {
  HeldLibrary() : library(NodalVM::AquireLibrary()) { library.Retain(); }
  ~HeldLibrary() { library.Release(); }
  Vantor::Object& library;
};

/// A document network with one script component, a harness whose
/// environment (core, data and file names, and the test's natives) every
/// binding set here starts from, and the natives scripts check with:
///
///   Same(a, b)    UInt8: 1 when a and b are one object
///   IsNull(o)     UInt8: 1 for the framework's null object
///   Sum(o)        Int32: the sum of an Array@Int32, -1 for anything else
///   Owner(o)      Int32: the id of the context that made o
class ComponentTest : public Nodal::Testing::DocumentTest {
 protected:
  ComponentTest() {
    Vantor::VM::Detail::Bindings& registry = harness.GetEnvironment();
    const Vantor::Key32 global = Vantor::VM::Detail::kGlobalNamespace;
    Vantor::VM::Bind<&Same>(registry, global, "Same");
    Vantor::VM::Bind<&IsNull>(registry, global, "IsNull");
    Vantor::VM::Bind<&Sum>(registry, global, "Sum");
    Vantor::VM::Bind<&Owner>(registry, global, "Owner");
    program = Shared(NodalVM::kDomainProgram);
  }
  /// The component's contexts end with the network, before the script
  /// libraries their objects come from.
  ~ComponentTest() override { network = Vantor::Reference<Nodal::Network, false>(); }

  /// A clone of the harness's environment bound by Bind for domain.
  Vantor::Reference<Vantor::VM::TBindings> Shared(NodalVM::Domain domain) {
    Vantor::Reference<Vantor::VM::TBindings> set = harness.GetEnvironment().Clone();
    // The GUI bindings' grid, which an interface's "DisplayTime" takes.
    if (domain & NodalVM::kDomainInterface)
      (*set)->RegisterObjectType(Vantor::GLX::Grid::kObjectType, set->RegisterNamespace(Vantor::CString("GLX")), "Grid",
                                 false, false, nullptr, {}, {});
    PlexaVM::Bind(domain, *set);
    return set;
  }

  /// Sets source (filed as path) as vm's program against the program's set;
  /// an empty initialise handler is added when source has none.
  void SetProgram(const wchar_t* path, std::string source) {
    if (source.find("OnInitalise") == std::string::npos) source += "void OnInitalise() {}\n";
    harness.Source(path, Vantor::CStringView(source.c_str()));
    vm.SetProgram(Vantor::WString(path), *program, harness.GetCompiler(), harness.GetClient());
    const auto error = harness.Error(path);
    EXPECT_TRUE(error.Empty()) << source << ": " << error.line << " " << error.stage << " " << error.message;
  }

  /// Builds and runs source against bindings; the printed lines.
  Lines Run(Vantor::VM::TBindings& bindings, const std::string& source,
            Vantor::Reference<Vantor::VM::Context>* kept = nullptr) {
    harness.Source(L"run.txt", Vantor::CStringView(source.c_str()));
    Vantor::VM::Testing::ScriptHarness::ClearLines();
    Vantor::Reference<Vantor::VM::Context> context = Vantor::VM::Detail::BuildAndRunImpl(
        L"run.txt", harness.GetCompiler(), bindings, *bindings->GetVoid(), harness.GetClient());
    const auto error = harness.Error(L"run.txt");
    EXPECT_TRUE(error.Empty()) << source << ": " << error.line << " " << error.stage << " " << error.message;
    if (kept) *kept = context;
    Lines printed;
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::ScriptLines())
      printed.push_back(line.rfind("[run.txt] ", 0) == 0 ? line.substr(10) : line);
    return printed;
  }

  /// How many "cross-context copy failed" lines VM::log received since the last run.
  static int CopyFailures() {
    int failures = 0;
    for (const std::string& line : Vantor::VM::Testing::ScriptHarness::MachineLines())
      failures += line.find("cross-context copy failed") != std::string::npos;
    return failures;
  }

  static unsigned char Same(Vantor::Object& a, Vantor::Object& b) { return &a == &b ? 1 : 0; }
  static unsigned char IsNull(Vantor::Object& object) { return &object == &Vantor::Detail::gNullObject ? 1 : 0; }
  static int Sum(Vantor::Object& object) {
    // An Int32 array has its template instance's class, or DynamicArray<int>'s once a unit ties it to that.
    const bool ints =
        object.GetClass().GetKey() == Vantor::Key32("Array@Int32") || object.IsA<Vantor::VM::DynamicArray<int>>();
    if (!ints) return -1;
    using Ints = Vantor::VM::Detail::ArrayOfKind<Vantor::VM::IntegralOfSize<4>>;
    const auto& array = static_cast<const Ints&>(object);
    int sum = 0;
    for (unsigned int i = 0; i < array.GetSize(); ++i) {
      const auto cell = array.Get(i);
      int value = 0;
      std::memcpy(&value, &cell, sizeof value);
      sum += value;
    }
    return sum;
  }
  static int Owner(Vantor::Object& object) { return object.GetOwner(); }

  HeldLibrary held;
  Vantor::VM::Testing::ScriptHarness harness;
  Nodal::Testing::Document& document = AddDocument();
  Plexa::Engine::VantorVMImpl& vm =
      Nodal::Testing::Make<Plexa::Engine::VantorVMImpl>(document.Edit(), Vantor::Key32("VM"));
  /// The program's shared set (domain 1).
  Vantor::Reference<Vantor::VM::TBindings> program;
};

}  // namespace PlexaVM::Testing
