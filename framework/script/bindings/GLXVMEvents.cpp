#include "framework/script/bindings/GLXVMEvents.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/script/Circular.h"
#include "framework/script/Context.h"
#include "framework/script/FnObject.h"
#include "framework/script/Stack.h"
#include "framework/script/String.h"
#include "framework/script/binder/Bind.h"
#include "framework/script/binder/DynamicArray.h"
#include "framework/script/bindings/GLXVMLibrary.h"
#include "framework/script/bindings/GLXVMObject.h"
#include "framework/script/bindings/GLXVMWidgets.h"
#include "framework/system/KeyCode.h"

#include <cstring>

#include <optional>

// Script handlers of toolkit messages: the handler entry the toolkit's
// emission consults, the script copies of each message kind's fields and
// the answers copied back after a handler with arguments.

namespace Vantor::GLXVM {

namespace {

using Data::Detail::Setter;
using VM::Context;
using VM::Detail::Bindings;
using VM::Detail::ExternalFunction;
using VM::Detail::FnObject;
using VM::Detail::TemplateOf;

using HandlerFn = TemplateOf<FnObject, Key32::kEmpty, 216757045u>;
using BareFn = TemplateOf<FnObject, Key32::kEmpty, 361523819u>;

/// Room a handler call needs above the stack's top: two objects, the
/// result and a native's room.
constexpr unsigned int kCallRoom = 3 * sizeof(Vantor::Object*) + VM::Context::kNativeRoom;

/// A context held weakly: it forgets the context when that ends.
class ContextLink final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(ContextLink, Vantor::Object, "GLXVM::ContextLink")
 public:
  explicit ContextLink(Context& context) : mContext(&context) { mTracking.emplace(context, *this); }
  Context* Get() const noexcept { return mContext; }
  bool OnReleaseData(void*) override {
    mContext = nullptr;
    return true;
  }

 private:
  Context* mContext;
  std::optional<VM::Detail::Circular> mTracking;
};

template <class T>
void Copy(GLX::Msg& msg, Key32 key, const T& value) {
  Setter<T>::Set(msg, key, value);
}

unsigned char AsUInt8(bool value) noexcept { return value ? 1 : 0; }

/// The script's UInt8 under key, fallback when it stored none.
unsigned char Answer(GLX::Msg& msg, Key32 key, unsigned char fallback) {
  return Setter<unsigned char>::Get(msg, key, fallback);
}

// The message kinds: each makes the script copies of its fields
// (Translate) and, where the emitter reads an answer, copies the script's
// answer back after a handler with arguments (WriteBack).

/// Any other id: every unsigned property also as Int32, every boolean as UInt8.
struct PlainMsg {
  static void Translate(GLX::Msg& msg, Context*, const VM::Detail::Type*) {
    // Copied first: storing copies moves the entries.
    Array<Address> addresses;
    for (unsigned int i = 0; i < msg.GetEntries().GetSize(); ++i) addresses.Append(msg.GetEntries()[i].key);
    for (const Address& address : addresses)
      if (address.GetTypeIndex() == RunTimeTypeIndex<ObjectOf<unsigned int>>::value)
        Copy(msg, address.GetKey(), static_cast<int>(Setter<unsigned int>::Get(msg, address.GetKey(), 0u)));
    for (const Address& address : addresses)
      if (address.GetTypeIndex() == RunTimeTypeIndex<ObjectOf<bool>>::value)
        Copy(msg, address.GetKey(), AsUInt8(Setter<bool>::Get(msg, address.GetKey(), false)));
  }
  static void WriteBack(GLX::Msg&) {}
};

struct ClickMsg {
  static void Translate(GLX::Msg& msg, Context*, const VM::Detail::Type*) {
    Copy(msg, Event::kRightKey, AsUInt8(Setter<bool>::Get(msg, Event::kRightKey, false)));
    Copy(msg, Event::kDoubleKey, AsUInt8(Setter<bool>::Get(msg, Event::kDoubleKey, false)));
  }
  /// The capture mode OnMouseClick answers: for dragging unless the script chose.
  static void WriteBack(GLX::Msg& msg) {
    Copy(msg, Event::kCaptureKey, static_cast<GLX::Core::Return>(Answer(msg, Event::kCaptureKey, 2)));
  }
};

using Paths = ObjectOf<Array<WString>>;
using Strings = VM::DynamicArray<VM::String>;

/// A dropped list of paths also as an Array<String>, made in the context
/// of the handler being delivered.
struct DropMsg {
  static void Translate(GLX::Msg& msg, Context* context, const VM::Detail::Type* strings) {
    Vantor::Object* data = Setter<Vantor::Object>::Get(msg, Event::kDataKey);
    if (!data || !data->IsA<Paths>() || !context || !strings) return;
    const Array<WString>& paths = static_cast<Paths&>(*data).GetValue();
    Strings& array = Strings::CreateWithSize(*context, *strings, paths.GetSize());
    Reference<Vantor::Object> made(&array);
    for (unsigned int i = 0; i < paths.GetSize(); ++i)
      array.Set(i, *Reference<VM::String>(new (Heap{}) VM::String(paths[i].GetView())));
    msg.OnStoreObject(Address(strings->id, Event::kDataKey), made);
  }
  static void WriteBack(GLX::Msg&) {}
};

/// The dragged object (made empty when the message has none) and its
/// payload under the data key, with each drag handler's script form.
struct DragMsg {
  static void Translate(GLX::Msg& msg, Context* context, const VM::Detail::Type*) {
    GLX::Object* dragged = Setter<GLX::Object>::Get(msg, Event::kDraggedKey);
    if (!dragged) {
      Reference<GLX::Object> made(new (Heap{}) GLX::Object);
      Setter<GLX::Object>::Set(msg, Event::kDraggedKey, *made);
      return;
    }
    using DragData = GLX::Detail::DragData;
    DragData* data = Setter<DragData>::Get(*dragged, Key32());
    if (!data || !data->GetValue().Get<1>().Get()) return;
    const Reference<Vantor::Object> payload = data->GetValue().Get<1>();
    Reference<Vantor::Object> stored(payload);
    msg.OnStoreObject(Address(data->GetValue().Get<0>().GetValue(), Event::kDataKey), stored);
    if (!context) return;
    for (const DragHandler* handler = DragHandler::GetFirst(); handler; handler = handler->GetNext()) {
      if (!handler->GetToScript().IsSet()) continue;
      for (const ObjectClass* type = &payload->GetClass(); type; type = type->GetParent())
        if (type->GetTypeIndex() == handler->GetNativeType()) {
          handler->GetToScript()(*context, Event::kDataKey, *payload, msg);
          break;
        }
    }
  }
  static void WriteBack(GLX::Msg&) {}
};

/// A drag over also copies back whether the script accepts the drop.
struct DragOverMsg : DragMsg {
  static void WriteBack(GLX::Msg& msg) { Copy(msg, Event::kAcceptKey, Answer(msg, Event::kAcceptKey, 1) != 0); }
};

struct KeyPressMsg {
  static void Translate(GLX::Msg& msg, Context*, const VM::Detail::Type*) {
    // The whole code: function keys must not alias letters.
    Copy(msg, Event::kKeyCodeKey, static_cast<int>(Setter<System::KeyCode>::Get(msg, Event::kKeyCodeKey, {})));
    Copy(msg, Event::kRepeatKey, AsUInt8(Setter<bool>::Get(msg, Event::kRepeatKey, false)));
    const auto modifiers = Setter<Flags<std::uint8_t>>::Get(msg, Event::kModifiersKey, Flags<std::uint8_t>());
    Copy(msg, Event::kModifiersKey, static_cast<unsigned char>(modifiers.GetBits()));
  }
  static void WriteBack(GLX::Msg&) {}
};

struct CharacterMsg {
  static void Translate(GLX::Msg& msg, Context*, const VM::Detail::Type*) {
    const wchar_t character = Setter<wchar_t>::Get(msg, Event::kCharacterKey, 0);
    Copy(msg, Event::kCharacterKey, static_cast<int>(character));
    const wchar_t text[2] = {character, 0};
    Reference<Vantor::Object> string(new (Heap{}) VM::String(WStringView(text)));
    msg.OnStoreObject(Address::Of<VM::String>(Event::kCharacterKey), string);
  }
  static void WriteBack(GLX::Msg&) {}
};

/// The phase as UInt8; the index stays native.
struct TransactionMsg {
  static void Translate(GLX::Msg& msg, Context*, const VM::Detail::Type*) {
    const auto phase = Setter<GLX::Transaction>::Get(msg, Event::kPhaseKey, GLX::Transaction{});
    Copy(msg, Event::kPhaseKey, static_cast<unsigned char>(phase));
  }
  static void WriteBack(GLX::Msg&) {}
};

struct ListRequestMsg {
  static void Translate(GLX::Msg& msg, Context*, const VM::Detail::Type*) {
    Copy(msg, Event::kIndexKey, static_cast<int>(Setter<unsigned int>::Get(msg, Event::kIndexKey, 0u)));
    Copy(msg, Event::kSelectedKey, AsUInt8(Setter<bool>::Get(msg, Event::kSelectedKey, false)));
  }
  /// Whether the list may change the selection: yes unless the script vetoed.
  static void WriteBack(GLX::Msg& msg) { Copy(msg, Event::kAllowKey, Answer(msg, Event::kAllowKey, 1) != 0); }
};

/// Translates on every delivery, then calls the script function in the
/// handler's context: without arguments it always takes the message; with
/// them it gets the source and the message, and its UInt8 says.
template <bool kWithArguments, class Kind>
bool Wrapper(const HandlerCall& call) {
  Kind::Translate(call.msg, call.context, call.strings);
  if (!call.context) return false;
  VM::Context& running = *call.context;
  VM::Detail::ValueStack& stack = running.GetStack();
  if (stack.GetSize() + kCallRoom > stack.GetCapacity()) return false;
  // The script may replace the handler, and so end its entry, while it runs.
  const Reference<FnObject> held(&call.fn);
  if constexpr (!kWithArguments) {
    held->Call(running);
    return true;
  } else {
    call.source.RetainSingleThread();
    VM::Detail::Push(stack, static_cast<Vantor::Object*>(&call.source));
    call.msg.RetainSingleThread();
    VM::Detail::Push(stack, static_cast<Vantor::Object*>(&call.msg));
    const unsigned int before = stack.GetSize();
    held->Call(running);
    if (stack.GetSize() < before - 2 * sizeof(Vantor::Object*) + 1) return false;
    const unsigned char handled = VM::Detail::Pop<unsigned char>(stack);
    Kind::WriteBack(call.msg);
    return handled != 0;
  }
}

template <class Kind>
constexpr Adapters kAdaptersOf{&Wrapper<false, Kind>, &Wrapper<true, Kind>};

/// The message ids with adapters of their own, in the order they are filed.
struct Entry {
  Key32 id;
  Adapters adapters;
};
constexpr Entry kAdapterEntries[] = {
    {Event::kClick, kAdaptersOf<ClickMsg>},
    {Event::kDropExternal, kAdaptersOf<DropMsg>},
    {Event::kDragOver, kAdaptersOf<DragOverMsg>},
    {Event::kDragDrop, kAdaptersOf<DragMsg>},
    {Event::kDragEnter, kAdaptersOf<DragMsg>},
    {Event::kDragLeave, kAdaptersOf<DragMsg>},
    {Event::kKeyPress, kAdaptersOf<KeyPressMsg>},
    {Event::kCharacter, kAdaptersOf<CharacterMsg>},
    {Event::kTransaction, kAdaptersOf<TransactionMsg>},
    {Event::kListRequest, kAdaptersOf<ListRequestMsg>},
};

/// What a handler entry binds: the adapter, the registering context
/// (weakly), the object it is set on and the script function.
struct Bound {
  Adapter adapter;
  Reference<ContextLink> context;
  GLX::Object* holder;
  Reference<FnObject> fn;
  /// Array<String> of the registering environment, for drops.
  const VM::Detail::Type* strings;

  bool operator()(GLX::Object& source, GLX::Msg& msg) const {
    return adapter(HandlerCall{source, msg, context->Get(), *holder, *fn, strings});
  }
};

template <class T>
T PayloadAt(const ExternalFunction& function, unsigned int at) noexcept {
  T value;
  std::memcpy(&value, function.payload.GetData() + at, sizeof(T));
  return value;
}

bool IsNull(const GLX::Object& object) noexcept {
  return &object == Vantor::Detail::NullInstance<GLX::Object>::instance;
}

/// The adapters the library files for key, else those of the plain message.
const Adapters& AdaptersOf(Key32 key) {
  const Library* library = Library::Get();
  const Adapters* found = library ? library->FindAdapters(key) : nullptr;
  return found ? *found : kAdaptersOf<PlainMsg>;
}

void Install(const ExternalFunction& function, Context& context, GLX::Object& object, Key32 key, FnObject& fn,
             bool withArguments) {
  const Adapters& adapters = AdaptersOf(key);
  RetrieveCallbacks(object, context);
  object.SetHandler(
      key, GLX::Object::Delegate(Bound{withArguments ? adapters.withArguments : adapters.bare,
                                       Reference<ContextLink>(new (Heap{}) ContextLink(context)), &object,
                                       Reference<FnObject>(&fn), PayloadAt<const VM::Detail::Type*>(function, 0)}));
}

void SetHandler(const ExternalFunction& function, Context& context, GLX::Object& object, Key32 key, HandlerFn& fn) {
  Install(function, context, object, key, fn.Get(), true);
}

void SetBareHandler(const ExternalFunction& function, Context& context, GLX::Object& object, Key32 key, BareFn& fn) {
  Install(function, context, object, key, fn.Get(), false);
}

/// A script function called with the object a desktop signal reports, in
/// its context while that lives.
class DesktopListener final : public Vantor::Object {
  VANTOR_OBJECT_CLASS(DesktopListener, Vantor::Object, "GLXVM::DesktopListener")
 public:
  DesktopListener(Context& context, FnObject& fn)
      : mContext(new (Heap{}) ContextLink(context)),
        mFn(&fn),
        mListener(Unconnected(), [this](GLX::Core::Object& object) { OnSignal(object); }) {
    Unconnected().Remove(mListener);
  }
  SignalListener<GLX::Core::Object&>& GetListener() noexcept { return mListener; }
  unsigned int GetCalls() const noexcept { return mCalls; }

 private:
  static Signal<GLX::Core::Object&>& Unconnected() {
    static Signal<GLX::Core::Object&> signal;
    return signal;
  }
  void OnSignal(GLX::Core::Object& object) {
    Context* running = mContext->Get();
    if (!running) return;
    VM::Detail::ValueStack& stack = running->GetStack();
    if (stack.GetSize() + kCallRoom > stack.GetCapacity()) return;
    const Reference<DesktopListener> self(this);
    const Reference<FnObject> held(mFn);
    object.RetainSingleThread();
    VM::Detail::Push(stack, static_cast<Vantor::Object*>(&object));
    ++mCalls;
    held->Call(*running);
  }

  Reference<ContextLink> mContext;
  Reference<FnObject> mFn;
  SignalListener<GLX::Core::Object&> mListener;
  unsigned int mCalls = 0;
};

using ListenerFn = TemplateOf<FnObject, Key32::kEmpty, 2422977950u>;

Reference<Vantor::Object> CreateListener(const ExternalFunction&, Context& context, Key32 kind, ListenerFn& fn) {
  Reference<DesktopListener> made(new (Heap{}) DesktopListener(context, fn.Get()));
  if (GLX::Core::desktop) {
    SignalListener<GLX::Core::Object&>& listener = made->GetListener();
    GLX::Core::Desktop& desktop = *GLX::Core::desktop;
    switch (kind.GetValue()) {
      case 221267493u:
        desktop.ConnectOnFocus(listener);
        break;
      case 2919619146u:
        desktop.ConnectOnMouseOver(listener);
        break;
      case 967766673u:
        desktop.ConnectOnDragStart(listener);
        break;
      case 1851292159u:
        desktop.ConnectOnDragOver(listener);
        break;
      case 2268647514u:
        desktop.ConnectOnDragEnd(listener);
        break;
      default:
        break;
    }
  }
  return Reference<Vantor::Object>(made.Get());
}

void ClearEventHandler(GLX::Object& object, Key32 key) {
  if (!IsNull(object)) object.ClearHandler(key);
}

template <auto F>
void Method(Bindings& registry, CStringView name, ArrayViewOfType<const unsigned char> payload,
            const VM::Detail::Description& description) {
  const VM::Detail::NativeEntry& entry = VM::Detail::NativeOf<F>::kEntry;
  const VM::Detail::Signature signature = entry.signature(registry);
  const ExternalFunction& function =
      registry.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), signature.GetReceiverNamespace(), name, ExternalFunction::Standard,
                                signature.result, signature.GetParameters(), {}, payload);
  const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
  VM::Detail::Describe(function, description);
}

}  // namespace

const Adapters& GetPlainAdapters() noexcept { return kAdaptersOf<PlainMsg>; }

void BindEvents(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  Library& library = Library::Aquire();
  for (const Entry& entry : kAdapterEntries) library.AddAdapters(entry.id, entry.adapters);
  struct Named {
    const char* name;
    unsigned char value;
    const char* description;
  };
  for (const Named& constant :
       {Named{"kTransactionBegin", kTransactionBegin, "A drag's or an edit's phase: it begins."},
        Named{"kTransactionPerform", kTransactionPerform, "A drag's or an edit's phase: it goes on."},
        Named{"kTransactionEnd", kTransactionEnd, "A drag's or an edit's phase: it ends."},
        Named{"kTransactionCancel", kTransactionCancel, "A drag's or an edit's phase: it is called off."}}) {
    const unsigned char value[] = {constant.value};
    VM::Detail::Describe(
        environment.RegisterConstValue(registry.GetUInt8(), nameSpace, constant.name, VM::Detail::ViewOf(value)),
        constant.description);
  }
  const VM::Detail::Type* object = registry.GetTypeByRTTID(GLX::Object::kObjectType.GetTypeIndex());
  const VM::Detail::Type* dynamic = registry.GetTypeByRTTID(Data::Dynamic::kObjectType.GetTypeIndex());
  const VM::Detail::Type* const handler[] = {registry.GetUInt8(), object, dynamic};
  environment.InstantiateTemplateType({VM::kGlobal, Key32("Fn")}, {handler, 3});
  const VM::Detail::Type* const bare[] = {registry.GetVoid()};
  environment.InstantiateTemplateType({VM::kGlobal, Key32("Fn")}, {bare, 1});
  const VM::Detail::Type* strings = registry.GetTypeByRTTID(RunTimeTypeIndex<Strings>::value);
  const ArrayViewOfType<const unsigned char> payload(reinterpret_cast<const unsigned char*>(&strings), sizeof(strings));
  Method<&SetHandler>(registry, "opSet", payload,
                      {"message, handler", "object[message] = handler: handler(object, data) answers the message."});
  Method<&SetBareHandler>(registry, "opSet", payload,
                          {"message, handler", "object[message] = handler: handler() answers the message."});
  Method<&ClearEventHandler>(registry, "ClearEventHandler", {}, {"message", "Removes the handler of message."});
  VM::Detail::Bind(registry, VM::Detail::NativeOf<&CreateListener>::kEntry, nameSpace, "CreateListener",
                   {"signal, function",
                    "Calls function with the object of each 'Focus', 'MouseOver', 'DragStart', 'DragOver' or "
                    "'DragEnd' of the desktop, while the answered object is held."});
}

}  // namespace Vantor::GLXVM
