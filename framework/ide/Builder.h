#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/core/Sequence.h"
#include "framework/core/Signal.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"
#include "framework/gui/widgets/Button.h"
#include "framework/ide/client/Client.h"

namespace Vantor::GLX {
class PopupBehaviour;
}

namespace Vantor::IDE {

/// The console's first panel: one of the files the IDE clients registered,
/// shown in an editor page (the text page, or the property page for text
/// and XML files), with a drop-down menu of every registered file by client
/// group, its errors marked. Keys (command modifier kCtrl): Left and Right
/// cycle through the registered files, Alt+O opens the menu, F2 switches a
/// text or XML file between its two views. The open file follows its file
/// time; the open path and each file's last view outlive the panel in the
/// state bag the console gives it.
///
/// State bag entry kStateKey: the panel's settings (a binary property set),
/// whose entries are byte arrays:
///
///   key          content
///   -----------  ---------------------------------------------------------
///   "path"       the file to open, one little-endian 16-bit unit per
///                character (its low 16 bits), no count, no terminator
///   kViewMapKey  the view map: u32 count, then per entry in key order the
///                u32 key of the path (djb2 over its characters) and the
///                u32 editor type, little-endian
///
/// Properties: set Address::Of<WString>("path") to open a path at the next
/// update; get Address::Of<Content>(kContentKey) for the open path and the
/// page's bytes. Main thread only.
class Builder final : public GLX::Object {
  VANTOR_OBJECT_CLASS(Builder, GLX::Object, "IDE::Builder")
 public:
  class Interface;
  struct Private;

  using Content = Tuple<WString, Array<unsigned char>>;
  using ViewMap = Sequence<Key32, Key32>;

  static constexpr Key32 kStateKey{0x57ADB955u};
  static constexpr Key32 kPathKey{"path"};
  static constexpr Key32 kViewMapKey{0x10765E5Au};
  static constexpr Key32 kContentKey{0x2606B929u};
  /// The group of the panel's own client.
  static constexpr const wchar_t* kGroup = L"Stylesheets";
  /// Past this many entries the destructor rebuilds the view map.
  static constexpr unsigned int kViewMapTrim = 128;

  /// The panel over state (the console's bag, which outlives it) styled by sheet.
  static Reference<GLX::Object> Create(Data::Dynamic& state, const GLX::StyleSheet& sheet);
  ~Builder() override;

  void OnSetProperty2(Address address, const void* value) override;
  void OnGetProperty2(Address address, void* value) override;
  void OnUpdate() override;
  bool OnMessage(GLX::Object& source, GLX::Msg& msg) override;
  /// The panel keeps the styles it gave its parts.
  void OnSetStyle(const GLX::Style&) override {}

 private:
  Builder(Data::Dynamic& state, const GLX::StyleSheet& sheet);

  Data::Dynamic& mState;
  // The client holds the IDE's Global, so the listener goes first.
  Reference<Client> mClient;
  SignalListener<> mListener;
  File::PropertySet mSettings;
  Reference<GLX::StyleSheet> mSheet;
  GLX::Object mBar;
  GLX::Object mFileButton;
  GLX::PopupBehaviour* mPopup = nullptr;
  GLX::Object mClientArea;
  GLX::Button mViewButton;
  Reference<Interface> mNullEditor;
  Sequence<Key32, Reference<Interface>> mEditors;
  Interface* mCurrent = nullptr;
  WString mPath;
  /// The open file's stamp (System::GetFileStamp) at its open or last change check.
  std::uint64_t mFileTime = 0;
  ViewMap mViewMap;
};

/// An editor page of the Builder. This base is the null editor: it has the
/// empty key for its type and does nothing.
class Builder::Interface : public GLX::Object {
  VANTOR_OBJECT_CLASS(Interface, GLX::Object, "IDE::Builder::Interface")
 public:
  ~Interface() override = default;

  virtual Key32 GetType() const { return Key32(); }
  /// Puts the page's own buttons into area.
  virtual void PopulateClientArea(GLX::Object& area) { static_cast<void>(area); }
  /// Shows the file at path with its bytes.
  virtual void SetContent(const WString& path, Array<unsigned char>&& bytes) {
    static_cast<void>(path);
    static_cast<void>(bytes);
  }
  /// The file's bytes as edited.
  virtual Array<unsigned char> GetContent() { return Array<unsigned char>(); }
  /// Shows error, or clears it when null.
  virtual void SetError(const ErrorRecord* error) { static_cast<void>(error); }
  /// Gives the page the keyboard focus.
  virtual void Activate() {}
};

}  // namespace Vantor::IDE
