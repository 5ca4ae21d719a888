#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/file/ResourcePool.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Dialog.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/TabGroup.h"
#include "framework/gui/widgets/Vector.h"
#include "instrument/app/Instance.h"
#include "shell/Graphics.h"
#include "shell/StyledType.h"

namespace Plexa {

/// The dialog over the editor that lists the samples of one instance that
/// cannot be found, by file and by the folders that went missing, and lets
/// the user show the shell's resource pool their new place ("Locate") or
/// give them up ("Discard"). It opens and closes by itself as the pool
/// notifies: make one per editor and keep it. It never edits the preset:
/// the pool tells the instance's network, which reloads or drops the
/// samples. Main thread only.
class MissingSamplesDialog : public Vantor::GLX::Dialog {
  VANTOR_OBJECT_CLASS(MissingSamplesDialog, Vantor::GLX::Dialog, "Plexa::MissingSamplesDialog")
 public:
  using List = ORV::StyledType<Vantor::GLX::ScrollerType<Vantor::GLX::Vector>, 0>;
  using Tabs = ORV::StyledType<Vantor::GLX::TabGroup, 2>;

  /// Which list shows: the folders page or the files page.
  enum Mode : unsigned int { kFolders = 0, kFiles = 1 };

  /// Over parent (the window's foreground object), for instance's samples;
  /// opens at once when samples are missing already.
  MissingSamplesDialog(Instance& instance, Vantor::GLX::Object& parent);
  ~MissingSamplesDialog() override;

  /// Lets the user find the missing file path elsewhere; a choice is given
  /// to the pool, a cancel changes nothing.
  static void ResolveFile(const Vantor::WString& path);

  /// Shows the page of mode, without taking it for the user's choice.
  void SetMode(unsigned int mode);
  unsigned int GetMode() const noexcept { return mMode; }
  /// Rebuilds the folders from the files; true when there are any.
  bool FindFolders();

  const Vantor::Array<Vantor::WString>& GetFolders() const noexcept { return mFolders; }
  const Vantor::Array<Vantor::WString>& GetFiles() const noexcept { return mFiles; }
  Vantor::GLX::Vector& GetList() const noexcept { return mList->GetScrolled(); }
  Tabs& GetTabs() const noexcept { return *mTabs; }
  Vantor::GLX::Object& GetFoldersTab() const noexcept { return *mFoldersTab; }
  Vantor::GLX::Button& GetLocateButton() const noexcept { return *mLocate; }
  Vantor::GLX::Button& GetDiscardButton() const noexcept { return *mDiscard; }

  void OnClickLocate();
  /// Gives up the selected entries; with none selected every file of this
  /// instance's list, never another instance's.
  void OnClickDiscard();

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

 private:
  void OnResourcePoolNotification(Vantor::File::ResourcePoolNotification kind, Vantor::WStringView first,
                                  Vantor::WStringView second);
  Vantor::GLX::Object& OnCreateItem(unsigned int index);
  /// The list of the current mode.
  const Vantor::Array<Vantor::WString>& GetEntries() const noexcept;
  /// The selected indices, ascending.
  Vantor::GLX::AbstractList::Selection GetSelection() const;
  /// Rebuilds the files list from the pool's missing entries of the instance.
  void CollectMissingFiles();
  void Close();

  Instance& mInstance;
  /// Held while the dialog lives: the styled widgets are made by it.
  Vantor::Reference<ORV::Graphics, false> mGraphics;
  Vantor::File::ResourcePool::Listener mPoolListener;
  unsigned int mMode = kFolders;
  Vantor::Array<Vantor::WString> mFolders;
  Vantor::Array<Vantor::WString> mFiles;
  Vantor::Reference<Vantor::GLX::Object> mPages[2];
  Vantor::Reference<Tabs, false> mTabs;
  Vantor::Reference<List, false> mList;
  Vantor::Reference<Vantor::GLX::Button> mLocate;
  Vantor::Reference<Vantor::GLX::Button> mDiscard;
  /// Raised while the dialog changes the tab itself.
  int mUpdating = 0;
  Vantor::Reference<Vantor::GLX::Object> mFoldersTab;
};

}  // namespace Plexa
