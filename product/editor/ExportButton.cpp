/*
 * Builds a strip of export buttons and turns their mouse messages into exports. A press clears a
 * shared drag flag, a drag beyond the threshold sets it and starts a drag export, and a release
 * with the flag still clear exports to a path, so a press leads to one or the other. The options
 * button opens a menu and has no export mode.
 */
#include "product/editor/ExportButton.h"

#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/widgets/PopupBehaviour.h"
#include "framework/system/primitives/Clock.h"
#include "instrument/ui/Hint.h"
#include "product/editor/Editor.h"
#include "product/editor/ExportButtonPrivate.h"
#include "product/editor/Styles.h"
#include "product/engine/Engine.h"
#include "shell/Library.h"

#include <algorithm>
#include <cmath>

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

// Pins the keys to fixed values: a change that alters one of them stops the build.
static_assert(ExportButton::kSampleRateKey == Key32(0xCA61A3E7u) && ExportButton::kBitDepthKey == Key32(0xA4DE1EEDu) &&
              ExportButton::kAudioFolderKey == Key32(0x920051F5u) &&
              ExportButton::kMidiFolderKey == Key32(0xD2D9EF86u));

namespace {

constexpr Vantor::WStringView kUnsavedName{L"Kerf", 4};

}  // namespace

// Static, so shared by all instances. It stays set after a drag until the next press on a button.
bool ExportButton::Private::st_dragdrop = false;

ExportButton::ExportButton(Editor& editor)
    : mEditor(editor),
      mEngine(editor.GetEngine()),
      mProduct(ORV::global->GetProduct()),
      mSettings(mProduct.GetSettings()),
      mClock(&Vantor::System::GetTime) {
  SetStyle(styles->Get(StyleID::kExport));
  SetMouseCursor(Vantor::System::kMouseCursorPointer);
  const Plexa::HintFile& hints = editor.GetHints();
  const struct {
    GLX::Object& button;
    StyleID style;
    Key32 hint;
  } parts[] = {
      {mMidi, StyleID::kExportMidi, Key32("ExportMIDI")},
      {mSlice, StyleID::kExportSlice, Key32("ExportSlice")},
      {mLoop, StyleID::kExportLoop, Key32("ExportLoop")},
      {mOptions, StyleID::kExportOptions, Key32("ExportOptions")},
  };
  for (const auto& part : parts) {
    Plexa::SetHint(part.button, hints, part.hint);
    part.button.SetStyle(styles->Get(part.style));
    part.button.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
    part.button.SetParent(*this);
  }
  // Replaces the inline placement the loop gave this button too, moving it to the far end.
  mOptions.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFar, GLX::kOrientationCenter);
}

ExportButton::~ExportButton() = default;

void ExportButton::Enable(bool on) {
  for (GLX::Object* part : {static_cast<GLX::Object*>(&mMidi), static_cast<GLX::Object*>(&mSlice),
                            static_cast<GLX::Object*>(&mLoop), static_cast<GLX::Object*>(&mOptions)})
    GLX::Enable(*part, on);
}

bool ExportButton::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  if (GLX::Menu* menu = GLX::GetPopupMenu(msg); menu && &source == &mOptions) {
    Private::FillOptions(*this, *menu);
    return true;
  }
  const Key32 id = msg.GetID();
  const bool own = &source == this;
  const GLX::Object* const buttons[kModes] = {&mMidi, &mSlice, &mLoop};
  // The array must keep the order of Mode, since the position becomes the mode: mSlice gives 1. A
  // source not in it gives kModes, which the tests below turn away.
  const GLX::Object* const* found = std::find(buttons, buttons + kModes, &source);
  const auto mode = static_cast<Mode>(found - buttons);
  if (id == GLX::MsgID::kMouseDown) {
    if (!own) Private::st_dragdrop = false;
    return true;
  }
  if (id == GLX::MsgID::kMouseDrag) {
    // A drag on the strip itself is reported as unhandled, while a press or release there is
    // consumed.
    if (own) return false;
    // The threshold is compared with the sum of both distances, not the straight line: an offset
    // of 3 and -4 counts as 7.
    const GLX::Point* offset = GLX::IsDrag(msg);
    // One drag a press: the platform's drag takes the pointer from here.
    if (offset && std::fabs(offset->x) + std::fabs(offset->y) > kDragThreshold && !Private::st_dragdrop) {
      // Set before StartDrag, so a drag message handled during that call can't start a second one.
      Private::st_dragdrop = true;
      if (mode < kModes) Private::StartDrag(*this, mode);
    }
    return true;
  }
  if (id == GLX::MsgID::kMouseUp) {
    if (!own && !Private::st_dragdrop && mode < kModes) Private::ExportToPath(*this, mode);
    return true;
  }
  return GLX::Object::OnMessage(source, msg);
}

Vantor::WString ExportButton::Private::GetBaseName(const Engine& engine) {
  // Folder and extension are dropped: "loops/break.wav" gives "break". An empty name falls back to
  // kUnsavedName.
  const Vantor::WStringView name =
      Vantor::File::RemoveExtension(Vantor::File::SplitFilename(engine.GetFileName().GetView()).Get<1>());
  return Vantor::WString(name.GetSize() ? name : kUnsavedName);
}

ExportRender& ExportButton::Private::CreateRender(ExportButton& control) {
  // Rate and depth are read from the settings here, for each new render. A later call replaces the
  // one in mLatest, so a caller that needs a render longer must hold its own reference.
  control.mLatest = new (Vantor::Heap{})
      ExportRender(control.mEngine, GetStoredRate(control.mSettings), GetStoredDepth(control.mSettings));
  return *control.mLatest;
}

}  // namespace Kerf::Editor
