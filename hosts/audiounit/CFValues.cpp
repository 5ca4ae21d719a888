/*
 * Builds and reads the reference-counted values that the unit exchanges with the host. Allocate
 * makes each heap value as one block, a common head first and its bytes or arrays behind it, and
 * the destroy function in that head ends the value at its last release. A dictionary holds its own
 * references to what Add puts in, while Find and the readers hand out borrowed pointers and views.
 */
#include "hosts/audiounit/CFValues.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace Vantor::System::CFValues {

namespace {

void Free(CF::Type* value) { std::free(value); }

// The entries are released first because the arrays that point to them lie in the block itself.
void FreeDictionary(CF::Type* value) {
  auto* dictionary = reinterpret_cast<CF::Dictionary*>(value);
  for (std::uint32_t i = 0; i < dictionary->count; ++i) {
    CF::Release(const_cast<CF::String*>(dictionary->keys[i]));
    CF::Release(dictionary->values[i]);
  }
  std::free(value);
}

// Serves gDefault, which lies in static storage and must not reach free.
void Keep(CF::Type*) {}

/// One block of the head T and extra bytes behind it, count 1.
template <class T>
T* Allocate(CF::TypeID type, std::size_t extra, void (*destroy)(CF::Type*) = &Free) {
  // The zeros from calloc end the strings and leave a dictionary's slots null; T{} below sets only
  // the head part.
  void* block = std::calloc(1, sizeof(T) + extra);
  if (!block) throw std::bad_alloc();
  T* value = ::new (block) T{};
  CF::Type& head = reinterpret_cast<CF::Type&>(*value);
  head.typeID = type;
  head.retainCount = 1;
  head.destroy = destroy;
  return value;
}

/// Where the bytes behind a head begin.
template <class T>
char* Tail(T* value) noexcept {
  return reinterpret_cast<char*>(value) + sizeof(T);
}

/// A dictionary made here keeps its capacity behind its arrays' room.
struct DictionaryBlock {
  // Has to stay the first member: Add and FreeDictionary take the dictionary's address for that of
  // the whole block.
  CF::Dictionary dictionary;
  std::uint32_t capacity;
};

CF::String gDefault{{CF::kTypeString, 1, &Keep}, CF::kEncodingUTF8, 7, "Default"};

}  // namespace

CF::Number* MakeNumber(std::int32_t value) {
  CF::Number* number = Allocate<CF::Number>(CF::kTypeNumber, 0);
  number->numberType = CF::kNumberSInt32;
  number->value = value;
  return number;
}

CF::String* MakeString(CStringView text) {
  // The text "name" gets 5 bytes behind the head, 4 copied and a zero from calloc.
  CF::String* string = Allocate<CF::String>(CF::kTypeString, text.GetSize() + 1);
  char* bytes = Tail(string);
  if (!text.Empty()) std::memcpy(bytes, text.GetData(), text.GetSize());
  string->encoding = CF::kEncodingUTF8;
  string->length = text.GetSize();
  string->bytes = bytes;
  return string;
}

CF::Data* MakeData(ArrayViewOfType<const unsigned char> bytes) {
  CF::Data* data = Allocate<CF::Data>(CF::kTypeData, bytes.GetSize());
  auto* copy = reinterpret_cast<std::uint8_t*>(Tail(data));
  if (!bytes.Empty()) std::memcpy(copy, bytes.GetData(), bytes.GetSize());
  data->length = bytes.GetSize();
  data->bytes = copy;
  return data;
}

CF::URL* MakeURL(CStringView path) {
  CF::URL* url = Allocate<CF::URL>(CF::kTypeURL, path.GetSize() + 1);
  char* bytes = Tail(url);
  if (!path.Empty()) std::memcpy(bytes, path.GetData(), path.GetSize());
  url->length = path.GetSize();
  url->path = bytes;
  return url;
}

CF::Dictionary* MakeDictionary(std::uint32_t capacity) {
  // Keys fill the first half and values the second: with 8-byte pointers, 6 entries take 96 bytes
  // and the values begin at byte 48.
  const std::size_t room = 2 * sizeof(void*) * capacity;
  auto* block = Allocate<DictionaryBlock>(CF::kTypeDictionary, room, &FreeDictionary);
  block->capacity = capacity;
  char* arrays = Tail(block);
  block->dictionary.keys = reinterpret_cast<const CF::String**>(arrays);
  block->dictionary.values = reinterpret_cast<CF::Type**>(arrays + sizeof(void*) * capacity);
  return &block->dictionary;
}

bool Add(CF::Dictionary& dictionary, CF::String& key, CF::Type& value) {
  // The destroy function marks a dictionary made by MakeDictionary; another one has no capacity
  // behind it to read.
  if (dictionary.head.destroy != &FreeDictionary) return false;
  auto& block = reinterpret_cast<DictionaryBlock&>(dictionary);
  if (dictionary.count == block.capacity) return false;
  CF::Retain(&key);
  CF::Retain(&value);
  const_cast<const CF::String**>(dictionary.keys)[dictionary.count] = &key;
  const_cast<CF::Type**>(dictionary.values)[dictionary.count] = &value;
  ++dictionary.count;
  return true;
}

// Drops its own references whether or not Add took the pair, so a refused pair is freed at once.
bool AddNumber(CF::Dictionary& dictionary, CStringView key, std::int32_t value) {
  CF::String* name = MakeString(key);
  CF::Number* number = nullptr;
  try {
    number = MakeNumber(value);
  } catch (...) {
    CF::Release(name);
    throw;
  }
  const bool added = Add(dictionary, *name, number->head);
  CF::Release(name);
  CF::Release(number);
  return added;
}

// Keys that are null or not strings are skipped, and of two equal keys the earlier entry wins.
const CF::Type* Find(const CF::Dictionary& dictionary, CStringView key) noexcept {
  for (std::uint32_t i = 0; i < dictionary.count; ++i) {
    const CF::String* name = dictionary.keys[i] ? AsString(&dictionary.keys[i]->head) : nullptr;
    if (!name) continue;
    const CStringView text = GetText(*name);
    if (text.GetSize() == key.GetSize() && std::memcmp(text.GetData(), key.GetData(), key.GetSize()) == 0)
      return dictionary.values[i];
  }
  return nullptr;
}

// The cast needs the matching type id, and it works because the head comes first in the value.
const CF::Number* AsNumber(const CF::Type* value) noexcept {
  return value && value->typeID == CF::kTypeNumber ? reinterpret_cast<const CF::Number*>(value) : nullptr;
}

const CF::String* AsString(const CF::Type* value) noexcept {
  return value && value->typeID == CF::kTypeString ? reinterpret_cast<const CF::String*>(value) : nullptr;
}

const CF::Data* AsData(const CF::Type* value) noexcept {
  return value && value->typeID == CF::kTypeData ? reinterpret_cast<const CF::Data*>(value) : nullptr;
}

const CF::Dictionary* AsDictionary(const CF::Type* value) noexcept {
  return value && value->typeID == CF::kTypeDictionary ? reinterpret_cast<const CF::Dictionary*>(value) : nullptr;
}

// Without bytes the length is ignored and the view is empty.
CStringView GetText(const CF::String& text) noexcept { return {text.bytes, text.bytes ? text.length : 0}; }

ArrayViewOfType<const unsigned char> GetBytes(const CF::Data& data) noexcept {
  return {data.bytes, data.bytes ? static_cast<unsigned int>(data.length) : 0};
}

// Adds no reference, so code that hands the text to the host retains it first, as ReadProperty
// does.
CF::String& GetDefaultText() noexcept { return gDefault; }

}  // namespace Vantor::System::CFValues
