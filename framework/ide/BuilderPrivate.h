#pragma once

#include "framework/core/Array.h"
#include "framework/core/Signal.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/gui/widgets/Button.h"
#include "framework/gui/widgets/FilePanel.h"
#include "framework/ide/Builder.h"
#include "framework/ide/PropertyEditor.h"
#include "framework/ide/TextEditor.h"

#include <cstdint>

namespace Vantor::IDE {

class Global;

/// The Builder's operations and its two pages, as far as the panel drives them.
struct Builder::Private {
  /// The text page: the file as text in an IDE::TextEditor, scrolled by a
  /// view port styled "TextEditor".
  class TextEditor;
  /// The property page: a property-sheet text as a property tree.
  class PropertyEditor;

  /// Opens path unless it is the open one; false then, and nothing read.
  static bool Open(Builder& builder, WString path, bool activate);
  /// Makes the page of type current (the null editor for an unknown type)
  /// and records type as path's view.
  static Interface& AquireEditor(Builder& builder, WStringView path, Key32 type);
  static void Cycle(Builder& builder, bool backwards);
  static void ToggleView(Builder& builder);
  /// Every registered path, once, in client then file order; views of the clients' strings.
  static Array<WStringView> GetFiles(const Global& global);
  /// The last error a client reports for path, or null.
  static const ErrorRecord* GetError(WStringView path);
  /// The chooser the pages save and open through; the system's unless a test gave one.
  static GLX::FilePanel& GetFilePanel();
  static void SetFilePanel(GLX::FilePanel* panel);
};

class Builder::Private::TextEditor final : public Builder::Interface {
  VANTOR_OBJECT_CLASS(TextEditor, Builder::Interface, "IDE::Builder::Private::TextEditor")
 public:
  static constexpr Key32 kType{"text"};
  /// The page's last search hit (ObjectOf<Idx>), and the search field's id.
  static constexpr Key32 kSearchKey{"Search"};
  /// The error row's id.
  static constexpr Key32 kErrorKey{"Error"};

  TextEditor(Builder& panel, const GLX::StyleSheet& sheet);
  ~TextEditor() override;

  Key32 GetType() const override { return kType; }
  /// Save, then Edit.
  void PopulateClientArea(GLX::Object& area) override;
  void SetContent(const WString& path, Array<unsigned char>&& bytes) override;
  Array<unsigned char> GetContent() override;
  /// A record shows the error row with its two texts and marks its line; null takes both away.
  void SetError(const ErrorRecord* error) override;
  void Activate() override;
  /// Edit follows the local file; the text is dimmed while the resource has an edited copy or no local file.
  void OnUpdate() override;
  /// The buttons, the text's save shortcut, F3, Ctrl+F and Escape.
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;

  /// Selects the next match of pattern after the last hit, wrapping once to the start.
  static void DoSearch(TextEditor& page, WStringView pattern);
  /// The search field's delegate.
  static bool OnSearchMsg(GLX::Object& source, GLX::Msg& msg, TextEditor& page);

  IDE::TextEditor& GetEditor() const noexcept { return *mEditor; }
  GLX::Button& GetSaveButton() noexcept { return mSave; }
  GLX::Button& GetEditButton() noexcept { return mEdit; }
  /// The open search field, or null.
  GLX::Object* GetSearchField() const;

 private:
  void OpenSearch();
  void CloseSearch();
  void SaveShortcut();

  Builder& mPanel;
  GLX::Button mSave;
  GLX::Button mEdit;
  Reference<GLX::ViewPort> mViewPort;
  Reference<IDE::TextEditor> mEditor;
};

class Builder::Private::PropertyEditor final : public Builder::Interface {
  VANTOR_OBJECT_CLASS(PropertyEditor, Builder::Interface, "IDE::Builder::Private::PropertyEditor")
 public:
  static constexpr Key32 kType{"property"};
  /// The settings entries of the tree's view state and of the tracking flag.
  static constexpr Key32 kTreeStateKey{0xFAC52EACu};
  static constexpr Key32 kTrackingKey{0x1072479Au};

  PropertyEditor(Builder& panel, const GLX::StyleSheet& sheet);
  /// Stores the tree's view state and the tracking flag in the panel's settings.
  ~PropertyEditor() override;

  Key32 GetType() const override { return kType; }
  /// Reset, Open and Save; restores the tree's view state and the Track selection.
  void PopulateClientArea(GLX::Object& area) override;
  /// Bytes equal to the packed tree keep the tree; others are read as a property sheet.
  void SetContent(const WString& path, Array<unsigned char>&& bytes) override;
  /// The tree packed as property-sheet text.
  Array<unsigned char> GetContent() override;
  void Activate() override;
  /// Tracking follows Track; Reset and Save follow the edited copy, the link and the local file.
  void OnUpdate() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  /// The page's own focus hook stays beside the tracking one below.
  using Builder::Interface::OnFocus;
  /// Opens the sheet that styles object, unless it is the IDE's own or object is inside the IDE.
  void OnFocus(GLX::Core::Object& object);
  /// Each tree edit: the packed text becomes the edited copy with a new time, and the IDE reloads.
  void OnNotification();

  IDE::Detail::PropertyEditor& GetEditor() const noexcept { return *mEditor; }
  GLX::Button& GetButton(unsigned int index) noexcept { return *mButtons[index]; }
  bool IsTracking() const noexcept { return mFocusListener.GetList() != nullptr; }

  enum : unsigned int { kReset, kOpen, kSave, kTrack, kRefresh };

 private:
  /// The panel opens its file again, as the file system serves it now.
  void ShowFileAgain();
  /// The tracking flag into the panel's settings, as the listener is now.
  void StoreTracking();

  Builder& mPanel;
  Signal<GLX::Core::Object&> mIdle;
  SignalListener<GLX::Core::Object&> mFocusListener;
  GLX::Button mReset;
  GLX::Button mOpen;
  GLX::Button mSave;
  GLX::Button mTrack;
  GLX::Button mRefresh;
  GLX::Button* mButtons[5];
  GLX::Object mBar;
  Reference<IDE::Detail::PropertyEditor> mEditor;
  SignalListener<> mHistoryListener;
  /// The time of the last edit stored, which a stamp passes even when a
  /// Reset has dropped the stored one: the pool still knows it.
  std::uint64_t mLastStamp = 0;
};

}  // namespace Vantor::IDE
