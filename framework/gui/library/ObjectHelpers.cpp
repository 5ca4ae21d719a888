#include "framework/gui/library/ObjectHelpers.h"

namespace Vantor::GLX {

using FlagSetter = Data::Detail::Setter<bool>;

void SetFlag(Object& object, Key32 key, bool value) {
  FlagSetter::Set(object, key, value);
  object.Realign();
}

bool GetFlag(const Object& object, Key32 key, bool absent) {
  // Reading goes through the bag's query hook, which is not const.
  return FlagSetter::Get(const_cast<Object&>(object), key, absent);
}

}  // namespace Vantor::GLX
