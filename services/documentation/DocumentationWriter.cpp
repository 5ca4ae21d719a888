/*
 * Turns the types, constants, objects and functions registered with a script environment into
 * documentation records. Update drives the passes; each pass builds a record with MakeSymbol, adds
 * its own fields and hands it to AddSymbol, which skips symbols already seen, offers the rest to
 * the database as a row of fields and keeps the accepted ones in mDocument. Save then packs
 * mDocument into one file in the caches folder. Records refer to each other by symbol, a 64-bit
 * number joining a namespace key and a name key, so every pass has to compute it through SymbolOf.
 * Templates are shown through instances over the placeholder types TYPE, TYPE1 and TYPE2, which is
 * why the passes depend on their order.
 */
#include "services/documentation/DocumentationWriter.h"

#include "framework/core/Conversions.h"
#include "framework/core/StringHelpers.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/Library.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/script/Describe.h"
#include "framework/system/Library.h"
#include "services/quarry/Constants.h"
#include "services/quarry/DataType.h"
#include "services/quarry/MetaData.h"

#include <cstring>

namespace Creator {

namespace {

using Vantor::CString;
using Vantor::CStringView;
using Vantor::Key32;
using Vantor::Data::Dynamic;
using Vantor::VM::Detail::ExternalFunction;
using Sheet = Vantor::File::PropertySheet::Format;
using Bytes = Vantor::Array<unsigned char>;
using ByteLists = Vantor::Array<Bytes>;
using Type = DocumentationWriter::Type;
using KeyPair = DocumentationWriter::KeyPair;
using Registry = Vantor::VM::Detail::Bindings;

constexpr Key32 kCore{"Core"};
constexpr CStringView kColon{"::", 2};
constexpr CStringView kIterator{"Iterator", 8};
/// Every key from the lowest on.
constexpr std::uint64_t kAllKeys = ~std::uint64_t(0);
// Together with kAllKeys this makes the range calls on the registry walk all of its entries;
// DocumentType passes a count of 1 instead to stay on a single key.
const Registry::Name kFirstKey{Key32(0u), Key32(0u)};

/// The "flags" of a member node.
constexpr unsigned char kNoFlags[4] = {};

/// The log type of a file that is refused or not saved.
constexpr Vantor::Debug::LogType kFileFailure = 2;

// These are the field names of the database row. The record packed into "Info" has its own
// lower-case names, such as "symbol" and "parent", so the two sets must not be mixed up.
constexpr Key32 kSymbolField{"Symbol"};
constexpr Key32 kIndexFlagsField{"IndexFlags"};
constexpr Key32 kNameField{"Name"};
// One field per namespace level, filled from the outermost inwards. AddSymbol drops a fourth and
// deeper level here, though the symbol still covers the whole namespace.
constexpr Key32 kNamespaceFields[3] = {Key32("Namespace"), Key32("SubNamespace"), Key32("SubSubNamespace")};
constexpr Key32 kTypeField{"Type"};
constexpr Key32 kInfoField{"Info"};
constexpr Key32 kParentSymbolField{"ParentSymbol"};
constexpr Key32 kDescriptionField{"Description"};

CStringView View(const char* text) { return CStringView(text, static_cast<unsigned int>(std::strlen(text))); }

// The bound is written as a sum because the sizes are unsigned: text.GetSize() - word.GetSize()
// would wrap round for a word longer than the text. Such a word gives false, and an empty word
// gives true.
bool Contains(CStringView text, CStringView word) {
  for (unsigned int at = 0; at + word.GetSize() <= text.GetSize(); ++at)
    if (std::memcmp(text.GetData() + at, word.GetData(), word.GetSize()) == 0) return true;
  return false;
}

/// The key pair with the empty namespace written as "Core".
KeyPair InCore(KeyPair pair) noexcept { return {pair.Get<0>().IsEmpty() ? kCore : pair.Get<0>(), pair.Get<1>()}; }

// The low 32 bits are the namespace key and the high 32 bits the name key, so 0x0000000200000001
// splits into namespace 1 and name 2. AddSymbol relies on this layout to get from a symbol back to
// its namespace text.
KeyPair PairOf(std::uint64_t key) noexcept {
  return {Key32(static_cast<unsigned int>(key)), Key32(static_cast<unsigned int>(key >> 32))};
}

Bytes BytesOf(std::uint64_t symbol) {
  // Little-endian whatever the machine, namespace key first.
  unsigned char bytes[8];
  // Byte i holds bits 8*i to 8*i+7, so the symbol 0x0102 is stored as 02 01 followed by six zero
  // bytes.
  for (unsigned int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(symbol >> (8 * i));
  return Bytes(Vantor::ArrayViewOfType<const unsigned char>(bytes, 8));
}

// The reverse of BytesOf. Bytes beyond the eighth are ignored and absent ones count as zero, so a
// caller that needs a complete symbol has to check the size first, as AddSymbol does for "parent".
std::uint64_t SymbolIn(const Bytes& bytes) noexcept {
  std::uint64_t symbol = 0;
  for (unsigned int i = 0; i < 8 && i < bytes.GetSize(); ++i) symbol |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return symbol;
}

// The result points into the node itself, so it must not be used after the node is gone or the
// field is replaced. Null means that the node has no such binary field.
const Bytes* FindBytes(Dynamic& node, Key32 key) {
  using Setter = Vantor::Data::Detail::Setter<Bytes>;
  const auto* box = Setter::Find(node, Setter::AddressOf(key));
  return box ? &box->GetValue() : nullptr;
}

void Log(Vantor::Debug::LogType type, CStringView text) { Quarry::log.GetOutput()(Quarry::log.GetKey(), type, text); }

void LogFailure(const char* what, CStringView name) {
  CString text(View(what));
  text.Append(name);
  Log(kFileFailure, text.GetView());
}

// Each N names a different C++ type and so has its own run-time index. That index identifies a
// placeholder in the registry, whichever writer registered it.
template <int N>
unsigned int PlaceholderID() noexcept {
  return Vantor::RunTimeTypeIndex<DocumentationWriter::PlaceholderType<N>>::value;
}

/// The three placeholder types of the registry, null where one is not registered.
struct Placeholders {
  // This is a snapshot: an entry stays null if its placeholder is registered later.
  // AddPlaceholders therefore builds its copy after registering, and the later passes build their
  // own.
  explicit Placeholders(const Registry& registry)
      : types{registry.GetTypeByRTTID(PlaceholderID<0>()), registry.GetTypeByRTTID(PlaceholderID<1>()),
              registry.GetTypeByRTTID(PlaceholderID<2>())} {}

  // The test for null comes first because unregistered entries are null too; without it a null
  // type would count as a placeholder.
  bool Holds(const Type* type) const noexcept {
    return type && (type == types[0] || type == types[1] || type == types[2]);
  }
  /// Whether type is a template instance whose first argument is a placeholder.
  bool HoldsFirstArgumentOf(const Vantor::VM::TBindings& environment, const Type* type) const {
    // Looking at the first argument is enough, since AddPlaceholders instantiates with TYPE alone
    // or with TYPE1 followed by TYPE2, so a placeholder stands first in both forms.
    const auto* instance = environment.GetInstantiatedTemplateType(type);
    return instance && !instance->arguments.Empty() && Holds(instance->arguments[0]);
  }
  /// A template function's name as its instance over the placeholders:
  /// "QueryComponents@TYPE", "Name@(TYPE1,TYPE2)"; the plain name without
  /// explicit type arguments.
  CString InstanceName(const Vantor::VM::TBindings& environment,
                       const Vantor::VM::TBindings::TemplateFunction& function) const {
    if (function.templateArguments == 0) return CString(function.name);
    // One argument takes the view {TYPE}, starting at types[0]. Any higher number takes {TYPE1,
    // TYPE2}, starting at types[1], so a function with three template arguments is also named with
    // two.
    const unsigned int count = function.templateArguments == 1 ? 1 : 2;
    return Vantor::VM::Detail::MakeTemplateName(environment, function.name, {types + (count == 1 ? 0 : 1), count});
  }

  // The order TYPE, TYPE1, TYPE2 is relied on: views of one or two neighbouring entries are passed
  // as template argument lists.
  const Type* types[3];
};

}  // namespace

// mKeyMap points to the key map that is set up in mDocument, so mDocument has to be constructed
// before mKeyMap, and both must stay in place while the writer lives.
DocumentationWriter::DocumentationWriter(Quarry::Database& database)
    : mDatabase(&database), mKeyMap(&Sheet::InitaliseKeyMap(mDocument)) {
  for (const char* name : {"rtn", "args", "constructors", "members", "subtype", "signatures"})
    Sheet::RegisterKey(*mKeyMap, View(name));
  // AddSymbol looks the kind of a record up here by the key of its text and writes the stored
  // spelling into the record and the row.
  for (const char* kind : {"type", "define", "function"}) mKinds.Retrieve(Key32(kind)) = CString(View(kind));
  ORV::Database::Table& table = database.GetTable();
  // Symbols already in the table are marked as seen, so a new writer on a filled database doesn't
  // add their rows a second time.
  if (const ORV::Database::Column* symbol = Quarry::Database::GetColumnByID(table, kSymbolField)) {
    for (unsigned int i = 0; i < table.GetRecordCount(); ++i) {
      std::uint64_t value = 0;
      // Copied byte by byte because a field within a record need not be aligned for a 64-bit read.
      // The column has to be eight bytes wide, which fits the kUInt64 that AddSymbol writes.
      std::memcpy(&value, ORV::Database::Table::RecordType(table, i).GetField(*symbol), sizeof value);
      mSeen.Retrieve(value);
    }
  } else {
    mSeen.Retrieve(std::uint64_t(0));
  }
  for (const char* name : kReservedNames) mReserved.Retrieve(Key32(name));
}

// Gives one writer per database: it is stored in the database under a fixed address, and later
// calls find it there. The seen symbols and the document thus carry over from one update to the
// next.
DocumentationWriter& DocumentationWriter::Aquire(Quarry::Database& database) {
  const Vantor::Address address = Vantor::Address::Of<DocumentationWriter>(Key32());
  Vantor::Object* found = nullptr;
  database.OnQueryObject(address, found);
  if (found && found->IsA<DocumentationWriter>()) return static_cast<DocumentationWriter&>(*found);
  auto* writer = new (Vantor::Heap{}) DocumentationWriter(database);
  // The database gets a counted reference, and the caller only a plain one, which is good for as
  // long as the database keeps the writer.
  Vantor::Reference<Vantor::Object> stored(writer);
  database.OnStoreObject(address, stored);
  return *writer;
}

// The empty namespace and "Core" must give the same symbol, or a reference to a type would miss
// the record made for it. For this reason symbols are not built directly from a raw key pair.
std::uint64_t DocumentationWriter::SymbolOf(KeyPair pair) noexcept {
  const KeyPair core = InCore(pair);
  return Vantor::VM::Detail::MakeSymbolKey(core.Get<0>(), core.Get<1>());
}

// A null type gives 0, which stands for "no type" in fields such as an argument's "type".
std::uint64_t DocumentationWriter::SymbolOf(const Type* type) noexcept {
  return type ? SymbolOf(KeyPair{type->nameSpace, type->name}) : 0;
}

// Positions count from 0 and labels from 1, so position 0 becomes "p1".
CString DocumentationWriter::LabelOf(unsigned int position) {
  CString label(CStringView("p", 1));
  label.Append(Vantor::ToCString(position + 1).GetView());
  return label;
}

void DocumentationWriter::Update(Vantor::VM::TBindings& environment, CStringView name) {
  // The text of "Core" has to be known to the registry, because ConvertMember and AddSymbol read a
  // namespace's text back from its key, and InCore puts this key in place of the empty one.
  environment.RegisterNamespace(CString(CStringView("Core", 4)));
  DocumentTypes(environment);
  // Has to come before the three steps that follow: DocumentInstances and GroupFunctions look for
  // instances over the placeholders, and these are created here along with the methods they bring.
  AddPlaceholders(environment);
  DocumentInstances(environment);
  // The groups hold addresses of the registry's function entries, not copies. No step between here
  // and the last DocumentGroup may add or remove functions.
  const Groups groups = GroupFunctions(environment);
  DocumentDefines(environment);
  DocumentTemplateFunctions(environment);
  for (const auto& group : groups) DocumentGroup(environment, group.key, group.value);
  Save(name);
}

void DocumentationWriter::DocumentTypes(Vantor::VM::TBindings& environment) {
  const Registry& registry = environment;
  // Placeholders and their instances already registered (by the writer of
  // another database) are left to their own steps, so that every database
  // gets them with the same flags.
  const Placeholders placeholders(registry);
  for (const auto& entry : registry.GetTypes(kFirstKey, kAllKeys)) {
    const Type* type = entry.value.Get();
    if (!type || placeholders.Holds(type) || placeholders.HoldsFirstArgumentOf(environment, type)) continue;
    const bool instance = environment.GetInstantiatedTemplateType(type) != nullptr;
    // Instances and types with "Iterator" in their name still get a record, so that symbols
    // pointing to them lead somewhere, but they are marked as not listed.
    DocumentType(environment, *type, !instance && !Contains(type->GetName(), kIterator));
  }
}

void DocumentationWriter::AddPlaceholders(Vantor::VM::TBindings& environment) {
  Registry& registry = environment;
  // Static, so that the views passed to the registry stay valid after this call. The three
  // placeholders use the first 8, 16 and 24 bytes, hence the array can't be shorter than 24.
  static constexpr unsigned char kZeros[24] = {};
  const char* const names[3] = {"TYPE", "TYPE1", "TYPE2"};
  const unsigned int ids[3] = {PlaceholderID<0>(), PlaceholderID<1>(), PlaceholderID<2>()};
  for (unsigned int i = 0; i < 3; ++i) {
    // Registering one again would add another pair of comparison intrinsics each time.
    if (!registry.GetTypeByRTTID(ids[i]))
      registry.RegisterValueType(ids[i], Key32(), View(names[i]), {kZeros, 8 * (i + 1)}, {});
  }
  const Placeholders placeholders(registry);

  // Instantiating may register further templates; the list is taken first.
  Vantor::Array<Vantor::VM::TBindings::TemplateType> templates;
  // Copies of the entries are taken, so the loop below doesn't depend on the table it may be
  // changing.
  for (const auto& entry : environment.GetTemplateTypes()) templates.Append(entry.value);
  for (const auto& templateType : templates) {
    const KeyPair pair = PairOf(templateType.key);
    const Registry::Name key{pair.Get<0>(), pair.Get<1>()};
    // A template for one argument becomes an instance over TYPE, and one for 2 or 8 an instance
    // over TYPE1 and TYPE2. With any other maximum no placeholder instance is made here, and
    // DocumentInstances then has nothing to show for that template.
    if (templateType.maxArguments == 1) {
      environment.InstantiateTemplateType(key, {placeholders.types, 1});
    } else if (templateType.maxArguments == 2 || templateType.maxArguments == 8) {
      environment.InstantiateTemplateType(key, {placeholders.types + 1, 2});
    }
  }

  // The pointers are dereferenced unchecked, which relies on the registration loop above having
  // run and on the snapshot being taken after it. Placeholders are recorded as not listed.
  for (const Type* placeholder : placeholders.types) DocumentType(environment, *placeholder, false);
}

// Covers the instances that DocumentTypes passes over. Here they are listed, since each one
// represents its whole template; iterator instances are left out altogether.
void DocumentationWriter::DocumentInstances(Vantor::VM::TBindings& environment) {
  const Registry& registry = environment;
  const Placeholders placeholders(registry);
  for (const auto& entry : registry.GetTypes(kFirstKey, kAllKeys)) {
    const Type* type = entry.value.Get();
    if (type && placeholders.HoldsFirstArgumentOf(environment, type) && !Contains(type->GetName(), kIterator))
      DocumentType(environment, *type, true);
  }
}

// Collects all overloads that share a symbol, so that DocumentGroup can write one record with
// several signatures. Were they offered one by one, AddSymbol would keep the first and skip the
// others as seen.
DocumentationWriter::Groups DocumentationWriter::GroupFunctions(Vantor::VM::TBindings& environment) {
  const Registry& registry = environment;
  const Placeholders placeholders(registry);
  Groups groups;
  for (const auto& entry : registry.GetExternalFunctions(kFirstKey, kAllKeys)) {
    const ExternalFunction& function = entry.value;
    KeyPair key = InCore({function.nameSpace, function.name});
    if (function.IsMethod() && !function.parameters.Empty()) {
      // An instance over real types is left out: the one over the placeholders stands for its template.
      const Type* owner = function.parameters[0].type;
      const auto* instance = environment.GetInstantiatedTemplateType(owner);
      if (!owner || (instance && !instance->arguments.Empty() && !placeholders.Holds(instance->arguments[0]))) continue;
      // A method moves from the namespace it is registered in to one named after its owner, so
      // methods of the same name on two types end up in different groups.
      key = ConvertMember(environment, key, *owner);
    }
    // A group is created together with its first function, so it is never empty; DocumentGroup
    // depends on that when it reads group[0].
    groups.Retrieve(SymbolOf(key)).Retrieve(&function);
  }
  return groups;
}

void DocumentationWriter::DocumentDefines(Vantor::VM::TBindings& environment) {
  const Registry& registry = environment;
  for (const auto& entry : environment.GetConstValues())
    DocumentDefine(environment, PairOf(entry.value.key), entry.value.name, entry.value.type, entry.value.description);
  for (const auto& entry : registry.GetExternalObjects(kFirstKey, kAllKeys)) {
    const KeyPair key = PairOf(entry.value.key);
    // The entry holds keys but no name text. An object whose name the registry can't give back is
    // skipped, because its record would have no name.
    const CStringView text = registry.GetStaticString(key.Get<1>());
    if (!text.Empty()) DocumentDefine(environment, key, text, entry.value.type, entry.value.description);
  }
}

void DocumentationWriter::DocumentTemplateFunctions(Vantor::VM::TBindings& environment) {
  const Registry& registry = environment;
  const Placeholders placeholders(registry);
  const auto& table = environment.GetTemplateFunctionTable();
  // first moves on by a whole run of equal keys at the end of the body, so each run gives one
  // record. The inner loop passes at least the first entry, which guarantees progress.
  for (unsigned int first = 0; first < table.GetSize();) {
    // The overloads of one key lie together, newest first.
    unsigned int end = first;
    while (end < table.GetSize() && table[end].key == table[first].key) ++end;
    const Vantor::VM::TBindings::TemplateFunction& head = table[first].value;
    const CString name = placeholders.InstanceName(environment, head);
    // The name key comes from the instance name, for example "QueryComponents@TYPE", while the
    // namespace is that of the template. The plain name alone would give a different symbol.
    const KeyPair key{PairOf(head.key).Get<0>(), Key32(name.GetView())};
    Vantor::Reference<Dynamic> record = MakeSymbol(key, CStringView("function", 8), name.GetView());
    Nodes& signatures = ListOf<Nodes>(*record, CStringView("signatures", 10));
    Vantor::Array<CStringView> texts;
    for (unsigned int i = first; i < end; ++i) {
      const Vantor::VM::TBindings::TemplateFunction& function = table[i].value;
      // An open parameter takes its call argument's type: written as the placeholder.
      Vantor::Array<Argument> parameters(function.parameters);
      for (Argument& parameter : parameters)
        if (!parameter.type) parameter.type = placeholders.types[0];
      AddFunctionNode(signatures, nullptr, parameters.GetView(), function.description);
      AddText(texts, function.description.text);
    }
    SetDescription(*record, Vantor::Merge<char>(texts.GetView(), ' ').GetView());
    // The reserved names are compared with the plain function name, not with the instance name
    // built above. A match is still recorded, but not listed.
    const bool reserved = mReserved.Search(Key32(head.name)) != Reserved::kNotFound;
    AddSymbol(environment, std::move(record), reserved ? 0 : 1);
    first = end;
  }
}

void DocumentationWriter::DocumentGroup(Vantor::VM::TBindings& environment, std::uint64_t key, const Group& group) {
  const ExternalFunction& first = *group[0].key;
  // The first function decides for the whole group. GroupFunctions puts methods under their
  // owner's namespace, so its members are expected to be of one sort.
  const bool method = first.IsMethod() && !first.parameters.Empty();
  Vantor::Reference<Dynamic> record = MakeSymbol(PairOf(key), CStringView("function", 8), first.text);
  if (method) {
    SetText(*record, CStringView("subtype", 7), CStringView("method", 6));
    SetSymbol(*record, CStringView("parent", 6), SymbolOf(first.parameters[0].type));
  }
  Nodes& signatures = ListOf<Nodes>(*record, CStringView("signatures", 10));
  Vantor::Array<CStringView> texts;
  for (const auto& member : group) {
    const ExternalFunction& function = *member.key;
    Vantor::ArrayViewOfType<const Argument> arguments = function.parameters.GetView();
    // The first parameter of a method is its owner, already given as "parent". Leaving it out
    // makes "p1" the first argument that a caller writes, and lines the arguments up with the
    // names in the description.
    if (method && !arguments.Empty()) arguments = {arguments.GetData() + 1, arguments.GetSize() - 1};
    AddFunctionNode(signatures, function.result.type, arguments, function.description);
    AddText(texts, function.description.text);
  }
  SetDescription(*record, Vantor::Merge<char>(texts.GetView(), ' ').GetView());
  const bool reserved = mReserved.Search(first.name) != Reserved::kNotFound;
  AddSymbol(environment, std::move(record), reserved ? 0 : 1);
}

// Writes the record of one type, with references to its base, methods and members given as
// symbols. The records they name may be added before or after this one, since nothing is looked up
// here.
void DocumentationWriter::DocumentType(Vantor::VM::TBindings& environment, const Type& type, bool listed) {
  Registry& registry = environment;
  Vantor::Reference<Dynamic> record = MakeSymbol({type.nameSpace, type.name}, CStringView("type", 4), type.GetName());
  SetText(*record, CStringView("subtype", 7), kTypes[type.IsObjectType() ? 1 : 0]);
  SetDescription(*record, DescriptionOf(environment, type));

  if (type.IsObjectType()) {
    if (const Vantor::ObjectClass* parent = type.objectClass->GetParent())
      if (const Type* base = registry.GetTypeByRTTID(parent->GetTypeIndex()))
        SetSymbol(*record, CStringView("inherits", 8), SymbolOf(base));
    // Created for every object type, even if it stays empty, whereas "methods" and "members" are
    // left out when there is nothing to put in them.
    Nodes& constructors = ListOf<Nodes>(*record, CStringView("constructors", 12));
    const bool defaultConstructible = (type.flags & Type::kDefaultCtr) != 0;
    bool withoutArguments = false;
    for (const auto& entry : registry.GetExternalFunctions({type.nameSpace, Key32("opCreate")}, 1)) {
      const ExternalFunction& constructor = entry.value;
      // All types of a namespace share the one function name "opCreate", so the result type tells
      // whose constructor it is.
      if (constructor.result.type != &type) continue;
      // The type's flag decides about construction without arguments. A registered constructor
      // without parameters is skipped if the flag is missing; if the flag is set and no such
      // constructor is registered, a bare node is added after the loop. Either way there is at
      // most one source for it.
      if (constructor.parameters.Empty()) {
        withoutArguments = true;
        if (!defaultConstructible) continue;
      }
      AddFunctionNode(constructors, nullptr, constructor.parameters.GetView(), constructor.description);
    }
    if (defaultConstructible && !withoutArguments) AddFunctionNode(constructors, nullptr, {}, {});
  }

  ByteLists methods;
  Vantor::Sequence<std::uint64_t, Vantor::Detail::Null> counted;
  for (const auto& entry : registry.GetExternalFunctions(kFirstKey, kAllKeys)) {
    const ExternalFunction& function = entry.value;
    if (!function.IsMethod() || function.parameters.Empty() || function.parameters[0].type != &type) continue;
    // Overloads share the entry key, so three overloads of a method add its symbol once.
    // DocumentGroup gives the separate signatures.
    if (counted.Search(entry.key) != counted.kNotFound) continue;
    counted.Retrieve(entry.key);
    // Must go through InCore and ConvertMember exactly as GroupFunctions does, or the symbols in
    // this list would not match those of the method records.
    methods.Append(BytesOf(SymbolOf(ConvertMember(environment, InCore({function.nameSpace, function.name}), type))));
  }
  if (!methods.Empty()) {
    const Key32 key = Sheet::RegisterKey(*mKeyMap, CStringView("methods", 7));
    Vantor::Data::Detail::Setter<ByteLists>::Set(*record, key, methods);
  }

  if (!type.members.Empty()) {
    Nodes& members = ListOf<Nodes>(*record, CStringView("members", 7));
    for (const Vantor::VM::Detail::Member& member : type.members) {
      Vantor::Reference<Dynamic> node(new (Vantor::Heap{}) Dynamic());
      // A member without a known type gets the symbol 0.
      SetSymbol(*node, CStringView("type", 4), SymbolOf(member.variable.type));
      Bytes flags(Vantor::ArrayViewOfType<const unsigned char>(kNoFlags, sizeof kNoFlags));
      Sheet::SetBinary(*mKeyMap, *node, CStringView("flags", 5), flags);
      const CStringView name = registry.GetStaticString(member.name);
      if (!name.Empty()) SetText(*node, CStringView("name", 4), name);
      members.Append(node);
    }
  }

  AddSymbol(environment, std::move(record), listed ? 1 : 0);
}

// Names the namespace of a type's methods: a method in "Core" on a type "Vector" moves to
// "Core::Vector". Registering the new namespace is a needed side effect, as AddSymbol later
// fetches this text by its key and splits it at "::".
KeyPair DocumentationWriter::ConvertMember(Vantor::VM::TBindings& environment, KeyPair key, const Type& owner) {
  const Registry& registry = environment;
  CString space(registry.GetStaticString(key.Get<0>()));
  space.Append(kColon);
  space.Append(owner.GetName());
  return {environment.RegisterNamespace(std::move(space)), key.Get<1>()};
}

void DocumentationWriter::DocumentDefine(Vantor::VM::TBindings& environment, KeyPair key, CStringView name,
                                         const Type* type, CStringView description) {
  Vantor::Reference<Dynamic> record = MakeSymbol(key, CStringView("define", 6), name);
  SetSymbol(*record, CStringView("type", 4), SymbolOf(type));
  SetDescription(*record, description);
  AddSymbol(environment, std::move(record), 1);
}

// Sets the three fields that AddSymbol reads back, "symbol", "type" and "name". A record put
// together without them would end up with symbol 0 or an empty name.
Vantor::Reference<Dynamic> DocumentationWriter::MakeSymbol(KeyPair key, CStringView kind, CStringView name) {
  Vantor::Reference<Dynamic> record(new (Vantor::Heap{}) Dynamic());
  SetSymbol(*record, CStringView("symbol", 6), SymbolOf(key));
  SetText(*record, CStringView("type", 4), kind);
  SetText(*record, CStringView("name", 4), name);
  return record;
}

// A null result means that no "rtn" is written, as for constructors and template functions. The
// caller strips a method's owner from the arguments beforehand.
void DocumentationWriter::AddFunctionNode(Nodes& list, const Type* result,
                                          Vantor::ArrayViewOfType<const Argument> arguments,
                                          const Vantor::VM::Detail::Description& description) {
  Vantor::Reference<Dynamic> node(new (Vantor::Heap{}) Dynamic());
  // The list and the local reference share the same node, so fields set after this line appear in
  // the list as well.
  list.Append(node);
  SetDescription(*node, CStringView(description.text));
  if (result) {
    Dynamic& rtn = Sheet::AddChild2(*mKeyMap, *node, CStringView("rtn", 3), *new (Vantor::Heap{}) Dynamic());
    SetSymbol(rtn, CStringView("type", 4), SymbolOf(result));
  }
  if (arguments.Empty()) return;
  Nodes& args = ListOf<Nodes>(*node, CStringView("args", 4));
  // Names are matched by position. With "a, b" and three arguments, p1 is named "a", p2 is named
  // "b" and p3 has just its label; surplus names are ignored.
  const Vantor::Array<CStringView> named = Vantor::Explode(CStringView(description.parameters), ',');
  for (unsigned int i = 0; i < arguments.GetSize(); ++i) {
    Vantor::Reference<Dynamic> argument(new (Vantor::Heap{}) Dynamic());
    SetSymbol(*argument, CStringView("type", 4), SymbolOf(arguments[i].type));
    SetText(*argument, CStringView("label", 5), LabelOf(i).GetView());
    const CStringView name = i < named.GetSize() ? Vantor::Trim(named[i]) : CStringView();
    if (!name.Empty()) SetText(*argument, CStringView("name", 4), name);
    args.Append(argument);
  }
}

// The type's own text comes first, then that of its template, then an empty view, which
// SetDescription takes as a reason to write no field.
CStringView DocumentationWriter::DescriptionOf(const Vantor::VM::TBindings& environment, const Type& type) {
  if (Vantor::VM::Detail::Says(type.description)) return CStringView(type.description);
  // An instance says what its template is.
  const KeyPair made = PairOf(type.templateKey);
  const auto* templateType = environment.GetTemplateType({made.Get<0>(), made.Get<1>()});
  return templateType ? CStringView(templateType->description) : CStringView();
}

// Keeps the first of equal texts and their order: "Adds.", "Adds.", "Adds two." merge into "Adds.
// Adds two." The array holds views, so the described functions must outlive the merge.
void DocumentationWriter::AddText(Vantor::Array<CStringView>& texts, CStringView text) {
  if (text.Empty()) return;
  for (const CStringView known : texts)
    if (known.GetSize() == text.GetSize() && std::memcmp(known.GetData(), text.GetData(), text.GetSize()) == 0) return;
  texts.Append(text);
}

void DocumentationWriter::SetDescription(Dynamic& record, CStringView text) {
  if (!text.Empty()) SetText(record, CStringView("description", 11), text);
}

// The single way into the database and the document. The record has to be complete on entry,
// because it is packed here and later changes would not reach the row.
void DocumentationWriter::AddSymbol(Vantor::VM::TBindings& environment, Vantor::Reference<Dynamic>&& record,
                                    unsigned char listed) {
  const Registry& registry = environment;
  const Bytes* symbolBytes = FindBytes(*record, Key32("symbol"));
  const std::uint64_t symbol = symbolBytes ? SymbolIn(*symbolBytes) : 0;
  if (IsSeen(symbol)) return;
  // An own copy, since the "type" field it is read from is overwritten below. kindName may point
  // into it and is used again for the row, so it has to live on.
  const CString kind(Sheet::GetString(*record, Vantor::File::PropertySheet::kTypeKey));
  const CString* kindText = mKinds.SearchValue(Key32(kind.GetView()), nullptr);
  const CStringView kindName = kindText ? kindText->GetView() : kind.GetView();
  SetText(*record, CStringView("type", 4), kindName);

  Vantor::Reference<Dynamic> metaData(new (Vantor::Heap{}) Dynamic());
  Quarry::SetMetaData(*metaData, Quarry::DataType::kUInt64, kSymbolField, symbol, false);
  Quarry::SetMetaData(*metaData, Quarry::DataType::kUInt8, kIndexFlagsField, listed, false);
  const CStringView name = Sheet::GetString(*record, Key32("name"));
  Quarry::SetMetaData(*metaData, Quarry::DataType::kCString, kNameField, name, false);
  mNamespaceParts.Clear();
  // "Core::Vector" gives "Core" for the first namespace field and "Vector" for the second.
  // mNamespaceParts is a member reused between calls, so it has to be cleared before each split.
  Vantor::Explode(registry.GetStaticString(PairOf(symbol).Get<0>()), kColon, mNamespaceParts);
  for (unsigned int i = 0; i < mNamespaceParts.GetSize() && i < 3; ++i)
    Quarry::SetMetaData(*metaData, Quarry::DataType::kEnum, kNamespaceFields[i], mNamespaceParts[i], false);
  Quarry::SetMetaData(*metaData, Quarry::DataType::kEnum, kTypeField, kindName, false);
  const CStringView description = Sheet::GetString(*record, Key32("description"));
  if (!description.Empty())
    Quarry::SetMetaData(*metaData, Quarry::DataType::kCString, kDescriptionField, description, false);

  // The key map goes into the record before packing so that the packed form can name its fields.
  // Packing comes after the kind has been rewritten, which keeps "Info" in step with the row's
  // "Type".
  Vantor::Data::Detail::Setter<Dynamic>::Set(*record, Vantor::File::PropertySheet::kKeyMapKey, *mKeyMap);
  Bytes info;
  Vantor::File::PropertySheet::kStandardFormat.OnPack(*record, info);
  Quarry::SetMetaData(*metaData, Quarry::DataType::kBinary, kInfoField, info, false);
  const Bytes* parent = FindBytes(*record, Key32("parent"));
  if (parent && parent->GetSize() >= 8)
    Quarry::SetMetaData(*metaData, Quarry::DataType::kUInt64, kParentSymbolField, SymbolIn(*parent), false);

  Quarry::Database::Fields fields;
  fields.Insert(Quarry::kMetaData, Quarry::EncodeMetaData(*metaData));
  const bool taken = mDatabase->AddItem(fields);
  Log(Vantor::Debug::kLogTrace, name);
  // A refused record is offered again by the next call.
  if (!taken) return;
  // Marked as seen only after the database has accepted the row. Marking it earlier would keep a
  // refused record from being offered again.
  mSeen.Retrieve(symbol);
  Sheet::AddChildOrdered2(*mKeyMap, mDocument, CStringView(), *record);
}

template <class List>
List& DocumentationWriter::ListOf(Dynamic& node, CStringView name) {
  using Setter = Vantor::Data::Detail::Setter<List>;
  // The list is looked up again after Set because the caller needs the one stored in the node, not
  // the temporary passed in. A list that already exists is returned with its contents, so repeated
  // calls add to it.
  const Key32 key = Sheet::RegisterKey(*mKeyMap, name);
  if (!Setter::Find(node, Setter::AddressOf(key))) Setter::Set(node, key, List());
  return Setter::Find(node, Setter::AddressOf(key))->GetValue();
}

void DocumentationWriter::SetSymbol(Dynamic& node, CStringView name, std::uint64_t symbol) {
  Bytes bytes = BytesOf(symbol);
  Sheet::SetBinary(*mKeyMap, node, name, bytes);
}

void DocumentationWriter::SetText(Dynamic& node, CStringView name, CStringView text) {
  // The copy is made before the node is written, so text may point into the very field being
  // replaced.
  CString value(text);
  Sheet::SetAttribute(*mKeyMap, node, name, value);
}

// Packs the whole document anew on each update. Both failures are logged and not reported to the
// caller; the rows already added to the database stay.
void DocumentationWriter::Save(CStringView name) {
  const Vantor::WString path = GetDocumentationPath(name);
  if (path.Empty()) return LogFailure("Documentation file refused: ", name);
  Bytes bytes;
  Vantor::File::PropertySheet::kStandardFormat.OnPack(mDocument, bytes);
  if (!Vantor::File::Save(path.GetView(), bytes.GetView()))
    LogFailure("Documentation file not saved: ", Vantor::ToCString(path.GetView()).GetView());
}

Vantor::WString GetDocumentationPath(CStringView name) {
  // A slash or a zero character in the name gives an empty path, which Save treats as a refusal.
  // Otherwise "Game" becomes "Game-doc.txt", appended directly to the folder's path with no
  // separator added here.
  for (const char c : name)
    if (c == '/' || c == '\0') return Vantor::WString();
  // The application's own folder: the file is the documentation's cache, no document of the user's.
  const Vantor::WString& caches = Vantor::System::GetPath(Vantor::System::kFolderCaches);
  if (caches.Empty()) return Vantor::WString();
  Vantor::WString path(caches);
  path.Append(Vantor::ToWString(name).GetView());
  path.Append(Vantor::WStringView(L"-doc.txt", 8));
  return path;
}

// May be called repeatedly for one database: the stored writer is reused, so a later call adds the
// symbols that are new since the last one and then writes the file again.
void UpdateDocumentation(Vantor::VM::TBindings& environment, CStringView name, Quarry::Database& database) {
  DocumentationWriter::Aquire(database).Update(environment, name);
}

}  // namespace Creator
