#pragma once

#include "framework/core/Address.h"
#include "framework/core/Array.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/ObjectOf.h"
#include "framework/core/Reference.h"
#include "framework/core/Tuple.h"
#include "framework/core/file/InStream.h"
#include "framework/core/file/ResourcePool.h"

namespace DSP {

namespace Detail {
class Chunks;
}  // namespace Detail

/// One decoded audio file in memory, shared by everyone who plays, shows or
/// analyses it: get it with Retrieve (one sample per path, through the
/// sample library's resource pool), or construct one from a name and a shape
/// and fill its planes (renders, temporary samples).
///
/// Audio is one float plane per channel (at most 8), frames nominally in
/// -1..1, each plane with kPadding zero floats before frame 0 and after the
/// last frame, so readers may step 16 frames outside and read silence. With
/// one channel plane 1 is plane 0, so stereo readers need no test. A sample
/// always holds at least one channel of one frame: a failed load is one zero
/// frame at rate 1.0 with its name kept.
///
/// Metadata entries (beats, loop, cached transients) are the children of the
/// Dynamic, each a MetaData box at (type index of the box << 32) | name key.
/// Audio is written once, by the loader or the constructor's caller, and only
/// read afterwards; the sample has no lock of its own.
class Sample : public Vantor::Data::Dynamic {
  VANTOR_OBJECT_CLASS(Sample, Vantor::Data::Dynamic, "DSP::Sample")
 public:

  using Token = Vantor::File::ResourcePool::Token;
  using InStream = Vantor::File::InStream;

  template <class T>
  class MetaData;
  /// Length in beats; tag empty.
  using Beats = MetaData<double>;
  /// Loop start frame and loop length in frames; tag kLoop.
  using Loop = MetaData<Vantor::Tuple<unsigned int, unsigned int>>;
  /// Frame and strength of each detected transient, under the empty key;
  /// tag Key32("REX") when they came from a REX file.
  using Transients = MetaData<Vantor::Array<Vantor::Tuple<int, float>>>;

  /// Fills sample from what remains of stream; true on success. May also
  /// throw a Failure, which counts as false.
  using Loader = bool (*)(InStream& stream, Sample& sample);
  /// Makes the sample of a pool token: the loading constructor of Sample or
  /// of a subclass. Handed to AquireLibrary.
  using CreateFn = Vantor::Reference<Sample> (*)(const Token& token, InStream& stream);

  /// How readers and loaders give up; the loading constructor catches it
  /// and leaves the failed-load sample. The text is never shown.
  struct Failure {
    const char* text;
  };

  static constexpr unsigned int kPadding = 16;
  static constexpr unsigned int kMaxChannels = 8;
  static constexpr Vantor::Key32 kBeats{"Beats"};
  static constexpr Vantor::Key32 kLoop{"Loop"};

  /// A sample of the given shape with its padding cleared and its frames
  /// not; when the shape cannot be made, one zero frame at rate.
  Sample(Vantor::WString name, float rate, unsigned int channels, unsigned int frames);
  /// The loading constructor: name and missing flag from the token, audio
  /// from the stream (which it takes over, leaving the caller's empty).
  /// WAV and AIFF are recognised by content, MP3 by its frame header, other
  /// files by the loader registered for their extension.
  Sample(const Token& token, InStream& stream);
  /// Removes the metadata before the audio goes.
  ~Sample() override;
  /// A sample is shared (pooled) and holds nothing of a script's, so a
  /// script context's release pass finds nothing to drop: the metadata
  /// stays for every other holder. False: nothing released.
  bool OnReleaseData(void* data) override;

  Sample(const Sample&) = delete;
  Sample& operator=(const Sample&) = delete;

  /// A plain Sample on the standard allocator, by the loading constructor.
  static Vantor::Reference<Sample> Create(const Token& token, InStream& stream);

  /// The pooled sample of path, loaded on first use; the empty path gives
  /// the null sample. A path with ".." in it is first made the path of the
  /// file it names (a relative one from the current folder), so
  /// "../loops/a.wav" and the same file's plain path give one sample. Needs
  /// the library (AquireLibrary). Any thread.
  static Vantor::Reference<Sample> Retrieve(Vantor::WStringView path);
  /// Retrieve for a file just written at path: a pooled sample of path (the
  /// file as it was) gives way to the file as it is, without telling the
  /// pool's listeners; whoever holds the old sample keeps it. Needs the
  /// library. Any thread.
  static Vantor::Reference<Sample> RetrieveWritten(Vantor::WStringView path);
  /// Sets the loader of an extension (without its dot, any case: "MP3"
  /// replaces "mp3"). Needs the library. Any thread.
  static void RegisterFormat(Vantor::WStringView extension, Loader loader);
  /// Every registered extension, sorted ignoring case.
  static Vantor::Array<Vantor::WString> GetFormats();

  /// Sizes the planes for channels x frames and clears the padding; the
  /// frames are left as they are. Without channels or frames, with more than
  /// kMaxChannels, or past what one array holds, leaves one channel of one
  /// zero frame and returns false.
  bool Allocate(unsigned int channels, unsigned int frames);
  /// Grows the buffer to hold channels x frames without changing the shape
  /// or the contents; true when there is a buffer afterwards.
  bool PreAllocate(unsigned int channels, unsigned int frames);
  /// The failed-load state: rate 1.0, one channel of one zero frame.
  void InitNull();

  /// Fills the sample from a parsed "WAVE" chunk file, or throws a Failure.
  void LoadWAVE(Vantor::Data::Dynamic& file);
  /// The same for "AIFF" (compressed false) and "AIFC" (true) files.
  void LoadAIFF(Vantor::Data::Dynamic& file, bool compressed);

  bool IsMissing() const noexcept { return mMissing; }
  /// Whether the sample stands in for a file that did not load as audio
  /// (missing, or not a sample file): the failed-load state of InitNull.
  bool IsFailedLoad() const noexcept { return mFailedLoad; }
  const Vantor::WString& GetName() const noexcept { return mName; }
  float GetRate() const noexcept { return mRate; }
  void SetRate(float rate) noexcept { mRate = rate; }
  unsigned int GetChannels() const noexcept { return mChannels; }
  unsigned int GetFrames() const noexcept { return mFrames; }
  /// Frame 0 of channel; channel 1 of a mono sample is channel 0.
  float* GetPlane(unsigned int channel) const noexcept { return mPlanes[channel]; }
  /// Whether GetPlane(channel) is a plane: one of the channels, or 1 of a mono sample.
  bool HasPlane(unsigned int channel) const noexcept { return channel < mChannels || channel == 1; }
  float* const* GetPlanes() const noexcept { return mPlanes; }
  /// The block holding every plane with its padding.
  const Vantor::Array<float>& GetStorage() const noexcept { return mStorage; }

 private:
  /// Picks the reader or loader for the stream; throws a Failure.
  void Load(InStream& stream);
  /// The readers of LoadWAVE and LoadAIFF, over the chunks of a parsed
  /// file or straight over the file.
  void ReadWave(Detail::Chunks& chunks);
  void ReadAiff(Detail::Chunks& chunks, bool compressed);
  /// Allocate for a decoder that writes every frame: only the padding is
  /// cleared.
  bool AllocateForDecoding(unsigned int channels, unsigned int frames);
  bool Shape(unsigned int channels, unsigned int frames, bool clear);
  /// One channel of one zero frame in 33 zero floats.
  void AllocateSilentFrame();

  bool mMissing = false;
  bool mFailedLoad = false;
  Vantor::WString mName;
  float mRate = 1.0f;
  Vantor::Array<float> mStorage;
  unsigned int mChannels = 1;
  unsigned int mFrames = 0;
  float* mPlanes[kMaxChannels] = {};
};

/// A metadata entry: a boxed value and a tag key. Each value type has its own
/// class record and type index, so entries of two types under one name are
/// two entries.
template <class T>
class Sample::MetaData : public Vantor::ObjectOf<T> {
 public:
  using ObjectClassOwner = MetaData;
  static const Vantor::ObjectClass kObjectType;

  MetaData() = default;
  explicit MetaData(const T& initial, Vantor::Key32 initialTag = {}) : Vantor::ObjectOf<T>(initial), tag(initialTag) {}

  const Vantor::ObjectClass& GetClass() const noexcept override { return kObjectType; }

  static Vantor::Address AddressOf(Vantor::Key32 key) noexcept { return Vantor::Address::Of<MetaData>(key); }

  /// The entry at key in metadata, or null when there is none.
  static MetaData* Find(Vantor::Data::Dynamic& metadata, Vantor::Key32 key) {
    Vantor::Object* object = nullptr;
    metadata.OnQueryObject(AddressOf(key), object);
    return object && object->IsA<MetaData>() ? static_cast<MetaData*>(object) : nullptr;
  }

  /// Stores a new entry at key, replacing the one there; returns it.
  static MetaData& Store(Vantor::Data::Dynamic& metadata, Vantor::Key32 key, const T& value, Vantor::Key32 tag = {}) {
    Vantor::Reference<Vantor::Object> entry(
        new (Vantor::Heap(metadata.GetEntries().GetAllocator())) MetaData(value, tag));
    MetaData& stored = static_cast<MetaData&>(*entry);
    metadata.OnStoreObject(AddressOf(key), entry);
    return stored;
  }

  Vantor::Key32 tag;
};

template <class T>
const Vantor::ObjectClass Sample::MetaData<T>::kObjectType{
    &Vantor::ObjectOf<T>::kObjectType, &Vantor::RunTimeTypeIndex<MetaData<T>>::value, "DSP::Sample::MetaData",
    Vantor::Key32("DSP::Sample::MetaData")};

/// Stores the loop entry from a start and an inclusive end frame, both kept
/// to the last frame; an end before its start sets no loop.
void SetLoop(Sample& sample, unsigned int start, unsigned int end);

}  // namespace DSP

namespace Vantor::Detail {
template <>
DSP::Sample* NullInstance<DSP::Sample>::instance;
template <>
DSP::Sample::Beats* NullInstance<DSP::Sample::Beats>::instance;
template <>
DSP::Sample::Loop* NullInstance<DSP::Sample::Loop>::instance;
}  // namespace Vantor::Detail
