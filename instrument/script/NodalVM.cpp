/*
 * Binds the scripts' basic types and keeps the null objects they fall back on. Bind registers the
 * namespace and runs BindCommon for every domain, then either BindProcessor alone or the network,
 * parameter, listener and sample bindings. The null event, streams, process data, parameter and
 * LFO live in one Library in static storage, built by AquireLibrary on first use and torn down at
 * its last release. Field offsets are measured on some of these null objects, so binding builds
 * the library if need be. BinaryContextCopy carries an object into another context through its
 * type's encoder and decoder.
 */
#include "instrument/script/NodalVM.h"

#include "audio/network/Component.h"
#include "audio/network/Integral32.h"
#include "framework/core/Conversions.h"
#include "framework/script/Context.h"
#include "framework/script/Log.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/system/DebugPrint.h"
#include "framework/system/Profiler.h"
#include "instrument/script/NetworkVM.h"
#include "instrument/script/ParameterVM.h"
#include "instrument/script/Registration.h"
#include "instrument/script/Tables.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace Vantor::VM::Detail {

// Events are non-circular objects in script arrays.
template <>
struct KindOf<NodalVM::Event> {
  using Type = NonCircularObject;
};

}  // namespace Vantor::VM::Detail

namespace NodalVM {

using Vantor::CString;
using Vantor::CStringView;
using Vantor::Key32;
using Vantor::Object;
using Vantor::Reference;
using Vantor::VM::Detail::Argument;
using Vantor::VM::Detail::Bindings;
using Vantor::VM::Detail::Describe;
using Vantor::VM::Detail::ExternalFunction;
using Vantor::VM::Detail::Member;
using Vantor::VM::Detail::Type;
using Vantor::VM::Detail::Variable;

namespace {

/// The library object: it lives in static storage, and its last release
/// tears the null objects down instead of freeing it.
class Library final : public Object {
  VANTOR_OBJECT_CLASS(Library, Object, "NodalVM::Library")

  Library() {
    // The object is in static storage but is marked as a heap object, so that its last release
    // reaches OnDelete. The parts are then built in dependency order: the streams have to exist
    // before the process data, which refers to them.
    SetOnHeap(Vantor::Detail::GetGlobalAllocator());
    ::new (static_cast<void*>(mEvent)) Event();
    ::new (static_cast<void*>(mStreams)) Streams();
    ::new (static_cast<void*>(mProcessData)) ProcessData(GetStreams());
    // The null parameter refers to the network library's placeholder block,
    // so it exists only while that library does.
    if (Vantor::Detail::NullInstance<Nodal::Param::Component>::instance) {
      // The published pointer also serves as the record that the parameter was built; OnDelete
      // reads it to decide whether there is one to destroy.
      Vantor::Detail::NullInstance<Parameter>::instance = ::new (static_cast<void*>(mParameter)) Parameter();
    }
    ::new (static_cast<void*>(mLFO)) LFO();
  }

  // The parts are made by placement new in raw bytes, so std::launder is needed to get a valid
  // pointer to the object there. The accessors hold only between that construction and OnDelete.
  Streams& GetStreams() noexcept { return *std::launder(reinterpret_cast<Streams*>(mStreams)); }
  ProcessData& GetProcessData() noexcept { return *std::launder(reinterpret_cast<ProcessData*>(mProcessData)); }
  Event& GetEvent() noexcept { return *std::launder(reinterpret_cast<Event*>(mEvent)); }
  LFO& GetLFO() noexcept { return *std::launder(reinterpret_cast<LFO*>(mLFO)); }

  void OnDelete() const override;

 private:
  // Raw bytes instead of plain members, so each lifetime is run by hand. Plain members would be
  // destroyed a second time by ~Library, after OnDelete had already done it.
  alignas(Event) unsigned char mEvent[sizeof(Event)];
  alignas(Streams) unsigned char mStreams[sizeof(Streams)];
  alignas(ProcessData) unsigned char mProcessData[sizeof(ProcessData)];
  alignas(Parameter) unsigned char mParameter[sizeof(Parameter)];
  alignas(LFO) unsigned char mLFO[sizeof(LFO)];
};

// No constructor runs for these bytes at program start; a Library is built in them when first
// asked for, and again after a teardown.
alignas(Library) unsigned char g_library[sizeof(Library)];
bool g_present = false;

Library& TheLibrary() noexcept { return *std::launder(reinterpret_cast<Library*>(g_library)); }

// Takes the parts down in the reverse of the order they were built, so the process data goes while
// the streams it refers to still exist.
void Library::OnDelete() const {
  auto* self = const_cast<Library*>(this);
  self->GetLFO().~LFO();
  if (Parameter* null = Vantor::Detail::NullInstance<Parameter>::instance) {
    null->~Parameter();
    // Cleared so that nobody finds the destroyed parameter through the shared pointer, and so that
    // a later Library starts from a clean state.
    Vantor::Detail::NullInstance<Parameter>::instance = nullptr;
  }
  self->GetProcessData().~ProcessData();
  self->GetStreams().~Streams();
  self->GetEvent().~Event();
  // The destructor is called directly because the storage is static and must not be freed. The
  // flag drops last, which lets AquireLibrary build anew in the same bytes.
  self->~Library();
  g_present = false;
}

using Registration::Constructor;
using Registration::Method;

// Hands the registry the raw bytes of value, so T has to have the size and layout of the script
// type: a key is passed as its 32-bit number, an event type as one unsigned char.
template <class T>
void Constant(Vantor::VM::TBindings& environment, const Type* type, Key32 nameSpace, const char* name, T value,
              const char* description) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  Describe(environment.RegisterConstValue(type, nameSpace, name, Vantor::VM::Detail::ViewOf(bytes)), description);
}

Member Field(Bindings& registry, const char* name, const Type* type, std::ptrdiff_t offset) {
  const CStringView interned = registry.AquireStaticString(CString(CStringView(name)));
  // The offset is narrowed to a short, so a field has to lie within the first 32767 bytes of its
  // object.
  return Member{Key32(interned),
                Variable{type, Variable::MakeWord(Variable::kMember, static_cast<short>(offset), false)}};
}

// The default value is sizeof(T) zero bytes, so this suits only types for which all bits zero is a
// valid value.
template <class T>
const Type* ValueType(Bindings& registry, Key32 nameSpace, const char* name) {
  const unsigned char zeros[sizeof(T)] = {};
  return registry.RegisterValueType(Vantor::RunTimeTypeIndex<T>::value, nameSpace, name,
                                    Vantor::VM::Detail::ViewOf(zeros), {});
}

// The registry hands types out as const, but the flag has to change on the registered type itself.
// Only the given bits are cleared; the others stay as they were.
void ClearFlag(const Type* type, unsigned char flag) { const_cast<Type*>(type)->flags &= ~flag; }

// Event streams and events.

int GetID(Nodal::EventStream& stream) { return static_cast<int>(stream.GetUid()); }

void Insert(Nodal::EventStream& stream, Access access, Event& event) {
  EventStreamWrapper::Insert(stream, access.data, event);
}

void AllNotesOff(Nodal::EventStream& stream, Access access) { EventStreamWrapper::AllNotesOff(stream, access.data); }

EventStreamWrapper::Iterator& Begin(Nodal::EventStream& stream) { return EventStreamWrapper::Iterator::Take(stream); }

unsigned char Next(EventStreamWrapper::Iterator& iterator, Event*& out) { return iterator.Next(out) ? 1 : 0; }

// Tables and readers.

DSP::Table& CopyTable(DSP::Table& source) {
  return *new (Vantor::Heap{}) DSP::Table(static_cast<const DSP::Table&>(source));
}
void SetLength(DSP::Table& table, int length) { table.SetLength(length); }
int GetLength(DSP::Table& table) { return table.GetLength(); }
void Clear(DSP::Table& table) { table.Clear(); }
void ClearRange(DSP::Table& table, int start, int count) { table.ClearRange(start, count); }
void SetValue(DSP::Table& table, int position, float level) { table.SetValue(position, {0, level}); }

TableReader& CreateReader(DSP::Table& table, unsigned char loop) {
  return *new (Vantor::Heap{}) TableReader(table, loop != 0);
}

unsigned char Read(TableReader& reader, int position, float& value) { return reader.Read(position, value) ? 1 : 0; }

// The cast is sound because BindCommon installs this hook on the Table type and no other; the type
// argument is therefore not needed.
void EncodeTable(const Type&, const Object& object, Vantor::Data::Encoder& encoder) {
  TableWrapper::Encode(static_cast<const DSP::Table&>(object), encoder);
}

// Fills the object it is given and answers that same object, counted. BinaryContextCopy takes the
// answer, not the object it passed in, as the finished copy.
Reference<Object> DecodeTable(Vantor::VM::Context&, const Type&, Object& object, Vantor::Data::Decoder& decoder) {
  TableWrapper::Decode(static_cast<DSP::Table&>(object), decoder);
  return Reference<Object>(&object);
}

// Measured on a live object, because offsetof is only conditionally supported for classes that are
// not standard layout, such as those derived from Object. The result follows the class when its
// fields move.
template <class T>
std::ptrdiff_t OffsetOf(const T& object, const void* field) {
  return static_cast<const unsigned char*>(field) - reinterpret_cast<const unsigned char*>(&object);
}

Nodal::Core::Stream& GetStream(Streams& streams, int index) {
  // As unsigned, a negative index becomes a huge one, so a single comparison covers both ends. A
  // missing array and an empty slot are caught too, so a script gets a usable stream for whatever
  // index it asks.
  if (static_cast<unsigned int>(index) >= streams.count || !streams.streams || !streams.streams[index])
    return GetNullStream();
  return *streams.streams[index];
}

int GetSize(Streams& streams) { return static_cast<int>(streams.count); }

Streams& CastStreams(Vantor::VM::ObjectRef<Streams> reference) {
  return reference.object ? *reference.object : GetNullStreams();
}

/// The value type "ObjectRef@" + T's name in T's namespace: not assignable,
/// by default referring to T's null object, cast to T by "opCast".
template <class T, auto Cast>
const Type* BindObjectRef(Bindings& registry, const Type& of, T* null, const char* description) {
  CString name(CStringView("ObjectRef@"));
  name.Append(of.GetName());
  const CStringView interned = registry.AquireStaticString(std::move(name));
  // The type keeps these bytes as its default value. Copying them takes no count on the null
  // object, so that object has to live as long as the default is in use.
  const Vantor::VM::ObjectRef<T> initial{null};
  unsigned char bytes[sizeof initial];
  std::memcpy(bytes, &initial, sizeof initial);
  const Type* reference = registry.RegisterValueType(Vantor::RunTimeTypeIndex<Vantor::VM::ObjectRef<T>>::value,
                                                     of.nameSpace, interned, Vantor::VM::Detail::ViewOf(bytes), {});
  ClearFlag(reference, Type::kAssignable);
  Describe(reference, description);
  // Bound with of as the type it produces, so the cast from a reference leads to T's own type.
  Constructor<Cast>(registry, Vantor::VM::Detail::kGlobalNamespace, "opCast", &of,
                    {"reference", "The object the reference refers to."});
  return reference;
}

Nodal::Param::Properties& CastProperties(Vantor::VM::ObjectRef<Nodal::Param::Properties> reference) {
  // An empty reference falls back on the null Properties, which must be set by the time such a
  // reference is cast.
  return reference.object ? *reference.object : *Vantor::Detail::NullInstance<Nodal::Param::Properties>::instance;
}

// Adds what only the processor domain gets: the foreach over events, the calls that write to a
// stream, and the types its Prepare receives. event must already be registered, since opNext takes
// the address of an event variable.
void BindProcessor(Bindings& registry, Key32 nameSpace, const Type* event) {
  const Type* iterator =
      registry.RegisterObjectType(EventStreamWrapper::Iterator::kObjectType, nameSpace, "Iterator", false, false,
                                  &Vantor::VM::Detail::Ctr<EventStreamWrapper::Iterator, true>::Create, {}, {});
  Vantor::VM::Detail::Bind(registry, Vantor::VM::Detail::NativeOf<&Begin>::kEntry, nameSpace, "opBegin",
                           {"stream", "What a foreach over stream steps: its events in time order."});
  // The loop variable goes by address: the native stores a counted event there.
  const Argument step[] = {Argument(iterator), Argument(event, 1)};
  // As the cast hides the signature of Next, the argument list above and the UInt8 result must be
  // kept matching it by hand.
  Describe(registry.RegisterFunction(
               true, reinterpret_cast<Vantor::VM::Detail::BinderEntry>(&Vantor::VM::Detail::FastBinder<&Next>::Call),
               nameSpace, "opNext", ExternalFunction::Standard, Argument(registry.GetUInt8()),
               Vantor::VM::Detail::ViewOf(step), {}, {}),
           {"iterator, event", "One step of a foreach: the next event into event; 0 at the end."});
  Method<&GetID>(registry, nameSpace, "GetID", {"", "The stream's unique id."});
  Method<&Insert>(
      registry, nameSpace, "Insert",
      {"access, event", "Inserts event in time order; nothing for a position outside the block or a note not held."});
  Method<&AllNotesOff>(registry, nameSpace, "AllNotesOff",
                       {"access", "Chokes every note the processor holds, at the start of the block."});

  const Type* streams = Describe(registry.RegisterObjectType(Streams::kObjectType, nameSpace, "Streams", true, false,
                                                             &Vantor::VM::Detail::Ctr<Streams, true>::Create, {}, {}),
                                 "A processor's input or output streams, by index: streams[i].");
  // The factory stays registered, but without this flag the type no longer counts as default
  // constructible for scripts.
  ClearFlag(streams, Type::kDefaultCtr);
  const Type* reference = BindObjectRef<Streams, &CastStreams>(
      registry, *streams, &GetNullStreams(), "A reference to a Streams the processor holds; cast@ turns it into one.");
  ClearFlag(streams, Type::kAssignable);
  Method<&GetStream>(registry, nameSpace, "opGet", {"index", "streams[index]: the stream at index."});
  Method<&GetSize>(registry, nameSpace, "GetSize", {"", "How many streams there are."});

  // Only the layout of the null ProcessData matters here: it is the live object on which the two
  // field offsets are measured.
  ProcessData& null = static_cast<Library&>(AquireLibrary()).GetProcessData();
  Vantor::Array<Member> members;
  // Both fields are typed as references, not as Streams, because that is what lies in memory; a
  // script casts one to reach the streams.
  members.Append(Field(registry, "inputs", reference, OffsetOf(null, &null.inputs)));
  members.Append(Field(registry, "outputs", reference, OffsetOf(null, &null.outputs)));
  const Type* data =
      Describe(registry.RegisterObjectType(ProcessData::kObjectType, nameSpace, "ProcessData", true, false,
                                           &Vantor::VM::Detail::Ctr<ProcessData, true>::Create, {}, std::move(members)),
               "What a processor's Prepare gets: its streams, inputs and outputs.");
  ClearFlag(data, Type::kAssignable);
}

}  // namespace

// Answers the library without counting it, so a caller that wants to keep it alive has to retain
// it. The flag is set only after the constructor has returned, so nothing the constructor runs may
// come back here, or it would build a second Library over the first.
Vantor::Object& AquireLibrary() {
  if (!g_present) {
    ::new (static_cast<void*>(g_library)) Library();
    g_present = true;
  }
  return TheLibrary();
}

// Gives callers outside this source the ObjectRef binding for Properties, which is otherwise
// local; the caller supplies the null object the reference starts with.
const Type* BindPropertiesRef(Bindings& registry, const Type& properties, Nodal::Param::Properties* null) {
  return BindObjectRef<Nodal::Param::Properties, &CastProperties>(
      registry, properties, null, "A reference to a parameter's Properties; cast@ turns it into one.");
}

// Lets a caller ask without building the library, which GetNullEvent and GetNullStreams would do.
bool IsLibraryPresent() noexcept { return g_present; }

Event& GetNullEvent() noexcept { return static_cast<Library&>(AquireLibrary()).GetEvent(); }

Streams& GetNullStreams() noexcept { return static_cast<Library&>(AquireLibrary()).GetStreams(); }

// Kept apart from the Library: a static local, built on the first call and not touched by the
// library's teardown.
Nodal::EventStream& GetNullStream() noexcept {
  static Nodal::EventStream null;
  return null;
}

ProcessData::ProcessData() noexcept : ProcessData(GetNullStreams()) {}

// The Library's constructor uses this form with its own streams. The default one would go through
// GetNullStreams to AquireLibrary, which does not count the library as present until that
// constructor is done.
ProcessData::ProcessData(Streams& null) noexcept : inputs{&null}, outputs{&null} {}

// The domain has no name because every domain gets the same set. The types are gathered as they
// are registered, and later steps here and in the other bindings take them from the result.
CommonTypes BindCommon(Domain, Vantor::VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  CommonTypes types;
  const Type* key32 = registry.GetKey32();
  const Type* uint8 = registry.GetUInt8();
  const Type* int32 = registry.GetInt32();
  const Type* float32 = registry.GetFloat32();
  Constant(environment, key32, nameSpace, "kParameterSetTypeID", Key32("ParameterSet").GetValue(),
           "The type key of a parameter set, for a module's EnableComponent.");
  // The numbers are written out instead of taken from the Nodal constants. Scripts compare them
  // with an event's raw type byte, so a change on one side has to be made on the other as well.
  const struct {
    const char* name;
    unsigned char value;
    const char* description;
  } eventTypes[] = {
      {"kEventTypeNull", 0, "An event's type: none."},
      {"kEventTypeClock", 1,
       "An event's type: a clock tick, ivalue the tick count, fvalue the tempo in beats a second."},
      {"kEventTypeControlTrigger", 2, "An event's type: a note on, ivalue the note, fvalue the velocity (0 to 1)."},
      {"kEventTypeControlRelease", 4, "An event's type: a note off, ivalue the note."},
      {"kEventTypeControlChoke", 5, "An event's type: a note cut at once, ivalue the note."},
      {"kEventTypeControlAfterTouch", 3, "An event's type: an after-touch, ivalue the note, fvalue its value."},
      {"kEventTypeControlController", 6,
       "An event's type: a controller change, ivalue the controller, fvalue its value."},
      {"kEventTypeControlProgramChange", 7, "An event's type: a program change, ivalue the program."}};
  for (const auto& constant : eventTypes)
    Constant(environment, uint8, nameSpace, constant.name, constant.value, constant.description);

  types.stream = Describe(
      registry.RegisterObjectType(Nodal::Core::Stream::kObjectType, nameSpace, "Stream", true, true, nullptr, {}, {}),
      "What flows between modules: an EventStream, or audio; cast@Nodal::EventStream tells which.");
  // Without the network library there is no null stream to store, and the type is bound all the
  // same.
  if (Nodal::Core::Stream* null = Vantor::Detail::NullInstance<Nodal::Core::Stream>::instance)
    registry.StoreNullObject(types.stream->id, *null);
  types.eventStream =
      Describe(registry.RegisterObjectType(Nodal::EventStream::kObjectType, nameSpace, "EventStream", true, true,
                                           &Vantor::VM::Detail::Ctr<Nodal::EventStream, true>::Create, {}, {}),
               "Events in time order: a foreach reads them, Insert writes one.");
  {
    // Used twice: the member offsets are measured on it, and it is stored as the type's null
    // object.
    Event& null = GetNullEvent();
    Vantor::Array<Member> members;
    // Scripts read the raw memory at these offsets, so each script type has to match the width of
    // its C++ field.
    members.Append(Field(registry, "portidx", uint8, OffsetOf(null, &null.portidx)));
    members.Append(Field(registry, "type", uint8, OffsetOf(null, &null.type)));
    members.Append(Field(registry, "position", int32, OffsetOf(null, &null.position)));
    members.Append(Field(registry, "packetid", int32, OffsetOf(null, &null.packetid)));
    members.Append(Field(registry, "ivalue", int32, OffsetOf(null, &null.ivalue)));
    members.Append(Field(registry, "fvalue", float32, OffsetOf(null, &null.fvalue)));
    types.event = Describe(
        registry.RegisterObjectType(Event::kObjectType, nameSpace, "Event", true, false,
                                    &Vantor::VM::Detail::Ctr<Event, true>::Create, {}, std::move(members)),
        "One event: its type, position (its frame in the block), packetid (its note's id), ivalue and fvalue.");
    registry.StoreNullObject(types.event->id, null);
  }
  types.access = Describe(ValueType<Access>(registry, nameSpace, "Access"),
                          "A processor's leave to write its output streams in this block: pass on the one given.");
  ClearFlag(types.access, Type::kAssignable);
  {
    // The element type has to be registered by now. The KindOf specialization for Event must also
    // stay above this point, since C++ wants it declared before its first use.
    const Type* elements[] = {types.event};
    Vantor::VM::Detail::InstantiateTemplateContainer<Vantor::VM::DynamicArray<Event>>(
        environment, "Array", Vantor::VM::Detail::ViewOf(elements));
  }
  // Four zero bytes read as 0 and as 0.0 alike, so the zero default is valid whichever type the
  // value is taken for.
  types.integral = Describe(ValueType<DSP::Integral32>(registry, nameSpace, "Integral"),
                            "A 32-bit value, an Int32 or a Float32 by what it holds (a network variable's value).");
  {
    const Type* elements[] = {types.integral};
    types.integralArray = Vantor::VM::Detail::InstantiateTemplateContainer<Vantor::VM::DynamicArray<DSP::Integral32>>(
        environment, "Array", Vantor::VM::Detail::ViewOf(elements));
  }

  {
    Vantor::Array<Member> members;
    // The offset comes from the class, not from a live object, because the null component may be
    // absent, as the test below allows.
    members.Append(Field(registry, "id", key32, Nodal::Component::KeyOffset()));
    types.component = Describe(registry.RegisterObjectType(Nodal::Component::kObjectType, nameSpace, "Component", false,
                                                           false, nullptr, {}, std::move(members)),
                               "A part of a module, known by its id.");
    if (Nodal::Component* null = Vantor::Detail::NullInstance<Nodal::Component>::instance)
      registry.StoreNullObject(types.component->id, *null);
  }
  // Placed after the stream, event, integral and component types, so that types already carries
  // them.
  BindParameterTypes(environment, nameSpace, types);

  const Type* table = Describe(registry.RegisterObjectType(DSP::Table::kObjectType, nameSpace, "Table", true, false,
                                                           &Vantor::VM::Detail::Ctr<DSP::Table, true>::Create, {}, {}),
                               "Levels from 0 to 1 at positions (breakpoints), each held up to the next.");
  Constructor<&CopyTable>(registry, Vantor::VM::Detail::kGlobalNamespace, "opCreate", table,
                          {"table", "A copy of table."});
  Method<&SetLength>(registry, nameSpace, "SetLength",
                     {"length", "Moves the table's end to length (at least 1), keeping the last level there."});
  Method<&GetLength>(registry, nameSpace, "GetLength", {"", "The position of the table's end."});
  Method<&Clear>(registry, nameSpace, "Clear", {"", "Leaves only the breakpoints at 0 and at the end, both level 0."});
  Method<&ClearRange>(registry, nameSpace, "ClearRange",
                      {"start, count", "Removes the breakpoints from start up to start + count; 0 and the end stay."});
  Method<&SetValue>(registry, nameSpace, "SetValue",
                    {"position, level", "Holds level (0 to 1) from position on: a breakpoint there."});
  // These three hooks work together: threadSafeCopy calls encode to write the table to bytes and
  // decode to read them into a new one, so it may not be set without the other two.
  Type& tableType = const_cast<Type&>(*table);
  tableType.encode = &EncodeTable;
  tableType.decode = &DecodeTable;
  tableType.threadSafeCopy = &Vantor::VM::Detail::BinaryContextCopy;
  // The reader gets a namespace named after the table, so scripts write it as
  // Nodal::Table::Reader.
  const Key32 tableSpace = environment.RegisterNamespace(CString("Nodal::Table"));
  const Type* reader =
      Describe(registry.RegisterObjectType(TableReader::kObjectType, tableSpace, "Reader", true, true,
                                           &Vantor::VM::Detail::Ctr<TableReader, true>::Create, {}, {}),
               "A snapshot of a table that answers its level at a position; later edits of the table do not reach it.");
  Constructor<&CreateReader>(registry, Vantor::VM::Detail::kGlobalNamespace, "opCreate", reader,
                             {"table, loop", "A reader of table as it is now; loop not 0 wraps positions at its end."});
  Method<&Read>(registry, tableSpace, "Read",
                {"position, level", "Writes the level at position into level; 1 when it differs from the last one."});
  return types;
}

void Bind(Domain domain, Vantor::VM::TBindings& environment) {
  const double start = Vantor::Debug::Detail::GetHighResTime();
  // Prints from its destructor, so the time is logged on both ways out of Bind, the early return
  // for processors included.
  struct TimingLine {
    double start;
    ~TimingLine() {
      const double seconds = Vantor::Debug::Detail::GetHighResTime() - start;
      Vantor::Debug::Detail::Print(Vantor::VM::log, Vantor::Debug::kLogTrace, CStringView("Bind Nodal"),
                                   Vantor::ToCString(static_cast<float>(seconds), 3));
    }
  } line{start};
  const Key32 nameSpace = environment.RegisterNamespace(CString("Nodal"));
  const CommonTypes common = BindCommon(domain, environment, nameSpace);
  // Tested as a bit, so a domain value that has it set along with others also ends here and gets
  // none of the network, parameter set or sample names.
  if (domain & kDomainProcessor) {
    BindProcessor(environment, nameSpace, common.event);
    return;
  }
  // Comes first of the remaining steps because it registers Network, which CreateEventListener
  // takes as an argument.
  BindNetworks(environment, nameSpace, common);
  BindParameterSets(environment, nameSpace);
  BindEventListener(environment, nameSpace, common);
  BindParameterFactories(environment);
  BindSamples(environment, nameSpace);
}

}  // namespace NodalVM

namespace Vantor::VM::Detail {

// type must have its encode, decode and factory hooks set, as they are called without a test. The
// copy is built from the encoded bytes alone, so it carries over what the encoder writes and
// nothing else.
Object* BinaryContextCopy(Context& target, Object& object, const Type& type) {
  Array<unsigned char> bytes;
  Data::Encoder encoder(bytes);
  type.encode(type, object, encoder);
  Reference<Object> fresh = type.factory(target, type);
  // Set before decoding, so the object already belongs to the target context when the decoder
  // fills it.
  fresh->SetOwner(target.GetId());
  Data::Decoder decoder(bytes.GetView());
  Reference<Object> copy = type.decode(target, type, *fresh, decoder);
  Object* result = copy.Get();
  // A decoder may answer no object; the fresh one is then let go as the references leave scope.
  if (!result) return nullptr;
  // Copies are handed out uncounted, as every type's copy hook hands them:
  // the count held here goes back without freeing the object.
  result->Retain();
  // For a table both references hold the same object. With the extra count above it, the
  // references held here go from 3 to 2 to 1, so letting go of both does not free it.
  copy = Reference<Object>();
  fresh = Reference<Object>();
  // Marked as a stack object, the result survives the release that takes its count to zero. The
  // allocator is read beforehand and put back afterwards, so that a later owner's last release
  // frees the object in the normal way.
  Vantor::Detail::Allocator& allocator = *result->GetAllocator();
  result->SetOnStack();
  result->Release();
  result->SetOnHeap(allocator);
  return result;
}

}  // namespace Vantor::VM::Detail
