#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "instrument/ui/Shop.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/Query.h"

#include <cstdint>

namespace Plexa::Nimbus {

/// The browse view's "Info" panel: the description of the product the
/// view's query filters for (its first kProduct stage), shown as markup
/// (Markup.h) from the product record's "Description" chunk. Each change
/// of the query updates it at the next frame and asks the server for the
/// chunk again; a download redraws it only when its bytes are new. Lives
/// inside its view. Main thread.
class InfoPanel final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(InfoPanel, Vantor::GLX::Object, "Plexa::Nimbus::InfoPanel")
 public:
  InfoPanel(iShop& shop, Quarry::DatabaseView& view);
  ~InfoPanel() override;

  void OnClock(float seconds) override;
  void OnUpdate() override;
  /// The chunk request's completion: a redraw when the file's checksum is new.
  void OnDownload(const Vantor::WString& path);

  Vantor::GLX::Object& GetDescription() const noexcept { return mScroller.GetScrolled(); }

 private:
  /// The record id of the filtered product; 0 when none.
  std::uint32_t FilteredProduct() const;

  Vantor::Reference<iShop> mShop;
  Quarry::DatabaseView* mView;
  Vantor::Reference<Quarry::Query> mQuery;
  unsigned int mSeen;
  std::uint32_t mChecksum = 0;
  Vantor::GLX::ScrollerType<Vantor::GLX::Object> mScroller{false, false, true};
};

}  // namespace Plexa::Nimbus
