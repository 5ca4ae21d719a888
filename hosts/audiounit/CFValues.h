#pragma once

#include "framework/core/ArrayView.h"
#include "hosts/audiounit/AudioUnitInterface.h"

#include <cstdint>

// Making and reading the Core Foundation stand-in values that travel through
// the unit's properties (AudioUnitInterface.h has their layout). Each value
// is one block of the C heap holding its head and its bytes, with a count of
// 1 for the caller; its last release frees it. A block that cannot be had
// throws std::bad_alloc.

namespace Vantor::System::CFValues {

namespace CF = AudioUnitV2::CF;

CF::Number* MakeNumber(std::int32_t value);
/// The text as UTF-8 bytes, zero-terminated.
CF::String* MakeString(CStringView text);
CF::Data* MakeData(ArrayViewOfType<const unsigned char> bytes);
CF::URL* MakeURL(CStringView path);
/// An empty dictionary with room for capacity entries.
CF::Dictionary* MakeDictionary(std::uint32_t capacity);

/// Adds an entry, retaining key and value (the caller keeps its own
/// references); false when the dictionary is full or was not made here.
bool Add(CF::Dictionary& dictionary, CF::String& key, CF::Type& value);
/// Adds a new number under a new key.
bool AddNumber(CF::Dictionary& dictionary, CStringView key, std::int32_t value);

/// The value under key, or null; a dictionary from anywhere is read by its
/// layout alone.
const CF::Type* Find(const CF::Dictionary& dictionary, CStringView key) noexcept;
/// The value as that type, or null when it is another (or null itself).
const CF::Number* AsNumber(const CF::Type* value) noexcept;
const CF::String* AsString(const CF::Type* value) noexcept;
const CF::Data* AsData(const CF::Type* value) noexcept;
const CF::Dictionary* AsDictionary(const CF::Type* value) noexcept;

CStringView GetText(const CF::String& text) noexcept;
ArrayViewOfType<const unsigned char> GetBytes(const CF::Data& data) noexcept;

/// The constant text "Default", never freed: a release that would end it
/// does nothing.
CF::String& GetDefaultText() noexcept;

}  // namespace Vantor::System::CFValues
