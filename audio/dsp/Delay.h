#pragma once

#include "audio/dsp/Stereo.h"

#include "framework/core/Array.h"
#include "framework/core/List.h"
#include "framework/system/Vec.h"
#include "framework/system/VecMath.h"

#include <algorithm>

// Delay lines that share one buffer size. An effect owns a Master and one
// Processor per channel, sets the size when it is prepared, and every
// processor of the master then resizes and clears its own delay memory:
//
//   DSP::Delay::Master master;
//   DSP::Delay::Processor<Vantor::Vec::TypeV4> left(master), right(master);
//   master.SetBufferSize(4096);
//
// Each line holds size + 4 entries: the four after the end mirror the first
// four, so a four-entry read never wraps. Every line of a group is written at
// the group's one write position, which the effect advances once per sample
// after all its lines have been written and read:
//
//   left.Write(x.left);                  // audio thread
//   left.Read(delays, taps);             // taps[0..3]: oldest to newest
//   master.Advance();

namespace DSP::Delay {

/// Entries of a delay line, a power of two.
using BufferSize = int;

class Master;

/// A delay line in a master's group. The group's list holds a retain on it.
class AbstractProcessor : public Vantor::Item<AbstractProcessor, Vantor::ListPolicy<true, true>> {
  VANTOR_OBJECT_CLASS(AbstractProcessor, Vantor::Object, "DSP::Delay::AbstractProcessor")

  /// Joins master's group; it is connected by the next SetBufferSize.
  explicit AbstractProcessor(Master& master) noexcept;

  Master& GetOwner() const noexcept { return *mOwner; }
  int GetSize() const noexcept { return mSize; }
  int GetMask() const noexcept { return mMask; }
  /// The group's write position, 0 to size - 1.
  int GetPosition() const noexcept { return *mPosition; }

 protected:
  /// Resizes the delay memory for the size just copied in, clears it and
  /// points the lines at it. Never on the audio thread.
  virtual void OnConnect(Master& master) = 0;

 private:
  friend class Master;

  Master* mOwner;
  int mSize = 0;
  int mMask = -1;
  /// The owner's write position, shared by the whole group.
  const int* mPosition;
};

/// The buffer size of a group of delay lines, and the group itself.
class Master {
 public:
  Master() = default;
  Master(const Master&) = delete;
  Master& operator=(const Master&) = delete;

  /// Takes processor into this group, out of the one it was in; it gets this
  /// group's size at once when the group has one.
  void Add(AbstractProcessor& processor);
  /// Sets the size (a power of two, logging when it changes), puts the write
  /// position back to 0 and reconnects every processor of the group, in the
  /// order they joined. Reallocates: call it when preparing, never while the
  /// lines process.
  void SetBufferSize(BufferSize size);

  /// Moves the group's write position on by one entry, past the end back to
  /// 0. Audio thread.
  void Advance() noexcept { mPosition = (mPosition + 1) & mMask; }

  BufferSize GetSize() const noexcept { return mSize; }
  int GetMask() const noexcept { return mMask; }
  int GetPosition() const noexcept { return mPosition; }
  unsigned int GetCount() const noexcept { return mProcessors.GetCount(); }

 private:
  friend class AbstractProcessor;

  void Connect(AbstractProcessor& processor);

  Vantor::List<AbstractProcessor, Vantor::ListPolicy<true, true>> mProcessors;
  BufferSize mSize = 0;
  int mMask = -1;
  int mPosition = 0;
};

namespace Detail {

/// What one entry of a processor's memory is and how many lines it has.
template <class T>
struct Lines;

/// Four mono lines, one per voice lane of a block.
template <>
struct Lines<Vantor::Vec::TypeV4> {
  using Entry = float;
  static constexpr unsigned int kCount = 4;
};

/// One line of stereo frames.
template <>
struct Lines<Stereo<float>> {
  using Entry = Stereo<float>;
  static constexpr unsigned int kCount = 1;
};

}  // namespace Detail

/// The delay memory of one channel: for four-lane vectors four lines of
/// floats, for stereo frames one line of frames, each size + 4 entries.
template <class T>
class Processor final : public AbstractProcessor {
 public:
  using Entry = typename Detail::Lines<T>::Entry;
  static constexpr unsigned int kLines = Detail::Lines<T>::kCount;
  /// Entries after the end of a line that mirror its first ones.
  static constexpr unsigned int kMirror = 4;

  explicit Processor(Master& master) noexcept : AbstractProcessor(master) {}

  /// Line i (0 to kLines - 1) of GetSize() + kMirror entries.
  Entry* GetLine(unsigned int line) const noexcept { return mLines[line]; }
  const Vantor::Array<Entry>& GetMemory() const noexcept { return mMemory; }

  /// Lane k of value into line k at the write position, and into its mirror
  /// past the end when the position is one of the first four. Audio thread.
  void Write(const Vantor::Vec::TypeV4& value) noexcept
    requires(kLines == 4)
  {
    const int position = GetPosition();
    for (unsigned int line = 0; line < kLines; ++line) mLines[line][position] = value[line];
    if (position >= static_cast<int>(kMirror)) return;
    for (unsigned int line = 0; line < kLines; ++line) mLines[line][position + GetSize()] = value[line];
  }

  /// For each lane k, the four entries of line k that end delay[k] entries
  /// before the write position: taps[j][k] is the entry at position - 3 -
  /// delay[k] + j (modulo the size), so taps[3] is the newest. Any delay
  /// reads inside the line; one of size - 3 or more reads newer entries.
  /// Audio thread.
  void Read(const Vantor::Vec::TypeI4& delay, Vantor::Vec::TypeV4 taps[4]) const noexcept
    requires(kLines == 4)
  {
    const int start = GetPosition() - 3;
    for (unsigned int line = 0; line < kLines; ++line)
      taps[line] = Vantor::Vec::Load(mLines[line] + ((start - delay[line]) & GetMask()));
    Vantor::Vec::Transpose(taps);
  }

  /// Silences one line, its mirror included, once the group has a size.
  /// Audio thread: no allocation.
  void Clear(unsigned int line) noexcept {
    std::fill(mLines[line], mLines[line] + GetSize() + kMirror, Entry{});
  }

 private:
  void OnConnect(Master&) override {
    const unsigned int length = static_cast<unsigned int>(GetSize()) + kMirror;
    mMemory = Vantor::Array<Entry>(kLines * length);
    for (unsigned int line = 0; line < kLines; ++line) mLines[line] = mMemory.GetData() + line * length;
  }

  Vantor::Array<Entry> mMemory;
  Entry* mLines[kLines] = {};
};

}  // namespace DSP::Delay
