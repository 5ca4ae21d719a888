/*
 * Opens a wizard over a parent object and fills it with a new import page. The main view variant
 * only chooses that parent and then calls the plain one.
 */
#include "product/editor/BatchImportDialog.h"

#include "framework/gui/tree/FindAncestor.h"
#include "instrument/ui/MainView.h"
#include "product/editor/ImportPage.h"
#include "shell/Graphics.h"
#include "shell/Wizard.h"

namespace Kerf {

void ShowBatchImportDialog(Vantor::GLX::Object& parent, Engine& engine, BatchImport kind) {
  const Vantor::Reference<ORV::Graphics> look(ORV::Graphics::Aquire());
  // kind indexes the title table directly, so each kind passed in needs an entry there.
  ORV::Wizard& wizard = ORV::Wizard::Aquire(parent, kImportTitles[kind], false, look->overlay);
  wizard.SetContent(ImportPage::Create(wizard, engine, kind), true);
}

void ShowBatchImportOnMainView(Vantor::GLX::Object& page, Engine& engine, BatchImport kind) {
  Plexa::MainView* view = Vantor::GLX::Core::FindAncestor<Plexa::MainView>(page);
  ShowBatchImportDialog(view ? static_cast<Vantor::GLX::Object&>(*view) : page, engine, kind);
}

}  // namespace Kerf
