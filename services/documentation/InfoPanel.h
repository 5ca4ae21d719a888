#pragma once

#include "framework/core/Decoder.h"
#include "framework/core/History.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/ScrollerType.h"
#include "services/documentation/Documentation.h"
#include "services/quarry/DatabaseView.h"

#include <cstdint>

namespace Creator {

/// The documentation of one record in the info bar of a documentation view:
/// a title with the symbol's full name and its kind, and a scrolled body
/// built from the property sheet in the record's Info (its description,
/// wrapped to the panel's width; a function's signatures; a type's base,
/// constructors, methods and members). Every
/// symbol in the body is a link that shows its record; Back and Forward, in
/// the view's footer, step through the records shown. The extension's
/// OnCreateView makes one per layout and marks it at every selection change.
/// Main thread.
class Documentation::InfoPanel final : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(InfoPanel, Vantor::GLX::Object, "Creator::Documentation::InfoPanel")
 public:
  /// One navigation step, 16 bytes in native order:
  ///
  ///   offset  size  field
  ///   ------  ----  ----------------------------------------------
  ///   0       4     u32 unique id shown before the step
  ///   4       4     u32 unique id shown after the step
  ///   8       4     f32 body's view range, first component, before
  ///   12      4     f32 body's view range, second component, before
  struct Step {
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    float range[2] = {0, 0};
  };
  static_assert(sizeof(Step) == 16);

  /// The panel's Back and Forward history of steps.
  class NavigationHistory final : public Vantor::Data::History {
   public:
    explicit NavigationHistory(InfoPanel& panel) noexcept : mPanel(&panel) {}
    void OnUndo(Vantor::Data::Decoder& decoder) override;
    void OnRedo(Vantor::Data::Decoder& decoder) override;

   private:
    InfoPanel* mPanel;
  };

  /// The panel of view, its Back and Forward put into the view's footer.
  InfoPanel(Documentation& extension, Quarry::DatabaseView& view);
  ~InfoPanel() override;

  /// Shows the record of uid (an empty one when the table's content has no
  /// such row); with push the step is recorded. The record shown does nothing.
  void ShowInfo(std::uint32_t uid, bool push);
  /// Shows the view's first selected result at the next update.
  void MarkSelectionChanged();
  void OnUpdate() override;

  std::uint32_t GetCurrent() const noexcept { return mCurrent; }
  NavigationHistory& GetHistory() noexcept { return mHistory; }
  Vantor::GLX::Object& GetTitle() const noexcept { return *mTitle; }
  /// The body's content: the description when the record has one, then one
  /// object per section, its heading as its text, its rows inside it.
  Vantor::GLX::Object& GetContent() const noexcept { return mBody->GetScrolled(); }
  Vantor::GLX::ScrollerType<Vantor::GLX::Object>& GetBody() const noexcept { return *mBody; }
  Vantor::GLX::Button& GetBack() const noexcept { return *mBack; }
  Vantor::GLX::Button& GetForward() const noexcept { return *mForward; }

 private:
  struct Builder;

  /// Shows the step's record without recording, lays the body out at once
  /// and gives it back the step's view range.
  void Restore(const Step& step, bool redo);
  /// Shows the record of symbol with push, when the index holds it.
  void NavigateTo(std::uint64_t symbol);

  Vantor::Reference<Documentation> mExtension;
  Quarry::DatabaseView* mView;
  Quarry::Database* mDatabase;
  std::uint32_t mCurrent = 0;
  NavigationHistory mHistory{*this};
  bool mSelectionChanged = false;
  Vantor::Reference<Vantor::GLX::Style> mInfoStyle;
  Vantor::Reference<Vantor::GLX::Style> mTextStyle;
  Vantor::Reference<Vantor::GLX::Style> mLinkStyle;
  Vantor::Reference<Vantor::GLX::Style> mSectionStyle;
  Vantor::Reference<Vantor::GLX::Style> mDescriptionStyle;
  Vantor::Reference<Vantor::GLX::Button> mBack;
  Vantor::Reference<Vantor::GLX::Button> mForward;
  Vantor::Reference<Vantor::GLX::Object> mTitle;
  Vantor::Reference<Vantor::GLX::ScrollerType<Vantor::GLX::Object>> mBody;
};

}  // namespace Creator
