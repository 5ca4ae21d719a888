#include "framework/core/file/Format.h"

namespace Vantor::File {

bool Copy(const Format& format, Data::Dynamic& source, Data::Dynamic& destination) {
  Array<unsigned char> bytes;
  // Packed before the reset: source may be destination itself.
  if (!format.OnPack(source, bytes)) return false;
  format.OnReset(destination);
  return format.OnUnpack(bytes.GetView(), destination, ErrorHandler());
}

}  // namespace Vantor::File
