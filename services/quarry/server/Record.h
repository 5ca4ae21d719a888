#pragma once

#include "services/quarry/server/Protocol.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Vantor::Data {
class Dynamic;
}

namespace Quarry::Server {

// The records the clients send and read inside chunks (sign-in credentials,
// custom calls and their replies, product metadata): byte-array fields by
// 32-bit key, packed in the framework's binary property-set format.

/// Reads packed into record; false when it is no whole record.
bool UnpackRecord(Bytes packed, Vantor::Data::Dynamic& record);
/// The packed bytes of record.
std::string PackRecord(Vantor::Data::Dynamic& record);
/// The bytes of the field of key; empty when record has none.
std::string GetField(Vantor::Data::Dynamic& record, std::uint32_t key);
/// Adds or replaces the field of key.
void SetField(Vantor::Data::Dynamic& record, std::uint32_t key, std::string_view bytes);

}  // namespace Quarry::Server
