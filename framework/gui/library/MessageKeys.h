#pragma once

#include "framework/core/Key.h"

// The ids of the toolkit's own messages and the keys of their standard
// properties. Only the values bind; tests check them against the names.

namespace Vantor::GLX {

namespace Property {
inline constexpr Key32 kRmb{0x0B88A646u};        ///< bool: secondary button
inline constexpr Key32 kDbl{0x0B886957u};        ///< bool: double click
inline constexpr Key32 kDelta{0x0F49CF8Fu};      ///< Point: drag offset or wheel movement
inline constexpr Key32 kKeycode{0x24B5CD89u};    ///< System::KeyCode
inline constexpr Key32 kRepeat{0x192DEC66u};     ///< bool: auto-repeat
inline constexpr Key32 kModifiers{0x09C26F07u};  ///< Flags<uint8_t>
inline constexpr Key32 kCharacter{0x34CB6392u};  ///< wchar_t
inline constexpr Key32 kDragSource{0x9E515681u}; ///< GLX::Object
inline constexpr Key32 kAccept{0xF15AE9B5u};     ///< bool, true when absent
inline constexpr Key32 kData{0x7C95915Fu};       ///< Vantor::Object from outside
inline constexpr Key32 kCapture{0xB2F5D639u};    ///< Core::Return
inline constexpr Key32 kAllow{0x0F175C24u};      ///< bool, true when absent
inline constexpr Key32 kStage{0x10614859u};      ///< Transaction
inline constexpr Key32 kIndex{0x0FA9159Du};      ///< unsigned int, 0xFFFFFFFF when absent
inline constexpr Key32 kItem{0x7C989E34u};       ///< GLX::Object
inline constexpr Key32 kNode{0x7C9B46ABu};       ///< Tree::Node
inline constexpr Key32 kSource{0x1C3AFF76u};     ///< Tree::Node: where a node is to move
inline constexpr Key32 kAfter{0x0F143297u};      ///< bool: after the source, else before it
}  // namespace Property

namespace MsgID {
inline constexpr Key32 kFocus{0x0D304625u};
inline constexpr Key32 kLoseFocus{0x7CCCFCB8u};
inline constexpr Key32 kMouseEnter{0x6E080A0Cu};
inline constexpr Key32 kMouseLeave{0x6E81777Bu};
inline constexpr Key32 kMouseDown{0xADFFB6A6u};
inline constexpr Key32 kMouseDrag{0xADFFC08Cu};
inline constexpr Key32 kMouseUp{0x36767CD3u};
inline constexpr Key32 kMouseWheel{0x6F4A3903u};
inline constexpr Key32 kKeyDown{0x855D3826u};
inline constexpr Key32 kKeyUp{0x0D859E53u};
inline constexpr Key32 kKeyCharacter{0xE9A1F3FBu};
inline constexpr Key32 kDragOver{0x6E5879FFu};
inline constexpr Key32 kDragEnter{0x38AEA061u};
inline constexpr Key32 kDragLeave{0x39280DD0u};
inline constexpr Key32 kDragDrop{0x6E526218u};
inline constexpr Key32 kDropExternal{0x4C9BF9FDu};
inline constexpr Key32 kTransaction{0x9FE8BEEBu};
inline constexpr Key32 kMenuSelect{0xDD98235Au};
inline constexpr Key32 kNodeSelect{0x644901ABu};
inline constexpr Key32 kNodeDeselect{0xD30D7874u};
inline constexpr Key32 kNodeOpen{0xC8D743DDu};
inline constexpr Key32 kNodeClose{0xE2E49381u};
inline constexpr Key32 kNodeRequestInsert{0xC67B2469u};
inline constexpr Key32 kNodeRequestRemove{0xDAD39642u};
/// The message of the null object: an Event with the empty key.
inline constexpr Key32 kNull{5381u};
}  // namespace MsgID

}  // namespace Vantor::GLX
