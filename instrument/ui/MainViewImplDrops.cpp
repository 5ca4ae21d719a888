#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleRef.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/StartDrag.h"
#include "framework/system/Files.h"
#include "instrument/ui/MainViewImpl.h"

// A drop from another program becomes an in-window drag, dropped at once
// where the pointer is, so every view takes files from the desktop as it
// takes them from the browser. The platform delivers either paths or text:
//
//   data                      candidates
//   ------------------------  -----------------------------------------------
//   ObjectOf<Array<WString>>  each path
//   ObjectOf<CString>         one: the text between the first <filename> tag
//                             (any case) and the next "</" after it, with its
//                             separators put right; empty without the tag
//
// Folders travel as paths ending in "/", readable samples as whole-sample
// references, anything else as its path. Samples win: with one among the
// candidates only the samples are dragged.

namespace Plexa {

namespace {

using Paths = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
using Text = Vantor::ObjectOf<Vantor::CString>;

/// "<filename>", compared without regard to case.
constexpr Vantor::CStringView kFilenameTag{"<filename>", 10};
/// A failed load gives a one-frame sample of this rate.
constexpr float kFailedLoadRate = 1.0f;

bool TagAt(Vantor::CStringView text, unsigned int at) {
  for (unsigned int i = 0; i < kFilenameTag.GetSize(); ++i) {
    const char c = text[at + i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != kFilenameTag[i]) return false;
  }
  return true;
}

/// The tagged file name of text, empty when it has none.
Vantor::WString FromText(Vantor::CStringView text) {
  const unsigned int size = text.GetSize();
  if (size < kFilenameTag.GetSize()) return {};
  for (unsigned int at = 0; at + kFilenameTag.GetSize() <= size; ++at) {
    if (!TagAt(text, at)) continue;
    const unsigned int start = at + kFilenameTag.GetSize();
    for (unsigned int end = start; end + 1 < size; ++end) {
      if (text[end] != '<' || text[end + 1] != '/') continue;
      Vantor::WString name;
      for (unsigned int i = start; i < end; ++i) name.Append(static_cast<wchar_t>(static_cast<unsigned char>(text[i])));
      return Vantor::File::CorrectStroke(name.GetView());
    }
    return {};
  }
  return {};
}

Vantor::Array<Vantor::WString> Candidates(const Vantor::Object& data) {
  if (data.IsA<Paths>()) return static_cast<const Paths&>(data).GetValue();
  Vantor::Array<Vantor::WString> one;
  one.Append(data.IsA<Text>() ? FromText(static_cast<const Text&>(data).GetValue().GetView()) : Vantor::WString());
  return one;
}

}  // namespace

bool MainViewImpl::OnDropExternal(const Vantor::Object& data) {
  Vantor::Reference<Paths> paths(*new (Vantor::Heap{}) Paths());
  Vantor::Reference<DSP::SampleRefs> samples(*new (Vantor::Heap{}) DSP::SampleRefs());
  for (const Vantor::WString& path : Candidates(data)) {
    if (Vantor::System::IsFolder(path.GetView())) {
      paths->GetValue().Append(Vantor::File::CorrectDirectory(path.GetView()));
      continue;
    }
    // The empty path names no file: Retrieve would give the null sample for it.
    const Vantor::Reference<DSP::Sample> sample = DSP::Sample::Retrieve(path.GetView());
    if (path.Empty() || sample->GetRate() == kFailedLoadRate)
      paths->GetValue().Append(path);
    else
      samples->GetValue().Append(DSP::SampleRef{sample, 0, DSP::SampleRef::kAll});
  }
  if (paths->GetValue().Empty() && samples->GetValue().Empty()) return true;
  constexpr Vantor::System::MouseCursor kCursor = Vantor::System::kMouseCursorArrow;
  if (!samples->GetValue().Empty())
    Vantor::GLX::StartDrag(*this, *samples, kCursor, kCursor);
  else
    Vantor::GLX::StartDrag(*this, *paths, kCursor, kCursor);
  DropDrag();
  OnRemoveObject(Vantor::Data::Detail::Setter<Vantor::GLX::Detail::DragData>::AddressOf(Vantor::Key32()));
  return true;
}

}  // namespace Plexa
