#pragma once

#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/List.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/MessageKeys.h"

namespace Vantor::GLX {

class Msg;
class Object;
using MsgListPolicy = ListPolicy<false, true>;

/// A message: a property bag with an id, offered from a source object to it
/// and its ancestors (Object::Emit) or to one target (Object::Send). While it
/// is dispatched it is linked at the front of st_list, so the list runs from
/// the innermost dispatch outwards. Main thread only.
class Msg : public Data::Dynamic, public Item<Msg, MsgListPolicy, false> {
  VANTOR_OBJECT_CLASS(Msg, Data::Dynamic, "GLX::Msg")
 public:
  using List = Vantor::List<Msg, MsgListPolicy>;

  /// The messages being dispatched, innermost first.
  static List st_list;

  explicit Msg(Key32 id) : mID(id) {}
  /// The same id and properties; never listed, even when other is.
  Msg(const Msg& other) : Data::Dynamic(), Item(), mID(other.mID) { Data::Dynamic::operator=(other); }
  Msg& operator=(const Msg&) = delete;

  Key32 GetID() const noexcept { return mID; }
  /// A new copy, retained once for the caller.
  virtual Reference<Msg> Clone() const = 0;

  /// Lists msg at the front for the life of the scope; a message already
  /// listed (dispatched again inside its own dispatch) moves to the front.
  /// Holds msg, so a handler that drops the last other hold on it is safe.
  class Listing {
   public:
    explicit Listing(Msg& msg) noexcept;
    ~Listing();
    Listing(const Listing&) = delete;
    Listing& operator=(const Listing&) = delete;

   private:
    Reference<Msg> mMsg;
  };

 private:
  Key32 mID;
};

/// The concrete message. Its clones and the events built from property sets
/// share the property objects rather than copying them.
class Event final : public Msg {
  VANTOR_OBJECT_CLASS(Event, Msg, "GLX::Event")
 public:
  /// The null message has the empty key.
  Event() : Msg(MsgID::kNull) {}
  explicit Event(Key32 id) : Msg(id) {}
  Reference<Msg> Clone() const override;

  /// Stores a reference to every property object of properties.
  void Share(const Data::Dynamic& properties);

  /// A heap event with id and the property objects of properties, emitted
  /// from source; true when a handler took it.
  static bool Emit(GLX::Object& source, Key32 id, Data::Dynamic&& properties);
  /// The same event sent from source to target only.
  static bool Send(GLX::Object& source, GLX::Object& target, Key32 id, Data::Dynamic&& properties);
};

}  // namespace Vantor::GLX
