#pragma once

#include "framework/core/ArrayView.h"
#include "framework/core/Decoder.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Encoder.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/gui/widgets/Split.h"
#include "services/quarry/Database.h"

#include <cstdint>

namespace Quarry {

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
  /// Selected list positions.
  using Selection = Vantor::Sequence<unsigned int, Vantor::Detail::Null>;

  /// A detached view of database showing its "Results" panel.
  static Vantor::Reference<DatabaseView> Create(Database& database);

  Database& GetDatabase() const noexcept { return *mDatabase; }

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
  explicit DatabaseView(Database& database) : mDatabase(&database) {}

 private:
  Vantor::Reference<Database> mDatabase;
};

}  // namespace Quarry
