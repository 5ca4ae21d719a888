#include "instrument/ui/Hint.h"

#include "framework/gui/library/Animation.h"
#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/StockAnimations.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/Text.h"
#include "framework/gui/library/TransferFunctions.h"
#include "framework/gui/widgets/Label.h"
#include "framework/system/Platform.h"

namespace Plexa {

namespace {

using Vantor::GLX::Style;

constexpr Vantor::Key32 kTitleStyle{"Title"};
constexpr Vantor::Key32 kContentStyle{"Content"};

Style& NullStyle() { return *Vantor::Detail::NullInstance<Style>::instance; }

/// Where an object keeps its hint file.
Vantor::Address HintFileAddress() noexcept { return Vantor::Address::Of<HintFile>(Vantor::Key32()); }

/// One wrapped text of a hint box, deaf to the mouse so that the box never
/// takes the pointer from what it explains.
void AddLine(Vantor::GLX::Object& box, const Vantor::WString& text, Style& style) {
  Vantor::Reference<Vantor::GLX::Label> label(new (Vantor::Heap{})
                                                  Vantor::GLX::Label(text.GetView(), Vantor::GLX::Text::kClipWrap));
  label->SetStyle(style);
  label->SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
  label->EnableMouse(false, false);
  label->SetParent(box);
}

}  // namespace

Vantor::GLX::Object& SetHint(Vantor::GLX::Object& object, const HintFile& file, Vantor::Key32 id) {
  object.SetID(id);
  // The file never changes once opened; the bag only holds it.
  Vantor::Reference<Vantor::Object> held(const_cast<HintFile&>(file));
  object.OnStoreObject(HintFileAddress(), held);
  return object;
}

HintFile& GetHintFile(Vantor::GLX::Object& object) {
  Vantor::Object* file = nullptr;
  object.OnQueryObject(HintFileAddress(), file);
  return *Vantor::Cast<HintFile>(file);
}

const HintFile::Entry* GetHint(Vantor::GLX::Object& object) { return GetHintFile(object).Find(object.GetID()); }

Vantor::Key32 GetUndoHintID(bool redo) noexcept {
  const unsigned int platform = Vantor::System::kPlatform == 1 ? 1 : 0;
  return Detail::kUndoHintIDs[2 * platform + (redo ? 1 : 0)];
}

namespace Detail {

Vantor::GLX::Object& MakeHint(Vantor::GLX::Object& box, const HintFile::Entry& hint, float opacity) {
  const Vantor::Reference<Style> style(box.GetBaseStyle());
  box.SetAxis(true, false, false, false);
  box.Clear();
  AddLine(box, hint.Get<HintFile::kTitle>(), style->QueryChildByID(kTitleStyle, NullStyle()));
  Style& content = style->QueryChildByID(kContentStyle, NullStyle());
  for (const Vantor::WString& line : hint.Get<HintFile::kBody>()) AddLine(box, line, content);
  // The children took their styles from it; setting it again lets the box
  // measure them with its own.
  box.SetStyle(*style);
  const float start = box.HasWindow() ? Vantor::GLX::GetOpacity(box, Vantor::Key32()) : 0.0f;
  Vantor::GLX::SkipEnter(box, Vantor::GLX::kEnterFade);
  Vantor::GLX::Play(
      box, Vantor::Key32(),
      Vantor::GLX::CreateFade(box, Vantor::Key32(), start, opacity, kHintFadeSeconds, Vantor::GLX::kLinear));
  return box;
}

}  // namespace Detail

}  // namespace Plexa
