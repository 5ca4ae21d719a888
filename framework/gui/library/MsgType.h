#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/NullInstance.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Object.h"

#include <cstddef>
#include <tuple>
#include <type_traits>

namespace Vantor::GLX {

namespace Detail {

/// How a typed message keeps an argument of type T and copies it into its
/// bag. Values are kept as they are and boxed in the bag.
template <class T>
struct MsgArgument {
  using Parameter = T;
  using Member = T;
  /// What a typed view of an untyped message reads out of its bag.
  using Local = T;

  static Member Keep(Parameter value) { return value; }
  static Parameter Pass(const Member& member) { return member; }
  static const T& Read(const Member& member) { return member; }
  static void Copy(Msg& msg, Key32 key, const Member& member) { Data::Detail::Setter<T>::Set(msg, key, member); }
  static void Adopt(Member&) noexcept {}

  static bool Find(Msg& msg, Key32 key, Local& local) {
    const auto* box = Data::Detail::Setter<T>::Find(msg, Data::Detail::Setter<T>::AddressOf(key));
    if (box) local = box->GetValue();
    return box != nullptr;
  }
  static Parameter PassLocal(Local& local) { return local; }
  static void WriteBack(Msg&, Key32, const Local&) {}
};

/// Objects are kept by pointer; the bag holds a reference filed under the
/// object's class.
template <class T>
  requires std::is_base_of_v<Vantor::Object, T>
struct MsgArgument<T&> {
  using Parameter = T&;
  using Member = T*;
  using Local = T*;

  static Member Keep(Parameter object) { return &object; }
  static Parameter Pass(const Member& member) { return *member; }
  static T& Read(const Member& member) { return *member; }
  static void Copy(Msg& msg, Key32 key, const Member& member) { Data::Detail::Setter<T>::Set(msg, key, *member); }
  static void Adopt(Member&) noexcept {}

  static bool Find(Msg& msg, Key32 key, Local& local) {
    local = Data::Detail::Setter<T>::Get(msg, key);
    return local != nullptr;
  }
  static Parameter PassLocal(Local& local) { return *local; }
  static void WriteBack(Msg&, Key32, const Local&) {}
};

/// An answer: typed handlers write through to the emitter's variable, the
/// bag holds the variable's value at construction.
template <>
struct MsgArgument<bool&> {
  struct Member {
    bool* target;
    /// A clone's own answer, so a deferred delivery never writes into the
    /// emitter's long-gone variable.
    bool kept;
  };
  using Parameter = bool&;
  using Local = bool;

  static Member Keep(Parameter answer) { return {&answer, answer}; }
  static Parameter Pass(const Member& member) { return *member.target; }
  static bool& Read(const Member& member) { return *member.target; }
  static void Copy(Msg& msg, Key32 key, const Member& member) {
    Data::Detail::Setter<bool>::Set(msg, key, *member.target);
  }
  static void Adopt(Member& member) noexcept {
    member.kept = *member.target;
    member.target = &member.kept;
  }

  static bool Find(Msg& msg, Key32 key, Local& local) { return MsgArgument<bool>::Find(msg, key, local); }
  static Parameter PassLocal(Local& local) { return local; }
  static void WriteBack(Msg& msg, Key32 key, const Local& local) { Data::Detail::Setter<bool>::Set(msg, key, local); }
};

}  // namespace Detail

/// One argument of a typed message: its type (a value, an object reference
/// or the answer bool&) and the key of its copy in the message's bag.
template <class T, unsigned int kKeyValue>
struct MsgArg : Detail::MsgArgument<T> {
  static constexpr Key32 kKey{kKeyValue};
};

/// A message with a fixed id and up to three typed arguments. Emitters pass
/// plain arguments; typed handlers (SetDelegate below) read them as members
/// and write an answer through to the emitter; untyped handlers see the
/// copies in the bag, made in argument order, and a change there is never
/// copied back to the emitter. Self is the derived class, which declares
/// the class record and names the arguments. Main thread only.
template <class Self, unsigned int kIDValue, class... Arguments>
class MsgType : public Msg {
  static_assert(sizeof...(Arguments) <= 3, "a typed message carries at most three arguments");

 public:
  static constexpr Key32 kID{kIDValue};
  /// The bag keys, in argument order.
  static constexpr Key32 kKeys[sizeof...(Arguments) + 1] = {Arguments::kKey..., Key32()};

  explicit MsgType(typename Arguments::Parameter... arguments) : Msg(kID), mMembers(Arguments::Keep(arguments)...) {
    std::apply([this](const auto&... members) { (Arguments::Copy(*this, Arguments::kKey, members), ...); }, mMembers);
  }
  MsgType(const MsgType&) = delete;
  MsgType& operator=(const MsgType&) = delete;

  /// Emits the message from source; true when an object other than the null
  /// object took it.
  static bool Emit(GLX::Object& source, typename Arguments::Parameter... arguments) {
    Self msg(arguments...);
    return &source.Emit(msg) != Vantor::Detail::NullInstance<GLX::Object>::instance;
  }

  /// A heap copy rebuilt from the members: what a handler changed in the bag
  /// is not carried over. Its answer is its own, starting at the current one.
  Reference<Msg> Clone() const override {
    Reference<Self> copy = std::apply(
        [](const auto&... members) { return Reference<Self>(new (Vantor::Heap{}) Self(Arguments::Pass(members)...)); },
        mMembers);
    std::apply([](auto&... members) { (Arguments::Adopt(members), ...); }, copy->mMembers);
    return copy;
  }

  /// Calls handler with msg typed: msg itself when it is one, else a typed
  /// copy of its bag whose answers go back into the bag. False, without a
  /// call, when the bag lacks one of the arguments.
  template <class Handler>
  static bool Dispatch(GLX::Object& source, Msg& msg, const Handler& handler) {
    static_assert(std::is_same_v<typename Self::ObjectClassOwner, Self>, "a typed message declares its class record");
    if (msg.IsA<Self>()) return handler(source, static_cast<Self&>(msg));
    std::tuple<typename Arguments::Local...> locals;
    const bool complete =
        std::apply([&msg](auto&... found) { return (Arguments::Find(msg, Arguments::kKey, found) && ...); }, locals);
    if (!complete) return false;
    const bool handled = std::apply(
        [&](auto&... found) {
          Self typed{Arguments::PassLocal(found)...};
          return handler(source, typed);
        },
        locals);
    std::apply([&msg](const auto&... found) { (Arguments::WriteBack(msg, Arguments::kKey, found), ...); }, locals);
    return handled;
  }

 protected:
  /// Argument i as the handler sees it: a value, the object, or the answer
  /// to write.
  template <std::size_t kIndex>
  decltype(auto) Get() const {
    using Argument = std::tuple_element_t<kIndex, std::tuple<Arguments...>>;
    return Argument::Read(std::get<kIndex>(mMembers));
  }

 private:
  std::tuple<typename Arguments::Member...> mMembers;
};

/// One step of an edit gesture: its stage and the index of what is edited.
class TransactionMsg final
    : public MsgType<TransactionMsg, MsgID::kTransaction.GetValue(), MsgArg<Transaction, Property::kStage.GetValue()>,
                     MsgArg<unsigned int, Property::kIndex.GetValue()>> {
  VANTOR_OBJECT_CLASS(TransactionMsg, Msg, "GLX::TransactionMsg")
 public:
  using MsgType::MsgType;
  Transaction GetStage() const { return Get<0>(); }
  unsigned int GetIndex() const { return Get<1>(); }
};

/// Stores handler on object as its delegate under the message type's id; it
/// is called only for messages of that id, typed (MsgType::Dispatch). An
/// empty handler removes the delegate instead. Returns object.
template <class M>
Object& SetDelegate(Object& object, const FnOfType<bool(Object& source, M& msg)>& handler) {
  if (!handler) {
    object.ClearDelegate(M::kID);
    return object;
  }
  object.SetDelegate(M::kID, [handler](Object& source, Msg& msg) {
    return msg.GetID() == M::kID && M::Dispatch(source, msg, handler);
  });
  return object;
}

}  // namespace Vantor::GLX
