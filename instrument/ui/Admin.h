#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Function.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/Style.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/Label.h"
#include "framework/gui/widgets/TabGroup.h"
#include "services/quarry/Database.h"
#include "services/quarry/DatabaseView.h"
#include "shell/tether/HttpRequest.h"

#include <cstdint>
#include <optional>

// The content-administration frame: the shop's product database in a
// database view, the product chosen there, and a row of tabbed panels that
// edit that product's content. At most one frame is current at a time.
//
// Local settings: a binary property set of byte arrays, kept in the global
// settings under kAdminStateSetting between runs.
//
//   key                     value                                      written by
//   ----------------------  -----------------------------------------  --------------------
//   kResults   0x9FE31FD7   the database view's encoded state          the destructor
//   kPanel     0x0DDDBA95   1 byte: the selected tab                   the destructor
//   kResources 0x17CD0B00   5 bytes: resource key (LE), shown side     the resources panel
//   kLocation  0xEDCA3CFE   the resources panel's last folder          its file dialog
//   GetLocalKey(id, key)    a path, one 16-bit unit per character      SetLocal
//
// Styles, from the sheet "nimbus-editor.txt" read at scale 1:
//
//   object                        style path
//   ----------------------------  ----------------------------
//   the frame                     View
//   the database view             View > Database
//   the tab group                 View > Editor
//   every panel                   View > Editor > Panel
//   property rows, resource tabs  Panel > Property
//   tab-like buttons in panels    Property > Tab
//   names of property rows        Property > Key
//   values of property rows       Property > Value
//   tags inside values            Value > Tag

namespace Plexa::Nimbus {

class iShop;

class Admin : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(Admin, Vantor::GLX::Object, "Plexa::Nimbus::Admin")
 public:
  static constexpr Vantor::Key32 kResults{0x9FE31FD7u};
  static constexpr Vantor::Key32 kPanel{0x0DDDBA95u};
  static constexpr Vantor::Key32 kResources{0x17CD0B00u};
  static constexpr Vantor::Key32 kLocation{0xEDCA3CFEu};
  /// The custom command that creates a product: the key of "CreateProduct".
  static constexpr Vantor::Key32 kCreateProduct{0x435BA13Au};
  /// The schema's two-letter code, in its "Properties" and in every command.
  static constexpr Vantor::Key32 kSchemaCode{0xC8AD3A60u};
  /// A command's database: the class key, 4 bytes, least significant first.
  static constexpr Vantor::Key32 kDatabaseField{0x0059778Bu};
  static constexpr Vantor::Key32 kMsg{0x0B8891CCu};
  static constexpr Vantor::Key32 kStatus{0x1C8A8D49u};
  static constexpr Vantor::Key32 kLocal{"Local"};
  static constexpr Vantor::WStringView kSheetName{L"nimbus-editor.txt", 17};
  static constexpr Vantor::WStringView kTitle{L"Admin", 5};
  static constexpr Vantor::WStringView kAddProduct{L"Add Product", 11};
  static constexpr Vantor::WStringView kFail{L"Fail: ", 6};

  using Action = Vantor::FnOfType<void()>;
  using Test = Vantor::FnOfType<bool()>;

  class AbstractPanel;
  template <class T>
  class Property;
  class ContentPanel;
  class ResourcesPanel;

  /// Builds the frame over shop's databases, restores its state from the
  /// global settings and becomes the current frame (the one before is
  /// detached from its parent).
  explicit Admin(iShop& shop);
  /// Stores the state in the global settings.
  ~Admin() override;

  /// The current frame; null when there is none.
  static Admin* GetCurrent() noexcept;
  /// The key of a local path: Key("Local") continued by id and key as two
  /// more 32-bit units of djb2, that is 0xE82CBA90 + 33 id + key.
  static constexpr Vantor::Key32 GetLocalKey(std::uint32_t id, Vantor::Key32 key) noexcept {
    return Vantor::Key32((kLocal.GetValue() * 33u + id) * 33u + key.GetValue());
  }

  /// Takes the first selected row of the view as the selected product; a
  /// new product id marks the frame for update.
  void UpdateSelection();
  /// Refreshes every panel, then marks it for update.
  void OnUpdate() override;
  /// Adds "Add Product" to the view's menus (the menu goes on up); an item
  /// event of kind 0 takes the selection; every item event stops here.
  bool OnMessage(Vantor::GLX::Object& source, Vantor::GLX::Msg& msg) override;

  /// Shows form in the shell's wizard titled "Admin": its "OK" runs apply
  /// after closing the wizard and is enabled after each edit exactly while
  /// canApply holds; it starts disabled.
  void ShowWizard(Vantor::GLX::Object& form, const Test& canApply, const Action& apply);
  /// The "Add Product" form: one field "Name".
  void ShowAddProduct();
  /// Asks the server to create the product name: kName the bytes, kVolume
  /// their volume code. An empty name sends nothing.
  void AddProduct(Vantor::CStringView name);
  /// Sends fields with command for the product database, with its class key
  /// and its schema's two-letter code; nothing without such a code. The
  /// reply shows its msg (or "Fail: " and it when status is not set) and
  /// synchronises the content database; no reply shows "No Connection".
  void CreateRequest(Vantor::Key32 command, Vantor::Data::Dynamic& fields);

  /// The local path of (id, key); fallback when none is stored.
  Vantor::WString GetLocal(std::uint32_t id, Vantor::Key32 key, Vantor::WStringView fallback) const;
  /// Stores value (the low 16 bits of each character) as the local path of
  /// (id, key), empty too, and marks the frame for update.
  void SetLocal(std::uint32_t id, Vantor::Key32 key, Vantor::WStringView value);
  /// Forgets the local path of (id, key).
  void RemoveLocal(std::uint32_t id, Vantor::Key32 key);

  iShop& GetShop() const noexcept { return *mShop; }
  std::uint32_t GetSelectedProduct() const noexcept { return mProductID; }
  std::uint32_t GetSelectedRecord() const noexcept { return mRecordID; }
  Vantor::File::PropertySet& GetLocalSettings() noexcept { return mLocalSettings; }
  Quarry::Database& GetProductDatabase() const noexcept { return *mProducts; }
  Quarry::Database& GetContentDatabase() const noexcept { return *mContent; }
  Quarry::DatabaseView& GetDatabaseView() const noexcept { return *mView; }
  Vantor::GLX::TabGroup& GetTabGroup() noexcept { return mTabs; }
  const Vantor::GLX::Style& GetPropertyStyle() const noexcept { return *mPropertyStyle; }
  const Vantor::GLX::Style& GetTabStyle() const noexcept { return *mTabStyle; }
  const Vantor::GLX::Style& GetKeyStyle() const noexcept { return *mKeyStyle; }
  const Vantor::GLX::Style& GetValueStyle() const noexcept { return *mValueStyle; }
  const Vantor::GLX::Style& GetTagStyle() const noexcept { return *mTagStyle; }
  /// The style of every panel: View > Editor > Panel.
  const Vantor::GLX::Style& GetPanelStyle() const noexcept { return *mPanelStyle; }
  const Vantor::GLX::StyleSheet& GetStyleSheet() const noexcept { return *mSheet; }
  /// The last custom request, kept while the frame lives.
  tether::Detail::HttpRequest& GetRequest() const noexcept { return *mRequest; }

 private:
  void ApplyStyles();
  /// Adds the panels to the tab group, "Content" first.
  void BuildPanels();
  void RestoreState();
  void StoreState();
  void OnReply(const Vantor::Data::Dynamic& reply);
  void OnNoAnswer();

  Vantor::Reference<iShop> mShop;
  /// The shell's looks, which its wizard, rows and overlays take, held while the frame lives.
  Vantor::Reference<Vantor::Object> mLook;
  std::optional<Vantor::SignalListener<Vantor::WStringView>> mListener;
  Vantor::File::PropertySet mLocalSettings;
  std::uint32_t mProductID = 0;
  std::uint32_t mRecordID = 0;
  Vantor::Reference<Vantor::GLX::StyleSheet> mSheet;
  Vantor::Reference<Vantor::GLX::Style> mPropertyStyle;
  Vantor::Reference<Vantor::GLX::Style> mTabStyle;
  Vantor::Reference<Vantor::GLX::Style> mKeyStyle;
  Vantor::Reference<Vantor::GLX::Style> mValueStyle;
  Vantor::Reference<Vantor::GLX::Style> mTagStyle;
  Vantor::Reference<Vantor::GLX::Style> mPanelStyle;
  Vantor::Reference<Quarry::Database> mProducts;
  Vantor::Reference<Quarry::Database> mContent;
  Vantor::Reference<Quarry::DatabaseView> mView;
  Vantor::GLX::TabGroup mTabs;
  Vantor::Reference<tether::Detail::HttpRequest> mRequest;
};

/// The base of the admin panels: a vertical object over the frame, its two
/// databases and its view, refreshed by the frame's update.
class Admin::AbstractPanel : public Vantor::GLX::Object {
  VANTOR_OBJECT_CLASS(AbstractPanel, Vantor::GLX::Object, "Plexa::Nimbus::Admin::AbstractPanel")
 public:
  ~AbstractPanel() override;

  /// Called by the frame's update before the panel is marked for update.
  virtual void OnRefresh() = 0;

  Admin& GetAdmin() const noexcept { return *mAdmin; }

 protected:
  explicit AbstractPanel(Admin& admin);

  /// Not retained: the frame owns its panels.
  Admin* mAdmin;
  Vantor::Reference<Quarry::Database> mProducts;
  Vantor::Reference<Quarry::Database> mContent;
  Vantor::Reference<Quarry::DatabaseView> mView;
};

/// One labelled row of an admin panel, for T a button or a plain object:
/// the name at the near end, sized to its text, and the value filling the
/// rest, in the frame's property, key and value styles. The owner sets the
/// value's text or content.
template <class T>
class Admin::Property : public T {
 public:
  Property(const Admin& admin, Vantor::WStringView name) : key(name, Vantor::GLX::Text::kClipNone) {
    this->SetStyle(admin.GetPropertyStyle());
    key.SetStyle(admin.GetKeyStyle());
    value.SetStyle(admin.GetValueStyle());
    key.EnableAutoFit(true, true);
    key.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationNear, Vantor::GLX::kOrientationFit);
    value.SetAlignment(Vantor::GLX::kPositioningInline, Vantor::GLX::kOrientationFit, Vantor::GLX::kOrientationFit);
    key.SetParent(*this);
    value.SetParent(*this);
  }
  ~Property() override {
    value.Detach();
    key.Detach();
  }

  Vantor::GLX::Label key;
  T value;
};

}  // namespace Plexa::Nimbus
