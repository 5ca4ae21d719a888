/*
 * Unpacks a 32-bit version into dotted decimal text: top 8 bits, next 10, low 14; 0x01008000
 * begins "1.2.".
 */
#include "instrument/ui/VersionString.h"

#include "framework/core/Conversions.h"

namespace ORV {

Vantor::CString GetVersionString(unsigned int version) {
  Vantor::CString text = Vantor::ToCString(version >> 24);
  text.Append('.');
  text.Append(Vantor::ToCString((version >> 14) & 0x3FFu).GetView());
  text.Append('.');
  text.Append(Vantor::ToCString(version & 0x3FFFu, 3).GetView());
  return text;
}

}  // namespace ORV
