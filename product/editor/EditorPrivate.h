#pragma once

#include "framework/gui/library/Object.h"
#include "product/editor/Editor.h"
#include "product/engine/Engine.h"

namespace Kerf::Editor {

/// What the page's source files share.
struct Editor::Private {
  /// Shows object with its entry animation, or hides it with its exit.
  static void Appear(Vantor::GLX::Object& object, bool on);
  /// Gives object its parent and its place in the parent's flow.
  static void Place(Vantor::GLX::Object& object, Vantor::GLX::Object& parent, Vantor::GLX::Positioning positioning,
                    Vantor::GLX::Orientation x, Vantor::GLX::Orientation y);

  /// The focused slice, or null.
  static Sampler::Group* FocusOf(const Sampler::Selection& selection);

  // The steps of the construction, in order.
  static void BuildHeader(Editor& page);
  static void BuildSliceSection(Editor& page);
  static void BuildRows(Editor& page);
  static void BuildFooter(Editor& page);

  // The steps of OnUpdate that take more than a line.
  static void ShowSample(Editor& page);
  static void ShowMode(Editor& page);
  static void ShowTarget(Editor& page, Target target);
  static void ShowRange(Editor& page, Target target, const Engine::Slice& slice);
  static void ShowTempo(Editor& page);
  static void ShowSlicing(Editor& page);
  static void ShowRootKey(Editor& page, const Engine::Slice& slice);
};

}  // namespace Kerf::Editor
