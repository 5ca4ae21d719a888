#include "instrument/ui/TableEditorImpl.h"

#include "framework/core/Decoder.h"
#include "framework/core/Encoder.h"
#include "framework/gui/library/TransactionState.h"
#include "framework/system/primitives/Clock.h"
#include "shell/Clipboard.h"

#include <algorithm>
#include <cmath>

namespace Plexa {

namespace {

namespace GLX = Vantor::GLX;

/// The generator: seed × kMultiplier − kDecrement (modulo 2³²), read as a
/// signed fraction of 2³¹ scaled by kScale.
constexpr std::uint32_t kMultiplier = 0xC2A29A69u;
constexpr std::uint32_t kDecrement = 740551042u;
constexpr float kScale = 4.6567e-10f;

/// The level of the breakpoint at or before position.
const DSP::Table::Value& ValueAtOrBefore(const DSP::Table& table, int position) {
  return *table.Find(table.GetBounds(position).first);
}

}  // namespace

void Detail::RandomiseLevels(DSP::Table& table, std::uint32_t& seed) {
  // The end breakpoint is included; breakpoints past it would be moved onto it.
  const DSP::Table::Points& points = table.GetPoints();
  for (unsigned int i = 0; i < points.GetSize() && points[i].key <= table.GetLength(); ++i) {
    seed = seed * kMultiplier - kDecrement;
    const float r = static_cast<float>(static_cast<std::int32_t>(seed)) * kScale;
    table.SetValue(points[i].key, {points[i].value.ramp, r - std::floor(r)});
  }
}

std::uint32_t& Detail::TableEditorSeed() {
  // Taken once: seeding every Randomise from the clock's whole seconds made
  // two in the same second give the same levels.
  static std::uint32_t seed = static_cast<std::uint32_t>(Vantor::System::GetTime());
  return seed;
}

void TableEditorImpl::Insert(const GLX::Point& p) {
  MakeOwnCopy();
  GLX::Detail::PerformTransaction(*this, 0);
  const float grid = static_cast<float>(std::max(mGrid, 1u));
  const float length = static_cast<float>(mTable->GetLength());
  // Clamped as a float: a point far off the table (or NaN) must not overflow int.
  const float on = std::nearbyint(p.x / grid) * grid;
  const int position = static_cast<int>(on > 0 ? std::min(on, length) : 0.0f);
  mTable->SetValue(position, {ValueAtOrBefore(*mTable, position).ramp, p.y});
  GLX::Detail::EndTransaction(*this, false);
}

void TableEditorImpl::Flag(int position, bool ramp) {
  MakeOwnCopy();
  GLX::Detail::PerformTransaction(*this, 0);
  const DSP::Table::Range range = RangeAt(position);
  const auto flag = static_cast<unsigned short>(ramp ? 1 : 0);
  mTable->EnumerateRange(range.first, range.second, [flag](int, DSP::Table::Value& value) { value.ramp = flag; });
  Realign();
  GLX::Detail::EndTransaction(*this, false);
}

void TableEditorImpl::Clear(int position) {
  MakeOwnCopy();
  GLX::Detail::PerformTransaction(*this, 0);
  const DSP::Table::Range range = RangeAt(position);
  mTable->ClearRange(range.first, range.second);
  GLX::Detail::EndTransaction(*this, false);
}

void TableEditorImpl::Slice() {
  MakeOwnCopy();
  GLX::Detail::PerformTransaction(*this, 0);
  const DSP::Table::Range* selection = GetSelection();
  const DSP::Table::Range range = selection ? *selection : DSP::Table::Range{0, mTable->GetLength()};
  DSP::Slice(*mTable, range.first, range.second, static_cast<int>(std::min(mGrid, 0x7FFFFFFFu)));
  GLX::Detail::EndTransaction(*this, false);
}

void TableEditorImpl::Copy() const {
  Vantor::Data::Encoder encoder(ORV::SetClipboard(kClipboardKey));
  mTable->Encode(encoder);
}

void TableEditorImpl::Paste() {
  const Vantor::ArrayViewOfType<const unsigned char> bytes = ORV::GetClipboard(kClipboardKey);
  if (bytes.GetSize() == 0) return;
  MakeOwnCopy();
  GLX::Detail::PerformTransaction(*this, 0);
  Vantor::Data::Decoder decoder(bytes);
  mTable->Decode(decoder);
  GLX::Detail::EndTransaction(*this, false);
}

void TableEditorImpl::Randomise() {
  MakeOwnCopy();
  GLX::Detail::PerformTransaction(*this, 0);
  Detail::RandomiseLevels(*mTable, Detail::TableEditorSeed());
  GLX::Detail::EndTransaction(*this, false);
}

}  // namespace Plexa
