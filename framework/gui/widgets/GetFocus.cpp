#include "framework/gui/widgets/GetFocus.h"

namespace Vantor::GLX {

unsigned int GetFocus(AbstractList& list) {
  AbstractList::Selection selection;
  list.OnGetSelection(selection);
  return selection.Empty() ? 0xFFFFFFFFu : selection[0].key;
}

}  // namespace Vantor::GLX
