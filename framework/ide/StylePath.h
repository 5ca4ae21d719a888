#pragma once

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"
#include "framework/gui/library/Object.h"
#include "framework/gui/library/StyleSheet.h"

namespace Vantor::IDE::Detail {

/// Where an object's style was written: the style sheet its base style lies
/// in and the ids of the blocks from the sheet down to that style, the
/// outermost first. No sheet for a style that lies in none.
struct StylePath {
  const GLX::StyleSheet* sheet = nullptr;
  Array<Key32> ids;
};

StylePath FindStylePath(const GLX::Object& object);

/// The nodes of a sheet's tree, as the property-sheet back end shows it,
/// that hold the blocks of ids, the outermost first: each the child of the
/// one before whose "id" is the next id. It stops at the first id no child
/// carries.
Array<Data::Dynamic*> FindStyleNodes(Data::Dynamic& root, ArrayViewOfType<const Key32> ids);

/// Objects' style paths as the inspector shows them: the sheet's file name,
/// a colon and the block names from the sheet down, joined by " > "
/// ("kerf-styles.txt: ParamArea > Popup"); the names are read from the
/// sheet's text as the program reads it (ReadResource), which is parsed
/// again only when it changed. Empty for a style in no sheet. Main thread.
class StylePathText {
 public:
  CString Describe(const GLX::Object& object);

 private:
  /// The tree of the last sheet read, and what it was read from.
  Data::Dynamic& TreeOf(const GLX::StyleSheet& sheet);

  WString mPath;
  Array<unsigned char> mText;
  Reference<Data::Dynamic, false> mTree;
};

}  // namespace Vantor::IDE::Detail
