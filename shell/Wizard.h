#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Dialog.h"

namespace ORV {

/// A dialog of pages in an overlay above its owner (as a rule a window's
/// foreground layer), one page at a time. Each page carries the buttons of
/// the row below it, under kPrev and kNext; a page without a left button
/// gets the wizard's Cancel. Tab cycles the focus among its controls and a
/// control focused from the keyboard flashes. Main thread only.
class Wizard : public Vantor::GLX::Dialog {
  VANTOR_OBJECT_CLASS(Wizard, Vantor::GLX::Dialog, "ORV::Wizard")
 public:
  /// Where a page keeps the buttons of its row.
  static constexpr Vantor::Key32 kPrev{0x7C8AE042u};
  static constexpr Vantor::Key32 kNext{0x7C8992A4u};

  /// The wizard in owner's shell overlay, whose flags both become modal and
  /// whose style becomes overlayStyle. The wizard found there is returned
  /// as it is (its title unchanged), else a new one is centred in it.
  static Wizard& Aquire(Vantor::GLX::Object& owner, Vantor::WStringView title, bool modal,
                        const Vantor::GLX::Style& overlayStyle);

  Wizard(Vantor::GLX::Object& owner, Vantor::WStringView title);
  /// Without an owner there is no focus highlight.
  explicit Wizard(Vantor::WStringView title);
  ~Wizard() override;

  /// Shows page, sliding in forward or back where the renderer draws into
  /// textures, with its row of buttons; returns page.
  Vantor::GLX::Object& SetContent(Vantor::GLX::Object& page, bool forward);
  Vantor::GLX::Object& GetContent() const noexcept { return *mPage; }

  /// The overlay holding the wizard, its flags both set to modal.
  void SetModal(bool modal);
  /// Makes the overlay non-modal and asks it to leave.
  void Close();

  /// Takes every mouse-down, so a click inside never reaches a non-modal
  /// overlay, which would close.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  /// On the first frame: the body's minimum becomes what the first page needs.
  void OnClock(float seconds) override;

 private:
  void Init();
  /// The object the overlay holding the wizard covers.
  Vantor::GLX::Object& GetOwner() const noexcept;
  void PlaceButtons(Vantor::GLX::Object& page);
  void ShowInBody(Vantor::GLX::Object& page, bool forward);
  void FocusPage(Vantor::GLX::Object& page);

  Vantor::GLX::Button mCancel;
  Vantor::Reference<Vantor::GLX::Object> mPage;
};

/// Makes a wizard's page.
using PageFunction = Vantor::FnOfType<Vantor::GLX::Object&(Wizard&)>;

/// The page function's page, shown in wizard.
void ShowPage(Wizard& wizard, const PageFunction& page, bool forward);
/// ShowPage with these values, to run later; empty when page is.
Vantor::FnOfType<void()> BindPage(Wizard& wizard, const PageFunction& page, bool forward);

/// The page's right (next) or left button, made and stored when missing,
/// with label and action, enabled exactly when action is set.
Vantor::GLX::Button& SetWizardButton(Vantor::GLX::Object& page, bool next, Vantor::WStringView label,
                                     const Vantor::FnOfType<void()>& action);
/// The same with an action that shows the function's page: direction 255
/// goes forward for the right button and back for the left one, any other
/// value forward when it is non-zero.
Vantor::GLX::Button& SetWizardButton(Wizard& wizard, Vantor::GLX::Object& page, bool next, Vantor::WStringView label,
                                     const PageFunction& function, unsigned char direction);

/// A page under a busy overlay showing text, with "Back" and "Next" both
/// disabled; ShowProgressOverlay on it with kOverlayID changes the text.
Vantor::GLX::Object& CreateProgressPage(Wizard& wizard, Vantor::WStringView text);

}  // namespace ORV
