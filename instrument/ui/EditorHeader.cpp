#include "instrument/ui/EditorHeader.h"

#include "framework/core/Dynamic.h"
#include "framework/core/NullInstance.h"
#include "instrument/engine/Transport.h"
#include "instrument/ui/EditorStyles.h"
#include "instrument/ui/TransportView.h"

// The header's children, oldest first: the left group; the separator and the
// transport view when the module has a transport; the right group, which
// starts with a separator. Each sits inline, near along x and fitting y.

namespace Plexa {

namespace {

using Vantor::GLX::Object;

void PlaceInline(Object& object, Vantor::GLX::Orientation x) {
  object.SetAlignment(Vantor::GLX::kPositioningInline, x, Vantor::GLX::kOrientationFit);
}

Vantor::Reference<Object> MakeGroup(Vantor::GLX::Orientation x) {
  Vantor::Reference<Object> group(*new (Vantor::Heap{}) Object());
  PlaceInline(*group, x);
  return group;
}

Object& AddSeparator(Object& parent) {
  Object& separator = *new (Vantor::Heap{}) Object();
  separator.SetStyle(Detail::GetHeaderSeparatorStyle());
  PlaceInline(separator, Vantor::GLX::kOrientationNear);
  separator.SetParent(parent);
  return separator;
}

}  // namespace

Editor::Header::Header(Editor& editor)
    : mLeft(MakeGroup(Vantor::GLX::kOrientationFit)), mRight(MakeGroup(Vantor::GLX::kOrientationNear)), mEditor(&editor) {
  editor.mHeader = this;
  PlaceInline(*this, Vantor::GLX::kOrientationNear);
  mLeft->SetParent(*this);
  AddTransport();
  AddSeparator(*mRight);
  mRight->SetParent(*this);
  SetParent(editor);
  // The oldest child is the first of the editor's vertical flow.
  SendBottom();
}

Editor::Header::~Header() {
  if (mEditor) mEditor->mHeader = Vantor::Detail::NullInstance<Vantor::GLX::Object>::instance;
}

void Editor::Header::AddTransport() {
  Engine::Transport* transport =
      Vantor::Data::Detail::Setter<Engine::Transport, true>::Get(mEditor->GetModule(), Vantor::Key32());
  if (!transport) return;
  AddSeparator(*this);
  const Vantor::Reference<TransportView> view = TransportView::Create(*transport);
  view->SetStyle(Detail::GetTransportStyle());
  PlaceInline(*view, Vantor::GLX::kOrientationNear);
  view->SetParent(*this);
}

}  // namespace Plexa
