#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/library/MsgType.h"
#include "framework/gui/widgets/AbstractList.h"
#include "framework/gui/widgets/Menu.h"
#include "framework/gui/widgets/Split.h"
#include "services/quarry/Database.h"
#include "services/quarry/Query.h"

#include <cstdint>

namespace Quarry {

/// The message with which the handlers above a database view fill one of its
/// menus: the menu being filled and its key.
class PopulateMenuMsg final
    : public Vantor::GLX::MsgType<PopulateMenuMsg, 0x65DE8B44u, Vantor::GLX::MsgArg<Vantor::GLX::Menu&, 0x7C9A911Au>,
                                  Vantor::GLX::MsgArg<Vantor::Key32, 0xD3799ACAu>> {
  VANTOR_OBJECT_CLASS(PopulateMenuMsg, Vantor::GLX::Msg, "Quarry::PopulateMenuMsg")
 public:
  using MsgType::MsgType;
  Vantor::GLX::Menu& GetMenu() const { return Get<0>(); }
};

/// The GUI view of one record database: panels chosen by tabs (the first is
/// "Results", a quick-search bar over the results), a footer and an info bar
/// with client areas for extensions. Extensions and the store view reach a
/// view only through these operations. Main thread.
///
///   Reference<DatabaseView> view = DatabaseView::Create(database);
///   view->SetParent(pane);
///   view->StartQuickSearch();
class DatabaseView : public Vantor::GLX::Split {
  VANTOR_OBJECT_CLASS(DatabaseView, Vantor::GLX::Split, "Quarry::DatabaseView")
 public:
  /// The containers GetClientArea returns.
  enum ClientArea : std::uint32_t {
    kHeaderArea = 0,     ///< in the header
    kFooterArea = 1,     ///< the footer's first child, stretching
    kFooterButtons = 2,  ///< the footer's second child
    kInfoBar = 3,        ///< below the footer
  };
  /// Makes the widget of one tag of a column's tag cloud.
  using TagVisualiser = Vantor::FnOfType<Vantor::GLX::Object&(const ORV::Database::Column& column, Vantor::Key32 tag)>;
  /// What an ItemEvent reports about a row of the results.
  enum ItemEventType : std::uint32_t {
    kItemSelected = 0,      ///< selected, and now the only selected row
    kItemAddedToSelection,  ///< selected beside others
    kItemDeselected = 2,
    kItemActivated = 3,  ///< opened (the list's activation)
    kItemDragged = 4,    ///< starts to be dragged; the item is the row's list object
  };
  class ItemEvent;
  /// The row an ItemEvent names; the null record of the null table when
  /// made empty (a message's bag needs an empty one to fill).
  struct ItemRecord : ORV::Database::Table::RecordType {
    ItemRecord() noexcept : RecordType(*Vantor::Detail::NullInstance<ORV::Database::Table>::instance, 0) {}
    ItemRecord(const RecordType& record) noexcept : RecordType(record) {}  // NOLINT: converts on purpose
  };
  /// Selected list positions (indices into the query's results), ascending:
  /// the result list's own selection set.
  using Selection = Vantor::GLX::AbstractList::Selection;

  /// A detached view of database showing its "Results" panel.
  static Vantor::Reference<DatabaseView> Create(Database& database);

  Database& GetDatabase() const noexcept { return *mDatabase; }
  /// The view's own query: every view filters on its own.
  Query& GetQuery() const noexcept { return *mQuery; }

  /// Stores factory for column's tag clouds; a later call replaces it.
  virtual void RegisterTagVisualiser(Vantor::Key32 column, const TagVisualiser& factory) = 0;
  /// Reinstalls the result list's item factory.
  virtual void Refresh() = 0;
  /// Adds a tab called name for panel and shows the panel.
  virtual void AddPanel(Vantor::WStringView name, Vantor::GLX::Object& panel) = 0;
  /// Removes the tab of every panel whose ID key is key.
  virtual void RemovePanel(Vantor::Key32 key) = 0;
  /// The container of area; the null object for any other value, into which
  /// widgets may go unseen.
  virtual Vantor::GLX::Object& GetClientArea(ClientArea area) = 0;
  /// Forces the filter widget of column on or off.
  virtual void EnableFilter(Vantor::Key32 column, bool enable) = 0;
  /// Gives the keyboard focus to the search box.
  virtual void StartQuickSearch() = 0;
  virtual const Selection& GetSelection() const = 0;
  /// Opens the form that adds a record, filled in from initial.
  virtual void ShowAddRecordForm(const Vantor::Data::Dynamic& initial) = 0;
  virtual void Encode(Vantor::Data::Encoder& encoder) const = 0;
  /// Reads the state Encode wrote.
  virtual void Decode(Vantor::Data::Decoder& decoder) = 0;

 protected:
  explicit DatabaseView(Database& database) : mDatabase(&database), mQuery(Query::Create(database)) {}
  ~DatabaseView() override {
    mQuery = nullptr;
    mDatabase = nullptr;
  }

 private:
  Vantor::Reference<Database> mDatabase;
  Vantor::Reference<Query> mQuery;
};

/// What a view tells its ancestors about a row of its results, emitted from
/// the view: its kind, the row (its table held while the message lives) and,
/// for a drag, the row's list item, where a handler attaches the payload.
///
///   key        type                                 bag key
///   ---------  -----------------------------------  -------
///   type       ObjectOf<ItemEventType>              "type"
///   record     ObjectOf<ItemRecord>                 "record"
///   item       GLX::Object (the null object but 4)  "item"
class DatabaseView::ItemEvent final
    : public Vantor::GLX::MsgType<ItemEvent, 0x998C8A56u, Vantor::GLX::MsgArg<ItemEventType, 0x7C9EBD07u>,
                                  Vantor::GLX::MsgArg<ItemRecord, 0x1926F824u>,
                                  Vantor::GLX::MsgArg<Vantor::GLX::Object&, 0x7C989E34u>> {
  VANTOR_OBJECT_CLASS(ItemEvent, Vantor::GLX::Msg, "Quarry::DatabaseView::ItemEvent")
 public:
  using MsgType::MsgType;
  ItemEventType GetType() const { return Get<0>(); }
  const ItemRecord& GetRecord() const { return Get<1>(); }
  Vantor::GLX::Object& GetItem() const { return Get<2>(); }
};

}  // namespace Quarry
