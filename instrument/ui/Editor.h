#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/gui/library/Object.h"
#include "instrument/engine/Module.h"

#include <cstdint>

namespace Vantor::GLX {
class Menu;
}

namespace Plexa {

/// The code an editor is initialised with and passes on in SetViewContext.
using ViewContext = std::uint32_t;

/// The base of every editor page: one GUI object bound to one engine module
/// for its whole life. The page keeps its view state (zoom, tab and the like)
/// in the module's property set through the four hooks, so that it is saved,
/// restored, reset and undone with the module; the base gives it a header,
/// the file commands (reset, open, save, recent files) through the File
/// menu, shortcuts and drops, and a busy overlay while the module's content
/// downloads.
///
///   class Page : public Plexa::Editor {
///     void OnEncode() const override;          // view state into the set
///     bool OnDecode(unsigned int reason) override;
///   };
///   page->Initalise(0, 0);                     // decodes, else OnReset
///
/// The owner forwards KeyDown to it and sends EditorPopulateMenu (context
/// File) when its File menu opens. Main thread only.
class Editor : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Editor, Vantor::GLX::Object, "Plexa::Editor")
 public:
  class Header;
  struct Private;

  /// The save modes: plain, the samples embedded in the preset, or the
  /// samples copied beside it.
  enum SaveMode : std::uint32_t { kPlain = 0, kEmbed = 1, kCollate = 2 };

  /// What a module stores in its dynamic data under the empty key to choose
  /// where its presets go; without one the user presets folder is used.
  using PresetFolder = Vantor::ObjectOf<Vantor::FnOfType<Vantor::WString(Engine::Module&)>>;

  /// The noun of the file dialogs' titles, a wide text view the page may answer.
  static constexpr Vantor::Key32 kFileTypeDescription{"FileTypeDescription"};
  /// The request the module holds while its content is preloaded.
  static constexpr Vantor::Key32 kPreload{"Preload"};
  /// The settings entry of the recent-file lists (RecentFiles.h).
  static constexpr Vantor::Key32 kRecentKey{"Editor/Recent"};

  // The messages (ids the keys of their names) and their fields.
  static constexpr Vantor::Key32 kSetViewContext{"SetViewContext"};
  static constexpr Vantor::Key32 kRequestFocus{"RequestFocus"};
  static constexpr Vantor::Key32 kEditorPopulateMenu{"EditorPopulateMenu"};
  static constexpr Vantor::Key32 kContext{"context"};
  static constexpr Vantor::Key32 kFlags{"flags"};
  static constexpr Vantor::Key32 kFileContext{"File"};

  /// Why OnDecode runs: the editor's first initialisation (the other values
  /// are the network's, Nodal::TransactionContext).
  static constexpr unsigned int kReasonInitialise = 1;

  /// Retains module and listens to its property set.
  explicit Editor(Engine::Module& module);
  ~Editor() override;

  Engine::Module& GetModule() const noexcept { return *mModule; }

  /// The first initialisation: SetViewContext to itself, then OnDecode, or
  /// OnReset when nothing was decoded. Later calls do nothing.
  void Initalise(ViewContext context, std::uint8_t flags);
  bool IsInitialised() const noexcept { return mInitialised != 0; }

  /// The header, made on the first call.
  Header& EnableHeader();
  bool HasHeader() const noexcept;

  Vantor::Array<Vantor::WString> GetSupportedFileTypes() const;

  /// Resets the module as one undoable step "Reset".
  void Reset();
  /// Asks for a file of the supported types and opens it.
  void Open();
  /// Opens path in place of the module; false when that failed.
  bool Open(Vantor::WStringView path);
  /// Fills menu with the file commands.
  void PopulateFileMenu(Vantor::GLX::Menu& menu);

  /// Saves over the module's own file when that is safe, else asks (SaveAs plain).
  void Save();
  /// Saves to path with the module's current embedding; on failure asks.
  void Save(Vantor::WStringView path);
  /// SaveAs embedding when the module's document holds its samples, else plain.
  void SavePreset();
  /// Asks for a file name and saves in mode; any other mode saves nothing.
  void SaveAs(SaveMode mode);

  /// "Save " or "Open " followed by the page's noun, "Preset" by default.
  Vantor::WString MakeTitle(Vantor::WStringView verb) const;

  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 protected:
  /// Puts the page's view state back to its defaults.
  virtual void OnReset();
  /// Writes the page's view state into the module's property set.
  virtual void OnEncode() const;
  /// Reads it back; true when state was found and applied.
  virtual bool OnDecode(unsigned int reason);
  /// Appends the extensions (no dot) the page opens: the module's own.
  virtual void OnGetSupportedFileTypes(Vantor::Array<Vantor::WString>& types) const;
  /// Opens path in place of the module; true when handled.
  virtual bool OnOpen(Vantor::WStringView path);

 private:
  friend class Header;

  void OnRegistryNotification(unsigned int code);
  /// OnEncode with the listener out of the signal, so the page's own writes
  /// reach none of its notifications.
  void EncodeUnheard();
  bool OnKeyDown(Vantor::GLX::Msg& msg);
  /// The drop's file, empty when the payload is none the editor opens.
  Vantor::WString FindDropped(Vantor::GLX::Msg& msg) const;

  Vantor::Reference<Engine::Module> mModule;
  Vantor::GLX::Object* mHeader;
  std::uint8_t mInitialised = 0;
  Vantor::SignalListener<unsigned int> mRegistryListener;
};

}  // namespace Plexa
