#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleRef.h"
#include "audio/dsp/WavWriter.h"
#include "framework/core/Dynamic.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Tuple.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/Path.h"
#include "framework/gui/library/MessageProperties.h"
#include "framework/gui/library/Msg.h"
#include "instrument/ui/Editor.h"

// What a drop on an editor opens. An in-window drag carries its payload under
// the empty key as a (type index, object) pair; a drop from the desktop
// carries the object itself. Either may be:
//
//   payload                  opens                   when
//   -----------------------  ----------------------  -------------------------------------
//   ObjectOf<Array<WString>> the first path          it ends with a supported extension
//   DSP::SampleRefs          the first sample's file the supported types hold exactly "wav"

namespace Plexa {

namespace {

using Files = Vantor::ObjectOf<Vantor::Array<Vantor::WString>>;
using Payload = Vantor::ObjectOf<Vantor::Tuple<Vantor::Key32, Vantor::Reference<Vantor::Object>>>;

/// The carried object of an in-window drag, or null.
const Vantor::Object* DraggedPayload(Vantor::GLX::Msg& msg) {
  Vantor::GLX::Object* dragged = Vantor::GLX::IsDragDrop(msg, msg.GetID());
  if (!dragged) return nullptr;
  const Payload* payload = Vantor::Data::Detail::Setter<Payload>::Get(*dragged, Vantor::Key32());
  if (!payload) return nullptr;
  const Vantor::Object* object = payload->GetValue().Get<1>().Get();
  const unsigned int type = payload->GetValue().Get<0>().GetValue();
  // The pair names its type: an object of another type there is no payload.
  if (object->IsA<Files>() && type == Vantor::RunTimeTypeIndex<Files>::value) return object;
  if (object->IsA<DSP::SampleRefs>() && type == Vantor::RunTimeTypeIndex<DSP::SampleRefs>::value) return object;
  return nullptr;
}

/// The object a desktop drop delivered, or null.
const Vantor::Object* ExternalPayload(Vantor::GLX::Msg& msg) {
  return Vantor::Data::Detail::Setter<Vantor::Object>::Get(msg, Vantor::GLX::Property::kData);
}

bool OpensAny(const Vantor::Array<Vantor::WString>& types, Vantor::WStringView path) {
  for (const Vantor::WString& type : types)
    if (Vantor::File::CheckExtension(path, type.GetView())) return true;
  return false;
}

bool OpensWav(const Vantor::Array<Vantor::WString>& types) {
  const Vantor::WStringView wav(DSP::kWav);
  for (const Vantor::WString& type : types)
    if (type == wav) return true;
  return false;
}

}  // namespace

Vantor::WString Editor::FindDropped(Vantor::GLX::Msg& msg) const {
  const bool external = msg.GetID() == Vantor::GLX::MsgID::kDropExternal;
  const Vantor::Object* payload = external ? ExternalPayload(msg) : DraggedPayload(msg);
  if (!payload) return {};
  const Vantor::Array<Vantor::WString> types = GetSupportedFileTypes();
  if (payload->IsA<Files>()) {
    const Vantor::Array<Vantor::WString>& paths = static_cast<const Files&>(*payload).GetValue();
    if (paths.Empty() || !OpensAny(types, paths[0].GetView())) return {};
    return paths[0];
  }
  if (payload->IsA<DSP::SampleRefs>()) {
    const Vantor::Array<DSP::SampleRef>& samples = static_cast<const DSP::SampleRefs&>(*payload).GetValue();
    if (samples.Empty() || !OpensWav(types)) return {};
    return samples[0].sample->GetName();
  }
  return {};
}

}  // namespace Plexa
