#include "services/quarry/DatabaseViewImpl.h"

#include "framework/core/NullInstance.h"
#include "framework/gui/library/MessageKeys.h"
#include "framework/gui/library/Msg.h"
#include "framework/gui/library/Style.h"

#include <initializer_list>

namespace Quarry {

namespace {

namespace GLX = Vantor::GLX;
using GLX::Object;

Object& NullObject() noexcept { return *Vantor::Detail::NullInstance<Object>::instance; }
GLX::Style& NullStyle() noexcept { return *Vantor::Detail::NullInstance<GLX::Style>::instance; }

/// The child of style called name, or the null style; the lookup changes nothing.
GLX::Style& Child(const GLX::Style& style, const char* name) {
  return const_cast<GLX::Style&>(style).QueryChildByID(Vantor::Key32(name), NullStyle());
}

/// row as the newest row of parent's vertical flow, as wide as parent.
void PlaceDown(Object& row, Object& parent) {
  row.SetAlignment(GLX::kPositioningInline, GLX::kOrientationFit, GLX::kOrientationFit);
  row.SetParent(parent);
}

/// item as the newest item of parent's row, stretching across (x fit) or not.
void PlaceAcross(Object& item, GLX::Orientation x, Object& parent) {
  item.SetAlignment(GLX::kPositioningInline, x, GLX::kOrientationFit);
  item.SetParent(parent);
}

}  // namespace

DatabaseViewImpl::ResultsPane::ResultsPane() {
  SetAxis(true, false, false, false);
  PlaceAcross(mClear, GLX::kOrientationNear, mQuickSearch);
  PlaceAcross(mSearchBox, GLX::kOrientationFit, mQuickSearch);
  PlaceAcross(mCount, GLX::kOrientationNear, mQuickSearch);
  PlaceDown(mQuickSearch, *this);
}

DatabaseViewImpl::ResultsPane::~ResultsPane() {
  mQuickSearch.Detach();
  mCount.Detach();
  mSearchBox.Detach();
  mClear.Detach();
}

void DatabaseViewImpl::ResultsPane::SetBarStyle(const GLX::Style& results) {
  GLX::Style& bar = Child(results, "QuickSearch");
  mQuickSearch.SetStyle(bar);
  mClear.SetStyle(Child(bar, "Clear"));
  mSearchBox.SetStyle(Child(bar, "Text"));
  mCount.SetStyle(Child(bar, "Count"));
}

DatabaseViewImpl::DatabaseViewImpl(Database& database) : DatabaseView(database) {
  SetAxis(true, false, false, false);
  PlaceDown(mHeaderArea, *this);
  mContent.SetAxis(true, false, false, false);
  PlaceDown(mContent, *this);
  PlaceAcross(mFooterArea, GLX::kOrientationFit, mFooter);
  PlaceAcross(mFooterButtons, GLX::kOrientationNear, mFooter);
  PlaceDown(mFooter, *this);
  mInfoBar.SetAxis(true, false, false, false);
  mInfoBar.EnableClip(true);
  PlaceDown(mInfoBar, *this);
}

DatabaseViewImpl::~DatabaseViewImpl() {
  mPanel->Detach();
  mPanel = nullptr;
  // Extensions' widgets go back to their makers, not to the bin.
  for (Object* area : {&mHeaderArea, &mFooterArea, &mFooterButtons, &mInfoBar}) area->Clear();
  for (Object* row : {&mInfoBar, &mFooterButtons, &mFooterArea, &mFooter, &mContent, &mHeaderArea}) row->Detach();
}

bool DatabaseViewImpl::OnMessage(Object& source, GLX::Msg& msg) {
  // Whatever the box sends stays here, so typing never reaches other handlers.
  if (&source == &mResults.GetSearchBox().GetContent()) return true;
  if (msg.GetID() == GLX::MsgID::kFocus && &source == &mResults.GetQuickSearchBar()) StartQuickSearch();
  return DatabaseView::OnMessage(source, msg);
}

void DatabaseViewImpl::OnSetStyle(const GLX::Style& style) {
  GLX::Style& results = Child(style, "Results");
  mInfoBar.SetStyle(Child(style, "InfoBar"));
  mContent.SetStyle(results);
  mResults.SetBarStyle(results);
  mFooter.SetStyle(Child(results, "Footer"));
}

// Tag clouds come with the filter rows; until then no factory has a caller.
void DatabaseViewImpl::RegisterTagVisualiser(Vantor::Key32, const TagVisualiser&) {}

// Without a result list there is no item factory to reinstall.
void DatabaseViewImpl::Refresh() {}

// Without the header's tab bar no tab carries the name: the newest panel shows.
void DatabaseViewImpl::AddPanel(Vantor::WStringView, Object& panel) {
  panel.EnableClip(true);
  mPanel->Detach();
  mPanel = &panel;
  PlaceDown(panel, mContent);
}

// Panels leave with their tabs, and without a tab bar there are none.
void DatabaseViewImpl::RemovePanel(Vantor::Key32) {}

Object& DatabaseViewImpl::GetClientArea(ClientArea area) {
  switch (area) {
    case kHeaderArea:
      return mHeaderArea;
    case kFooterArea:
      return mFooterArea;
    case kFooterButtons:
      return mFooterButtons;
    case kInfoBar:
      return mInfoBar;
  }
  return NullObject();
}

// Without filter rows there is no widget to force on or off.
void DatabaseViewImpl::EnableFilter(Vantor::Key32, bool) {}

void DatabaseViewImpl::StartQuickSearch() { mResults.GetSearchBox().Focus(); }

// The form is the record editor's, so without it no record can be added here.
void DatabaseViewImpl::ShowAddRecordForm(const Vantor::Data::Dynamic&) {}

// The state is the query's and the result list's, and neither is here yet.
void DatabaseViewImpl::Encode(Vantor::Data::Encoder&) const {}
void DatabaseViewImpl::Decode(Vantor::Data::Decoder&) {}

Vantor::Reference<DatabaseView> DatabaseView::Create(Database& database) {
  auto* view = new (Vantor::Heap{}) DatabaseViewImpl(database);
  view->AddPanel(L"Results", view->GetResultsPane());
  return Vantor::Reference<DatabaseView>(*view);
}

}  // namespace Quarry
