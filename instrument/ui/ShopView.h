#pragma once

#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/FilePanel.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/Window.h"
#include "framework/system/Window.h"
#include "instrument/ui/Shop.h"
#include "instrument/ui/ViewManager.h"

// The shop's decoration of a content view. A record opens, auditions and
// drags as:
//
//   its library                the path
//   -------------------------  ----------------------------------------------------
//   Engine                     the factory library + kPath kName "." file type,
//                              whether or not the file is there
//   SoundPack, installed       the pack's volume + kPath kName "." file type
//   SoundPack, not installed   none; an audition shows "Please install '<name>'"
//   other or none              the cloud path of kPreview (audition) or kContent,
//                              in a cloud database; none in another
//
// Selecting rows of a pack that is not installed offers its download, named
// by the product in the client data (SoundPack.h).
//
// Where the database lets the user change records, an "Admin" button opens
// and closes a child window holding the shop's admin frame. Global settings:
//
//   key         value
//   ----------  -------------------------------------------------------------
//   0xB5DAD563  1 byte, 1: the admin window was open; the next view reopens it
//   0xB5DC4B7F  16 bytes: its rectangle, four 32-bit floats x, y, width, height

namespace Plexa::Nimbus {

class Shop::View final : public ViewManager {
  VANTOR_OBJECT_CLASS(View, ViewManager, "Plexa::Nimbus::Shop::View")
 public:
  static constexpr Vantor::WStringView kPleaseInstall{L"Please install '", 16};
  static constexpr Vantor::Key32 kAdminOpenSetting{0xB5DAD563u};
  static constexpr Vantor::Key32 kAdminWindowSetting{0xB5DC4B7Fu};
  static constexpr Vantor::WStringView kAdmin{L"Admin", 5};

  /// Decorates view in its header area and registers the sound-pack class,
  /// whose confirmation asks panel (which outlives the view) for the folder.
  View(Shop& shop, Quarry::DatabaseView& view, Vantor::Key32 key,
       Vantor::GLX::FilePanel& panel = Vantor::GLX::GetSystemFilePanel());
  ~View() override;

  /// The product name of the client data.
  Vantor::WString GetDownloadDescription(Vantor::Key32 classKey,
                                         Vantor::ArrayViewOfType<const unsigned char> clientData) const override;
  Vantor::WString GetItemPath(const ORV::Database::Table::RecordType& record, bool preview) const override;
  /// Offers the download of every selected row's pack that is not installed.
  void OnUpdateSelection(const Quarry::DatabaseView::Selection& selection) override;

  /// The browse view's picture of a kProduct tag: the product's thumbnail,
  /// or a plain object in the thumbnail style for a tag of no library.
  Vantor::GLX::Object& CreateThumbnail(const ORV::Database::Column& column, Vantor::Key32 tag);

  /// Opens the admin window, a child of parent, when it is closed; closes
  /// it, keeping its rectangle, when it is open.
  void ToggleAdminPanel(Vantor::System::Window& parent);
  /// The admin window while it is open, else null.
  Vantor::GLX::Window* GetAdminWindow() const noexcept { return mAdminWindow.Get(); }
  /// The "Admin" button, or null where the database grants no changes.
  Vantor::GLX::Button* GetAdminButton() const noexcept { return mAdminButton.Get(); }

  Shop& GetShop() const noexcept { return *mShop; }
  const Vantor::GLX::Style& GetThumbnailStyle() const noexcept { return *mThumbnailStyle; }

  class Thumbnail;

 private:
  void StoreAdminRect();

  Vantor::Reference<Shop> mShop;
  const Vantor::GLX::Style* mThumbnailStyle;
  Vantor::Reference<Vantor::GLX::Button, false> mAdminButton;
  Vantor::Reference<Vantor::System::Window, false> mAdminPlatform;
  Vantor::Reference<Vantor::GLX::Window, false> mAdminWindow;
};

/// A product's name with its cover art, which it asks the shop for; shown
/// "Downloading" until the art is there or cannot be had.
class Shop::View::Thumbnail final : public Vantor::GLX::Label {
  VANTOR_OBJECT_CLASS(Thumbnail, Vantor::GLX::Label, "Plexa::Nimbus::Shop::View::Thumbnail")
 public:
  static constexpr Vantor::Key32 kDownloading{"Downloading"};
  static constexpr Vantor::Key32 kCoverArt{"CoverArt"};

  Thumbnail(View& view, const Library& library);

  /// The cover art arrived: it is loaded at the next update.
  void OnDownload();
  /// It cannot be had: the name stays alone.
  void OnFail();
  void OnUpdate() override;

 private:
  Vantor::Reference<Shop> mShop;
  Library mLibrary;
};

}  // namespace Plexa::Nimbus
