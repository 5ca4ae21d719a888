#include "framework/script/String.h"

namespace Vantor::VM {

void String::SetText(WStringView text) {
  mText = text;
  mKey = Key32(text);
}

}  // namespace Vantor::VM
