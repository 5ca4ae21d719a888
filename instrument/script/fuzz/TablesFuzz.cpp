// libFuzzer target: one input read as a stored script table and as a stored
// LFO (script values kept in presets and copied between contexts). The
// decoders must stay inside the input, leave a table with its two fixed
// breakpoints and a length in range, keep a table's read inside its declared
// block, and leave an LFO whose waveform is a number.

#include "framework/core/fuzz/FuzzCheck.h"
#include "instrument/script/Tables.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Vantor::Fuzz::Check;
  {
    DSP::Table table;
    Vantor::Data::Decoder decoder(data, data + size);
    NodalVM::TableWrapper::Decode(table, decoder);
    Check(decoder.GetCursor() >= data && decoder.GetCursor() <= data + size, "table read stays inside the input");
    if (size >= 9) {
      std::uint32_t declared = 0;
      std::memcpy(&declared, data, 4);
      const std::size_t expected = declared <= size - 8 ? 8 + std::size_t{declared} : size;
      Check(static_cast<std::size_t>(decoder.GetCursor() - data) == expected, "the block is passed over whole");
    } else {
      Check(decoder.GetCursor() == data, "under 9 bytes reads nothing");
    }
    Check(table.GetLength() >= 1 && table.GetLength() <= DSP::Table::kMaxLength, "length in range");
    Check(table.Find(0) != nullptr && table.Find(table.GetLength()) != nullptr, "fixed breakpoints");

    NodalVM::TableReader reader(table, (size & 1) != 0);
    float value = 0.0f;
    for (int position : {0, 1, table.GetLength() / 2, table.GetLength(), -1, 2147483647}) reader.Read(position, value);

    Vantor::Array<unsigned char> bytes;
    Vantor::Data::Encoder encoder(bytes);
    NodalVM::TableWrapper::Encode(table, encoder);
    DSP::Table again;
    Vantor::Data::Decoder second(bytes.GetView());
    NodalVM::TableWrapper::Decode(again, second);
    Check(second.AtEnd() && !second.IsFailed(), "an encoded table decodes whole");
    Check(again.GetLength() == table.GetLength() && again.GetPoints().GetSize() == table.GetPoints().GetSize(),
          "an encoded table decodes to itself");
  }
  {
    NodalVM::LFO lfo;
    Vantor::Data::Decoder decoder(data, data + size);
    lfo.Decode(decoder);
    Check(decoder.GetCursor() == data + (size >= 12 ? 12 : 0), "an LFO reads three words or nothing");
    Check(lfo.GetShape() >= 0.0f && lfo.GetShape() <= 1.0f, "shape in range");
    for (float x : {0.0f, 0.3f, -7.5f}) Check(std::isfinite(lfo.Evaluate(x)), "waveform is a number");
  }
  return 0;
}
