#pragma once

#include "framework/gui/widgets/FilePanel.h"
#include "framework/gui/widgets/Label.h"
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

namespace Plexa::Nimbus {

class Shop::View final : public ViewManager {
  VANTOR_OBJECT_CLASS(View, ViewManager, "Plexa::Nimbus::Shop::View")
 public:
  static constexpr Vantor::WStringView kPleaseInstall{L"Please install '", 16};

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

  Shop& GetShop() const noexcept { return *mShop; }
  const Vantor::GLX::Style& GetThumbnailStyle() const noexcept { return *mThumbnailStyle; }

  class Thumbnail;

 private:
  Vantor::Reference<Shop> mShop;
  const Vantor::GLX::Style* mThumbnailStyle;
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
