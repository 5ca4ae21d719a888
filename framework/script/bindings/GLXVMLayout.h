#pragma once

#include "framework/core/Array.h"
#include "framework/core/Reference.h"
#include "framework/core/file/PropertySheetInterface.h"
#include "framework/gui/library/Object.h"
#include "framework/script/Context.h"

namespace Vantor::GLX {

/// The reader of layout documents: property sheets whose typed blocks make
/// widgets by kind ("State", "Text", "Style", the script widget kinds, else a
/// plain script object), whose keyword entries ("id", "align", "style",
/// "position", "flow", "autofit", "clip") set the object's identity and
/// layout, and whose nested blocks become children after their own entries.
/// Style and state bodies follow the style-sheet reader, other blocks the
/// resource reader. After the document every object's "style" entry is
/// resolved against the style blocks of it and its ancestors, nearest
/// first. One document at a time: context and path belong to the read in
/// progress. Main thread.
class Layout final : public File::PropertySheet::Interface {
  VANTOR_OBJECT_CLASS(Layout, File::PropertySheet::Interface, "GLX::Layout")
 public:
  using Item = File::PropertySheet::Item;
  using Stack = File::PropertySheet::Stack;

  /// An entry of kAlignIDs: a word and the alignment it gives.
  struct AlignID {
    Key32 word;
    unsigned char positioning;
    unsigned char horizontal;
    unsigned char vertical;
  };
  struct WordValue {
    Key32 word;
    unsigned char value;
  };
  /// "align" words; any other word reads as the first.
  static const AlignID kAlignIDs[13];
  /// "position" words; any other word is 0.
  static const WordValue kPositionIDs[5];
  /// "flow" words, ORed; any other word adds nothing.
  static const WordValue kFlowIDs[4];

  static constexpr Key32 kStyleKey{0x1061AF16u};
  static constexpr Key32 kFlowKey{0x7C96D85Du};
  static constexpr Key32 kClipKey{0x7C95326Du};

  /// Only a GUI object is read into.
  bool Begin(Data::Dynamic& root) const override;
  /// The style pass.
  void End(Data::Dynamic& root) const override;
  Item CreateObject(Stack stack, CStringView type, CStringView name) const override;
  const Interface& GetInterface(const Item& item) const override;
  Item CreateArray(Stack stack, CStringView type, TokenType tokenType, const Array<CStringView>& texts,
                   bool bracketed) const override;
  Item CreateValue(Stack stack, CStringView type, TokenType tokenType, CStringView text) const override;
  void Store(Stack stack, TokenType keyType, CStringView key, Item& item) const override;

  /// The context objects are made for and the absolute path of the document.
  mutable VM::Context* context = nullptr;
  mutable const WString* path = nullptr;
};

extern Layout kLayoutFormat;

}  // namespace Vantor::GLX

namespace Vantor::GLXVM {

/// The tree of the layout document at path (relative to the folder of the
/// running script's source) under a new root script object of context,
/// The document is registered with the GUI resource
/// pool and the context's IDE client; its last parse error is kept where
/// the client asks for it. Its folder is searched for resources while it is
/// read.
Reference<GLX::Object> CreateLayout(VM::Context& context, WStringView path);

}  // namespace Vantor::GLXVM
