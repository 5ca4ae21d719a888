#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Object.h"

namespace Vantor::VM {

/// The script language's text: a shared, reference-counted wide string that
/// keeps the key of its characters beside them. Scripts compare Strings and
/// look them up by key alone, so every change of the text goes through
/// SetText, which computes the key anew. Native code stores Strings where a
/// script will read them (a module's "type", a parameter set's name).
class String : public Object {
  VANTOR_OBJECT_CLASS(String, Object, "Vantor::VM::String")
 public:
  /// Empty text, the empty key.
  String() = default;
  explicit String(WStringView text) { SetText(text); }

  /// Replaces the text; the key becomes the djb2 key of its characters.
  void SetText(WStringView text);

  const WString& GetText() const noexcept { return mText; }
  Key32 GetKey() const noexcept { return mKey; }

 private:
  WString mText;
  Key32 mKey;
};

}  // namespace Vantor::VM
