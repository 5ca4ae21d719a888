#include "instrument/script/NodalVM.h"

#include "framework/script/Bindings.h"
#include "framework/script/Error.h"
#include "framework/script/testing/ScriptHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vantor::Key32;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::Type;
using Vantor::VM::Testing::ScriptHarness;
using Lines = std::vector<std::string>;

TEST(NodalLibrary, OneLibraryUntilTheLastReleaseThenAFreshOne) {
  Vantor::Object& first = NodalVM::AquireLibrary();
  first.Retain();
  EXPECT_EQ(&NodalVM::AquireLibrary(), &first);
  NodalVM::Event& null = NodalVM::GetNullEvent();
  null.ivalue = 42;  // a null object scribbled on must not survive the cycle
  first.Release();
  EXPECT_FALSE(NodalVM::IsLibraryPresent());
  Vantor::Object& second = NodalVM::AquireLibrary();
  second.Retain();
  EXPECT_TRUE(NodalVM::IsLibraryPresent());
  EXPECT_EQ(NodalVM::GetNullEvent().ivalue, 0);
  second.Release();
}

/// Holds the library while it lives: environments made after it end first.
struct HeldLibrary {
  HeldLibrary() : library(NodalVM::AquireLibrary()) { library.Retain(); }
  ~HeldLibrary() { library.Release(); }
  Vantor::Object& library;
};

class NodalBind : public ::testing::Test {
 protected:

  bool HasFunction(const char* nameSpace, const char* name) const {
    const Bindings& registry = harness.GetEnvironment();
    return !registry.GetExternalFunctions({Key32(nameSpace), Key32(name)}, 1).Empty();
  }
  const Type* FindType(const char* nameSpace, const char* name) const {
    const Bindings& registry = harness.GetEnvironment();
    const auto types = registry.GetTypes({Key32(nameSpace), Key32(name)}, 1);
    return types.Empty() ? nullptr : types[0].Get();
  }

  Lines Run(const std::string& text) {
    harness.Source(L"main.txt", Vantor::CStringView(text.c_str()));
    ScriptHarness::ClearLines();
    Vantor::Reference<Vantor::VM::Context> context = harness.BuildAndRun(L"main.txt");
    const auto error = harness.Error(L"main.txt");
    EXPECT_TRUE(error.Empty()) << text << ": " << error.line << " " << error.stage << " " << error.message;
    Lines printed;
    for (const std::string& line : ScriptHarness::ScriptLines())
      printed.push_back(line.rfind("[main.txt] ", 0) == 0 ? line.substr(11) : line);
    return printed;
  }

  HeldLibrary held;
  ScriptHarness harness;
};

TEST(NodalBindDomains, ProcessorNamesOnlyWhereBitFourIsSet) {
  HeldLibrary held;
  struct Case {
    NodalVM::Domain domain;
    bool processor;
  };
  for (const Case& c : {Case{1, false}, Case{2, false}, Case{4, true}, Case{5, true}}) {
    SCOPED_TRACE(c.domain);
    ScriptHarness fresh;
    try {
      NodalVM::Bind(c.domain, fresh.GetEnvironment());
    } catch (const Vantor::VM::Error& error) {
      ADD_FAILURE() << error.GetMessage().GetData();
      return;
    }
    const Bindings& registry = fresh.GetEnvironment();
    const auto has = [&](const char* ns, const char* name) {
      return !registry.GetExternalFunctions({Key32(ns), Key32(name)}, 1).Empty();
    };
    EXPECT_TRUE(has("Nodal", "SetValue"));
    EXPECT_TRUE(has("Nodal::Table", "Read"));
    EXPECT_EQ(has("Nodal", "Insert"), c.processor);
    EXPECT_EQ(has("Nodal", "AllNotesOff"), c.processor);
    EXPECT_EQ(has("Nodal", "opBegin"), c.processor);
    EXPECT_EQ(!registry.GetTypes({Key32("Nodal"), Key32("Iterator")}, 1).Empty(), c.processor);
  }
}

TEST_F(NodalBind, TypeFlagsAndTheTimingLine) {
  ScriptHarness::ClearLines();
  NodalVM::Bind(1, harness.GetEnvironment());
  bool timed = false;
  for (const std::string& line : ScriptHarness::MachineLines())
    if (line.find("Bind Nodal") != std::string::npos) timed = true;
  EXPECT_TRUE(timed);

  const Type* access = FindType("Nodal", "Access");
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->flags & Type::kAssignable, 0);
  EXPECT_EQ(access->size, 8);
  const Type* event = FindType("Nodal", "Event");
  ASSERT_NE(event, nullptr);
  EXPECT_NE(event->flags & Type::kNonCircular, 0);
  EXPECT_EQ(event->flags & Type::kThreadsafe, 0);
  EXPECT_EQ(event->members.GetSize(), 6u);
  const Type* stream = FindType("Nodal", "EventStream");
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(stream->flags & Type::kThreadsafe, 0);
  const Type* table = FindType("Nodal", "Table");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->flags & Type::kThreadsafe, 0);
  EXPECT_EQ(table->threadSafeCopy, &Vantor::VM::Detail::BinaryContextCopy);
  EXPECT_NE(FindType("Nodal::Table", "Reader"), nullptr);
}

TEST_F(NodalBind, ScriptsReadConstantsEditTablesAndReadThem) {
  NodalVM::Bind(1, harness.GetEnvironment());
  const Lines printed = Run(
      "Print(Nodal::kEventTypeControlChoke); Print(Nodal::kEventTypeControlAfterTouch);\n"
      "Print(Nodal::kParameterSetTypeID == 'ParameterSet');\n"
      "Nodal::Table t; t.SetValue(8, 0.75f); t.SetValue(-5, 0.25f); Print(t.GetLength());\n"
      "Nodal::Table::Reader r(t, 1ub); Float32 v = 0f;\n"
      "Print(r.Read(9, v)); Print(v); Print(r.Read(9, v)); r.Read(17, v); Print(v);\n"
      "Nodal::Table c(t); t.SetLength(4); Print(c.GetLength()); Print(t.GetLength());\n"
      "Nodal::Event e; Print(e.type); e.ivalue = 60; Print(e.ivalue);\n");
  EXPECT_EQ(printed, (Lines{"5", "3", "1", "16", "1", "0.75", "0", "0.25", "16", "4", "0", "60"}));
}

}  // namespace
