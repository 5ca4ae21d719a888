#pragma once

#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Menu.h"
#include "product/editor/Editor.h"
#include "product/engine/Engine.h"

namespace Kerf::Editor {

/// What the page's source files share.
struct Editor::Private {
  /// Shows object with its entry animation, or hides it with its exit.
  static void Appear(Vantor::GLX::Object& object, bool on);
  /// Gives object its parent and its place in the parent's flow; nothing
  /// when it has both already.
  static void Place(Vantor::GLX::Object& object, Vantor::GLX::Object& parent, Vantor::GLX::Positioning positioning,
                    Vantor::GLX::Orientation x, Vantor::GLX::Orientation y);

  /// The focused slice, or null.
  static Sampler::Group* FocusOf(const Sampler::Selection& selection);
  /// The slice of order 0, or null: the group list's last end holds it.
  static Sampler::Group* FirstSlice(const Engine& engine);
  /// The selected slices, held apart from the selection, which the edits revalidate.
  static Vantor::Array<Vantor::Reference<Sampler::Group>> SelectedGroups(const Sampler::Selection& selection);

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

  // The commands, by the kind of message that asks for them.
  /// A press on Play, MIDI, Poly, Panic, Track, All, Key, Clear or a target button; false for others.
  static bool OnControlClick(Editor& page, Vantor::GLX::Object& source, unsigned char click);
  /// A left press on a range, tail or flip button; false for others.
  static bool OnRangeClick(Editor& page, Vantor::GLX::Object& source);
  static bool OnTransaction(Editor& page, Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);
  /// Fills the menu a popup of the page opens and hears its choice; false for other popups.
  static bool FillPopup(Editor& page, Vantor::GLX::Object& popup, Vantor::GLX::Menu& menu);
  static bool OnKeyDown(Editor& page, Vantor::GLX::Msg& msg);
  static void PopulateFileMenu(Editor& page, Vantor::GLX::Menu& menu);

  /// In play mode starts or stops playing, else enters play mode stopped.
  static void TogglePlay(Engine& engine);
  static void OpenModeMenu(Editor& page);
  static void OpenKeyMenu(Editor& page);
  static void OpenTempoMenu(Editor& page);
  /// The choke menu's position: 0 and 1 (the separator) no group, then groups 1 to 8.
  static void SetChokeGroup(Editor& page, unsigned int position);
  static void SetSensitivity(Editor& page, Vantor::GLX::Transaction stage);
  /// Only the first slice selected, and focused.
  static void FocusFirstSlice(Editor& page);
  /// The settings' preserve switch (Properties.h), absent counting as on.
  static void TogglePreserveSettings();
  static bool PreservesSettings();

  // The root key's MIDI learn (EditorLearn.cpp).
  static void StartLearn(Editor& page);
  /// Ends a running learn; false when none ran.
  static bool EndLearn(Editor& page);
  static void OnMidi(Editor& page, unsigned int word);
  static bool IsLearning(const Editor& page);
};

}  // namespace Kerf::Editor
