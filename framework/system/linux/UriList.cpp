/*
 * Converts between lists of file paths and uri-list text, in both directions. Parsing cuts the
 * text into lines, drops those that are empty, comments or not local file URIs, and unescapes the
 * bytes before decoding them as UTF-8. Writing runs the reverse: it encodes to UTF-8, then escapes
 * each byte that is not plain. No state is kept between calls.
 */
#include "framework/system/linux/UriList.h"

#include "framework/core/StringHelpers.h"
#include "framework/core/UTF8.h"

#include <unistd.h>

#include <cstring>

namespace Vantor::System::Linux {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int HexValue(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The host part names this machine: empty, "localhost" or its own name.
bool IsLocalHost(CStringView host) {
  if (host.Empty()) return true;
  if (host.GetSize() == 9 && StartsWith<AsciiCaseless>(host, "localhost")) return true;
  // The zeroed buffer and the length one short keep the name terminated for strlen, even when it
  // fills the buffer.
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return false;
  return host.GetSize() == std::strlen(name) && std::memcmp(host.GetData(), name, host.GetSize()) == 0;
}

/// The bytes of text with %XX escapes turned back into bytes; a "%" that
/// starts no escape stays as it is.
CString Unescape(CStringView text) {
  CString bytes;
  for (unsigned int i = 0; i < text.GetSize(); ++i) {
    // An escape needs two characters after the percent sign, so a trailing "%4" is copied as it
    // is. "%2F" gives 2 * 16 + 15 = 47, a slash.
    const int high = text[i] == '%' && i + 2 < text.GetSize() ? HexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
    if (low < 0) {
      bytes.Append(text[i]);
      continue;
    }
    bytes.Append(static_cast<char>(high * 16 + low));
    i += 2;
  }
  return bytes;
}

/// The path of one URI line, or false when it names no local file.
bool GetFilePath(CStringView uri, WString& path) {
  if (!StartsWith<AsciiCaseless>(uri, "file:")) return false;
  CStringView rest(uri.GetData() + 5, uri.GetSize() - 5);
  if (rest.GetSize() >= 2 && rest[0] == '/' && rest[1] == '/') {
    unsigned int slash = 2;
    while (slash < rest.GetSize() && rest[slash] != '/') ++slash;
    if (!IsLocalHost({rest.GetData() + 2, slash - 2})) return false;
    rest = {rest.GetData() + slash, rest.GetSize() - slash};
  }
  if (rest.Empty() || rest[0] != '/') return false;
  DecodeUTF8(Unescape(rest), path);
  return true;
}

// The slash stays unescaped because it separates the path's parts. A percent sign is not plain, so
// it becomes "%25" and reads back unchanged.
bool IsPlain(unsigned char c) noexcept {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

Array<WString> ParseUriList(CStringView text) {
  Array<WString> paths;
  for (unsigned int start = 0; start < text.GetSize();) {
    unsigned int end = start;
    while (end < text.GetSize() && text[end] != '\n') ++end;
    unsigned int length = end - start;
    if (length && text[start + length - 1] == '\r') --length;
    const CStringView line(text.GetData() + start, length);
    WString path;
    if (!line.Empty() && line[0] != '#' && GetFilePath(line, path)) paths.Append(static_cast<WString&&>(path));
    start = end + 1;
  }
  return paths;
}

CString MakeUriList(const Array<WString>& paths) {
  CString list;
  for (const WString& path : paths) {
    CString bytes;
    EncodeUTF8(path, bytes);
    list.Append(CStringView("file://", 7));
    for (const char c : bytes) {
      // A char may be negative, and so would the table index below be; 0xC3 becomes "%C3".
      const auto byte = static_cast<unsigned char>(c);
      if (IsPlain(byte)) {
        list.Append(c);
        continue;
      }
      list.Append('%');
      list.Append(kHexDigits[byte >> 4]);
      list.Append(kHexDigits[byte & 15]);
    }
    list.Append(CStringView("\r\n", 2));
  }
  return list;
}

}  // namespace Vantor::System::Linux
