#include "framework/core/file/OutStream.h"

namespace Vantor::File {

OutStream::OutStream(Reference<System::File> stream) : file(std::move(stream)) {
  file->SetPosition(0);
  file->Truncate();
}

void OutStream::Write(const void* source, unsigned int count) {
  if (count == 0) return;
  file->Write(source, count);
  written += count;
}

}  // namespace Vantor::File
