// The page's File menu: the framework's file commands, then
//
//   Preserve Settings      checked while re-slicing keeps the slices' settings
//   Batch Import > REX     folders of REX files into presets
//                  RMX     loop-suite libraries into presets
//   Export to EventPlayer  only when the framework hosts the page

#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/SetEventHandler.h"
#include "instrument/engine/Callback.h"
#include "product/editor/BatchImportDialog.h"
#include "product/editor/EditorPrivate.h"
#include "product/engine/Properties.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <utility>

namespace Kerf::Editor {

namespace GLX = Vantor::GLX;
using Vantor::Key32;

namespace {

/// The event that asks the host for the MIDI export of a module.
constexpr Key32 kExportToEventPlayer{0xB674A70Au};
constexpr Key32 kModule{"module"};

void AddCommand(GLX::Object& item, const Vantor::FnOfType<void()>& command) {
  GLX::SetEventHandlerVoid(item, GLX::MsgID::kMouseDown, command);
}

}  // namespace

bool Editor::Private::PreservesSettings() {
  return !ORV::Library::Exists() || ORV::ReadBoolSetting(ORV::global->GetSettings(), kPreserveSettings, true);
}

void Editor::Private::TogglePreserveSettings() {
  if (!ORV::Library::Exists()) return;
  Vantor::File::PropertySet& settings = ORV::global->GetSettings();
  const bool present = ORV::FindSetting(settings, kPreserveSettings) != nullptr;
  const bool on = present && !ORV::ReadBoolSetting(settings, kPreserveSettings, true);
  ORV::StoreSetting(settings, kPreserveSettings, Vantor::Array<unsigned char>{static_cast<unsigned char>(on ? 1 : 0)});
}

void Editor::Private::PopulateFileMenu(Editor& page, GLX::Menu& menu) {
  page.Plexa::Editor::PopulateFileMenu(menu);
  menu.AddSeparator();
  AddCommand(GLX::AddMenuOption(menu, L"Preserve Settings", PreservesSettings()), [] { TogglePreserveSettings(); });
  menu.AddSeparator();
  GLX::Menu& import = menu.AddSubMenu(L"Batch Import", GLX::Text::kClipNone);
  const Vantor::Reference<Editor> held(page);
  for (const std::pair<const wchar_t*, BatchImport>& entry :
       {std::pair{L"REX", kImportREX}, std::pair{L"RMX", kImportLoopSuite}}) {
    const BatchImport kind = entry.second;
    AddCommand(import.AddItem(entry.first, GLX::Text::kClipNone),
               [held, kind] { ShowBatchImportOnMainView(*held, held->GetEngine(), kind); });
  }
  if (Plexa::kIsPlexa)
    AddCommand(menu.AddItem(L"Export to EventPlayer", GLX::Text::kClipNone), [held] { ExportToEventPlayer(*held); });
}

void ExportToEventPlayer(Editor& page) {
  Vantor::Data::Dynamic payload;
  Vantor::Data::Detail::Setter<Vantor::Object, true>::Set(payload, kModule, page.GetModule());
  GLX::Event::Emit(page, kExportToEventPlayer, std::move(payload));
}

}  // namespace Kerf::Editor
