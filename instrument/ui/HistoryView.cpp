#include "instrument/ui/HistoryView.h"

#include "audio/network/DocumentNetwork.h"
#include "framework/core/Conversions.h"
#include "framework/core/Dynamic.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/ObjectHelpers.h"
#include "framework/gui/library/SetEventHandler.h"
#include "framework/gui/widgets/WindowHelpers.h"
#include "instrument/app/Instance.h"
#include "instrument/ui/Styles.h"

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;
using Vantor::Data::History;

/// One megabyte of the size label: 2^-20 of a byte count.
constexpr float kBytesToMegabytes = 1.0f / 1048576.0f;

GLX::Object& MakePart(const GLX::Style& style, GLX::Orientation first, GLX::Orientation second, GLX::Object& parent) {
  auto* part = new (Vantor::Heap{}) GLX::Object();
  part->SetStyle(style);
  part->SetAlignment(GLX::kPositioningInline, first, second);
  part->SetParent(parent);
  return *part;
}

/// The item row r of the list shows: r + 1 steps older than the newest
/// sentinel, so row 0 is the newest snapshot and the last row the oldest
/// sentinel. A row beyond the history (it shrank before the list was laid
/// out again) shows the oldest sentinel.
const History::Item& ItemOfRow(const History& history, unsigned int row) {
  const History::Item* item = history.GetNewest();
  for (unsigned int step = 0; step <= row && item != history.GetOldest(); ++step) item = History::GetOlder(*item);
  return *item;
}

Vantor::WString SizeText(unsigned int bytes) {
  Vantor::WString text = Vantor::ToWString(static_cast<float>(bytes) * kBytesToMegabytes, 2);
  text.Append(Vantor::WStringView(L" mb"));
  return text;
}


}  // namespace

HistoryView::HistoryView(Instance& instance)
    : mInstance(instance), mNetwork(instance.GetNetwork()), mList(new (Vantor::Heap{}) List()) {
  // One behind, so the first tick updates.
  mNetworkMonitor.Watch(mNetwork, mNetwork.GetChangeCount() - 1);
  GetList().SetCreateCallback([this](unsigned int row) -> GLX::Object& { return OnCreateRow(row); });
  GLX::Detail::BeginForwarding(*this, *mList, GLX::MsgID::kKeyDown);

  mHeader = &MakePart(StyleOrNull(StyleID::kBrowserHeader), GLX::kOrientationNear, GLX::kOrientationFit, *this);
  mCount = &MakePart(StyleOrNull(StyleID::kBrowserPopup), GLX::kOrientationNear, GLX::kOrientationFit, *mHeader);
  mSpacer = &MakePart(*Vantor::Detail::NullInstance<GLX::Style>::instance, GLX::kOrientationFit, GLX::kOrientationFit,
                      *mHeader);
  mSpacer->EnableMouse(false, false);
  mSize = &MakePart(StyleOrNull(StyleID::kBrowserPopup), GLX::kOrientationNear, GLX::kOrientationFit, *mHeader);

  mList->SetStyle(StyleOrNull(StyleID::kBrowserList));
  mList->SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  mList->SetParent(*this);

  mFooter = &MakePart(StyleOrNull(StyleID::kBrowserFooter), GLX::kOrientationNear, GLX::kOrientationFit, *this);
  mClear = new (Vantor::Heap{}) GLX::Button(Vantor::WString(L"Clear"));
  mClear->SetStyle(StyleOrNull(StyleID::kBrowserFooterButton));
  mClear->SetAlignment(GLX::kPositioningInline, GLX::kOrientationNear, GLX::kOrientationFit);
  mClear->SetParent(*mFooter);
  GLX::SetEventHandlerVoid(*mClear, GLX::MsgID::kMouseDown, [this] { Clear(); });

  SetFlow(GLX::kFlowY);
  EnableOnClock(true);
}

HistoryView::~HistoryView() {
  // Selections the list makes while it goes must not step the history.
  mUpdating = true;
}

void HistoryView::Clear() {
  mNetwork.Reset();
  // A reset counts no change; this notification does, so every view of the
  // network (this one too) updates.
  Nodal::Module::Notify(mNetwork.GetRoot(), 0);
}

void HistoryView::OnClock(float) {
  if (mNetworkMonitor.Check()) Update();
}

void HistoryView::OnUpdate() {
  const unsigned int items = mNetwork.GetNumItem();
  GLX::SetText(*mCount, Vantor::CountText(items, Vantor::WStringView(L"item", 4), Vantor::WStringView(L"items", 5)), Vantor::Key32());
  GLX::SetText(*mSize, SizeText(mNetwork.GetByteSize()), Vantor::Key32());
  GLX::Vector& list = GetList();
  const unsigned int offset = mNetwork.GetOffset();
  mUpdating = true;
  list.SetNumItem(items + 1);
  list.Select(offset);
  list.OnReveal(offset);
  mUpdating = false;
}

bool HistoryView::OnMessage(GLX::Object& source, GLX::Msg& msg) {
  const unsigned int row = GLX::GetEventIndex(msg, GLX::MsgID::kListSelect);
  if (&source != &GetList() || row == 0xFFFFFFFFu) return false;
  if (mUpdating) return true;
  if (Vantor::Data::Detail::Setter<bool>::Get(msg, GLX::Property::kState, false)) StepTo(row);
  GetList().Rebuild();
  return true;
}

void HistoryView::StepTo(unsigned int row) {
  const unsigned int offset = mNetwork.GetOffset();
  for (unsigned int step = offset; step < row; ++step) mInstance.Undo();
  for (unsigned int step = row; step < offset; ++step) mInstance.Redo();
}

GLX::Object& HistoryView::OnCreateRow(unsigned int row) {
  auto* item = new (Vantor::Heap{}) GLX::Object();
  const StyleID style = row < mNetwork.GetOffset() ? StyleID::kBrowserItemDisabled : StyleID::kBrowserItem;
  item->SetStyle(StyleOrNull(style));
  GLX::SetText(*item, Nodal::Network::GetHistoryDescription(ItemOfRow(mNetwork, row)), Vantor::Key32());
  return *item;
}

}  // namespace Plexa
