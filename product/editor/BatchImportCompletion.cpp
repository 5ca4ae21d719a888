/*
 * Carries the outcome of a batch import back into the wizard that ran it. The call operator
 * recovers the wizard from the weak reference, then hands it to one of two private steps: success
 * reopens the browse path in the file browser and closes the wizard, failure replaces the wizard's
 * content with a message box. Both steps rely on the checks made in the operator and do not repeat
 * them.
 */
#include "product/editor/BatchImportCompletion.h"

#include "framework/gui/tree/Context.h"
#include "framework/gui/tree/Desktop.h"
#include "framework/gui/tree/FindAncestor.h"
#include "instrument/ui/FileBrowser.h"
#include "instrument/ui/MainView.h"
#include "product/editor/BatchImportDialog.h"
#include "product/editor/ImportPage.h"
#include "shell/DialogTexts.h"
#include "shell/Graphics.h"
#include "shell/MessageBox.h"
#include "shell/Wizard.h"

namespace Kerf {

using namespace Vantor;

BatchImportCompletion::BatchImportCompletion(ORV::Wizard& wizard, Engine& engine, BatchImport kind,
                                             WStringView browsePath)
    : mWizard(static_cast<GLX::Core::Object&>(wizard)), mEngine(&engine), mKind(kind), mBrowsePath(browsePath) {}

void BatchImportCompletion::operator()(bool success, WStringView message) const {
  if (!GLX::Core::Desktop::Exists()) return;
  GLX::Core::Object& target = *mWizard;
  // A wizard that has gone leaves the reference yielding some other object, so a class test, not a
  // null test, ends the call here.
  if (!target.IsA<ORV::Wizard>()) return;
  ORV::Wizard& wizard = static_cast<ORV::Wizard&>(target);
  const GLX::Core::Context access;
  if (success)
    Succeeded(wizard);
  else
    Failed(wizard, message);
}

void BatchImportCompletion::Succeeded(ORV::Wizard& wizard) const {
  if (Plexa::MainView* view = Vantor::GLX::Core::FindAncestor<Plexa::MainView>(wizard)) {
    Plexa::FileBrowser& browser = view->GetFileBrowser();
    // The folder's listing is read again: it holds the new presets.
    browser.Open(mBrowsePath.GetView(), true);
    view->ShowSidePane(browser);
  }
  // Without a main view above the wizard the browser step is skipped, and the wizard closes all
  // the same.
  wizard.Close();
}

void BatchImportCompletion::Failed(ORV::Wizard& wizard, WStringView message) const {
  Array<WString> lines;
  lines.Append(WString(message));
  ORV::MessageBoxForm& box = ORV::CreateMessageBox(*ORV::graphics, L"Import Failed", lines);
  // Copied into locals so that the button's lambda captures values and not this: it can then run
  // after the completion has been destroyed.
  Engine* engine = mEngine;
  const BatchImport kind = mKind;
  ORV::SetWizardButton(
      wizard, box, false, ORV::kBack,
      [engine, kind](ORV::Wizard& owner) -> GLX::Object& { return ImportPage::Create(owner, *engine, kind); }, 0);
  ORV::SetWizardButton(box, true, ORV::kNext, FnOfType<void()>());
  wizard.SetContent(box, false);
  wizard.SetModal(false);
}

}  // namespace Kerf
