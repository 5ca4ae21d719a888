#include "framework/script/bindings/GLXVMEvents.h"

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/core/ObjectOf.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/tree/NullInstances.h"
#include "framework/script/Circular.h"
#include "framework/script/Context.h"
#include "framework/script/FnObject.h"
#include "framework/script/Stack.h"
#include "framework/script/String.h"
#include "framework/script/binder/Bind.h"
#include "framework/system/KeyCode.h"
#include "framework/script/bindings/GLXVMObject.h"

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
using VM::Detail::Type;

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

void TranslatePlain(GLX::Msg& msg) {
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

void TranslateClick(GLX::Msg& msg) {
  Copy(msg, Event::kRightKey, AsUInt8(Setter<bool>::Get(msg, Event::kRightKey, false)));
  Copy(msg, Event::kDoubleKey, AsUInt8(Setter<bool>::Get(msg, Event::kDoubleKey, false)));
}

void TranslateKeyPress(GLX::Msg& msg) {
  // The whole code: function keys must not alias letters.
  Copy(msg, Event::kKeyCodeKey, static_cast<int>(Setter<System::KeyCode>::Get(msg, Event::kKeyCodeKey, {})));
  Copy(msg, Event::kRepeatKey, AsUInt8(Setter<bool>::Get(msg, Event::kRepeatKey, false)));
  const auto modifiers = Setter<Flags<std::uint8_t>>::Get(msg, Event::kModifiersKey, Flags<std::uint8_t>());
  Copy(msg, Event::kModifiersKey, static_cast<unsigned char>(modifiers.GetBits()));
}

void TranslateCharacter(GLX::Msg& msg) {
  const wchar_t character = Setter<wchar_t>::Get(msg, Event::kCharacterKey, 0);
  Copy(msg, Event::kCharacterKey, static_cast<int>(character));
  const wchar_t text[2] = {character, 0};
  Reference<Vantor::Object> string(new (Heap{}) VM::String(WStringView(text)));
  msg.OnStoreObject(Address::Of<VM::String>(Event::kCharacterKey), string);
}

void TranslateTransaction(GLX::Msg& msg) {
  const auto phase = Setter<GLX::Transaction>::Get(msg, Event::kPhaseKey, GLX::Transaction{});
  Copy(msg, Event::kPhaseKey, static_cast<unsigned char>(phase));
}

void TranslateListRequest(GLX::Msg& msg) {
  Copy(msg, Event::kIndexKey, static_cast<int>(Setter<unsigned int>::Get(msg, Event::kIndexKey, 0u)));
  Copy(msg, Event::kSelectedKey, AsUInt8(Setter<bool>::Get(msg, Event::kSelectedKey, false)));
}

/// The script's UInt8 under key, fallback when it stored none.
unsigned char Answer(GLX::Msg& msg, Key32 key, unsigned char fallback) {
  return Setter<unsigned char>::Get(msg, key, fallback);
}

void WriteBack(GLX::Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == Event::kClick)
    Copy(msg, Event::kCaptureKey, static_cast<GLX::Core::Return>(Answer(msg, Event::kCaptureKey, 2)));
  else if (id == Event::kDragOver)
    Copy(msg, Event::kAcceptKey, Answer(msg, Event::kAcceptKey, 1) != 0);
  else if (id == Event::kListRequest)
    Copy(msg, Event::kAllowKey, Answer(msg, Event::kAllowKey, 1) != 0);
}

/// What a handler entry binds: the registering context (weakly), the
/// object it is set on and the script function.
struct Bound {
  Reference<ContextLink> context;
  GLX::Object* holder;
  Reference<FnObject> fn;
  bool withArguments;

  bool operator()(GLX::Object& source, GLX::Msg& msg) const {
    Translate(msg);
    Context* running = context->Get();
    if (!running) return false;
    VM::Detail::ValueStack& stack = running->GetStack();
    if (stack.GetSize() + kCallRoom > stack.GetCapacity()) return false;
    const Reference<FnObject> held(fn);
    if (!withArguments) {
      held->Call(*running);
      return true;
    }
    source.RetainSingleThread();
    VM::Detail::Push(stack, static_cast<Vantor::Object*>(&source));
    msg.RetainSingleThread();
    VM::Detail::Push(stack, static_cast<Vantor::Object*>(&msg));
    const unsigned int before = stack.GetSize();
    held->Call(*running);
    if (stack.GetSize() < before - 2 * sizeof(Vantor::Object*) + 1) return false;
    const unsigned char handled = VM::Detail::Pop<unsigned char>(stack);
    WriteBack(msg);
    return handled != 0;
  }
};

bool IsNull(const GLX::Object& object) noexcept {
  return &object == Vantor::Detail::NullInstance<GLX::Object>::instance;
}

void Install(Context& context, GLX::Object& object, Key32 key, FnObject& fn, bool withArguments) {
  RetrieveCallbacks(object, context);
  object.SetHandler(key, GLX::Object::Delegate(Bound{Reference<ContextLink>(new (Heap{}) ContextLink(context)),
                                                     &object, Reference<FnObject>(&fn), withArguments}));
}

void SetHandler(const ExternalFunction&, Context& context, GLX::Object& object, Key32 key, HandlerFn& fn) {
  Install(context, object, key, fn.Get(), true);
}

void SetBareHandler(const ExternalFunction&, Context& context, GLX::Object& object, Key32 key, BareFn& fn) {
  Install(context, object, key, fn.Get(), false);
}

void ClearEventHandler(GLX::Object& object, Key32 key) {
  if (!IsNull(object)) object.ClearHandler(key);
}

template <auto F>
void Method(Bindings& registry, CStringView name) {
  const VM::Detail::NativeEntry& entry = VM::Detail::NativeOf<F>::kEntry;
  const VM::Detail::Signature signature = entry.signature(registry);
  const Key32 nameSpace = VM::Detail::gArgumentsBuffer[0].type->nameSpace;
  const ExternalFunction& function =
      registry.RegisterFunction(entry.fast != nullptr, entry.GetBinder(), nameSpace, name, ExternalFunction::Standard,
                                signature.result, signature.GetParameters(), {}, {});
  const_cast<ExternalFunction&>(function).flags |= ExternalFunction::kMethod;
}

}  // namespace

void Translate(GLX::Msg& msg) {
  const Key32 id = msg.GetID();
  if (id == Event::kClick) return TranslateClick(msg);
  if (id == Event::kKeyPress) return TranslateKeyPress(msg);
  if (id == Event::kCharacter) return TranslateCharacter(msg);
  if (id == Event::kTransaction) return TranslateTransaction(msg);
  if (id == Event::kListRequest) return TranslateListRequest(msg);
  if (id == Event::kDropExternal || id == Event::kDragOver || id == Event::kDragDrop || id == Event::kDragEnter ||
      id == Event::kDragLeave)
    return;
  TranslatePlain(msg);
}

void BindEvents(VM::TBindings& environment, Key32 nameSpace) {
  Bindings& registry = environment;
  struct Named {
    const char* name;
    unsigned char value;
  };
  for (const Named& constant : {Named{"kTransactionBegin", kTransactionBegin},
                                Named{"kTransactionPerform", kTransactionPerform},
                                Named{"kTransactionEnd", kTransactionEnd},
                                Named{"kTransactionCancel", kTransactionCancel}}) {
    const unsigned char value[] = {constant.value};
    environment.RegisterConstValue(registry.GetUInt8(), nameSpace, constant.name, VM::Detail::ViewOf(value));
  }
  const Type* object = registry.GetTypeByRTTID(GLX::Object::kObjectType.GetTypeIndex());
  const Type* dynamic = registry.GetTypeByRTTID(Data::Dynamic::kObjectType.GetTypeIndex());
  const Type* const handler[] = {registry.GetUInt8(), object, dynamic};
  environment.InstantiateTemplateType({VM::kGlobal, Key32("Fn")}, {handler, 3});
  const Type* const bare[] = {registry.GetVoid()};
  environment.InstantiateTemplateType({VM::kGlobal, Key32("Fn")}, {bare, 1});
  Method<&SetHandler>(registry, "opSet");
  Method<&SetBareHandler>(registry, "opSet");
  Method<&ClearEventHandler>(registry, "ClearEventHandler");
}

}  // namespace Vantor::GLXVM
