#include "services/quarry/DatabaseViewImpl.h"

#include "framework/gui/library/EnterExit.h"
#include "framework/gui/library/ObjectHelpers.h"

#include <cstring>
#include <utility>

// The layout family: one template over (big view, edit mode, rebuild), eight
// members in one table indexed by (view flags | rebuild byte) & 7. Members
// without the rebuild flag only select the remembered tab (step A); the
// others first arrange the view for its kind, "Edit" when both flags are
// set, "Browse" for big view alone, else "Compact":
//
//   element        "Compact"                 "Browse"                     "Edit"
//   -------------  ------------------------  ---------------------------  --------------------------
//   view axis      vertical                  horizontal, from the far end horizontal
//   query area     first, height fits        after the content, fills     in the edit split, first
//   content area   after the query area      first, resized by the user   in the edit split, second
//   footer         content, after the panel  content, after the info bar  absent
//   info bar       view, after the content   content, after the panel     content, after the panel
//   header "Right" detached                  before "Left", as wide as    as "Browse", as wide as
//                                            the content area             the edit split
//   tab bar        in "Left"                 in "Right"                   in "Right"
//   own header     view, first               absent                       absent
//
// The own header is a free-standing view's, which has no store view's bar
// to sit in; its flags stay 0, so only "Compact" places it (the big kinds
// are a store view's, whose header lies over the view).

namespace Quarry {

namespace GLX = Vantor::GLX;
using GLX::Object;

namespace {

constexpr Vantor::Key32 kBigState{"Big"};

void Place(Object& item, GLX::Positioning positioning, GLX::Orientation x, GLX::Orientation y, Object& parent) {
  item.SetAlignment(positioning, x, y);
  item.SetParent(parent);
}
void Inline(Object& item, GLX::Orientation x, Object& parent) {
  Place(item, GLX::kPositioningInline, x, GLX::kOrientationFit, parent);
}

void SetResize(Object& object, bool on) {
  if (on)
    GLX::SetFlag(object, GLX::kResizeX, true);
  else
    object.OnRemoveObject(Vantor::Data::Detail::Setter<bool>::AddressOf(GLX::kResizeX));
}

void SetBig(Object& object, bool on) {
  if (on)
    object.SetState(kBigState, 0);
  else
    object.ClearState(kBigState);
}

}  // namespace

/// The steps of the layout members, with the view's private parts.
struct LayoutSteps {
  using View = DatabaseViewImpl;

  /// Selects the remembered tab of the edit mode, else the first, and shows
  /// the tab bar only with two tabs or more.
  static void SelectRemembered(View& view) {
    Object& bar = view.mHeader->GetTabBar();
    if (bar.IsEmpty()) return;
    const Vantor::Key32 remembered = view.mPanelKeys[(*view.mViewFlags & View::kEditMode) ? 1 : 0];
    Object* chosen = nullptr;
    for (GLX::Core::Object* tab = bar.GetLast(); tab && !chosen; tab = tab->GetPrevious())
      if (static_cast<Object*>(tab)->GetID() == remembered) chosen = static_cast<Object*>(tab);
    View::SelectTab(view, chosen ? *chosen : static_cast<Object&>(*bar.GetLast()));
    if (bar.GetCount() >= 2)
      GLX::Detail::Show(bar);
    else
      GLX::Detail::Hide(bar);
  }

  static void TakeApart(View& view) {
    view.mRebuild = 0;
    view.EmptyClientAreas();
    view.mContent.Clear();
    view.mContent.Detach();
    view.mQueryArea.Detach();
    view.mPanel->Detach();
    if (view.mOwnHeader) view.mHeader->Detach();
    if (view.mEditSplit.Get()) {
      view.mEditSplit->Detach();
      view.mEditSplit = nullptr;
    }
  }

  template <bool kBig, bool kEdit>
  static void Arrange(View& view) {
    constexpr bool kBrowse = kBig && !kEdit;
    constexpr bool kCompact = !kBig;
    constexpr bool kEditKind = kBig && kEdit;
    Header& header = *view.mHeader;
    for (Object* object : {static_cast<Object*>(&view), static_cast<Object*>(&header), &view.mContent,
                           static_cast<Object*>(&view.mQueryArea)})
      SetBig(*object, kBrowse);
    if constexpr (kCompact) {
      view.SetAxis(true, false, false, false);
      if (view.mOwnHeader) Inline(header, GLX::kOrientationNear, view);
      view.mQueryArea.EnableAutoFit(false, true, true);
      Inline(view.mQueryArea, GLX::kOrientationNear, view);
      Inline(view.mContent, GLX::kOrientationFit, view);
      SetResize(view.mContent, false);
      Inline(*view.mPanel, GLX::kOrientationFit, view.mContent);
      Inline(view.mFooter, GLX::kOrientationNear, view.mContent);
      Inline(view.mInfoBar, GLX::kOrientationNear, view);
    } else if constexpr (kBrowse) {
      view.SetAxis(false, true, false, false);
      Inline(view.mContent, GLX::kOrientationNear, view);
      SetResize(view.mContent, true);
      view.mQueryArea.EnableAutoFit(false, false, true);
      Inline(view.mQueryArea, GLX::kOrientationFit, view);
      Inline(*view.mPanel, GLX::kOrientationFit, view.mContent);
      Inline(view.mInfoBar, GLX::kOrientationNear, view.mContent);
      Inline(view.mFooter, GLX::kOrientationNear, view.mContent);
    } else {
      view.SetAxis(false, false, false, false);
      GLX::Split& split = *new (Vantor::Heap{}) GLX::Split();
      view.mEditSplit = &split;
      split.SetAxis(true, false, false, false);
      Inline(split, GLX::kOrientationNear, view);
      view.mQueryArea.EnableAutoFit(false, true, true);
      Inline(view.mQueryArea, GLX::kOrientationNear, split);
      Inline(view.mContent, GLX::kOrientationFit, split);
      SetResize(view.mContent, false);
      SetResize(split, true);
      Inline(*view.mPanel, GLX::kOrientationFit, view.mContent);
      Inline(view.mInfoBar, GLX::kOrientationNear, view.mContent);
      view.mFooter.Detach();
    }
    Object& left = header.GetLeft();
    Object& right = header.GetRight();
    if constexpr (kCompact) {
      Inline(left, GLX::kOrientationFit, header);
      right.Detach();
      header.GetBrowseButton().Detach();
      header.GetEditButton().Detach();
      Inline(header.GetClientArea(0), GLX::kOrientationNear, left);
      Inline(header.GetTabBar(), GLX::kOrientationNear, left);
      Inline(header.GetRepositoryPopup(), GLX::kOrientationFit, left);
      Inline(header.GetClientArea(Header::kViewArea), GLX::kOrientationNear, left);
      Inline(header.GetClientArea(1), GLX::kOrientationNear, left);
    } else {
      Inline(right, GLX::kOrientationNear, header);
      Inline(left, GLX::kOrientationFit, header);
      Object& first = kEditKind ? static_cast<Object&>(*view.mEditSplit) : view.mContent;
      header.SetSplitSize(right, view.GetSplitSize(first));
      SetResize(right, true);
      GLX::Select(header.GetBrowseButton(), kBrowse);
      GLX::Select(header.GetEditButton(), kEditKind);
      Inline(header.GetClientArea(0), GLX::kOrientationNear, left);
      Inline(header.GetTabBar(), GLX::kOrientationFit, right);
      Place(header.GetRepositoryPopup(), GLX::kPositioningFloat, GLX::kOrientationCenter, GLX::kOrientationFit, left);
      Place(header.GetClientArea(Header::kViewArea), GLX::kPositioningFloat, GLX::kOrientationFar,
            GLX::kOrientationCenter, left);
      Inline(header.GetClientArea(1), GLX::kOrientationNear, right);
    }
    // A free-standing view has no repositories to choose among.
    if (view.mOwnHeader) header.GetRepositoryPopup().Detach();
  }

  /// Keeps the selected records selected at their new positions, each at its first.
  static void CarrySelection(View& view) {
    DatabaseView::Selection& selection = view.mResults->GetSelection();
    const unsigned int count = view.GetQuery().GetResults()->GetIndices().GetSize();
    Vantor::Array<std::uint32_t> uids;
    for (const auto& entry : selection) {
      if (entry.key >= count) continue;
      const unsigned int known = view.mSelectedIDs.Search(entry.key);
      uids.Append(known != decltype(view.mSelectedIDs)::kNotFound ? view.mSelectedIDs[known].value
                                                                  : view.UniqueIDAt(entry.key));
    }
    selection.Clear();
    view.mSelectedIDs.Clear();
    for (const std::uint32_t uid : uids)
      for (unsigned int position = 0; position < count; ++position)
        if (view.UniqueIDAt(position) == uid) {
          selection.Retrieve(position);
          view.mSelectedIDs.Retrieve(position) = uid;
          break;
        }
  }

  template <bool kBig, bool kEdit>
  static void Rebuild(View& view) {
    TakeApart(view);
    Arrange<kBig, kEdit>(view);
    CarrySelection(view);
    const Vantor::Key32 kind = View::kViewKinds[(kBig ? 1 : 0) | (kEdit ? 2 : 0)];
    for (const Vantor::Reference<Extension>& extension : view.GetDatabase().GetExtensions())
      extension->OnCreateView(view, kind);
    view.mQueryArea.Clear();
    view.mQueryWatch = view.GetQuery().GetChangeCount() - 1;
    view.mResults->Initalise(view);
  }
};

template <bool kBig, bool kEdit, bool kRebuildFlag>
void BuildLayout(DatabaseViewImpl& view) {
  // Flag bit 1 alone lays out "Compact": edit mode counts only in the big view.
  if constexpr (kRebuildFlag) LayoutSteps::Rebuild<kBig, kBig && kEdit>(view);
  LayoutSteps::SelectRemembered(view);
}

namespace {

template <std::size_t... kIndex>
constexpr std::array<DatabaseViewImpl::LayoutFn, 8> MakeLayouts(std::index_sequence<kIndex...>) {
  return {&BuildLayout<(kIndex & 1) != 0, (kIndex & 2) != 0, (kIndex & 4) != 0>...};
}
constexpr std::array<DatabaseViewImpl::LayoutFn, 8> kLayouts = MakeLayouts(std::make_index_sequence<8>());

}  // namespace

const DatabaseViewImpl::LayoutFn DatabaseViewImpl::kBuildLayout[8] = {
    kLayouts[0], kLayouts[1], kLayouts[2], kLayouts[3], kLayouts[4], kLayouts[5], kLayouts[6], kLayouts[7]};

}  // namespace Quarry
