#pragma once

#include "framework/core/Array.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/Tuple.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/List.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "framework/gui/widgets/TextEdit.h"
#include "framework/gui/widgets/Vector.h"
#include "framework/gui/widgets/Zone.h"
#include "services/quarry/DatabaseView.h"
#include "services/quarry/Header.h"

#include <cstdint>
#include <optional>

namespace Quarry {

/// The database view: a query area of filter rows, panels chosen by the
/// header's tabs (the first the "Results" panel), a footer and an info bar.
/// Each update lays the view out for its kind, the two low bits of the view
/// flags (a store view points them at its own byte):
///
///   flags  kind       arrangement
///   -----  ---------  ------------------------------------------------------
///   0, 2   "Compact"  query area over the content area (panel, footer), info bar below
///   1      "Browse"   content area (panel, info bar, footer) left of the query area
///   3      "Edit"     query area over the content area (panel, info bar) in an
///                     edit split; no footer
///
/// The view listens to its database while it is attached to a window, and
/// tells the row events of its result list to its ancestors as ItemEvent.
/// Main thread.
class DatabaseViewImpl final : public DatabaseView {
  VANTOR_OBJECT_CLASS(DatabaseViewImpl, DatabaseView, "Quarry::DatabaseViewImpl")
 public:
  /// Makes the widget of one tag of a column's tag cloud.
  using Visualisers = Vantor::Sequence<Vantor::Key32, TagVisualiser>;
  /// Makes the list object of one result position.
  using ItemFactory = Vantor::GLX::Vector::CreateFn;
  /// The records an edit works on: their unique ids in selection order.
  using EditSet = Vantor::ObjectOf<Vantor::Array<std::uint32_t>>;
  /// The paths a drag over a local database carries.
  using PathList = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;

  /// The query area: one chain row per query stage. Dragging a row reorders
  /// the stages; releasing the mouse on a tag sets it, on a popup opens it.
  class QueryArea final : public Vantor::GLX::List {
    VANTOR_OBJECT_CLASS(QueryArea, Vantor::GLX::List, "Quarry::DatabaseViewImpl::QueryArea")
   public:
    bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  };
  class ResultsPane;
  // The chain row of one stage and the filter widgets in it (FilterWidgets.h).
  class Chain;
  class AbstractFilter;
  class TagCloud;
  class Enum;
  class IntFilter;
  class DateFilter;

  /// The count label's text after the number; also for one row.
  static constexpr Vantor::WStringView kItem{L"item", 4};
  static constexpr Vantor::WStringView kItems{L"items", 5};
  /// The key the notifications of a view carry.
  static constexpr Vantor::Key32 kNotificationKey{"Quarry"};
  /// The view-kind keys extensions get, by the two low view-flag bits.
  static const Vantor::Key32 kViewKinds[4];
  /// The keys of the main menu and the result list's context menu.
  static constexpr Vantor::Key32 kMainMenu{0x7C88F34Au};
  static constexpr Vantor::Key32 kResultsMenu{0x9FE31FD7u};
  /// Bits of the view flags.
  static constexpr unsigned char kBigView = 1;
  static constexpr unsigned char kEditMode = 2;
  /// The rebuild byte's value that asks the next update to rebuild the layout.
  static constexpr unsigned char kRebuild = 4;
  /// Most selected positions a stored state may name: more than any table holds rows.
  static constexpr std::uint32_t kMaxStoredPositions = 1u << 24;

  /// The view flags every view starts with (0).
  static unsigned char st_viewflags;
  /// Set while the query area reports a drag-to-reorder; its rows read and clear it.
  static bool st_reordering;

  explicit DatabaseViewImpl(Database& database);
  ~DatabaseViewImpl() override;

  void OnClock(float seconds) override;
  void OnAttachWindow() override;
  void OnDetachWindow() override;
  void OnUpdate() override;
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  void RegisterTagVisualiser(Vantor::Key32 column, const TagVisualiser& factory) override;
  void Refresh() override;
  void AddPanel(Vantor::WStringView name, Vantor::GLX::Object& panel) override;
  void RemovePanel(Vantor::Key32 key) override;
  Vantor::GLX::Object& GetClientArea(ClientArea area) override;
  void EnableFilter(Vantor::Key32 column, bool enable) override;
  void StartQuickSearch() override;
  const Selection& GetSelection() const override;
  /// With level 2, the form that adds a record; the "+" key opens it too.
  void ShowAddRecordForm(const Vantor::Data::Dynamic& initial) override;
  /// Keeps form, an open add-record form, at the size the last one had when
  /// it closed, and watches it every frame: once it left its window its size
  /// is remembered and the result list takes the focus.
  void WatchAddRecordForm(Vantor::GLX::Zone& form);
  void Encode(Vantor::Data::Encoder& encoder) const override;
  /// A state that ends early, names positions out of order or holds more
  /// than kMaxStoredPositions is ignored whole, and fails the decoder.
  void Decode(Vantor::Data::Decoder& decoder) override;

  /// The part of a stored state after the query: the selected positions and the list's scroll offset.
  struct StoredState {
    Vantor::Array<std::uint32_t> positions;
    float scrollY = 0;
  };
  /// Reads a whole stored state, the query into query and the rest into
  /// state, and moves decoder past it. A state that ends early, names
  /// positions out of ascending order or more than kMaxStoredPositions
  /// changes none of the three: false.
  static bool ReadStoredState(Vantor::Data::Decoder& decoder, Query& query, StoredState& state);

  /// Points the view flags at flags (a store view's byte) and rebuilds the
  /// layout at the next update.
  void SetViewFlags(unsigned char& flags);
  unsigned char GetViewFlags() const noexcept { return *mViewFlags; }
  /// Uses header (a store view's) in place of the view's own.
  void SetHeader(Header& header);
  Header& GetHeader() const noexcept { return *mHeader; }
  ResultsPane& GetResultsPane() noexcept { return *mResults; }
  QueryArea& GetQueryArea() noexcept { return mQueryArea; }
  /// The live filter widget of each filtered column (or a disabled one's placeholder).
  const Vantor::Sequence<Vantor::Key32, Vantor::GLX::Object*>& GetFilterWidgets() const noexcept {
    return mFilterWidgets;
  }
  Vantor::GLX::Object& GetContentArea() noexcept { return mContent; }
  Vantor::GLX::Object& GetFooter() noexcept { return mFooter; }
  Vantor::GLX::Object& GetOptionsButton() noexcept { return mOptions; }
  /// The panel the content area shows.
  Vantor::GLX::Object& GetCurrentPanel() const noexcept { return *mPanel; }
  /// The edit split an "Edit" layout placed, or null.
  Vantor::GLX::Split* GetEditSplit() const noexcept { return mEditSplit.Get(); }
  const Vantor::GLX::Style& GetListItemStyle() const noexcept { return *mItemStyle; }

  // Selection actions, called from the view's menus and messages.

  /// Whether the records at positions may be edited: all with level 2,
  /// else each only by its owner (also true for none).
  static bool CanEditSelection(const DatabaseViewImpl& view, const Selection& positions);
  /// Keeps the selected records as the view's edit set (EditSet, in its
  /// bag) and opens the metadata form of their shared values: an editor
  /// when CanEditSelection allows, else a viewer; nothing for an empty
  /// selection, and no form outside a toolkit window.
  static void EditSelection(DatabaseViewImpl& view);
  /// Fills common with the values every record of uids shares and partial
  /// with a placeholder per field that differs (zero bytes of its width,
  /// empty for a variable one); tags and enumerations by text: partial
  /// holds the tags some records carry. A uid not in the table's content
  /// counts as the empty record.
  static void CollectMetaData(const Database& database, const Vantor::Array<std::uint32_t>& uids,
                              Vantor::Data::Dynamic& common, Vantor::Data::Dynamic& partial);
  /// Opens the form for uids over the view's window (the batch forms for
  /// more than one) and watches it as the add-record form is watched.
  static void ShowEditForm(DatabaseViewImpl& view, const Vantor::Array<std::uint32_t>& uids, bool mayEdit,
                           const Vantor::Data::Dynamic& common, const Vantor::Data::Dynamic& partial);
  /// The batch editor's write-back: each record of uids still in the
  /// table's content with the edits applied, written when they change it.
  struct Multi {
    static void Call(const Vantor::Data::Dynamic& changes, const Vantor::Data::Dynamic& clears, Database& database,
                     const Vantor::Array<std::uint32_t>& uids);
  };
  /// The single editor's write-back: the edited record as record uid's
  /// metadata, when the record is still in the table's content.
  struct Single {
    static void Call(const Vantor::Data::Dynamic& metadata, Database& database, std::uint32_t uid);
  };
  /// Removes the selected records from the database.
  static void RemoveSelection(DatabaseViewImpl& view);
  /// Lets the handlers above the view add entries to menu, named by key;
  /// the main menu then gets the database's commands, and with level 2 and
  /// Shift held its administration (for a cloud database its upkeep too).
  static void PopulateMenu(DatabaseViewImpl& view, Vantor::GLX::Menu& menu, Vantor::Key32 key);
  /// The main menu's "Login": the shell's login wizard over the view's
  /// window; a sign-in rebuilds every open editor.
  static void ShowLogin(DatabaseViewImpl& view);
  /// Signs out; once the editors are rebuilt without a record store session,
  /// deletes every registered namespace's local database and content folders.
  static void Logout();
  /// The main menu's "Set Client" field: a text field in the content area
  /// whose commit sets the enclosing store view's client (SetClient).
  static void OpenClientField(DatabaseViewImpl& view);
  /// Gives the nearest store view above view the client key of text (djb2,
  /// 5381 for none); false without one.
  static bool SetClient(DatabaseViewImpl& view, const Vantor::Array<wchar_t>& text);
  /// The object id of the "Set Client" field.
  static constexpr Vantor::Key32 kClientFieldID{0xAC064D64u};
  /// The column keys of database's table, in column order.
  static Vantor::Array<Vantor::Key32> CollectFields(const Database& database);
  /// The main menu's "Edit Schema": a window of its own in which the IDE's
  /// property editor edits an XML copy of the database's schema, with
  /// "Import", "Export" and "Apply" (SchemaEditor.cpp). The platform window
  /// and its toolkit window are kept in the view's bag, so a second call
  /// replaces the first window.
  static void EditSchema(DatabaseViewImpl& view);

  /// The add-record form's apply: the record with its standard fields added
  /// to the database as its metadata chunk.
  struct Add {
    static void Call(const Vantor::Data::Dynamic& record, Database& database);
  };

  // The query area's routines (QueryArea.cpp).

  /// Sorted tags of a filter: UTF-8 label to (tag key, row count).
  using SortedTags = Vantor::Sequence<Vantor::CString, Vantor::Tuple<Vantor::Key32, std::uint32_t>>;
  /// The first filter on column, over the stages in order, then their
  /// filters; null when no stage holds it. stage and index tell where.
  static const Query::Filter* FindFilter(const DatabaseViewImpl& view, Vantor::Key32 column,
                                         const Query::Stage** stage = nullptr, unsigned int* index = nullptr);
  /// With add, toggles tag in the selection of column's filter; without, a
  /// selected tag empties the selection and any other becomes it alone.
  static void SetTag(DatabaseViewImpl& view, Vantor::Key32 column, Vantor::Key32 tag, bool add);
  /// Empties the selection of column's filter and of the later ones of its stage.
  static void ClearTags(DatabaseViewImpl& view, Vantor::Key32 column);
  /// The selections of the stage's filters, in filter order.
  static Query::TagChain GetTagChain(const Query::Stage& stage);
  /// The labelled tags of filter's column that it counts, by label bytes as
  /// signed values, a prefix first (so non-ASCII labels lead); equal labels all kept.
  static SortedTags SortTags(const DatabaseViewImpl& view, const Query::Filter& filter);
  /// The keys of a tag cloud or enum filter: clear, step, type to select.
  /// Whether msg was handled.
  static bool ProcessKey(DatabaseViewImpl& view, Vantor::GLX::Msg& msg, const Query::Filter& filter);
  /// Removes column's stage, or adds one with nothing selected; no results refresh.
  static void ToggleFilter(DatabaseViewImpl& view, Vantor::Key32 column);
  /// Returns the query to its default stages; no results refresh.
  static void ResetFilters(DatabaseViewImpl& view);
  /// A new filter widget of column in parent; only for TagCloud.
  template <class Filter>
  static Filter& AddFilter(DatabaseViewImpl& view, Vantor::GLX::Object& parent, Vantor::Key32 column,
                           const TagVisualiser& visualiser);

  /// Shows the panel of tab (its Object under the empty key) in the content area.
  static void SelectTab(DatabaseViewImpl& view, Vantor::GLX::Object& tab);
  /// The layout family, indexed by (view flags | rebuild byte) & 7.
  using LayoutFn = void (*)(DatabaseViewImpl& view);
  static const LayoutFn kBuildLayout[8];

 private:
  friend class ResultsPane;
  template <bool kBig, bool kEdit, bool kRebuildFlag>
  friend void BuildLayout(DatabaseViewImpl& view);
  friend struct LayoutSteps;

  using StatusListener = Vantor::SignalListener<Vantor::WStringView>;

  static void OnNotification(Vantor::WStringView text, DatabaseViewImpl& view);

  /// The record of result position, of the query's results.
  ORV::Database::Table::RecordType RecordAt(unsigned int position) const;
  /// Empties or deselects the list, scrolls it to the top and asks for the filter rows again.
  void RefreshResults();
  void RebuildFilterRows();
  /// The filter widget of column in row by its DataType; none for other types.
  void AddFilterWidget(Vantor::GLX::Object& row, Vantor::Key32 column, const TagVisualiser& visualiser);
  /// Marks for update every child of the four client areas, and the current panel.
  void UpdateClients();
  /// The selection request of the result list for position.
  bool OnListSelect(unsigned int position, Vantor::GLX::Msg& msg);
  bool OnListDrag(unsigned int position);
  /// The DragOver and DragDrop rules; none when they do not apply.
  std::optional<bool> OnPathDrag(Vantor::GLX::Msg& msg);
  bool OnPress(Vantor::GLX::Object& source, unsigned char click);
  void OpenContextMenu(Vantor::GLX::Object& source);
  void FillQueryMenu(Vantor::GLX::Menu& menu);
  void FillResultsMenu(Vantor::GLX::Menu& menu);
  /// The list objects the four client areas hold, weakly, then detached.
  void EmptyClientAreas();
  bool Inside(const Vantor::GLX::Core::Object& object, const Vantor::GLX::Core::Object& ancestor) const;
  std::uint32_t UniqueIDAt(unsigned int position) const;
  static Vantor::GLX::Object& NullObjectOf();

  std::optional<StatusListener> mStatus;
  std::uint32_t mTableWatch = 0;
  std::uint32_t mQueryWatch = 0;
  unsigned int mLastRefresh = 0;
  Vantor::Reference<Vantor::GLX::Style> mOverlayStyle;
  Vantor::Reference<Vantor::GLX::Style> mQueryStyle;
  Vantor::Reference<Vantor::GLX::Style> mChainStyle;
  Vantor::Reference<Vantor::GLX::Style> mItemStyle;
  Vantor::Reference<Vantor::GLX::Style> mProgressStyle;
  Vantor::Reference<Header> mHeader;
  /// The header is the view's own, not a store view's: the layout places it.
  bool mOwnHeader = true;
  /// The tab each edit mode showed last (slot 1 with edit mode).
  Vantor::Key32 mPanelKeys[2];
  unsigned char* mViewFlags = &st_viewflags;
  unsigned char mRebuild = kRebuild;
  Visualisers mVisualisers;
  TagVisualiser mNullVisualiser;
  QueryArea mQueryArea;
  Vantor::GLX::Object mContent;
  Vantor::GLX::Object mFooter;
  Vantor::GLX::Object mFooterArea;
  Vantor::GLX::Object mFooterButtons;
  Vantor::GLX::Object mOptions;
  /// The options button's behaviour, which its bag owns.
  Vantor::GLX::PopupBehaviour& mOptionsOpener;
  Vantor::GLX::Object mInfoBar;
  Vantor::Reference<ResultsPane> mResults;
  Vantor::Reference<Vantor::GLX::Object> mPanel;
  Vantor::Sequence<Vantor::Key32, Vantor::GLX::Object*> mFilterWidgets;
  Vantor::Reference<Vantor::GLX::Split, false> mEditSplit;
  /// The unique id of each position as it was selected: after a change of the
  /// rows the positions name other records, and the ids find them again.
  Vantor::Sequence<unsigned int, std::uint32_t> mSelectedIDs;
};

/// The "Results" panel: a quick-search bar (clear button, search box,
/// count label) over the virtual list of the query's results, one item per
/// result position, and the previous and next buttons it lends the footer.
class DatabaseViewImpl::ResultsPane final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(ResultsPane, Vantor::GLX::Object, "Quarry::DatabaseViewImpl::ResultsPane")
 public:
  using ListPort = Vantor::GLX::ScrollerType<Vantor::GLX::Vector>;

  explicit ResultsPane(DatabaseViewImpl& view);
  ~ResultsPane() override;

  void OnAttachWindow() override;
  void OnDetachWindow() override;
  /// The list's count, the search box's text, the clear button and the count label.
  void OnUpdate() override;

  /// Installs the list's item factory: the view's own (an ItemFactory in
  /// its bag), else the text of the sort column or of the first text column,
  /// else empty objects.
  void Initalise(DatabaseViewImpl& view);

  /// The list object of position: its text cell of column read as UTF-8
  /// (char) or as 16-bit units each widened alone (unsigned short); an empty
  /// object without a text column (kText false).
  template <class Element, bool kText>
  static Vantor::GLX::Object& CreateListItem(unsigned int position, DatabaseViewImpl& view,
                                             const ORV::Database::Column& column);

  Vantor::GLX::Button& GetClearButton() noexcept { return mClear; }
  Vantor::GLX::TextEdit& GetSearchBox() noexcept { return mSearchBox; }
  Vantor::GLX::Object& GetCountLabel() noexcept { return mCount; }
  Vantor::GLX::Object& GetQuickSearchBar() noexcept { return mQuickSearch; }
  ListPort& GetListPort() noexcept { return mListPort; }
  Vantor::GLX::Vector& GetList() const noexcept { return mListPort.GetScrolled(); }
  Selection& GetSelection() const noexcept { return mSelection->GetValue(); }
  Vantor::GLX::Button& GetPrevButton() noexcept { return mPrev; }
  Vantor::GLX::Button& GetNextButton() noexcept { return mNext; }
  /// The styles of the bar, the list and the footer buttons, from the view's "Results".
  void SetPartStyles(const Vantor::GLX::Style& results);

 private:
  DatabaseViewImpl* mView;
  Query* mQuery;
  Vantor::GLX::Button mClear;
  Vantor::GLX::TextEdit mSearchBox{false};
  Vantor::GLX::Object mCount;
  Vantor::GLX::Object mQuickSearch;
  ListPort mListPort;
  Vantor::GLX::Vector::SelectionSet* mSelection;
  Vantor::GLX::Button mPrev;
  Vantor::GLX::Button mNext;
};

}  // namespace Quarry
