#pragma once

#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/TextEdit.h"
#include "services/quarry/DatabaseView.h"

namespace Quarry {

/// The database view as far as it stands without the query, the result list,
/// the filters and the store view's header: its rows, its client areas and
/// the "Results" panel's quick-search bar. Operations that need those parts
/// do the least their absence allows, each said where it is defined.
///
///   view rows (vertical)   holds
///   --------------------   ---------------------------------------------
///   header area            client area 0 (the header's, until it comes)
///   content area           the current panel
///   footer                 client area 1, client area 2
///   info bar               client area 3
class DatabaseViewImpl final : public DatabaseView {
  VANTOR_OBJECT_CLASS(DatabaseViewImpl, DatabaseView, "Quarry::DatabaseViewImpl")
 public:
  /// The "Results" panel: the quick-search bar (clear button, search box,
  /// count label) above where the result list goes.
  class ResultsPane final : public Vantor::GLX::Object {
    VANTOR_OBJECT_CLASS(ResultsPane, Vantor::GLX::Object, "Quarry::DatabaseViewImpl::ResultsPane")
   public:
    ResultsPane();
    ~ResultsPane() override;

    Vantor::GLX::Object& GetQuickSearchBar() noexcept { return mQuickSearch; }
    Vantor::GLX::Button& GetClearButton() noexcept { return mClear; }
    Vantor::GLX::TextEdit& GetSearchBox() noexcept { return mSearchBox; }
    Vantor::GLX::Object& GetCountLabel() noexcept { return mCount; }
    /// The bar from the content style's "QuickSearch" and its children.
    void SetBarStyle(const Vantor::GLX::Style& results);

   private:
    Vantor::GLX::Button mClear;
    Vantor::GLX::TextEdit mSearchBox{false};
    Vantor::GLX::Object mCount;
    Vantor::GLX::Object mQuickSearch;
  };

  explicit DatabaseViewImpl(Database& database);
  ~DatabaseViewImpl() override;

  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;
  void OnSetStyle(const Vantor::GLX::Style& style) override;

  void RegisterTagVisualiser(Vantor::Key32 column, const TagVisualiser& factory) override;
  void Refresh() override;
  void AddPanel(Vantor::WStringView name, Vantor::GLX::Object& panel) override;
  void RemovePanel(Vantor::Key32 key) override;
  Vantor::GLX::Object& GetClientArea(ClientArea area) override;
  void EnableFilter(Vantor::Key32 column, bool enable) override;
  void StartQuickSearch() override;
  const Selection& GetSelection() const override { return mSelection; }
  void ShowAddRecordForm(const Vantor::Data::Dynamic& initial) override;
  void Encode(Vantor::Data::Encoder& encoder) const override;
  void Decode(Vantor::Data::Decoder& decoder) override;

  ResultsPane& GetResultsPane() noexcept { return mResults; }
  /// The panel the content area shows.
  Vantor::GLX::Object& GetCurrentPanel() const noexcept { return *mPanel; }

 private:
  Vantor::GLX::Object mHeaderArea;
  Vantor::GLX::Object mContent;
  Vantor::GLX::Object mFooter;
  Vantor::GLX::Object mFooterArea;
  Vantor::GLX::Object mFooterButtons;
  Vantor::GLX::Object mInfoBar;
  ResultsPane mResults;
  Selection mSelection;
  Vantor::Reference<Vantor::GLX::Object> mPanel;
};

}  // namespace Quarry
