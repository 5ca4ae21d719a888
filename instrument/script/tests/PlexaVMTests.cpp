/*
 * Checks which names PlexaVM::Bind and PlexaVM::BindContextSpecific put into a script environment,
 * and how the bound functions and types behave when called directly or from a script. Most checks
 * work by difference: an environment is turned into a set of text lines, and the lines from before
 * a binding step are subtracted from those after it. The fixture installs a callback that logs
 * what it is offered in a global list, so a test that counts offers clears that list first. Tests
 * that bind a component do so on a clone of a shared set, because those names are tied to one
 * component.
 */
#include "instrument/script/PlexaVM.h"

#include "framework/script/Error.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/tests/EngineTesting.h"
#include "instrument/script/Tables.h"
#include "instrument/script/tests/PlexaVMTesting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace PlexaVM::Testing {
namespace {

using Vantor::Key32;
using Vantor::Reference;
using Vantor::VM::String;
using Vantor::VM::TBindings;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::Type;
using Names = std::set<std::string>;

// An empty namespace text gives the bare name without a leading "::", which is why GetLabel in the
// global namespace is listed as "fn GetLabel" while Read becomes "fn Plexa::Read".
std::string Qualified(const TBindings& environment, Key32 nameSpace, Vantor::CStringView name) {
  const Vantor::CStringView space = environment.GetNamespaceString(nameSpace);
  std::string text(space.GetData(), space.GetSize());
  if (!text.empty()) text += "::";
  return text + std::string(name.GetData(), name.GetSize());
}

/// Every type, constant and native function of an environment, and which of
/// the named objects the component binds it has: "type Plexa::LFO",
/// "const Plexa::kEventProcessorID", "fn Plexa::Read method", "fn opInvoke
/// full", "fn Nodal::Populate full 12", "object self".
Names NamesOf(const TBindings& environment) {
  const Bindings& registry = environment;
  Names names;
  for (const auto& entry : registry.GetTypeTable())
    names.insert("type " + Qualified(environment, entry.value->nameSpace, entry.value->GetName()));
  for (const auto& entry : environment.GetConstValues())
    names.insert("const " +
                 Qualified(environment, Key32(static_cast<std::uint32_t>(entry.value.key)), entry.value.name));
  // The suffixes go on in a fixed order (method, full, payload size), and the expected lists must
  // spell them the same way. A function that is not fast and carries a 12-byte payload reads "fn
  // Nodal::Populate full 12". Overloads that end up with equal text collapse into one entry, so a
  // missing overload does not show here.
  for (const auto& entry : registry.GetExternalFunctionTable()) {
    const ExternalFunction& function = entry.value;
    std::string text = "fn " + Qualified(environment, function.nameSpace, function.text);
    if (function.IsMethod()) text += " method";
    if (!function.fast) text += " full";
    if (!function.payload.Empty()) text += " " + std::to_string(function.payload.GetSize());
    names.insert(text);
  }
  // Objects are probed by name in the global namespace, so an object bound under another name or
  // namespace does not appear in the result.
  for (const char* name : {"network", "module", "self"})
    if (!registry.GetExternalObjects({Vantor::VM::Detail::kGlobalNamespace, Key32(name)}, 1).Empty())
      names.insert(std::string("object ") + name);
  return names;
}

/// What after holds that before does not.
Names Added(const Names& before, const Names& after) {
  // The difference goes one way: a name that before has and after lacks is not reported.
  Names added;
  for (const std::string& name : after)
    if (!before.count(name)) added.insert(name);
  return added;
}

// One name per line in the set's sorted order, so a failed EXPECT_EQ on two listings shows which
// names differ instead of two opaque sets.
std::string Listing(const Names& names) {
  std::string text;
  for (const std::string& name : names) text += name + "\n";
  return text;
}

const Names kCommon = {"const Plexa::kEmulatedClockTypeID",
                       "const Plexa::kEventProcessorID",
                       "fn Plexa::GetPhase method",
                       "fn Plexa::GetShape method",
                       "fn Plexa::Read method",
                       "fn Plexa::SetPhase method",
                       "fn Plexa::SetRange method",
                       "fn Plexa::SetShape method",
                       "fn Plexa::opCreate",
                       "type Plexa::LFO",
                       "type Plexa::LFOLookup"};

// The base set is taken by value, so kCommon and the other lists stay unchanged when they are
// extended.
Names With(Names names, std::initializer_list<const char*> more) {
  for (const char* name : more) names.insert(name);
  return names;
}

/// What the product's answer table was asked under the offer key.
struct Offer {
  // Domain and address keep their zeros when the request is not 12 bytes long; size is recorded
  // either way.
  std::uint32_t domain = 0;
  std::uint64_t address = 0;
  unsigned int size = 0;
};
// Global because the callback is a plain function with no access to the fixture.
std::vector<Offer> gOffers;

/// A product that notes each offer and registers a constant of its own
/// through the address it is given.
Vantor::Array<unsigned char> Product(Key32 id, Vantor::ArrayViewOfType<const unsigned char> argument) {
  // Requests under other keys get an empty answer and leave no record.
  if (id != kBindRequest) return {};
  Offer offer;
  offer.size = argument.GetSize();
  // The request is 4 bytes of domain followed by 8 bytes of address. The address starts at offset
  // 4, which need not be aligned for a 64-bit value, so both are copied out with memcpy rather
  // than read through a cast pointer.
  if (offer.size == 12) {
    std::memcpy(&offer.domain, argument.GetData(), 4);
    std::memcpy(&offer.address, argument.GetData() + 4, 8);
    auto& environment = *reinterpret_cast<TBindings*>(static_cast<std::uintptr_t>(offer.address));
    const Bindings& registry = environment;
    // The Int32 value 42 as its four bytes, lowest first.
    const unsigned char value[4] = {42, 0, 0, 0};
    environment.RegisterConstValue(registry.GetInt32(), environment.RegisterNamespace(Vantor::CString("Product")),
                                   "kAnswer", Vantor::VM::Detail::ViewOf(value));
  }
  // Requests of an unexpected size are logged too, so a test sees the wrong size instead of a
  // missing offer.
  gOffers.push_back(offer);
  return {};
}

// Swaps in Product for the length of one test and puts the earlier callbacks back afterwards, so
// tests outside this fixture are not affected.
class PlexaBind : public ComponentTest {
 protected:
  // The base constructor has already built the program set by the time Product is registered, so
  // that set lacks Product::kAnswer and its binding is not among the offers.
  PlexaBind() : mPrevious(Plexa::RegisterCallback(&Product)) { gOffers.clear(); }
  ~PlexaBind() override { Plexa::RegisterCallback(mPrevious); }

  /// What PlexaVM::Bind adds for domain beyond NodalVM::Bind (the product's
  /// own constant left out).
  Names AddedByBind(NodalVM::Domain domain) {
    // Both sets start from separate clones of one environment, so names from the harness cancel
    // out and only the difference between the two binders is left.
    Reference<TBindings> network = harness.GetEnvironment().Clone();
    NodalVM::Bind(domain, *network);
    Reference<TBindings> framework = harness.GetEnvironment().Clone();
    PlexaVM::Bind(domain, *framework);
    Names added = Added(NamesOf(*network), NamesOf(*framework));
    // Product adds this constant to each set offered to it, so it would otherwise turn up in the
    // result for each domain.
    added.erase("const Product::kAnswer");
    return added;
  }

  Plexa::CallbackTable mPrevious;
};

TEST_F(PlexaBind, EachDomainGetsTheCommonNamesAndProgramsAndInterfacesGetLabel) {
  const Names labelled = With(kCommon, {"fn GetLabel"});
  // A view finds the editor's parameter control in its layout.
  const Names viewed = With(labelled, {"type Plexa::Control"});
  struct Case {
    NodalVM::Domain domain;
    const Names& expected;
  };
  // Domains 4 and 0 expect the common names alone, which shows that GetLabel and the Control type
  // depend on the domain passed in.
  for (const Case& c : {Case{1, labelled}, Case{2, viewed}, Case{4, kCommon}, Case{0, kCommon}}) {
    SCOPED_TRACE(c.domain);
    Names added;
    try {
      added = AddedByBind(c.domain);
    } catch (const Vantor::VM::Error& error) {
      // A binding error is reported as a failure of this domain only, and the loop goes on to the
      // next.
      ADD_FAILURE() << error.GetMessage().GetData();
      continue;
    }
    EXPECT_EQ(Listing(added), Listing(c.expected));
  }
}

TEST_F(PlexaBind, TheProductIsOfferedEverySetWithItsDomainAndAddressAndMayAddNames) {
  for (NodalVM::Domain domain : {1u, 2u, 4u, 0u}) {
    SCOPED_TRACE(domain);
    // Cleared on each pass, so the count of one below covers just the single Bind call made by
    // Shared.
    gOffers.clear();
    Reference<TBindings> set = Shared(domain);
    ASSERT_EQ(gOffers.size(), 1u);
    EXPECT_EQ(gOffers[0].size, 12u);
    EXPECT_EQ(gOffers[0].domain, domain);
    // The address offered is that of the set being bound itself, not of a copy, which is what lets
    // Product register a constant that the set then holds.
    EXPECT_EQ(gOffers[0].address, reinterpret_cast<std::uintptr_t>(set.Get()));
    EXPECT_NE(set->GetConstValue({Key32("Product"), Key32("kAnswer")}), nullptr) << "the product binds through it";
  }
}

TEST_F(PlexaBind, ConstantsAndTheTwoSharedLFOTypes) {
  Reference<TBindings> set = Shared(NodalVM::kDomainProcessor);
  // A missing constant yields 0, so the comparison fails with a readable value rather than reading
  // through a null pointer.
  const auto key = [&](const char* name) {
    const TBindings::Constant* constant = set->GetConstValue({Key32("Plexa"), Key32(name)});
    std::uint32_t value = 0;
    if (constant) std::memcpy(&value, constant->value, sizeof value);
    return value;
  };
  EXPECT_EQ(key("kEventProcessorID"), 0x49D16410u) << "the key of \"Plexa::VantorVM\"";
  EXPECT_EQ(key("kEmulatedClockTypeID"), 0xCEFE5E42u);

  const Bindings& registry = *set;
  const Type* lfo = registry.GetTypeByRTTID(NodalVM::LFO::kObjectType.GetTypeIndex());
  const Type* lookup = registry.GetTypeByRTTID(NodalVM::LFO::Lookup::kObjectType.GetTypeIndex());
  ASSERT_NE(lfo, nullptr);
  ASSERT_NE(lookup, nullptr);
  EXPECT_LT(lfo->index, lookup->index);
  for (const Type* type : {lfo, lookup}) {
    // The mask limits the check to these three flags; others may be set without failing the test.
    EXPECT_EQ(type->flags & (Type::kNonCircular | Type::kThreadsafe | Type::kDefaultCtr),
              Type::kNonCircular | Type::kThreadsafe | Type::kDefaultCtr)
        << type->GetName().GetData();
    EXPECT_EQ(type->threadSafeCopy, &Vantor::VM::Detail::TrivialThreadSafeCopy);
  }
  EXPECT_NE(lfo->encode, nullptr);
  EXPECT_NE(lfo->decode, nullptr);
  EXPECT_EQ(lookup->encode, nullptr);
}

TEST_F(PlexaBind, AScriptShapesAnLFOAndReadsItThroughALookup) {
  Reference<TBindings> set = Shared(NodalVM::kDomainProcessor);
  // The printed values in order: the shape starts at 0.50; a phase of -3 is held at -1.00; the
  // first Read returns 0 and overwrites the 9 in v with 0.00. After SetRange(0, 1) the same Read
  // returns 1 and v is 1.00, and repeating it returns 0. The last line is v after a Read through a
  // lookup made without an LFO.
  const Lines printed = Run(*set,
                            "Plexa::LFO lfo; Print(lfo.GetShape()); lfo.SetShape(0f); lfo.SetPhase(-3f);\n"
                            "Print(lfo.GetPhase()); lfo.SetPhase(0f);\n"
                            "Plexa::LFOLookup lookup(lfo); Float32 v = 9f; Print(lookup.Read(0.25f, v)); Print(v);\n"
                            "lookup.SetRange(0f, 1f); Print(lookup.Read(0.25f, v)); Print(v);\n"
                            "Print(lookup.Read(0.25f, v));\n"
                            "Plexa::LFOLookup made; made.Read(0.25f, v); Print(v);\n");
  EXPECT_EQ(printed, (Lines{"0.50", "-1.00", "0", "0.00", "1", "1.00", "0", "1.00"}));
}

TEST_F(PlexaBind, AnLFOEncodesItsThreeValues) {
  Reference<TBindings> set = Shared(NodalVM::kDomainProgram);
  const Bindings& registry = *set;
  const Type& type = *registry.GetTypeByRTTID(NodalVM::LFO::kObjectType.GetTypeIndex());
  NodalVM::LFO source;
  source.SetShape(0.25f);
  source.SetPhase(-0.5f);
  Vantor::Array<unsigned char> bytes;
  Vantor::Data::Encoder encoder(bytes);
  type.encode(type, source, encoder);
  // Three values of four bytes each.
  EXPECT_EQ(bytes.GetSize(), 12u);
  NodalVM::LFO copy;
  Vantor::Data::Decoder decoder(bytes.GetView());
  // Decoding takes a context, and no script is running here, so the shared null context stands in.
  type.decode(*Vantor::Detail::NullInstance<Vantor::VM::Context>::instance, type, copy, decoder);
  EXPECT_EQ(copy.GetShape(), 0.25f);
  EXPECT_EQ(copy.GetPhase(), -0.5f);
}

/// What BindContextSpecific adds to a clone of the shared set of domain.
Names AddedForComponent(const Reference<TBindings>& shared, NodalVM::Domain domain, Plexa::Engine::VantorVM& vm) {
  // Binding goes into a clone, so the shared set passed in keeps its names and can serve another
  // component.
  Reference<TBindings> clone = shared->Clone();
  const Names before = NamesOf(*clone);
  PlexaVM::BindContextSpecific(domain, *clone, vm);
  return Added(before, NamesOf(*clone));
}

TEST_F(PlexaBind, ProgramsAndInterfacesGetTheComponentsNamesAndNoOtherDomainDoes) {
  const Names both = {"fn ClearProperty",
                      "fn Nodal::Populate full 12",
                      "object module",
                      "object network",
                      "object self",
                      "type Allocation@Nodal::ParameterSet::Properties",
                      "type Array@Nodal::ParameterSet::Properties",
                      "type ArrayIterator@Nodal::ParameterSet::Properties",
                      "type Plexa::VantorVM"};
  // The two domains share most names but differ in call form: the program's QueryProperty,
  // SetProperty and opInvoke are fast functions, while the interface's are listed as full.
  const Names program = With(both, {"fn QueryProperty", "fn SetProperty", "fn opInvoke"});
  const Names interface =
      With(both, {"fn Plexa::DisplayTime", "fn QueryProperty full", "fn SetProperty full", "fn opInvoke full"});
  const Names none;
  struct Case {
    NodalVM::Domain domain;
    NodalVM::Domain sharedDomain;
    const Names& expected;
  };
  // The last case binds domain 0 onto a set prepared for programs and still expects nothing, so it
  // is the domain argument, not the contents of the set, that decides.
  for (const Case& c : {Case{1, 1, program}, Case{2, 2, interface}, Case{4, 4, none}, Case{0, 1, none}}) {
    SCOPED_TRACE(c.domain);
    Names added;
    try {
      added = AddedForComponent(Shared(c.sharedDomain), c.domain, vm);
    } catch (const Vantor::VM::Error& error) {
      ADD_FAILURE() << error.GetMessage().GetData();
      continue;
    }
    // Instances of "Array" bring functions of their own; only the names above are listed.
    Names listed;
    // Searching backwards from position 0 matches only at the start of the text, so "fn Array@..."
    // is dropped while "type Array@..." stays listed.
    for (const std::string& name : added)
      if (name.rfind("fn Array@", 0) != 0) listed.insert(name);
    EXPECT_EQ(Listing(listed), Listing(c.expected));
  }
}

TEST_F(PlexaBind, TheComponentsTypeIsTheComponentAndCannotBeMadeOrCopied) {
  Reference<TBindings> clone = Shared(NodalVM::kDomainProgram)->Clone();
  PlexaVM::BindContextSpecific(NodalVM::kDomainProgram, *clone, vm);
  const Bindings& registry = *clone;
  const Type* type = registry.GetTypeByRTTID(Plexa::Engine::VantorVM::kObjectType.GetTypeIndex());
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->nameSpace, Key32("Plexa"));
  // Of the three flags only kNonCircular may be set; the missing kDefaultCtr means a script cannot
  // default-construct the type.
  EXPECT_EQ(type->flags & (Type::kDefaultCtr | Type::kThreadsafe | Type::kNonCircular), Type::kNonCircular);
  EXPECT_EQ(type->threadSafeCopy, &Vantor::VM::Detail::NonThreadSafeCopy);
  // The default value holds the component's address as an 8-byte pointer, so the type refers to
  // this one instance.
  ASSERT_EQ(type->defaultValue.GetSize(), 8u);
  Plexa::Engine::VantorVM* address = nullptr;
  std::memcpy(&address, type->defaultValue.GetData(), 8);
  EXPECT_EQ(address, &vm);

  // Gives null for an unbound name, which then fails the comparison.
  const auto object = [&](const char* name) {
    const auto found = registry.GetExternalObjects({Vantor::VM::Detail::kGlobalNamespace, Key32(name)}, 1);
    return found.Empty() ? nullptr : found[0].object;
  };
  EXPECT_EQ(object("self"), &vm);
  EXPECT_EQ(object("module"), &document);
  EXPECT_EQ(object("network"), network.Get());

  const auto populate = registry.GetExternalFunctions({Key32("Nodal"), Key32("Populate")}, 1);
  ASSERT_FALSE(populate.Empty());
  // The payload packs the module pointer into bytes 0 to 7 and the type index of the properties
  // array into bytes 8 to 11, which makes the 12 seen in the listing "fn Nodal::Populate full 12".
  const Vantor::Array<unsigned char>& bound = populate[0].payload;
  ASSERT_EQ(bound.GetSize(), 12u);
  Nodal::Module* module = nullptr;
  std::uint32_t arrayIndex = 0;
  std::memcpy(&module, bound.GetData(), 8);
  std::memcpy(&arrayIndex, bound.GetData() + 8, 4);
  EXPECT_EQ(module, &document);
  EXPECT_EQ(arrayIndex, (Vantor::VM::DynamicArray<Nodal::Param::Properties>::kObjectType.GetTypeIndex()));
}

TEST_F(PlexaBind, AnInterfaceNeedsTheNetworkTypesBoundFirst) {
  // This clone has not been through PlexaVM::Bind, so types that the component's function
  // signatures mention are not registered, and binding must throw rather than succeed in part
  // unnoticed.
  Reference<TBindings> bare = harness.GetEnvironment().Clone();
  try {
    PlexaVM::BindContextSpecific(NodalVM::kDomainProgram, *bare, vm);
    ADD_FAILURE() << "bound without the network's types";
  } catch (const Vantor::VM::Error& error) {
    const std::string message(error.GetMessage().GetData(), error.GetMessage().GetSize());
    EXPECT_NE(message.find("unknown argument type"), std::string::npos) << message;
  }
}

TEST_F(PlexaBind, GetLabelNamesInstrumentModulesAndNothingElse) {
  Reference<String> plain = PlexaVM::GetLabel(document);
  // Compares identity, not text: a module that is not an instrument gets the shared null String
  // instance instead of a newly made one.
  EXPECT_EQ(plain.Get(), Vantor::Detail::NullInstance<String>::instance) << "the shared empty string";

  Plexa::Engine::Testing::TestEngine& engine = Nodal::Testing::Make<Plexa::Engine::Testing::TestEngine>(*network);
  engine.Attach(network->GetRoot().GetAccess(engine.Edit()));
  EXPECT_EQ(Nodal::Testing::Text(PlexaVM::GetLabel(engine)->GetText().GetView()), L"Test Engine");
  // Before this call the label read "Test Engine"; afterwards GetLabel must give the new text, so
  // the label is looked up at each call.
  engine.GetStandardComponent().SetLabel(L"Lead");
  Reference<String> label = PlexaVM::GetLabel(engine);
  EXPECT_EQ(Nodal::Testing::Text(label->GetText().GetView()), L"Lead");
  // The string's key must match the key computed from the same wide text.
  EXPECT_EQ(label->GetKey(), Key32(Vantor::WStringView(L"Lead")));
}

TEST_F(PlexaBind, AScriptLabelsItsOwnPlainModuleWithTheEmptyString) {
  Reference<TBindings> clone = Shared(NodalVM::kDomainProgram)->Clone();
  PlexaVM::BindContextSpecific(NodalVM::kDomainProgram, *clone, vm);
  // Here module is the plain document, so GetLabel gives the empty string and Print still produces
  // one line, which is empty once Run has cut off the "[run.txt] " prefix.
  EXPECT_EQ(Run(*clone, "Print(GetLabel(module));\n"), (Lines{""}));
}

}  // namespace
}  // namespace PlexaVM::Testing
