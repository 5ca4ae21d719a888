/*
 * Fills the page by rebuilding it: OnUpdate empties both the page and its one section, creates the
 * name and value lines through CreateInfoItem, hangs them in the section with PlaceIn and puts the
 * section back on the page. The constructor runs the first update.
 */
#include "instrument/ui/InfoDialog.h"

#include "framework/core/Constants.h"
#include "framework/core/Conversions.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/Class.h"
#include "instrument/ui/VersionString.h"
#include "shell/Graphics.h"
#include "shell/Timestamp.h"
#include "shell/tether/UnixTimestamp.h"

namespace ORV {

InfoItem& CreateInfoItem(const CSS& css, const Vantor::WString& name, const Vantor::WString& value) {
  InfoItem& item = *new (Vantor::Heap{}) InfoItem(css, name.GetView(), Vantor::WStringView());
  Vantor::GLX::SetText(item.value, value, Vantor::Key32());
  item.value.Accommodate();
  return item;
}

}  // namespace ORV

namespace Plexa {

namespace GLX = Vantor::GLX;

namespace {

void PlaceIn(GLX::Object& child, GLX::Object& parent) {
  child.SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  child.SetParent(parent);
}

Vantor::WString VersionText() {
  // With no class record the text is made from version 0 instead of reading through a null
  // pointer.
  const Engine::Class* const product = kClass;
  return Vantor::ToWString(ORV::GetVersionString(product ? product->GetVersion() : 0u).GetView());
}

}  // namespace

InfoDialog::InfoDialog(ORV::PrefsDialog& owner)
    : Page(owner, L"Info"), mBuild(new (Vantor::Heap{}) Section(*ORV::graphics, L"Build")) {
  Update();
}

InfoDialog::~InfoDialog() = default;

void InfoDialog::OnUpdate() {
  Clear();
  // The section outlives the page's Clear through mBuild and would bring its old lines along, so
  // its body is emptied separately; otherwise a second update would show six lines instead of
  // three.
  mBuild->GetBody().Clear();
  const ORV::CSS& css = *ORV::graphics;
  const unsigned int built = tether::Detail::FromUnixTimestamp(static_cast<std::uint64_t>(Vantor::kBuildTime));
  PlaceIn(ORV::CreateInfoItem(css, L"Version", VersionText()), mBuild->GetBody());
  PlaceIn(ORV::CreateInfoItem(css, L"Date", ORV::TimestampToWString(built)), mBuild->GetBody());
  PlaceIn(ORV::CreateInfoItem(css, L"Architecture", Vantor::WString(ORV::Detail::kArchIntel64)), mBuild->GetBody());
  PlaceIn(*mBuild, *this);
}

}  // namespace Plexa
