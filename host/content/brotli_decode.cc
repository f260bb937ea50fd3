#include "host/content/brotli_decode.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace zevrin::content {
namespace {

constexpr std::size_t kStep = 4096;

struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const noexcept { BrotliDecoderDestroyInstance(state); }
};

// The output is decoded into memory that stays with the thread and copied out
// at its exact size once the decoder (and its window) is gone. A fresh buffer
// grown by doubling, next to the live window, made the heap grow and shrink
// again on every large request, and the page faults that followed cost ten
// times the decode itself; this way a request allocates its body once and
// never holds the body and the window together.
std::vector<std::uint8_t>& decodeBuffer() {
  thread_local std::vector<std::uint8_t> buffer;
  return buffer;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> decodeBrotliStream(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return std::nullopt;

  std::vector<std::uint8_t>& output = decodeBuffer();
  if (output.size() < stream.size()) output.resize(stream.size());
  std::size_t inputUsed = 0;
  std::size_t outputUsed = 0;
  for (;;) {
    if (outputUsed == output.size()) output.resize(std::max(output.size() * 2, kStep));

    std::size_t availableIn = std::min(kStep, stream.size() - inputUsed);
    const std::uint8_t* nextIn = stream.data() + inputUsed;
    std::size_t availableOut = std::min(kStep, output.size() - outputUsed);
    std::uint8_t* nextOut = output.data() + outputUsed;
    const BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &availableIn, &nextIn, &availableOut, &nextOut, nullptr);
    inputUsed = static_cast<std::size_t>(nextIn - stream.data());
    outputUsed = static_cast<std::size_t>(nextOut - output.data());

    switch (result) {
      case BROTLI_DECODER_RESULT_SUCCESS:
        if (inputUsed != stream.size()) return std::nullopt;
        decoder.reset();
        return std::vector<std::uint8_t>(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(outputUsed));
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        if (inputUsed == stream.size()) return std::nullopt;
        break;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        break;
      case BROTLI_DECODER_RESULT_ERROR:
        return std::nullopt;
    }
  }
}

}  // namespace zevrin::content
