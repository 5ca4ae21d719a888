#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleSheet.h"
#include "shell/CSS.h"

namespace ORV {

/// The shell's own registry over its embedded sheet "orv-styles.txt": the
/// look of every shell-styled widget type, and handles to the sheet's
/// dialog styles for the dialogs that use them directly. One instance per
/// process, made by Aquire and gone with its last reference; the sheet is
/// always read at scale 1, since the interface size scales only the
/// products' sheets. Main thread only.
///
/// A block missing from the sheet leaves its handle, and the stylers bound
/// to it, on the null style.
class Graphics : public CSS {
  VANTOR_OBJECT_CLASS(Graphics, CSS, "ORV::Graphics")
 public:
  struct Private;

  /// The instance, made in its static storage by the first call after none
  /// was alive. The caller gets no retain.
  static Graphics& Aquire();
  /// Whether an instance is alive.
  static bool Exists() noexcept;

  ~Graphics() override;

  /// Held first: every handle below points into it.
  const Vantor::Reference<Vantor::GLX::StyleSheet> sheet;

  const Vantor::GLX::Style& dragOver;
  const Vantor::GLX::Style& menu;
  const Vantor::GLX::Style& dialog;
  const Vantor::GLX::Style& dialogHeader;
  const Vantor::GLX::Style& dialogFooter;
  const Vantor::GLX::Style& dialogButton;
  const Vantor::GLX::Style& largeDialog;
  const Vantor::GLX::Style& prefs;
  const Vantor::GLX::Style& overlay;
  const Vantor::GLX::Style& wizard;
  const Vantor::GLX::Style& paragraph;
  const Vantor::GLX::Style& message;
  const Vantor::GLX::Style& busy;
  const Vantor::GLX::Style& section;
  const Vantor::GLX::Style& sectionBody;
  const Vantor::GLX::Style& list;
  const Vantor::GLX::Style& listItem;
  const Vantor::GLX::Style& keyValueItem;
  const Vantor::GLX::Style& propertySection;
  const Vantor::GLX::Style& propertyBody;
  const Vantor::GLX::Style& propertyInfo;
  const Vantor::GLX::Style& propertyPopup;
  const Vantor::GLX::Style& propertyTextEdit;
  const Vantor::GLX::Style& propertyOption;
  const Vantor::GLX::Style& propertyAction;
  const Vantor::GLX::Style& buttonBar;
  const Vantor::GLX::Style& buttonBarButton;

 protected:
  Graphics();

 private:
  void RegisterStylers();
};

/// The instance's storage, valid from static initialisation on; the
/// instance is there only after Graphics::Aquire.
extern Graphics* const graphics;

}  // namespace ORV
