#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "host/content/brotli_decode.h"
#include "tests/unit/fixtures/content/fixture_store.h"

namespace zevrin::content {
namespace {

using testing::brotliCompress;

TEST(BrotliDecode, OutputLargerThanManyStepsAndItsOwnStream) {
  // Highly compressible: the output outgrows the first buffer many times over.
  const std::vector<std::uint8_t> zeros(1 << 20, 0);
  const auto stream = brotliCompress(zeros);
  ASSERT_LT(stream.size(), 100u);
  EXPECT_EQ(zeros, decodeBrotliStream(stream));
}

TEST(BrotliDecode, EmptyInputIsNotAStream) { EXPECT_EQ(std::nullopt, decodeBrotliStream({})); }

}  // namespace
}  // namespace zevrin::content
