/*
 * Loads a source file into a byte array object and answers the keyed calls that store and return
 * its error record.
 */
#include "framework/script/compiler/TextFile.h"

#include "framework/core/TypeIndex.h"

namespace Vantor::VM::Detail {

Object& TextFile::operator()(Key32 key, Object& argument) {
  if (key == kSetError) {
    mError = &argument;
    return Vantor::Detail::gNullObject;
  }
  if (key == kGetError) return *mError;
  return Vantor::Detail::gNullObject;
}

Reference<Object> Open::Call(File::ResourcePool::Token&, File::InStream& stream) {
  Reference<TextFile> file = new (Heap{}) TextFile();
  const unsigned int size =
      static_cast<unsigned int>(stream.remaining < kMaxSourceSize ? stream.remaining : kMaxSourceSize);
  Array<unsigned char>& bytes = file->GetValue();
  bytes.SetSize(size);
  // The array is first sized for the read, then cut to the count Read returns, so a short read
  // leaves no unread tail.
  bytes.SetSize(size ? stream.Read(bytes.GetData(), size) : 0);
  return Reference<Object>(*file);
}

unsigned int SourceFileType() noexcept { return RunTimeTypeIndex<ObjectOf<Array<unsigned char>>>::value; }

}  // namespace Vantor::VM::Detail
