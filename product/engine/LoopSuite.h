#pragma once

#include "framework/core/Array.h"
#include "framework/core/ArrayView.h"
#include "framework/core/Dynamic.h"
#include "framework/core/Key.h"
#include "framework/core/Reference.h"

#include <cstdint>

// A loop-suite library's description, "data.xml" in the library folder,
// read through the XML reader (elements and attributes by the djb2 key of
// their tag or name; tags hashed over their bytes as signed values):
//
//   element       key / tag     where         attributes
//   ------------  ------------  ------------  --------------------------------------
//   loop suite    "LOOPSUITE"   the document  the first such element counts
//   loop          any tag       loop suite    NAME folder (UTF-8), START, STOP
//                                             (trim, frames, STOP inclusive)
//   sequence      SLICESEQ      loop          TEMPO (8 hex digits: big-endian float
//                                             bpm), TICKSPERQUARTER; the last counts
//   position      SLICE         loop          BEGIN: slice point in frames; their
//                                             order numbers them from 0
//   step          SLICESEQSTEP  sequence      SLICEINDEX (position number), BEGIN,
//                                             END (ticks)
//
// Numbers are the integer part of optionally signed decimal text; a missing
// attribute reads as 0. Everything wrong with a loop raises a message.

namespace Kerf {

/// The description of a loop-suite library and the timing of its loops.
class LoopSuite {
 public:
  static constexpr Vantor::Key32 kSequence{0x9E81985Eu};
  static constexpr Vantor::Key32 kPosition{0x0E07DE35u};
  static constexpr Vantor::Key32 kStep{0xBC61895Au};
  static constexpr Vantor::Key32 kName{0x7C88F3C6u};
  static constexpr Vantor::Key32 kStart{0x0E0C2133u};
  static constexpr Vantor::Key32 kStop{0x7C8C02CBu};
  static constexpr Vantor::Key32 kTempo{0x0E1632CAu};
  static constexpr Vantor::Key32 kTicksPerQuarter{0xE848956Eu};
  static constexpr Vantor::Key32 kSliceIndex{0x4498F42Du};
  static constexpr Vantor::Key32 kBegin{0x0CD05F4Au};
  static constexpr Vantor::Key32 kEnd{0x0B87E2BCu};

  /// One slice point and the ticks of its step.
  struct Position {
    std::uint32_t frame = 0;
    std::uint32_t startTick = 0;
    std::uint32_t endTick = 0;
  };

  /// What a loop's elements say about its slices.
  struct Timing {
    Vantor::Array<Position> positions;
    /// Beats per second, when the sequence's tempo is four bytes.
    bool hasTempo = false;
    float tempo = 0.0f;
    std::uint32_t ticksPerQuarter = 0;
    /// From the first step's start to the last one's end, inclusive.
    std::uint32_t totalTicks = 0;
    float beats = 0.0f;
  };

  /// Reads the document at path; raises "Missing LOOPSUITE tag" when it
  /// holds no loop suite (a missing or unreadable file holds none).
  explicit LoopSuite(Vantor::WStringView path);

  /// The loop elements in document order.
  const Vantor::Array<Vantor::Data::Dynamic*>& GetLoops() const noexcept { return mLoops; }

  /// The text of node's attribute key; empty when absent.
  static Vantor::CStringView GetAttribute(Vantor::Data::Dynamic& node, Vantor::Key32 key);
  static std::int32_t GetNumber(Vantor::Data::Dynamic& node, Vantor::Key32 key);
  /// The child elements of node in document order.
  static Vantor::Array<Vantor::Data::Dynamic*> GetChildren(Vantor::Data::Dynamic& node);
  /// The key of node's tag, its bytes hashed as signed values.
  static Vantor::Key32 GetTagKey(Vantor::Data::Dynamic& node);

  /// The positions, tempo, ticks and beats of loop. Raises "Parse Error
  /// ('positions')", "('psequence')", "('ppq')", "('nstep ==
  /// positions.GetSize()')" or "('nbeats')".
  static Timing ReadTiming(Vantor::Data::Dynamic& loop);
  /// The shift that puts a slice at frame of a loop of frames frames on the
  /// tick startTick of totalTicks, rounded to the nearest frame, ties to even,
  /// and held within the range of a shift's word.
  static std::int32_t GetShift(const Position& position, std::uint32_t totalTicks, std::int32_t frames);

 private:
  Vantor::Reference<Vantor::Data::Dynamic> mDocument;
  Vantor::Array<Vantor::Data::Dynamic*> mLoops;
};

/// Raises text as an import message (a Vantor::CString), which ends the job
/// and becomes its failure message.
[[noreturn]] void RaiseImportMessage(Vantor::CStringView text);

}  // namespace Kerf
