#pragma once

#include "framework/core/Array.h"
#include "framework/core/file/PropertySet.h"
#include "framework/gui/library/ViewPort.h"
#include "framework/ide/Builder.h"
#include "framework/ide/PropertyEditor.h"
#include "framework/ide/TextEditor.h"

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
};

class Builder::Private::TextEditor final : public Builder::Interface {
  VANTOR_OBJECT_CLASS(TextEditor, Builder::Interface, "IDE::Builder::Private::TextEditor")
 public:
  static constexpr Key32 kType{"text"};

  explicit TextEditor(const GLX::StyleSheet& sheet);
  ~TextEditor() override;

  Key32 GetType() const override { return kType; }
  void SetContent(const WString& path, Array<unsigned char>&& bytes) override;
  Array<unsigned char> GetContent() override;
  void SetError(const ErrorRecord* error) override;
  void Activate() override;

  IDE::TextEditor& GetEditor() const noexcept { return *mEditor; }

 private:
  Reference<GLX::ViewPort> mViewPort;
  Reference<IDE::TextEditor> mEditor;
};

class Builder::Private::PropertyEditor final : public Builder::Interface {
  VANTOR_OBJECT_CLASS(PropertyEditor, Builder::Interface, "IDE::Builder::Private::PropertyEditor")
 public:
  static constexpr Key32 kType{"property"};

  explicit PropertyEditor(const GLX::StyleSheet& sheet);
  ~PropertyEditor() override;

  Key32 GetType() const override { return kType; }
  /// Bytes equal to the packed tree keep the tree; others are read as a property sheet.
  void SetContent(const WString& path, Array<unsigned char>&& bytes) override;
  /// The tree packed as property-sheet text.
  Array<unsigned char> GetContent() override;
  void Activate() override;

 private:
  Reference<IDE::Detail::PropertyEditor> mEditor;
};

}  // namespace Vantor::IDE
