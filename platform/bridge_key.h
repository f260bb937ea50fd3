#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

namespace platform {

/// A source of random bytes with getrandom(2)'s contract: fills some prefix of
/// `into` and returns its length, or returns -1 with errno set.
using ReadRandom = std::function<ssize_t(std::span<std::uint8_t> into)>;

/// The per-run bridge key: 16 bytes from getrandom(2) written as 20 Z85
/// characters. Interrupted calls (EINTR) and short reads are retried until all
/// 16 bytes are in. Any other failure throws std::system_error carrying the
/// system's error code, whose text begins "getrandom".
std::string makeBridgeKey();

/// The same from another byte source, so the retries and the failure report can
/// be shown with a source that misbehaves on purpose. A source that returns 0
/// (no progress) fails with EIO rather than looping for ever.
std::string makeBridgeKey(const ReadRandom& read);

}  // namespace platform
