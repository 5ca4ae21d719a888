/*
 * Keeps a single tagged byte array in the shell library; a reader gets the bytes only when its key
 * equals the tag.
 */
#include "shell/Clipboard.h"

#include "shell/Library.h"

namespace ORV {

using namespace Vantor;

void SetClipboard(Key32 key, ArrayViewOfType<const unsigned char> bytes) {
  Library::ClipboardSlot& slot = global->GetClipboard();
  // Copied before the old bytes go: the view may show them.
  Array<unsigned char> copy(bytes);
  slot.key = key;
  // The old bytes move into copy and are freed on return, after the view was last read.
  slot.bytes.Swap(copy);
}

Array<unsigned char>& SetClipboard(Key32 key) {
  Library::ClipboardSlot& slot = global->GetClipboard();
  slot.key = key;
  slot.bytes.Clear();
  return slot.bytes;
}

ArrayViewOfType<const unsigned char> GetClipboard(Key32 key) {
  const Library::ClipboardSlot& slot = global->GetClipboard();
  return key == slot.key ? slot.bytes.GetView() : ArrayViewOfType<const unsigned char>();
}

}  // namespace ORV
