/*
 * Turns a library's XML description into loop timing. The constructor parses the document and
 * keeps pointers to its loop elements; ReadTiming then walks one loop, gathering slice points,
 * tempo and ticks, and GetShift converts a slice's tick into a move in frames. Tags and attributes
 * are matched by hashed key, so text is compared by number. Bad input is thrown through
 * RaiseImportMessage, so a caller gets a complete Timing or none.
 */
#include "product/engine/LoopSuite.h"

#include "framework/core/Conversions.h"
#include "framework/core/Hex.h"
#include "framework/core/file/PropertySheetFormat.h"
#include "framework/core/file/WholeFile.h"
#include "framework/core/file/XML.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace Kerf {

namespace {

using Vantor::Data::Dynamic;
using Sheet = Vantor::File::PropertySheet::Format;

/// 1/60 in single precision: beats per minute to beats per second.
constexpr float kPerMinute = 0.016666668f;

/// The tempo text as beats per second, when it is exactly four bytes.
bool DecodeTempo(Vantor::CStringView text, float& tempo) {
  const Vantor::Array<unsigned char> bytes = Vantor::Data::HexToBytes(text);
  // Any other length leaves tempo untouched; ReadTiming then reports no tempo instead of refusing
  // the loop.
  if (bytes.GetSize() != 4) return false;
  // The first byte is the most significant: "42F00000" becomes 0x42F00000, which is 120.0f, and
  // the factor below turns it into about 2 beats per second.
  const std::uint32_t word = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                             std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
  tempo = std::bit_cast<float>(word) * kPerMinute;
  return true;
}

/// Gives every position its step's ticks; steps naming no position are
/// ignored. The number of steps taken.
unsigned int ReadSteps(Dynamic& sequence, Vantor::Array<LoopSuite::Position>& positions) {
  unsigned int steps = 0;
  for (Dynamic* step : LoopSuite::GetChildren(sequence)) {
    if (LoopSuite::GetTagKey(*step) != LoopSuite::kStep) continue;
    // A negative index wraps to a huge unsigned value, so the range check below drops it as well.
    // A step without the attribute reads as 0 and goes to the first position.
    const auto index = static_cast<std::uint32_t>(LoopSuite::GetNumber(*step, LoopSuite::kSliceIndex));
    if (index >= positions.GetSize()) continue;
    positions[index].startTick = static_cast<std::uint32_t>(LoopSuite::GetNumber(*step, LoopSuite::kBegin));
    positions[index].endTick = static_cast<std::uint32_t>(LoopSuite::GetNumber(*step, LoopSuite::kEnd));
    ++steps;
  }
  return steps;
}

}  // namespace

void RaiseImportMessage(Vantor::CStringView text) { throw Vantor::CString(text); }

LoopSuite::LoopSuite(Vantor::WStringView path) : mDocument(new (Vantor::Heap{}) Dynamic()) {
  Vantor::File::kXML.OnReset(*mDocument);
  const Vantor::Array<unsigned char> bytes = Vantor::File::Open(path);
  Vantor::File::kXML.OnUnpack(bytes.GetView(), *mDocument, Vantor::File::ErrorHandler());
  Dynamic* suite = Vantor::File::XML::GetChildByTag(*mDocument, Vantor::CStringView("LOOPSUITE"));
  if (!suite || suite->GetSize() == 0) RaiseImportMessage("Missing LOOPSUITE tag");
  // These pointers lead into the tree held by mDocument, so whoever uses GetLoops() must keep this
  // object alive.
  mLoops = GetChildren(*suite);
}

Vantor::CStringView LoopSuite::GetAttribute(Dynamic& node, Vantor::Key32 key) { return Sheet::GetString(node, key); }

std::int32_t LoopSuite::GetNumber(Dynamic& node, Vantor::Key32 key) { return Vantor::ToInt(GetAttribute(node, key)); }

Vantor::Array<Dynamic*> LoopSuite::GetChildren(Dynamic& node) {
  Vantor::Array<Dynamic*> children;
  // The type index limits the walk to Dynamic children, which is what makes the static_cast below
  // valid.
  Sheet::ForEach(node, Vantor::RunTimeTypeIndex<Dynamic>::value, [&children](Vantor::Key32, Vantor::Object& child) {
    children.Append(&static_cast<Dynamic&>(child));
  });
  return children;
}

Vantor::Key32 LoopSuite::GetTagKey(Dynamic& node) {
  return Vantor::Key32(Vantor::File::XML::GetTag(node).GetValue().GetView());
}

LoopSuite::Timing LoopSuite::ReadTiming(Dynamic& loop) {
  Timing timing;
  Dynamic* sequence = nullptr;
  for (Dynamic* child : GetChildren(loop)) {
    if (Vantor::File::XML::GetTag(*child).GetValue().GetSize() == 0) continue;
    const Vantor::Key32 tag = GetTagKey(*child);
    if (tag == kSequence) {
      sequence = child;
      float tempo = 0.0f;
      if (DecodeTempo(GetAttribute(*child, kTempo), tempo)) {
        timing.hasTempo = true;
        timing.tempo = tempo;
      }
    } else if (tag == kPosition) {
      // The ticks stay 0 for now. ReadSteps fills them after the walk, because the sequence may
      // come before the positions in the document.
      timing.positions.Append(Position{static_cast<std::uint32_t>(GetNumber(*child, kBegin)), 0, 0});
    }
  }
  if (timing.positions.Empty()) RaiseImportMessage("Parse Error ('positions')");
  if (!sequence) RaiseImportMessage("Parse Error ('psequence')");
  timing.ticksPerQuarter = static_cast<std::uint32_t>(GetNumber(*sequence, kTicksPerQuarter));
  if (timing.ticksPerQuarter == 0) RaiseImportMessage("Parse Error ('ppq')");
  // Steps with an unusable index are not counted: with 8 positions, a step naming index 8 leaves 7
  // and the loop is refused.
  if (ReadSteps(*sequence, timing.positions) != timing.positions.GetSize())
    RaiseImportMessage("Parse Error ('nstep == positions.GetSize()')");
  // The end tick is inclusive, hence the + 1: a first start of 0 and a last end of 1535 give 1536
  // ticks, or 4 beats at 384 ticks per quarter. First and last mean document order, not the lowest
  // and highest tick.
  timing.totalTicks = timing.positions[timing.positions.GetSize() - 1].endTick - timing.positions[0].startTick + 1;
  timing.beats = static_cast<float>(timing.totalTicks) / static_cast<float>(timing.ticksPerQuarter);
  // The sum above wraps to 0 when the last end lies one tick before the first start. Stopping here
  // keeps that 0 out of GetShift, which divides by it.
  if (timing.beats == 0.0f) RaiseImportMessage("Parse Error ('nbeats')");
  return timing;
}

std::int32_t LoopSuite::GetShift(const Position& position, std::uint32_t totalTicks, std::int32_t frames) {
  const double perTick = 1.0 / totalTicks;
  const double perFrame = 1.0 / frames;
  // Both places are taken as fractions of the loop. Tick 384 of 1536 is 0.25; a slice at frame
  // 23000 of 96000 should then sit at 24000, so the shift is 1000. With 0 frames the result is
  // NaN, which clamping would not remove and which has no integer value.
  const double shift = std::nearbyint((position.startTick * perTick - position.frame * perFrame) * frames);
  // A tick far past a short sequence asks for more than a word holds; the
  // shift edit narrows it to its own range anyway.
  if (std::isnan(shift)) return 0;
  // Both limits are exact in double, so the clamped value always fits the cast below.
  constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(shift, kLowest, kHighest));
}

}  // namespace Kerf
