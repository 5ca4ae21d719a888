// libFuzzer target: one input, as UTF-8 text, read as a cloud path. The
// parser must stay inside the text; the ids of a path it takes must make a
// path that reads back to the same ids.

#include "framework/core/Hex.h"
#include "framework/core/UTF8.h"
#include "framework/core/fuzz/FuzzCheck.h"
#include "services/nimbus/Locator.h"

#include <cstddef>
#include <cstdint>

namespace {

void AppendID(Vantor::WString& path, std::uint32_t id) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(id), static_cast<unsigned char>(id >> 8),
                                  static_cast<unsigned char>(id >> 16), static_cast<unsigned char>(id >> 24)};
  path.Append(L'/');
  for (const char c : Vantor::Data::BytesToHex({bytes, 4}, true)) path.Append(static_cast<wchar_t>(c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x1000) return 0;
  Vantor::WString path;
  Vantor::DecodeUTF8(Vantor::CStringView(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size)), path);
  Plexa::Nimbus::Detail::CloudPath ids;
  if (!Plexa::Nimbus::Detail::ParseCloudPath(path.GetView(), ids)) return 0;
  Vantor::WString again(Plexa::Nimbus::Locator::kCld);
  AppendID(again, ids.database);
  AppendID(again, ids.record);
  AppendID(again, ids.chunk);
  Plexa::Nimbus::Detail::CloudPath read;
  Vantor::Fuzz::Check(Plexa::Nimbus::Detail::ParseCloudPath(again.GetView(), read), "a made path reads");
  Vantor::Fuzz::Check(read.database == ids.database && read.record == ids.record && read.chunk == ids.chunk,
                      "a made path reads back to its ids");
  return 0;
}
