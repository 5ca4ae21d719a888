#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Form.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/Vector.h"
#include "instrument/engine/Module.h"
#include "services/quarry/Session.h"
#include "shell/Popup.h"
#include "shell/PrefsDialog.h"
#include "shell/Property.h"
#include "shell/StyledType.h"

#include <cstdint>

// The settings the page edits, byte arrays in the shell's global settings,
// little-endian:
//
//   key                           bytes  content                                  absent
//   ----------------------------  -----  ---------------------------------------  -------------------
//   RecallLastSession 0xFBF3509C  1      bit 0: the application restores its      on
//                                        last session at start-up
//   EmbedSamples 0xFCE93217       5      byte 0 bit 0: embedding on; bytes 1-4    off, 16777216
//                                        the limit in bytes, 0xFFFFFFFF none
//   default patch 0x7C86F919      any    the engine module's own encoding         the initial preset
//   UserPaths, VstPaths_64        list   the folder lists of SetUserFolders       documents, desktop;
//                                                                                 none

namespace Plexa {

/// The page "File" of Setup: how the application starts ("Startup") or, in
/// the plug-ins, the default patch of new instances and the embedding of
/// samples in host projects, then the folder lists: the favourites and, one
/// tab each, the folders every local repository relevant to this product
/// indexes. It reads every setting anew on each update and writes on each
/// press, so the pages of all instances agree. Main thread only.
class FolderDialog final : public ORV::PrefsDialog::Page {
  VANTOR_OBJECT_CLASS(FolderDialog, ORV::PrefsDialog::Page, "Plexa::FolderDialog")
 public:
  struct Private;

  /// Which folder list a tab shows.
  enum class PathType : std::uint32_t { kFavourites = 0, kPlugins = 1, kRepository = 2 };
  /// A tab: its list, and the repository's key for kRepository (else the empty key).
  struct Tab {
    PathType type;
    Vantor::Key32 key;
    bool operator==(const Tab&) const = default;
  };

  using Section = ORV::StyledType<Vantor::GLX::Form, 2>;
  using Toggle = ORV::StyledType<Vantor::GLX::Button, 4>;
  using Action = ORV::StyledType<Vantor::GLX::Button, 5>;
  using SizeRow = ORV::StyledType<ORV::Property<ORV::Popup, Vantor::GLX::Label, Vantor::GLX::Label>, 4>;
  using FoldersForm = ORV::StyledType<Vantor::GLX::Form, 1>;
  using List = ORV::StyledType<Vantor::GLX::ScrollerType<Vantor::GLX::Vector>, 0>;
  using Toolbar = ORV::StyledType<Vantor::GLX::Object, 29>;
  using ToolButton = ORV::StyledType<Vantor::GLX::Button, 29>;
  using Item = ORV::StyledType<Vantor::GLX::Label, 7>;

  /// The tag of the rescan button among the toolbar's children.
  static constexpr Vantor::Key32 kScanTag{"Scan"};
  /// The engine module's callable that rescans the plug-in folders.
  static constexpr Vantor::Key32 kRescanKey{"Rescan"};

  /// Adds the page to owner for module, the engine module of its instance.
  FolderDialog(ORV::PrefsDialog& owner, Engine::Module& module);
  ~FolderDialog() override;

  /// Makes the first tab equal to (type, key) current; nothing when none is.
  void ShowPaths(PathType type, Vantor::Key32 key);
  /// Whether the product reports a plug-in scan running.
  static bool IsScanning();

  const Vantor::Array<Tab>& GetTabs() const noexcept { return mTabs; }
  unsigned int GetCurrentTab() const noexcept { return mCurrentTab; }
  const Vantor::Array<Vantor::WString>& GetCurrentPaths() const noexcept { return mCurrentPaths; }
  Section& GetSection() const noexcept { return *mSection; }
  Toggle& GetRecallToggle() const noexcept { return *mRecall; }
  Action& GetStoreButton() const noexcept { return *mStore; }
  Action& GetRestoreButton() const noexcept { return *mRestore; }
  Section& GetEmbeddingSection() const noexcept { return *mEmbedding; }
  Toggle& GetEmbedToggle() const noexcept { return *mEmbed; }
  SizeRow& GetSizeRow() const noexcept { return *mSize; }
  FoldersForm& GetFoldersForm() const noexcept { return *mFolders; }
  Vantor::GLX::Vector& GetList() const noexcept { return mList->GetScrolled(); }
  Toolbar& GetToolbar() const noexcept { return *mToolbar; }
  ToolButton& GetAddButton() const noexcept { return *mAdd; }
  ToolButton& GetRemoveButton() const noexcept { return *mRemove; }

  /// Asks for a folder and appends it, selected, to the current list; an
  /// equal entry already there goes.
  void OnClickAdd();
  /// Removes the selected entries of the current list.
  void OnClickRemove();
  /// A tab, in the tab style, per repository relevant to this product.
  void OnGetLocalRepositories(Vantor::ArrayViewOfType<const Quarry::Repository> repositories,
                              const Vantor::GLX::Style& tabStyle);

  void OnAttachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  Vantor::GLX::Object& OnCreateItem(unsigned int index);
  /// Builds the layout and asks for the repositories, once.
  void Attach();
  /// Makes the tab at index current and reads its list.
  void ShowTab(unsigned int index);
  void AddTab(Vantor::WStringView text, const Tab& tab, const Vantor::GLX::Style& tabStyle);
  /// The tab button at position, or null.
  Vantor::GLX::Object* FindTabButton(unsigned int position) const;
  void RefreshToolbar();
  bool OnMouseDown(Vantor::GLX::Object& source);
  bool OnListMessage(Vantor::GLX::Msg& msg);

  Vantor::File::PropertySet& mSettings;
  Vantor::SignalListener<unsigned int> mSettingsListener;
  Vantor::Array<Vantor::WString> mCurrentPaths;
  Engine::Module& mModule;
  Vantor::Reference<Section, false> mSection;
  Vantor::Reference<Toggle, false> mRecall;
  Vantor::Reference<Vantor::GLX::Object, false> mButtonRow;
  Vantor::Reference<Action, false> mStore;
  Vantor::Reference<Action, false> mRestore;
  Vantor::Reference<Section, false> mEmbedding;
  Vantor::Reference<Toggle, false> mEmbed;
  Vantor::Reference<SizeRow, false> mSize;
  Vantor::Reference<FoldersForm, false> mFolders;
  Vantor::Reference<List, false> mList;
  Vantor::Reference<Toolbar, false> mToolbar;
  Vantor::Reference<ToolButton, false> mAdd;
  Vantor::Reference<ToolButton, false> mRemove;
  Vantor::Array<Tab> mTabs;
  std::uint8_t mCurrentTab = 0;
  bool mAttached = false;
};

}  // namespace Plexa
