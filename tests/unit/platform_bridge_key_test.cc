/*
 * Tests the making of a bridge key: 16 random bytes are gathered from a source and written as 20
 * Z85 characters. Besides the default source, the tests pass in scripted ones that return short
 * pieces, are interrupted, fail or run dry. Interruptions and short reads must be carried through
 * to a full key, while other errors and a source that gives nothing end in a std::system_error.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/bridge_key.h"

namespace platform {
namespace {

constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Z85 writes every 4 bytes as 5 characters, so 16 bytes give 20.
TEST(BridgeKey, IsTwentyZ85Characters) {
  std::string key = makeBridgeKey();
  ASSERT_EQ(20u, key.size());
  for (char c : key) EXPECT_NE(std::string_view::npos, kZ85Alphabet.find(c)) << key;
}

TEST(BridgeKey, DiffersBetweenCalls) {
  // 128 random bits: two equal keys would mean the source is not random.
  EXPECT_NE(makeBridgeKey(), makeBridgeKey());
}

/// Hands out 0, 1, 2, ... at most `chunk` bytes per call, after `interruptions`
/// calls that fail with EINTR.
struct ScriptedSource {
  std::size_t chunk;
  int interruptions;
  // Carries on across calls, so a key put together from pieces still sees the bytes 0 to 15 in
  // order.
  std::uint8_t next = 0;
  int calls = 0;

  ssize_t operator()(std::span<std::uint8_t> into) {
    ++calls;
    if (interruptions > 0) {
      --interruptions;
      errno = EINTR;
      return -1;
    }
    std::size_t count = std::min(chunk, into.size());
    for (std::size_t i = 0; i < count; ++i) into[i] = next++;
    return static_cast<ssize_t>(count);
  }
};

TEST(BridgeKey, RetriesShortReadsAndInterruptions) {
  // Bytes 0..15 in Z85, whatever the pieces they arrive in.
  struct Case {
    std::size_t chunk;
    int interruptions;
    int expectedCalls;
  };
  // Expected calls are the interruptions plus the reads needed: {7, 2, 5} is 2 failures, then 7, 7
  // and 2 bytes. A chunk of 64 is cut to the 16 bytes asked for.
  const Case cases[] = {{16, 0, 1}, {64, 0, 1}, {1, 0, 16}, {5, 0, 4}, {15, 0, 2}, {16, 3, 4}, {7, 2, 5}};
  for (const auto& c : cases) {
    // std::ref lets the calls be counted in this object and not in a copy of it.
    ScriptedSource source{c.chunk, c.interruptions};
    // The first group, bytes 0, 1, 2, 3, is the number 66051, whose base 85 digits 0, 0, 9, 12, 6
    // are written "009c6".
    EXPECT_EQ("009c61o!#m2NH?C3>iWS", makeBridgeKey(std::ref(source))) << c.chunk << "/" << c.interruptions;
    EXPECT_EQ(c.expectedCalls, source.calls) << c.chunk << "/" << c.interruptions;
  }
}

TEST(BridgeKey, ReportsAFailingSourceNamingTheCall) {
  // EAGAIN is reported like the others; of the errors tried in these tests, only EINTR leads to
  // another call.
  for (int error : {ENOSYS, EFAULT, EAGAIN}) {
    try {
      makeBridgeKey([error](std::span<std::uint8_t>) -> ssize_t {
        errno = error;
        return -1;
      });
      ADD_FAILURE() << "no exception for " << error;
    } catch (const std::system_error& failure) {
      EXPECT_EQ(error, failure.code().value());
      EXPECT_EQ(std::system_category(), failure.code().category());
      EXPECT_EQ(0, std::strncmp("getrandom", failure.what(), 9)) << failure.what();
      EXPECT_NE(nullptr, std::strstr(failure.what(), std::strerror(error))) << failure.what();
    }
  }
}

TEST(BridgeKey, FailsWhenTheSourceStopsGivingBytes) {
  int calls = 0;
  ReadRandom stalls = [&calls](std::span<std::uint8_t> into) -> ssize_t {
    // Returning 0 is no error and sets no errno, so the key maker must supply a code itself, EIO.
    if (calls++ > 0) return 0;
    into[0] = 1;
    return 1;
  };
  try {
    makeBridgeKey(stalls);
    ADD_FAILURE() << "no exception";
  } catch (const std::system_error& failure) {
    EXPECT_EQ(EIO, failure.code().value());
    EXPECT_EQ(0, std::strncmp("getrandom", failure.what(), 9)) << failure.what();
  }
  // One call for the single byte and one that gives nothing: an empty read ends the attempt at
  // once instead of looping.
  EXPECT_EQ(2, calls);
}

}  // namespace
}  // namespace platform
