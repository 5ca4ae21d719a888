// The page's keys; Ctrl is the toolkit's command modifier (Control here).
//
//   key             action
//   --------------  ----------------------------------------------
//   Escape          ends a MIDI learn (taken without one too)
//   - and +         pitch of the selected slices down and up a semitone
//   Ctrl+A          selects every slice
//   Ctrl+D          only the focused slice stays selected (not with Shift)
//   Ctrl+C, Ctrl+V  copy the focused slice's settings, paste them into
//                   the selected slices (with a focus only)
//
// Every other key goes on to the framework's editor.

#include "framework/core/Dynamic.h"
#include "framework/core/Flags.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/system/KeyCode.h"
#include "product/editor/EditorPrivate.h"
#include "product/editor/SliceCommands.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;

namespace {

constexpr std::uint8_t kShift = 1;
constexpr std::uint8_t kCtrl = 8;

}  // namespace

bool Editor::Private::OnKeyDown(Editor& page, GLX::Msg& msg) {
  const auto modifiers = Vantor::Data::Detail::Setter<Vantor::Flags<std::uint8_t>>::Get(msg, GLX::Property::kModifiers,
                                                                                        Vantor::Flags<std::uint8_t>())
                             .GetBits();
  const bool ctrl = (modifiers & kCtrl) != 0;
  Sampler::Selection& selection = *page.mSelection;
  Sampler::Group* focus = FocusOf(selection);
  switch (GLX::IsKey(msg, GLX::MsgID::kKeyDown)) {
    case Vantor::System::kKeyEscape:
      EndLearn(page);
      return true;
    case Vantor::System::kKeyMinus:
      page.IncrementPitch(-1.0f);
      return true;
    case Vantor::System::kKeyPlus:
      page.IncrementPitch(1.0f);
      return true;
    case Vantor::System::kKeyA:
      if (!ctrl) return false;
      selection.SelectAll();
      return true;
    case Vantor::System::kKeyD:
      if (!ctrl || (modifiers & kShift)) return false;
      page.mSliceDisplay.SelectNone();
      return true;
    case Vantor::System::kKeyV:
      if (!ctrl || !focus) return false;
      Paste(selection);
      return true;
    case Vantor::System::kKeyC:
      if (!ctrl || !focus) return false;
      Copy(*focus);
      return true;
    default:
      return false;
  }
}

}  // namespace Kerf::Editor
