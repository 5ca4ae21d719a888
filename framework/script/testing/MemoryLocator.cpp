/*
 * Keeps each text as a counted byte array under its path and opens a memory reader over it on
 * request.
 */
#include "framework/script/testing/MemoryLocator.h"

#include "framework/core/file/MemoryReader.h"

namespace Vantor::VM::Testing {

void MemoryLocator::Set(WStringView path, CStringView text) {
  Reference<Bytes> bytes = new (Heap{})
      Bytes(Array<unsigned char>({reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()}));
  mFiles.Retrieve(path) = bytes;
}

bool MemoryLocator::OnOpen(WString& path, File::InStream& stream, std::uint64_t& time) const {
  const Reference<Bytes>* file = mFiles.SearchValue(path.GetView(), nullptr);
  if (!file) return false;
  Reference<System::File> reader = new (Heap{}) File::MemoryReaderX(**file);
  stream = File::InStream(reader, (*file)->GetValue().GetSize());
  // The time is the same for every text, so it cannot reveal a replacement; ScriptHarness::Source
  // therefore discards the pool's entry itself.
  time = 1;
  return true;
}

}  // namespace Vantor::VM::Testing
