/*
 * Shows the description of the product that the database view's query is filtered to. The clock
 * polls the query's change count, and a change leads to OnUpdate, which shows the local copy of
 * the description at once and requests the chunk from the cloud database. When the download
 * reports back, OnDownload updates again only if the file's content is new.
 */
#include "instrument/ui/InfoPanel.h"

#include "framework/core/Checksum.h"
#include "framework/core/WeakReference.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/library/Style.h"
#include "instrument/ui/Markup.h"
#include "instrument/ui/Styles.h"
#include "services/nimbus/RecordKeys.h"

#include <cstring>

namespace Plexa::Nimbus {
namespace {

namespace GLX = Vantor::GLX;

constexpr Vantor::Key32 kDescriptionChunk{"Description"};

GLX::Style& NullStyle() { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

GLX::Style& Child(const GLX::Style& parent, const char* name) {
  return const_cast<GLX::Style&>(parent).QueryChildByID(Vantor::Key32(name), NullStyle());
}

}  // namespace

// mSeen starts one behind the query's count, so the first tick already finds a difference and
// fills the panel.
InfoPanel::InfoPanel(iShop& shop, Quarry::DatabaseView& view)
    : mShop(&shop), mView(&view), mQuery(&view.GetQuery()), mSeen(view.GetQuery().GetChangeCount() - 1) {
  GLX::Style& panel = Child(StyleOrNull(StyleID::kNimbusExtensions), "InfoPanel");
  SetStyle(panel);
  mScroller.SetStyle(const_cast<GLX::Style&>(StyleOrNull(StyleID::kBrowserList)));
  GetDescription().SetStyle(Child(panel, "Description"));
  mScroller.SetAlignment(GLX::kPositioningFloat, GLX::kOrientationFit, GLX::kOrientationFit);
  mScroller.SetParent(*this);
  EnableOnClock(true);
}

InfoPanel::~InfoPanel() = default;

void InfoPanel::OnClock(float) {
  const unsigned int count = mQuery->GetChangeCount();
  if (count == mSeen) return;
  mSeen = count;
  Update();
}

// Gives 0 for no product. Only the first condition of a stage is looked at, and the first stage
// led by the product column decides. Of its selection the first four bytes are the key: with two
// keys selected, eight bytes, the second is ignored.
std::uint32_t InfoPanel::FilteredProduct() const {
  for (const Quarry::Query::Stage& stage : mQuery->GetStages()) {
    if (stage.Empty() || stage[0].column != kProduct) continue;
    const Vantor::Array<unsigned char>& selection = stage[0].selection;
    if (selection.GetSize() < 4) return 0;
    std::uint32_t key = 0;
    std::memcpy(&key, selection.GetData(), sizeof key);
    return mShop->ProductTagToUID(Vantor::Key32(key));
  }
  return 0;
}

void InfoPanel::OnUpdate() {
  const std::uint32_t uid = FilteredProduct();
  if (uid == 0) {
    ParseMarkup({}, GetDescription());
    return;
  }
  Quarry::Cloud::Database& products = mShop->GetProductDatabase();
  const Vantor::WString path = products.GetChunkPath(uid, kDescriptionChunk);
  const Vantor::Array<unsigned char> bytes = path.Empty() ? Vantor::Array<unsigned char>()
                                                          : Vantor::File::Open(path.GetView());
  // Weak: the shop keeps the request, and the panel keeps the shop.
  const Vantor::Detail::WeakReference<GLX::Core::Object> self(this);
  // The callback may run after this method has returned, so it holds its own copy of path and
  // reaches the panel only through the weak reference.
  mShop->SetCurrentRequest(products.GetChunks({&kDescriptionChunk, 1}, {&uid, 1},
                                              [self, path] {
                                                GLX::Core::Object* panel = self.Get();
                                                if (panel->IsA<InfoPanel>()) static_cast<InfoPanel*>(panel)->OnDownload(path);
                                              },
                                              [] {}));
  ParseMarkup(bytes.GetView(), GetDescription());
}

void InfoPanel::OnDownload(const Vantor::WString& path) {
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(path.GetView());
  const std::uint32_t checksum = Vantor::Data::CalculateChecksum32(bytes.GetView());
  // This ends the cycle of update and download: each update with a product requests the chunk
  // again, and its callback lands here. The first new content triggers one more update; the
  // request made by that one finds the same checksum and stops.
  if (checksum == mChecksum) return;
  mChecksum = checksum;
  Update();
}

}  // namespace Plexa::Nimbus
