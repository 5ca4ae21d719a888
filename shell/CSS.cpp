/*
 * Keeps one styler per type index and, to style an object, walks from this registry up through its
 * parents.
 */
#include "shell/CSS.h"

#include "framework/gui/tree/Log.h"
#include "framework/system/DebugPrint.h"

namespace ORV {

using namespace Vantor;

namespace {

constexpr char kNotStyled[] = "not styled!";

}  // namespace

CSS::~CSS() = default;

void CSS::InitaliseWithStyle(GLX::Object& object, const Reference<GLX::Style>& style) { object.SetStyle(*style); }

// Retrieve serves a new type and a known one alike, so registering again replaces the styler.
void CSS::SetStyler(unsigned int typeIndex, Styler styler) { mStylers.Retrieve(typeIndex) = std::move(styler); }

void CSS::Apply(unsigned int typeIndex, GLX::Object& object) const {
  for (const CSS* registry = this; registry; registry = registry->GetParent()) {
    if (const Styler* styler = registry->mStylers.SearchValue(typeIndex, nullptr)) {
      (*styler)(object);
      // The nearest styler wins; an ancestor's is not run on top.
      return;
    }
  }
  Debug::Detail::Print(GLX::log, Debug::kLogTrace, Debug::GetTypeName(object), kNotStyled);
}

}  // namespace ORV
