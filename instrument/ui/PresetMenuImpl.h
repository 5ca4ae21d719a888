#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Vector.h"
#include "instrument/engine/Module.h"
#include "instrument/ui/Editor.h"
#include "instrument/ui/PresetMenu.h"

#include <cstdint>

// What the preset menu's sources share. Its children, oldest first:
// previous, next, the drop-down, the embed indicator (only while shown) and
// save, each inline in one row.

namespace Plexa {

class PresetMenuImpl final : public PresetMenu {
  VANTOR_OBJECT_CLASS(PresetMenuImpl, PresetMenu, "Plexa::PresetMenuImpl")
 public:
  /// Display name (file name without its extension) to file name.
  using Presets = Vantor::Sequence<Vantor::WString, Vantor::WString>;
  using Extensions = Vantor::Sequence<Vantor::WString, Vantor::Detail::Null>;

  explicit PresetMenuImpl(Editor& editor);
  ~PresetMenuImpl() override;

  void Open() override;
  /// Ignores a folder that does not exist.
  void SetPath(Vantor::WStringView folder) override;
  void LoadPrevious() override;
  void LoadNext() override;
  void Encode(Vantor::Data::Encoder& encoder) const override;
  /// Data shorter than its count changes nothing.
  void Decode(Vantor::Data::Decoder& decoder) override;

  /// The header: label, edited marker, save highlight and embed indicator.
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  // For the tests.
  const Vantor::WString& GetFolder() const noexcept { return mFolder; }
  Vantor::GLX::Popup& GetDropDown() const noexcept { return *mDropDown; }
  Vantor::GLX::Button& GetFolderBar() const noexcept { return *mFolderBar; }
  Vantor::GLX::Menu& GetFolderMenu() const noexcept { return *mFolderMenu; }
  Vantor::GLX::Vector& GetList() const noexcept { return mList->GetScrolled(); }
  Vantor::GLX::Object& GetEmbedIndicator() const noexcept { return *mEmbed; }
  Vantor::GLX::Button& GetPrevious() const noexcept { return *mPrevious; }
  Vantor::GLX::Button& GetNext() const noexcept { return *mNext; }
  Vantor::GLX::Button& GetSave() const noexcept { return *mSave; }
  const Presets& GetShownList() const noexcept { return *mShown; }

 private:
  // Building the drop-down (PresetMenuDropDown.cpp).

  /// Fills the drop-down's menu; false for a message that is not its own.
  bool BuildDropDown(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);
  /// The presets of the current folder, the loaded one selected and shown.
  void RebuildList();
  /// The folder sources: factory, packs, user presets, user folders, "Browse".
  void FillFolderMenu();
  void AddFolderEntry(Vantor::GLX::Object& entry, const Vantor::WString& path);
  /// A folder entry chosen: an empty path asks for one ("Browse").
  void OnClickPath(const Vantor::WString& path);

  // The list.

  Vantor::GLX::Object& OnCreateItem(unsigned int index);
  bool OnSelectItem(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);
  bool OnOpenItem(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);
  /// Opens the current folder's preset at index; false for the placeholder.
  bool OpenPreset(unsigned int index);

  // The header (PresetMenu.cpp).

  void OnNotification(unsigned int code);
  /// Shows or hides the embed indicator.
  void CheckEmbedding();
  bool OnPress(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg);

  // Stepping (PresetMenuStepping.cpp).

  /// Opens the preset step places after (or before) the loaded one.
  void Step(int step);
  /// Whether name's extension is one of the menu's, letter case included.
  bool IsPreset(Vantor::WStringView name) const;

  Vantor::SignalListener<unsigned int> mSettingsListener;
  Engine::Module* mModule;
  Vantor::SignalListener<unsigned int> mModuleListener;
  Editor* mEditor;
  Extensions mExtensions;
  Vantor::WString mFolder;
  Vantor::WString mShownLabel;
  std::uint8_t mShownEdited = 0;
  std::uint8_t mShownMonolith = 0;
  std::uint8_t mRefresh = 0;
  Presets mPresets;
  Presets mPlaceholder;
  const Presets* mShown;
  Vantor::Reference<Vantor::GLX::Button> mFolderBar;
  Vantor::Reference<Vantor::GLX::Menu> mFolderMenu;
  Vantor::Reference<Vantor::GLX::ScrollerType<Vantor::GLX::Vector>> mList;
  Vantor::Reference<Vantor::GLX::Button> mPrevious;
  Vantor::Reference<Vantor::GLX::Button> mNext;
  Vantor::Reference<Vantor::GLX::Popup> mDropDown;
  Vantor::Reference<Vantor::GLX::Object> mEmbed;
  Vantor::Reference<Vantor::GLX::Button> mSave;
};

}  // namespace Plexa
