/*
 * Turns a sample's loop and beat entries into fixed-size RIFF chunks. Each helper fills a zeroed
 * body at fixed little-endian offsets, so fields it does not set stay 0, then opens its chunk and
 * writes the body in one call. The loop chunk goes before the beat chunk.
 */
#include "instrument/engine/WavMetaData.h"

#include "audio/dsp/Sample.h"
#include "audio/dsp/SampleReaders.h"
#include "audio/dsp/WavWriter.h"
#include "instrument/engine/Tempo.h"

#include "framework/core/ByteOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace Plexa {

namespace {

using Vantor::File::Detail::ChunkId;
using Vantor::File::Detail::RIFF_Writer;

using DSP::Detail::kAcidSize;
using DSP::Detail::kSamplerSize;

constexpr unsigned int kMiddleC = 60;

void WriteSampler(RIFF_Writer& writer, unsigned int start, unsigned int length) {
  unsigned char body[kSamplerSize] = {};
  Vantor::Detail::StoreLittleEndian<std::uint32_t>(body + 12, kMiddleC);
  Vantor::Detail::StoreLittleEndian<std::uint32_t>(body + 28, 1);
  Vantor::Detail::StoreLittleEndian<std::uint32_t>(body + 44, start);
  // The end frame is inclusive: start 100 and length 50 give 149. A length of 0 would give start -
  // 1, so callers must rule it out first.
  Vantor::Detail::StoreLittleEndian<std::uint32_t>(body + 48, start + length - 1);
  DSP::Detail::OpenChunk(writer, ChunkId("smpl"))->Write(body, kSamplerSize);
}

void WriteAcid(RIFF_Writer& writer, double beats, double tempo) {
  unsigned char body[kAcidSize] = {};
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(body + 4, kMiddleC);
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(body + 6, 0x7FFF);
  // Toward zero, held in the field's range: a count read from a file may be anything.
  const double whole = std::isnan(beats) ? 0.0 : std::trunc(std::clamp(beats, -2147483648.0, 2147483647.0));
  // Goes through int because converting a negative double straight to unsigned is undefined: -2.7
  // truncates to -2 and is stored as 0xFFFFFFFE.
  Vantor::Detail::StoreLittleEndian<std::uint32_t>(body + 12, static_cast<std::uint32_t>(static_cast<int>(whole)));
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(body + 16, 4);
  Vantor::Detail::StoreLittleEndian<std::uint16_t>(body + 18, 4);
  Vantor::Detail::StoreLittleEndian(body + 20, std::bit_cast<std::uint32_t>(static_cast<float>(tempo)));
  DSP::Detail::OpenChunk(writer, ChunkId("acid"))->Write(body, kAcidSize);
}

}  // namespace

void WriteWavMetaData(RIFF_Writer& writer, float rate, unsigned int frames, Vantor::Data::Dynamic& metadata) {
  if (const DSP::Sample::Loop* loop = DSP::Sample::Loop::Find(metadata, DSP::Sample::kLoop);
      loop && loop->GetValue().Get<1>() != 0)
    WriteSampler(writer, loop->GetValue().Get<0>(), loop->GetValue().Get<1>());
  // The tempo keeps the fraction the stored count drops: 4.5 beats over 88200 frames at 44100 Hz
  // give a count of 4 but 135 BPM.
  if (const DSP::Sample::Beats* beats = DSP::Sample::Beats::Find(metadata, DSP::Sample::kBeats))
    // Over no frames there is no tempo, rather than the division's infinity.
    WriteAcid(writer, beats->GetValue(), frames == 0 ? 0.0 : Engine::BeatsToBpm(rate, frames, beats->GetValue()));
}

}  // namespace Plexa
