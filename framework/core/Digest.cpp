#include "framework/core/Digest.h"

#include <cstring>

namespace Vantor::Data {
namespace {

constexpr unsigned int kBlockSize = 64;
// The message length in bits closes the padded message.
constexpr unsigned int kLengthSize = 8;

unsigned int RotateLeft(unsigned int value, unsigned int count) noexcept {
  return (value << count) | (value >> (32 - count));
}

unsigned int RotateRight(unsigned int value, unsigned int count) noexcept {
  return (value >> count) | (value << (32 - count));
}

unsigned int LoadBigEndian(const unsigned char* bytes) noexcept {
  return static_cast<unsigned int>(bytes[0]) << 24 | static_cast<unsigned int>(bytes[1]) << 16 |
         static_cast<unsigned int>(bytes[2]) << 8 | bytes[3];
}

void StoreBigEndian(unsigned char* bytes, unsigned long long value, unsigned int size) noexcept {
  for (unsigned int i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * (size - 1 - i)));
}

struct SHA256Engine {
  static constexpr unsigned int kWords = 8;
  static constexpr unsigned int kRounds[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
  };

  unsigned int h[kWords] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

  void ProcessBlock(const unsigned char* block) noexcept {
    unsigned int w[64];
    for (unsigned int t = 0; t < 16; ++t) w[t] = LoadBigEndian(block + 4 * t);
    for (unsigned int t = 16; t < 64; ++t) {
      unsigned int s0 = RotateRight(w[t - 15], 7) ^ RotateRight(w[t - 15], 18) ^ (w[t - 15] >> 3);
      unsigned int s1 = RotateRight(w[t - 2], 17) ^ RotateRight(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    unsigned int a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (unsigned int t = 0; t < 64; ++t) {
      unsigned int sum1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
      unsigned int choose = (e & f) ^ (~e & g);
      unsigned int t1 = k + sum1 + choose + kRounds[t] + w[t];
      unsigned int sum0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
      unsigned int majority = (a & b) ^ (a & c) ^ (b & c);
      unsigned int t2 = sum0 + majority;
      k = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
  }
};

struct SHA1Engine {
  static constexpr unsigned int kWords = 5;

  unsigned int h[kWords] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};

  void ProcessBlock(const unsigned char* block) noexcept {
    unsigned int w[80];
    for (unsigned int t = 0; t < 16; ++t) w[t] = LoadBigEndian(block + 4 * t);
    for (unsigned int t = 16; t < 80; ++t) w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
    unsigned int a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (unsigned int t = 0; t < 80; ++t) {
      unsigned int f, k;
      if (t < 20) {
        f = (b & c) | (~b & d), k = 0x5a827999;
      } else if (t < 40) {
        f = b ^ c ^ d, k = 0x6ed9eba1;
      } else if (t < 60) {
        f = (b & c) | (b & d) | (c & d), k = 0x8f1bbcdc;
      } else {
        f = b ^ c ^ d, k = 0xca62c1d6;
      }
      unsigned int temp = RotateLeft(a, 5) + f + e + k + w[t];
      e = d;
      d = c;
      c = RotateLeft(b, 30);
      b = a;
      a = temp;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
  }
};

// Whole blocks straight from the input, then the tail padded with 0x80,
// zeros and the message length in bits into one or two final blocks.
template <class Engine>
Array<unsigned char> Digest(ArrayViewOfType<const unsigned char> bytes) {
  Engine engine;
  unsigned int whole = bytes.GetSize() / kBlockSize * kBlockSize;
  for (unsigned int at = 0; at < whole; at += kBlockSize) engine.ProcessBlock(bytes.GetData() + at);

  unsigned char last[2 * kBlockSize] = {};
  unsigned int tail = bytes.GetSize() - whole;
  if (tail) std::memcpy(last, bytes.GetData() + whole, tail);
  last[tail] = 0x80;
  unsigned int padded = tail + 1 + kLengthSize <= kBlockSize ? kBlockSize : 2 * kBlockSize;
  StoreBigEndian(last + padded - kLengthSize, static_cast<unsigned long long>(bytes.GetSize()) * 8, kLengthSize);
  for (unsigned int at = 0; at < padded; at += kBlockSize) engine.ProcessBlock(last + at);

  Array<unsigned char> digest(Engine::kWords * 4);
  for (unsigned int i = 0; i < Engine::kWords; ++i) StoreBigEndian(digest.GetData() + 4 * i, engine.h[i], 4);
  return digest;
}

}  // namespace

Array<unsigned char> SHA256(ArrayViewOfType<const unsigned char> bytes) {
  static_assert(SHA256Engine::kWords * 4 == kSHA256Size);
  return Digest<SHA256Engine>(bytes);
}

Array<unsigned char> SHA1(ArrayViewOfType<const unsigned char> bytes) {
  static_assert(SHA1Engine::kWords * 4 == kSHA1Size);
  return Digest<SHA1Engine>(bytes);
}

}  // namespace Vantor::Data
