#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/gui/library/MessageProperties.h"
#include "instrument/ui/FileBrowserPrivate.h"

// Drops on the browser: a list of paths, from a folder list's drag or from
// the desktop, opens its first path; a folder path is accepted while it is
// dragged over.

namespace Plexa {

namespace {

using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
using Payload = Vantor::ObjectOf<Vantor::Tuple<Vantor::Key32, Vantor::Reference<Vantor::Object>>>;

}  // namespace

const Vantor::Array<Vantor::WString>* FileBrowser::Private::DraggedPaths(Vantor::GLX::Msg& msg) {
  Vantor::GLX::Object* dragged = Vantor::GLX::IsDragDrop(msg, msg.GetID());
  if (!dragged) return nullptr;
  const Payload* payload = Vantor::Data::Detail::Setter<Payload>::Get(*dragged, Vantor::Key32());
  if (!payload) return nullptr;
  const Vantor::Object* object = payload->GetValue().Get<1>().Get();
  // The pair names its type: an object of another type there is no payload.
  if (!object->IsA<Paths>() || payload->GetValue().Get<0>().GetValue() != Vantor::RunTimeTypeIndex<Paths>::value)
    return nullptr;
  return &static_cast<const Paths*>(object)->GetValue();
}

bool FileBrowser::Private::AcceptsDrag(Vantor::GLX::Msg& msg) {
  const Vantor::Array<Vantor::WString>* paths = DraggedPaths(msg);
  return paths && !paths->Empty() && !(*paths)[0].Empty() && (*paths)[0].GetLast() == kStroke;
}

bool FileBrowser::Private::OpenDropped(FileBrowser& browser, Vantor::GLX::Msg& msg) {
  const Vantor::Array<Vantor::WString>* paths = DraggedPaths(msg);
  if (!paths) return false;
  // An empty list names nothing to open, but it was meant for the browser.
  if (!paths->Empty()) browser.Open((*paths)[0], false);
  return true;
}

}  // namespace Plexa
