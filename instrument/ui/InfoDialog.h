#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "shell/CSS.h"
#include "shell/PrefsDialog.h"
#include "shell/Property.h"
#include "shell/StyledType.h"
#include "shell/Vendor.h"

namespace ORV {

/// A name and value line of the shell's look.
using InfoItem = StyledType<Property<Vantor::GLX::Object, Vantor::GLX::Label, Vantor::GLX::Label>, 4>;

/// A new line reading name and value, owned by the caller until it gets a
/// parent. The value goes in after the look is applied, so the label
/// measures the text in its styled font.
InfoItem& CreateInfoItem(const CSS& css, const Vantor::WString& name, const Vantor::WString& value);

}  // namespace ORV

namespace Plexa {

/// The last page of Setup, "Info": which build is running (version, build
/// date, architecture) under "Build". Its lines are made anew on every
/// update, so they always show the running product's class record. Main
/// thread only.
class InfoDialog final : public ORV::PrefsDialog::Page {
  VANTOR_OBJECT_CLASS(InfoDialog, ORV::PrefsDialog::Page, "Plexa::InfoDialog")
 public:
  using Section = ORV::StyledType<Vantor::GLX::Form, 2>;

  explicit InfoDialog(ORV::PrefsDialog& owner);
  ~InfoDialog() override;

  Section& GetSection() noexcept { return *mBuild; }

  void OnUpdate() override;

 private:
  Vantor::Reference<Section, false> mBuild;
};

}  // namespace Plexa
