#include "framework/gui/library/MessageProperties.h"

#include "framework/core/Flags.h"
#include "framework/core/NullInstance.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"

namespace Vantor::GLX {

namespace {

// The readers take const messages; the bag's query hook is not const.
Msg& Bag(const Msg& msg) noexcept { return const_cast<Msg&>(msg); }

template <class T>
T Read(const Msg& msg, Key32 key, const T& fallback) {
  return Data::Detail::Setter<T>::Get(Bag(msg), key, fallback);
}

}  // namespace

void EnableCapture(Msg& msg, bool enable, bool relative) {
  const Core::Return answer = !enable ? Core::kMouseCaptureClick
                                      : (relative ? Core::kMouseCaptureIncremental : Core::kMouseCaptureDrag);
  Data::Detail::Setter<Core::Return>::Set(msg, Property::kCapture, answer);
}

void AllowEvent(Msg& msg, bool allow) { Data::Detail::Setter<bool>::Set(msg, Property::kAllow, allow); }

Msg* InheritsFrom(Msg& msg, Key32 id) {
  if (!msg.GetList()) return nullptr;
  for (Msg* outer = msg.GetNext(); outer; outer = outer->GetNext())
    if (outer->GetID() == id) return outer;
  return nullptr;
}

unsigned char IsClick(const Msg& msg) {
  if (msg.GetID() != MsgID::kMouseDown) return 0;
  const unsigned rmb = Read<bool>(msg, Property::kRmb, false) ? 1u : 0u;
  const unsigned dbl = Read<bool>(msg, Property::kDbl, false) ? 1u : 0u;
  return static_cast<unsigned char>(1u | rmb << 1 | dbl << 2);
}

const Point* IsDrag(const Msg& msg) {
  if (msg.GetID() != MsgID::kMouseDrag) return nullptr;
  const auto* box = Data::Detail::Setter<Point>::Find(Bag(msg), Data::Detail::Setter<Point>::AddressOf(Property::kDelta));
  return box ? &box->GetValue() : nullptr;
}

wchar_t IsCharacter(const Msg& msg) {
  return msg.GetID() == MsgID::kKeyCharacter ? Read<wchar_t>(msg, Property::kCharacter, 0) : 0;
}

System::KeyCode IsKey(const Msg& msg, Key32 id) {
  return msg.GetID() == id ? Read<System::KeyCode>(msg, Property::kKeycode, System::KeyCode{}) : System::KeyCode{};
}

Object* IsDragDrop(Msg& msg, Key32 id) {
  return msg.GetID() == id ? Data::Detail::Setter<Object>::Get(msg, Property::kDragSource) : nullptr;
}

Transaction IsTransaction(const Msg& msg) {
  return msg.GetID() == MsgID::kTransaction ? Read<Transaction>(msg, Property::kStage, kNoTransaction)
                                            : kNoTransaction;
}

unsigned int GetEventIndex(const Msg& msg, Key32 id) {
  return msg.GetID() == id ? Read<unsigned int>(msg, Property::kIndex, 0xFFFFFFFFu) : 0xFFFFFFFFu;
}

Object* GetEventItem(Msg& msg) { return Data::Detail::Setter<Object>::Get(msg, Property::kItem); }

namespace Detail {

bool EmitRequest(Vantor::Detail::WeakReference<Core::Object>& requester, Key32 id, Data::Dynamic&& properties) {
  Event request(id);
  request.Share(properties);
  static_cast<Object&>(*requester).Emit(request);
  const bool alive = requester.Get() != Vantor::Detail::NullInstance<Core::Object>::instance;
  return alive && Read<bool>(request, Property::kAllow, true);
}

}  // namespace Detail

}  // namespace Vantor::GLX
