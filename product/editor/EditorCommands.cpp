// OnMessage: what the page's controls, fields, popups and keys do.
//
//   message                     from                          handled by
//   --------------------------  ----------------------------  ---------------
//   mouse down                  the page's own buttons        OnControlClick
//   mouse down, right           the tempo row or inside it    OpenTempoMenu
//   mouse down, left            range, tail and flip buttons  OnRangeClick
//   Transaction                 knob and drag fields          OnTransaction
//   MenuOpen                    the page's popups             FillPopup
//   key down                                                  OnKeyDown
//   EditorPopulateMenu (File)   the header                    PopulateFileMenu
//
// Whatever none of them takes goes to the framework's editor.

#include "audio/sampler/Group.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "instrument/ui/Editor.h"
#include "product/editor/EditorPrivate.h"
#include "product/editor/SliceCommands.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

// A mask, not a value: the number IsClick returns is tested with &, so this bit counts whatever
// else is set beside it.
constexpr unsigned char kSecondary = 2;

/// Mode byte bits.
constexpr std::uint8_t kPlayMode = 0x01;
// Flipped on its own only while kPlayMode is set; see TogglePlay.
constexpr std::uint8_t kPlaying = 0x02;

/// The loop word's bits.
constexpr std::uint32_t kLoopOn = 1u << Engine::kLoopEnabled;
// The Engine constants are bit positions. These masks test loopFlags, while SetLoopFlag takes the
// bare position.
constexpr std::uint32_t kLoopFlip = 1u << Engine::kLoopPingPong;
constexpr std::uint32_t kLoopStopsAtRelease = 1u << Engine::kLoopRelease;
constexpr std::uint32_t kLoopUnlinked = 1u << Engine::kLoopUnlinked;

// Climbs from object through its parents, comparing addresses, so an object counts as within
// itself. The climb ends at the null object, a reference that IsNull recognises, not a null
// pointer.
bool Within(const GLX::Core::Object& object, const GLX::Core::Object& ancestor) {
  for (const GLX::Core::Object* at = &object; !GLX::Core::IsNull(*at); at = &at->GetParent())
    if (at == &ancestor) return true;
  return false;
}

}  // namespace

bool Editor::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (const unsigned char click = GLX::IsClick(msg)) {
    // Goes first and for either mouse button, because the Key button gives a right click its own
    // menu.
    if (Private::OnControlClick(*this, source, click)) return true;
    if (click & kSecondary) {
      // Right clicks end in this branch, so they never reach the range buttons.
      if (!Within(source, mTempoRow)) return Plexa::Editor::OnMessage(source, msg);
      Private::OpenTempoMenu(*this);
      return true;
    }
    if (*mSelection && Private::OnRangeClick(*this, source)) return true;
    return Plexa::Editor::OnMessage(source, msg);
  }
  // OnTransaction returns true in every case, so the framework's editor sees no Transaction
  // message from here.
  if (GLX::IsTransaction(msg) != GLX::kNoTransaction) return Private::OnTransaction(*this, source, msg);
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg)) {
    if (Private::FillPopup(*this, source, *menu)) return true;
    return Plexa::Editor::OnMessage(source, msg);
  }
  // A key that OnKeyDown refuses falls through to the framework's editor at the end.
  if (GLX::IsKey(msg, GLX::MsgID::kKeyDown) && Private::OnKeyDown(*this, msg)) return true;
  if (msg.GetID() == kEditorPopulateMenu) {
    using KeySetter = Vantor::Data::Detail::Setter<Key32>;
    GLX::Object* menu = Vantor::Data::Detail::Setter<GLX::Object>::Get(msg, GLX::Property::kMenu);
    // The message may carry another context, no menu, or an object of another type; the cast below
    // relies on all three tests.
    if (KeySetter::Get(msg, kContext, Key32()) == kFileContext && menu && menu->IsA<GLX::Menu>()) {
      Private::PopulateFileMenu(*this, static_cast<GLX::Menu&>(*menu));
      return true;
    }
  }
  return Plexa::Editor::OnMessage(source, msg);
}

// In play mode only kPlaying flips. Otherwise both low bits are cleared and kPlayMode is set, the
// higher bits staying: 0x04 becomes 0x05, the next press gives 0x07, the one after 0x05 again.
void Editor::Private::TogglePlay(Engine& engine) {
  const std::uint8_t mode = engine.GetMode();
  if (mode & kPlayMode)
    engine.SetMode(mode ^ kPlaying);
  else
    engine.SetMode(static_cast<std::uint8_t>((mode & 0xFCu) | kPlayMode));
}

// True means that source is one of these buttons, even if the click changed nothing, such as Clear
// with an empty selection. The click bits matter to the Key button alone.
bool Editor::Private::OnControlClick(Editor& page, GLX::Object& source, unsigned char click) {
  Engine& engine = page.mEngine;
  if (&source == &page.mPlay) {
    TogglePlay(engine);
  } else if (&source == &page.mMidi) {
    // Leaving play mode writes 0, which drops the phrase bits as well.
    if (page.mMode & kPlayMode)
      engine.SetMode(0);
    else
      OpenModeMenu(page);
  } else if (&source == &page.mPoly) {
    engine.EnablePoly(!engine.PolyEnabled());
  } else if (&source == &page.mPanic) {
    engine.Panic();
  } else if (&source == &page.mTrack) {
    page.SetTrack(!page.mState.track);
  } else if (&source == &page.mAll) {
    // With 16 slices, 5 selected grow to 16, and 16 shrink through the display's SelectNone, which
    // keeps the focused slice, as Ctrl+D does.
    if (page.mSelection->GetSize() == engine.GetSlices().slices.GetSize())
      page.mSliceDisplay.SelectNone();
    else
      page.mSelection->SelectAll();
  } else if (&source == &page.mKey) {
    // StartLearn ends a learn that is already running, so a second left click cancels the first.
    if (click & kSecondary)
      OpenKeyMenu(page);
    else
      StartLearn(page);
  } else if (&source == &page.mClear) {
    // While a learn runs, Clear only cancels it. The keys are cleared only when there was none to
    // end.
    if (!EndLearn(page) && *page.mSelection) {
      // Lives until the loop is done, so the cleared keys of all the slices share one named
      // transaction.
      const Engine::Transaction transaction(engine, L"Unassign Key");
      for (const Vantor::Reference<Sampler::Group>& group : SelectedGroups(*page.mSelection)) engine.ClearNote(*group);
    }
  } else {
    // A button's index in mTargetButtons is its Target value, so the two orders must agree.
    for (unsigned int target = 0; target < PageState::kTargets; ++target) {
      if (&source != page.mTargetButtons[target]) continue;
      page.SetTarget(static_cast<Target>(target));
      return true;
    }
    return false;
  }
  return true;
}

// The focused slice decides the new state of the flags and the whole selection gets it, so a mixed
// selection comes out uniform. Returns false without a focus, or when the engine has no slice for
// it.
bool Editor::Private::OnRangeClick(Editor& page, GLX::Object& source) {
  Sampler::Group* focus = FocusOf(*page.mSelection);
  const Engine::Slice* found = focus ? GetSlice(page.mEngine.GetSlices(), *focus) : nullptr;
  if (!found) return false;
  const Engine::Slice& slice = *found;
  Sampler::Selection& selection = *page.mSelection;
  // A copy taken before any write: the Unlink branch sets two flags in turn, and the second must
  // still go by the state at the click.
  const std::uint32_t loop = slice.loopFlags;
  const auto target = static_cast<Target>(page.mState.target);
  if (&source == &page.mLengthUnlink) {
    ToggleLength(selection);
  } else if (&source == &page.mLoopEnable) {
    SetLoopFlag(selection, Engine::kLoopEnabled, (loop & kLoopOn) == 0);
  } else if (&source == &page.mLoopUnlink) {
    // Joins both flag changes under one name; 13 is the length of the text and must change with
    // it. Unlinking or relinking also turns the loop on.
    const Nodal::Transaction transaction(page.GetModule(), Vantor::WStringView(L"Set Loop Mode", 13));
    SetLoopFlag(selection, Engine::kLoopEnabled, true);
    SetLoopFlag(selection, Engine::kLoopUnlinked, (loop & kLoopUnlinked) == 0);
  } else if (&source == &page.mTail) {
    // The button's meaning follows the target: the tail for the marker, stopping at release for
    // the loop. With another target the click is taken without effect.
    if (target == PageState::kMarker) {
      const Engine::Transaction transaction(page.mEngine, L"Enable Tail");
      // Worked out once, before the loop: if the focused slice has a tail and two other selected
      // ones have none, all three end without.
      const bool on = (slice.flags & Engine::Slice::kTail) == 0;
      for (const Vantor::Reference<Sampler::Group>& group : SelectedGroups(selection))
        page.mEngine.EnableTail(*group, on);
    } else if (target == PageState::kLoop) {
      SetLoopFlag(selection, Engine::kLoopRelease, (loop & kLoopStopsAtRelease) == 0);
    }
  } else if (&source == &page.mFlip) {
    if (target == PageState::kLoop) SetLoopFlag(selection, Engine::kLoopPingPong, (loop & kLoopFlip) == 0);
  } else {
    return false;
  }
  return true;
}

}  // namespace Kerf::Editor
