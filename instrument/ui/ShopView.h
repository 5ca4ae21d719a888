#pragma once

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

  /// Decorates view in its header area and registers the sound-pack class.
  View(Shop& shop, Quarry::DatabaseView& view, Vantor::Key32 key);
  ~View() override;

  /// The product name of the client data.
  Vantor::WString GetDownloadDescription(Vantor::Key32 classKey,
                                         Vantor::ArrayViewOfType<const unsigned char> clientData) const override;
  Vantor::WString GetItemPath(const ORV::Database::Table::RecordType& record, bool preview) const override;
  /// Offers the download of every selected row's pack that is not installed.
  void OnUpdateSelection(const Quarry::DatabaseView::Selection& selection) override;

  Shop& GetShop() const noexcept { return *mShop; }

 private:
  Vantor::Reference<Shop> mShop;
};

}  // namespace Plexa::Nimbus
