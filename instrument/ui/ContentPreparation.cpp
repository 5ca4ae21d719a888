#include "instrument/ui/ContentPreparation.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/WavWriter.h"
#include "audio/network/EventStream.h"
#include "audio/network/ExtIn.h"
#include "audio/network/ExtOut.h"
#include "audio/network/DocumentNetwork.h"
#include "audio/network/Network.h"
#include "audio/network/StereoStream.h"
#include "audio/network/Transaction.h"
#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/TypeIndex.h"
#include "framework/core/file/FileLocator.h"
#include "framework/core/file/Folder.h"
#include "framework/core/file/Path.h"
#include "framework/core/file/WholeFile.h"
#include "framework/gui/widgets/FileDialogs.h"
#include "framework/system/Files.h"
#include "framework/system/Library.h"
#include "framework/system/Services.h"
#include "instrument/engine/Callback.h"
#include "instrument/engine/ConvertToMP3.h"
#include "instrument/engine/EventPlayer.h"
#include "instrument/engine/MidiFile.h"
#include "instrument/engine/Module.h"
#include "instrument/engine/ModuleOfType.h"
#include "instrument/engine/ProcessNetwork.h"
#include "instrument/engine/SampleLoaders.h"
#include "services/nimbus/ModuleMetaData.h"
#include "services/nimbus/RecordKeys.h"
#include "services/quarry/Database.h"
#include "services/quarry/MetaData.h"
#include "shell/GlobalSettings.h"
#include "shell/Library.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Plexa::Nimbus {

namespace {

using Vantor::WString;
using Vantor::WStringView;
using Bytes = Vantor::Array<unsigned char>;
using Table = ORV::Database::Table;

constexpr WStringView kWorkFolder{L"work/", 5};

WString Join(WStringView folder, WStringView name) {
  WString path(folder);
  path.Append(name);
  return path;
}

/// The folder a published preset's samples are named in: the preset's
/// name, or "Samples" for a name that is no folder name.
WString SampleFolder(WStringView preset) {
  WString folder(preset);
  const bool plain = !folder.Empty() && !(folder == WStringView(L".", 1)) && !(folder == WStringView(L"..", 2)) &&
                     std::find(folder.begin(), folder.end(), L'/') == folder.end();
  if (!plain) folder = WString(WStringView(L"Samples", 7));
  folder.Append(L'/');
  return folder;
}

/// stem, or stem with the first number that makes it one taken holds not.
WString FreeStem(WStringView stem, Vantor::Array<WString>& taken) {
  WString free(stem);
  for (unsigned int number = 1; std::find(taken.begin(), taken.end(), free) != taken.end(); ++number) {
    free = WString(stem);
    free.Append(L' ');
    free.Append(Vantor::ToWString(number).GetView());
  }
  taken.Append(free);
  return free;
}

/// The engine module the product makes on network for files of extension;
/// null when it makes none.
Engine::Module* OpenEngine(Nodal::Network& network, WStringView extension) {
  Bytes argument = WriteAddress(&network);
  const auto count = static_cast<std::uint16_t>(std::min<unsigned int>(extension.GetSize(), 0xFFFFu));
  argument.Append({reinterpret_cast<const unsigned char*>(&count), sizeof count});
  for (unsigned int i = 0; i < count; ++i) {
    const auto unit = static_cast<std::uint16_t>(extension[i]);
    argument.Append({reinterpret_cast<const unsigned char*>(&unit), sizeof unit});
  }
  const Bytes answer = Callback(kOpenPresetRequest, argument.GetView());
  return static_cast<Engine::Module*>(ReadAddress(answer.GetView()));
}

/// The network a job renders its previews on, built and torn down on the
/// worker: it is never shared with an audio thread.
class PreviewNetwork {
 public:
  PreviewNetwork()
      : mNetwork(new (Vantor::Heap{}) Nodal::Network(ORV::global->GetResourcePool())),
        mRoot(mNetwork->GetRoot()) {
    mNetwork->SetVariable(Nodal::Core::kBufferSize, static_cast<std::int32_t>(kPreviewBlockSize));
    mNetwork->SetVariable(Nodal::Core::kSampleRate, static_cast<float>(kPreviewSampleRate));
    mNetwork->SetVariable(Nodal::Core::kPPQ, static_cast<std::int32_t>(kPreviewPPQ));
    mInput = new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Nodal::ExtIn>(*mNetwork);
    mOutput = new (Vantor::Heap{}) Engine::Detail::ModuleOfType<Nodal::ExtOut>(*mNetwork);
    mPlayer = new (Vantor::Heap{}) Engine::EventPlayer(*mNetwork);
    const Nodal::Transaction transaction(*mNetwork);
    mInput->Attach(mRoot);
    mOutput->Attach(mRoot);
    mInput->EnableExternalSync(false);
    mInput->Play(true);
    mOutput->SetIO(mRoot, kPreviewChannels);
    mPlayer->SetUID(kPreviewPlayerUID);
    mPlayer->Attach(mRoot);
  }
  ~PreviewNetwork() {
    {
      const Nodal::Transaction transaction(*mNetwork);
      mPlayer->Detach(mRoot);
      mInput->Detach(mRoot);
      mOutput->Detach(mRoot);
    }
    mNetwork->Refresh();
    mPlayer = nullptr;
    mInput = nullptr;
    mOutput = nullptr;
    mNetwork = nullptr;
  }
  PreviewNetwork(const PreviewNetwork&) = delete;
  PreviewNetwork& operator=(const PreviewNetwork&) = delete;

  Nodal::Network& GetNetwork() const noexcept { return *mNetwork; }

  void Attach(Engine::Module& module) {
    const Nodal::Transaction transaction(*mNetwork);
    module.SetUID(kPreviewEngineUID);
    module.Attach(mRoot);
  }
  void Detach(Engine::Module& module) {
    {
      const Nodal::Transaction transaction(*mNetwork);
      module.Detach(mRoot);
    }
    mNetwork->Refresh();
  }

  /// Plays sequence through module into a 2-channel, 44100 Hz float WAV at path.
  bool Render(Engine::Module& module, const TimedMessages& sequence, WStringView path) {
    mPlayer->ImportMidiSequence(sequence);
    // As long as the sequence, to its last message: the imported pattern is
    // rounded up to whole bars, and a quarter note's preview lasted a bar.
    const std::uint32_t ticks = sequence.Empty() ? 0 : sequence[sequence.GetSize() - 1].key;
    const unsigned int frames = GetPreviewFrames(ticks, mInput->GetTransport().tempo);
    Connect(module);
    Vantor::Reference<Vantor::File::Detail::RIFF_Writer> writer =
        DSP::CreateWavWriter(path, kPreviewChannels, static_cast<float>(kPreviewSampleRate), kPreviewBits);
    {
      Vantor::Reference<Vantor::File::Detail::RIFF_Writer::Chunk> data = DSP::CreateWavDataWriter(*writer);
      float* channels[kPreviewChannels] = {mLeft, mRight};
      for (unsigned int left = frames; left > 0;) {
        const unsigned int n = std::min(left, kPreviewBlockSize);
        std::copy_n(channels, std::min(kPreviewChannels, mOutput->GetNumOutputChannel()), mOutput->GetOutputChannels());
        Engine::ProcessNetwork(*mNetwork, n);
        for (unsigned int i = 0; i < n; ++i) {
          mFrames[2 * i] = mLeft[i];
          mFrames[2 * i + 1] = mRight[i];
        }
        data->Write(mFrames, n * kPreviewChannels * sizeof(float));
        left -= n;
      }
    }
    Disconnect(module);
    return writer->Finish();
  }

 private:
  void Connect(Engine::Module& module) {
    {
      const Nodal::Transaction transaction(*mNetwork);
      mInput->GetEventPin(0).AddDestination(mRoot, mPlayer->GetInput());
      const Vantor::Array<Nodal::Core::Pin*> events = Engine::CollectPins(module, true, &Nodal::EventStream::kObjectType);
      if (!events.Empty()) mPlayer->GetOutput().AddDestination(mRoot, *events[0]);
      const Vantor::Array<Nodal::Core::Pin*> audio =
          Engine::CollectPins(module, false, &Nodal::StereoStream::kObjectType);
      if (!audio.Empty()) audio[0]->AddDestination(mRoot, mOutput->GetAudioPin(0));
    }
    mNetwork->Refresh();
  }
  /// The next preset's render connects again from nothing.
  void Disconnect(Engine::Module& module) {
    const Nodal::Transaction transaction(*mNetwork);
    mInput->GetEventPin(0).RemoveDestinations(mRoot);
    mPlayer->GetOutput().RemoveDestinations(mRoot);
    for (Nodal::Core::Pin* pin : Engine::CollectPins(module, false, &Nodal::StereoStream::kObjectType))
      pin->RemoveDestinations(mRoot);
  }

  Vantor::Reference<Nodal::Network, false> mNetwork;
  Nodal::Core::Access mRoot;
  Vantor::Reference<Nodal::ExtIn, false> mInput;
  Vantor::Reference<Nodal::ExtOut, false> mOutput;
  Vantor::Reference<Engine::EventPlayer, false> mPlayer;
  float mLeft[kPreviewBlockSize] = {};
  float mRight[kPreviewBlockSize] = {};
  float mFrames[kPreviewChannels * kPreviewBlockSize] = {};
};

/// The preview: the module's MIDI sequence rendered and encoded; empty
/// without a sequence or when the encoding fails (the WAV then stays).
Bytes MakePreview(PreviewNetwork& preview, Engine::Module& module, WStringView work, WStringView encoder) {
  TimedMessages sequence;
  module.OnGetProperty2(Vantor::Address::Of<TimedMessages>(Vantor::Key32()), &sequence);
  if (sequence.GetSize() == 0) return {};
  const WString wav = Join(work, kPreviewFile);
  if (!preview.Render(module, sequence, wav.GetView())) return {};
  if (!ConvertToMP3(encoder, wav.GetView(), kPreviewBitRate)) return {};
  Vantor::System::Delete(wav.GetView());
  const WString mp3 = Vantor::File::CorrectExtension(wav.GetView(), kMP3);
  Bytes bytes = Vantor::File::Open(mp3.GetView());
  Vantor::System::Delete(mp3.GetView());
  return bytes;
}

/// Opens a name relative to the work folder at that file, the name kept as
/// it is: a sample then keeps the name the preset is saved with, where a
/// search path would rename it to the file it found.
class WorkFolderLocator final : public Vantor::File::FileLocator {
 public:
  explicit WorkFolderLocator(WStringView work) : mWork(work) {}

  bool OnOpen(WString& path, Vantor::File::InStream& stream, std::uint64_t& time) const override {
    if (path.Empty() || path[0] == L'/' || ClimbsOut(path.GetView())) return false;
    return OpenFile(Join(mWork.GetView(), path.GetView()).GetView(), stream, time);
  }

 private:
  WString mWork;
};

/// While it lives, names relative to the work folder open the files there
/// (WorkFolderLocator): a preset's encoded samples, which it is relocated to
/// and saved with.
class WorkFolderScope {
 public:
  WorkFolderScope(Vantor::File::FileSystem& fileSystem, WStringView work)
      : mLocator(new (Vantor::Heap{}) WorkFolderLocator(work)) {
    const Vantor::File::FileSystem::Lock lock(fileSystem);
    mLocator->Attach(lock, true);
  }
  ~WorkFolderScope() {
    const Vantor::File::FileSystem::Lock lock(mLocator->GetFileSystem());
    mLocator->Detach(lock);
  }
  WorkFolderScope(const WorkFolderScope&) = delete;
  WorkFolderScope& operator=(const WorkFolderScope&) = delete;

 private:
  Vantor::Reference<Vantor::File::FileSystem::Locator> mLocator;
};

/// Every sample of the module encoded into the folder of its own in the work
/// folder (SampleFolder), one stem each; the module then refers to the MP3
/// files by their names relative to the work folder, which the published
/// preset embeds them under and opens them by wherever it is opened: the
/// publisher's own paths mean nothing elsewhere. A sample whose encoding
/// fails keeps its path. Returns the MP3 files the encoder was asked for.
Vantor::Array<WString> EncodeSamples(Engine::Module& module, const Nodal::Module::ResourceMap& resources,
                                     WStringView work, WStringView folder, WStringView encoder) {
  Nodal::Module::RelocationMap relocations;
  Vantor::Array<WString> stems;
  Vantor::Array<WString> encoded;
  Vantor::File::CreatePath(Join(work, folder).GetView());
  for (const auto& resource : resources) {
    if (resource.value != Vantor::Detail::TypeIndexOf<DSP::Sample>()) continue;
    const WStringView source = resource.key.GetView();
    const auto parts = Vantor::File::SplitExtension(Vantor::File::SplitFilename(source).Get<1>());
    WString name = Join(folder, FreeStem(parts.Get<0>(), stems).GetView());
    name.Append(L'.');
    name.Append(parts.Get<1>());
    const WString copy = Join(work, name.GetView());
    if (!Vantor::File::Copy(source, copy.GetView())) continue;
    encoded.Append(Vantor::File::CorrectExtension(copy.GetView(), kMP3));
    if (!ConvertToMP3(encoder, copy.GetView(), kPreviewBitRate)) continue;
    Vantor::System::Delete(copy.GetView());
    relocations.Retrieve(resource.key) = Vantor::File::CorrectExtension(name.GetView(), kMP3);
  }
  module.RelocateResources(relocations);
  return encoded;
}

/// One preset prepared into item: preview, samples, name, hash and content.
void PrepareItem(PreviewNetwork& preview, Engine::Module& module, WStringView path, WStringView work,
                 WStringView encoder, std::uint32_t productID, PublishData::Item& item) {
  preview.Attach(module);
  module.Open(path);
  preview.GetNetwork().Refresh();
  item.preview = MakePreview(preview, module, work, encoder);

  const WStringView file = Vantor::File::SplitFilename(path).Get<1>();
  const Vantor::Tuple<WStringView, WStringView> parts = Vantor::File::SplitExtension(file);
  item.name = Vantor::ToCString(parts.Get<0>());
  item.fileType = Vantor::ToCString(parts.Get<1>());
  const WString folder = SampleFolder(parts.Get<0>());

  Nodal::Module::ResourceMap resources;
  module.CollectResources(resources);
  Vantor::Array<WString> encoded;
  {
    const WorkFolderScope scope(module.GetNetwork().GetFileSystem(), work);
    encoded = EncodeSamples(module, resources, work, folder.GetView(), encoder);
    item.hash = GetChunkHash(module);
    const WString saved = Join(work, file);
    if (module.SaveWithProductID(saved.GetView(), true, productID)) item.content = Vantor::File::Open(saved.GetView());
    Vantor::System::Delete(saved.GetView());
  }
  // The copies of samples that failed to encode stay for a look, and with
  // them the folder.
  for (const WString& mp3 : encoded) Vantor::System::Delete(mp3.GetView());
  Vantor::System::Delete(Join(work, folder.GetView()).GetView());
  preview.Detach(module);
}

/// The fields of row, or null for the null record.
Vantor::Reference<Vantor::Data::Dynamic> Fields(Table& table, unsigned int index) {
  return Quarry::RecordToMetaData(Table::RecordType(table, index));
}

bool FieldEquals(Vantor::Data::Dynamic& record, Vantor::Key32 key, Vantor::ArrayViewOfType<const unsigned char> bytes) {
  const Bytes* field = Quarry::FindField(record, key);
  if (!field) return bytes.GetSize() == 0;
  return field->GetSize() == bytes.GetSize() && std::equal(bytes.begin(), bytes.end(), field->begin());
}

Vantor::ArrayViewOfType<const unsigned char> AsBytes(Vantor::CStringView text) {
  return {reinterpret_cast<const unsigned char*>(text.GetData()), text.GetSize()};
}

/// The first row of table's content whose field under key equals bytes,
/// as its record; null without the column or such a row.
Vantor::Reference<Vantor::Data::Dynamic, false> FindRow(Table& table, Vantor::Key32 key,
                                                        Vantor::ArrayViewOfType<const unsigned char> bytes) {
  if (!Quarry::Database::GetColumnByID(table, key)) return {};
  const Vantor::Reference<Table::Results> content(const_cast<Table::Results*>(&table.GetContent()));
  for (const unsigned int index : content->GetIndices()) {
    Vantor::Reference<Vantor::Data::Dynamic> record = Fields(table, index);
    if (FieldEquals(*record, key, bytes)) return Vantor::Reference<Vantor::Data::Dynamic, false>(record.Get());
  }
  return {};
}

std::uint32_t ReadUID(Vantor::Data::Dynamic& record) {
  const Bytes* field = Quarry::FindField(record, Quarry::kUniqueIDColumn);
  std::uint32_t uid = 0;
  if (field && field->GetSize() >= sizeof uid) std::memcpy(&uid, field->GetData(), sizeof uid);
  return uid;
}

}  // namespace

WString ReadEncoderPath(Vantor::Data::Dynamic& settings) {
  const ORV::Bytes* stored = ORV::FindSetting(settings, kEncoderSetting);
  WString path;
  if (!stored) return path;
  const Bytes& bytes = stored->GetValue();
  for (unsigned int at = 0; at + 1 < bytes.GetSize(); at += 2)
    path.Append(static_cast<wchar_t>(bytes[at] | bytes[at + 1] << 8));
  return path;
}

void StoreEncoderPath(Vantor::Data::Dynamic& settings, WStringView path) {
  Bytes bytes;
  bytes.Reserve(2 * path.GetSize());
  for (const wchar_t character : path) {
    const auto unit = static_cast<std::uint16_t>(character);
    bytes.Append(static_cast<unsigned char>(unit & 0xFF));
    bytes.Append(static_cast<unsigned char>(unit >> 8));
  }
  ORV::StoreSetting(settings, kEncoderSetting, std::move(bytes));
}

WString LocateEncoder(Vantor::Data::Dynamic& settings, unsigned char modifiers, Vantor::GLX::FilePanel& panel) {
  WString path = ReadEncoderPath(settings);
  if (Vantor::System::Exists(path.GetView()) && (modifiers & Vantor::System::kModifierShift) == 0) return path;
  path = Vantor::GLX::ShowFileDialog(false, kEncoderDialogTitle, {}, {}, panel);
  StoreEncoderPath(settings, path.GetView());
  return path;
}

WString GetWorkFolder() {
  return Join(Vantor::System::GetPath(Vantor::System::kFolderDesktop).GetView(), kWorkFolder);
}

unsigned int GetPreviewFrames(std::uint32_t ticks, double beatsPerSecond) noexcept {
  if (!(beatsPerSecond > 0.0) || !std::isfinite(beatsPerSecond)) return 0;
  const double frames = std::trunc(static_cast<double>(ticks) * kSamplesPerTickAtOneBPS / beatsPerSecond);
  return static_cast<unsigned int>(std::min(frames, static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

Vantor::Reference<Vantor::Object> PrepareContentBG(const Vantor::System::Task::RunFlagStruct& running, float& progress,
                                                  std::uint32_t productID, WString encoder,
                                                  Vantor::Array<WString> paths) {
  Vantor::Reference<PublishData> data(new (Vantor::Heap{}) PublishData(productID));
  const WString work = GetWorkFolder();
  Vantor::File::CreatePath(work.GetView());
  const float step = 1.0f / static_cast<float>(paths.GetSize() + 1);
  bool stopped = false;
  {
    PreviewNetwork preview;
    for (const WString& path : paths) {
      const WStringView extension = Vantor::File::SplitExtension(path.GetView()).Get<1>();
      const Vantor::Reference<Engine::Module, false> module(OpenEngine(preview.GetNetwork(), extension));
      if (module.Get()) {
        data->items.Append(PublishData::Item());
        PrepareItem(preview, *module, path.GetView(), work.GetView(), encoder.GetView(), productID,
                    data->items.GetLast());
      }
      // The clock hook reads it on the main thread while this runs.
      const std::atomic_ref<float> shared(progress);
      shared.store(shared.load(std::memory_order_relaxed) + step, std::memory_order_relaxed);
      if (!running.IsSet()) {
        stopped = true;
        break;
      }
    }
  }
  if (stopped) return Vantor::Reference<Vantor::Object>();
  return Vantor::Reference<Vantor::Object>(*data);
}

Vantor::CString GetProductName(Quarry::Database& products, std::uint32_t productID) {
  Table& table = products.GetTable();
  const Vantor::Reference<Vantor::Data::Dynamic, false> row =
      FindRow(table, kProductID, {reinterpret_cast<const unsigned char*>(&productID), sizeof productID});
  if (!row.Get()) return {};
  const Bytes* name = Quarry::FindField(*row, kName);
  if (!name) return {};
  return Vantor::CString(Vantor::CStringView(reinterpret_cast<const char*>(name->GetData()), name->GetSize()));
}

Vantor::CString GetVolumeText(Vantor::CStringView name) {
  const std::uint32_t key = Vantor::Key32(name).GetValue();
  const unsigned char bytes[4] = {static_cast<unsigned char>(key), static_cast<unsigned char>(key >> 8),
                                  static_cast<unsigned char>(key >> 16), static_cast<unsigned char>(key >> 24)};
  return Vantor::Data::BytesToHex({bytes, 4}, false);
}

void Publish(PublishData& data, Quarry::Database& products, Quarry::Database& content) {
  using Quarry::DataType;
  const Vantor::CString product = GetProductName(products, data.productID);
  const Vantor::CString volume = GetVolumeText(product.GetView());
  Table& table = content.GetTable();
  for (PublishData::Item& item : data.items) {
    Vantor::Data::Dynamic record;
    Quarry::SetMetaData(record, DataType::kCString, kProduct, product.GetView(), false);
    Quarry::SetMetaData(record, DataType::kCString, kVolume, volume.GetView(), false);
    Quarry::SetMetaData(record, DataType::kCString, kName, item.name.GetView(), false);
    Quarry::SetMetaData(record, DataType::kEnum, kFileType, item.fileType.GetView(), false);
    Quarry::SetMetaData(record, DataType::kUInt64, kHash, item.hash, false);

    Quarry::Database::Fields fields;
    fields.Retrieve(Quarry::kMetaData) = Quarry::EncodeMetaData(record);
    const Vantor::Reference<Vantor::Data::Dynamic, false> named = FindRow(table, kName, AsBytes(item.name.GetView()));
    // Only the row this item replaces may spare the upload: another record
    // with equal content is no reason to add this one without its chunks.
    const bool unchanged =
        named.Get() && Quarry::Database::GetColumnByID(table, kHash) &&
        FieldEquals(*named, kHash, {reinterpret_cast<const unsigned char*>(&item.hash), sizeof item.hash});
    if (!unchanged) {
      fields.Retrieve(kContent) = std::move(item.content);
      fields.Retrieve(kPreview) = std::move(item.preview);
    }
    if (named.Get())
      content.UpdateItem(ReadUID(*named), fields);
    else
      content.AddItem(fields);
  }
}

}  // namespace Plexa::Nimbus
