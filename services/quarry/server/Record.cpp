/*
 * Converts between packed bytes and the framework's property sets, whose fields here are byte
 * arrays. A record is unpacked and read with GetField, or filled with SetField and packed; texts
 * and binary values pass through as counted bytes, so zeros inside them survive.
 */
#include "services/quarry/server/Record.h"

#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/file/BinaryPropertySetFormat.h"
#include "framework/core/file/ErrorHandler.h"

namespace Quarry::Server {

namespace {

using Setter = Vantor::Data::Detail::Setter<Vantor::Array<unsigned char>>;

}  // namespace

bool UnpackRecord(Bytes packed, Vantor::Data::Dynamic& record) {
  return Vantor::File::ibinary.OnUnpack({packed.data(), static_cast<unsigned int>(packed.size())}, record,
                                        Vantor::File::ErrorHandler());
}

std::string PackRecord(Vantor::Data::Dynamic& record) {
  Vantor::Array<unsigned char> packed;
  Vantor::File::ibinary.OnPack(record, packed);
  return std::string(reinterpret_cast<const char*>(packed.GetData()), packed.GetSize());
}

std::string GetField(Vantor::Data::Dynamic& record, std::uint32_t key) {
  const auto* entry = Setter::Find(record, Setter::AddressOf(Vantor::Key32(key)));
  // A field that is absent and one that is empty look the same to the caller.
  if (!entry) return std::string();
  const Vantor::Array<unsigned char>& bytes = entry->GetValue();
  return std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize());
}

void SetField(Vantor::Data::Dynamic& record, std::uint32_t key, std::string_view bytes) {
  // The array is built from a view of pointer and length, so bytes needs no terminating zero.
  Setter::Set(record, Vantor::Key32(key),
              Vantor::Array<unsigned char>(Vantor::ArrayViewOfType<const unsigned char>(
                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()))));
}

}  // namespace Quarry::Server
