#include "framework/gui/library/Object.h"

#include "framework/gui/library/Library.h"

namespace Vantor::GLX {

Object::TokenList Object::st_tokens;

Object::Object() : Core::Object(mLayoutData) {
  RebuildLayout(mLayoutData.propagate != 0);
  ++Library::st_num_objects;
  st_tokens.Add(mToken);
}

Object::~Object() { --Library::st_num_objects; }

void Object::EnableMouse(bool first, bool second) noexcept {
  mMouseMode = static_cast<unsigned char>((mMouseMode & ~3u) | (first ? 1u : 0u) | (second ? 2u : 0u));
}

void Object::OnSetLayout(Vantor::Object&, LayoutFn&, LayoutFn&) {}

Core::Return Object::OnMouseOver(Core::MouseOver, unsigned char) { return st_mouseover[mMouseMode & 3u]; }

}  // namespace Vantor::GLX
