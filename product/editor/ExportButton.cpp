#include "product/editor/ExportButton.h"

#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/ui/Hint.h"
#include "product/editor/Styles.h"

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

ExportButton::ExportButton(const Plexa::HintFile& hints) {
  SetStyle(styles->Get(StyleID::kExport));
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
}

ExportButton::~ExportButton() = default;

void ExportButton::Enable(bool on) {
  for (GLX::Object* part : {static_cast<GLX::Object*>(&mMidi), static_cast<GLX::Object*>(&mSlice),
                            static_cast<GLX::Object*>(&mLoop), static_cast<GLX::Object*>(&mOptions)})
    GLX::Enable(*part, on);
}

}  // namespace Kerf::Editor
