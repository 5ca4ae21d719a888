#pragma once

#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/Popup.h"
#include "framework/gui/widgets/TextEdit.h"
#include "services/quarry/DatabaseViewImpl.h"

#include <cstdint>

// The chain row of one query stage and the filter widgets inside it, one per
// filter of the stage. The view's filter-row rebuild makes them by the
// column's DataType:
//
//   DataType                            widget      style (child of "Query")
//   ----------------------------------  ----------  ------------------------
//   13 Tags                             TagCloud    "TagCloud", tags "Tag"
//   12 Enum with `tags` or a visualiser TagCloud    "TagCloud", tags "Tag"
//   12 Enum otherwise                   Enum        "Enum": "Popup", "Remove"
//   2 UInt32                            IntFilter   "Int": "TextEdit", "Remove"
//   6 Date32                            DateFilter  "Date": two "TextEdit", "Remove"
//
// Each filter widget sits in the view's filter widget map under its column
// while it lives, so that a rebuild moves it into the new row with its text
// and state. A widget whose column is in no stage does nothing. Main thread.

namespace Quarry {

/// The row of one stage; updating it updates its filters.
class DatabaseViewImpl::Chain final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Chain, Vantor::GLX::Object, "Quarry::DatabaseViewImpl::Chain")
 public:
  void OnUpdate() override;
};

/// What every filter widget shares: its view and column, and its entry in
/// the view's filter widget map. The view outlives its widgets: it empties
/// its query area before it ends.
class DatabaseViewImpl::AbstractFilter : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(AbstractFilter, Vantor::GLX::Object, "Quarry::DatabaseViewImpl::AbstractFilter")
 public:
  /// The stage marker of a filter's full id, above the column key.
  static constexpr Vantor::Key32 kStageKey{"Stage"};
  static_assert(kStageKey.GetValue() == 0x0E1E3839u);

  /// Keeps view and column, takes the column as id, enters the map and asks for an update.
  AbstractFilter(DatabaseViewImpl& view, Vantor::Key32 column);
  /// Leaves the map, unless another object stands there for the column.
  ~AbstractFilter() override;

  DatabaseViewImpl& GetView() const noexcept { return *mView; }
  Vantor::Key32 GetColumn() const noexcept { return mColumn; }
  /// The column key in the low 32 bits, kStageKey in the high ones; the
  /// object's own id is the low half.
  Vantor::Key64 GetFullID() const noexcept {
    return Vantor::Key64(std::uint64_t{kStageKey.GetValue()} << 32 | mColumn.GetValue());
  }

 protected:
  /// The column's filter, or null when no stage holds it.
  const Query::Filter* FindOwnFilter() const { return FindFilter(*mView, mColumn); }
  /// The column of the view's table, or null.
  const ORV::Database::Column* FindColumn() const;

  DatabaseViewImpl* mView;
  Vantor::Key32 mColumn;
};

/// One button per tag the column's filter counts, ordered by label, the
/// selected ones in the state "selected". Hidden while no tag is counted.
class DatabaseViewImpl::TagCloud final : public AbstractFilter {
  VANTOR_OBJECT_CLASS(TagCloud, AbstractFilter, "Quarry::DatabaseViewImpl::TagCloud")
 public:
  TagCloud(DatabaseViewImpl& view, Vantor::Key32 column, const TagVisualiser& visualiser);

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  /// Takes the child "Tag" as the tags' style when there is one.
  void OnSetStyle(const Vantor::GLX::Style& style) override;

 private:
  Vantor::GLX::Object& MakeTag(const ORV::Database::Column& column, Vantor::Key32 tag);
  void OrderByText();

  TagVisualiser mVisualiser;
  Vantor::Reference<const Vantor::GLX::Style> mTagStyle;
};

/// A popup naming the selected tag (or, disabled, the column), whose menu
/// offers "None" and the tags by label, and a remove button while a tag is
/// selected. Hidden while no tag is counted.
class DatabaseViewImpl::Enum final : public AbstractFilter {
  VANTOR_OBJECT_CLASS(Enum, AbstractFilter, "Quarry::DatabaseViewImpl::Enum")
 public:
  Enum(DatabaseViewImpl& view, Vantor::Key32 column);
  ~Enum() override;

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  bool IsActive() const noexcept { return mActive != 0; }
  Vantor::GLX::Popup& GetPopup() noexcept { return mPopup; }
  Vantor::GLX::Button& GetRemoveButton() noexcept { return mRemove; }

 private:
  void FillMenu(Vantor::GLX::Menu& menu);

  unsigned char mActive = 0;
  Vantor::GLX::Popup mPopup;
  Vantor::GLX::Button mRemove;
};

/// A box whose committed number n filters the range [n, n + 1), and a
/// remove button while the range is set.
class DatabaseViewImpl::IntFilter final : public AbstractFilter {
  VANTOR_OBJECT_CLASS(IntFilter, AbstractFilter, "Quarry::DatabaseViewImpl::IntFilter")
 public:
  IntFilter(DatabaseViewImpl& view, Vantor::Key32 column);
  ~IntFilter() override;

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  Vantor::GLX::TextEdit& GetBox() noexcept { return mBox; }
  Vantor::GLX::Button& GetRemoveButton() noexcept { return mRemove; }

 private:
  Vantor::GLX::TextEdit mBox{false};
  Vantor::GLX::Button mRemove;
};

/// Two date boxes, from and to, whose committed dates filter the minutes
/// [from, to); an empty or unreadable box leaves its end open. The remove
/// button, shown while a range is set, clears the stage.
class DatabaseViewImpl::DateFilter final : public AbstractFilter {
  VANTOR_OBJECT_CLASS(DateFilter, AbstractFilter, "Quarry::DatabaseViewImpl::DateFilter")
 public:
  /// The bounds an unreadable box gives: no lower, no upper bound.
  static constexpr std::uint32_t kOpenFrom = 0;
  static constexpr std::uint32_t kOpenTo = 4294967294u;

  DateFilter(DatabaseViewImpl& view, Vantor::Key32 column);
  ~DateFilter() override;

  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  Vantor::GLX::TextEdit& GetFromBox() noexcept { return mFrom; }
  Vantor::GLX::TextEdit& GetToBox() noexcept { return mTo; }
  Vantor::GLX::Button& GetRemoveButton() noexcept { return mRemove; }

 private:
  Vantor::GLX::TextEdit mFrom{false};
  Vantor::GLX::TextEdit mTo{false};
  Vantor::GLX::Button mRemove;
};

}  // namespace Quarry
