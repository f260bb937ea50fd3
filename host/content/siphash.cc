/*
 * Computes SipHash tags of 128 bits, with the round counts as template parameters so that both
 * public variants run the same code. The key sets up four state words, the message is mixed in
 * eight bytes at a time, and a closing block carries the leftover bytes and the length. Two
 * finalization passes over the same state then yield the two halves of the tag.
 */
#include "host/content/siphash.h"

#include <bit>
#include <cstddef>

namespace zevrin::content {
namespace {

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  template <int Rounds>
  void rounds() {
    for (int i = 0; i < Rounds; ++i) round();
  }

  std::uint64_t fold() const { return v0 ^ v1 ^ v2 ^ v3; }
};

// Assembles the value byte by byte, so the result does not depend on the host's byte order: {0x01,
// 0x02} gives 0x0201. count must not exceed 8, or the shift would reach 64 bits; a count of 0
// gives 0.
std::uint64_t loadLittleEndian(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    value |= std::uint64_t{bytes[i]} << (8 * i);
  }
  return value;
}

template <int CompressionRounds, int FinalizationRounds>
SipHash128 sipHash128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) {
  // The 128-bit variant differs from the 64-bit one only in the 0xee tweaks
  // and the second finalization pass that yields `hi`.
  SipState state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL ^ 0xee, k0 ^ 0x6c7967656e657261ULL,
                 k1 ^ 0x7465646279746573ULL};

  const std::size_t whole = message.size() - message.size() % 8;
  for (std::size_t offset = 0; offset < whole; offset += 8) {
    const std::uint64_t word = loadLittleEndian(message.data() + offset, 8);
    state.v3 ^= word;
    state.rounds<CompressionRounds>();
    state.v0 ^= word;
  }

  // An 11-byte message leaves 3 bytes here, placed below a top byte of 11. At most 7 bytes can be
  // left over, so they never touch the length byte. A message of 8 or 16 bytes still gets this
  // block, holding the length alone.
  const std::uint64_t last =
      (std::uint64_t{message.size() & 0xff} << 56) | loadLittleEndian(message.data() + whole, message.size() - whole);
  state.v3 ^= last;
  state.rounds<CompressionRounds>();
  state.v0 ^= last;

  state.v2 ^= 0xee;
  state.rounds<FinalizationRounds>();
  // The first half has to be read before the next tweak, because the second pass carries on from
  // this same state.
  const std::uint64_t lo = state.fold();
  state.v1 ^= 0xdd;
  state.rounds<FinalizationRounds>();
  return {lo, state.fold()};
}

}  // namespace

SipHash128 sipHash13x128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) {
  return sipHash128<1, 3>(k0, k1, message);
}

SipHash128 sipHash24x128(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> message) {
  return sipHash128<2, 4>(k0, k1, message);
}

}  // namespace zevrin::content
