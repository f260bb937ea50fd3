#pragma once
// The packaged content store: the page files as Brotli streams under their
// content keys, plus the hashes a content security policy would draw on.
// Constant data, read without locks from any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "host/content/perfect_hash.h"

namespace zevrin::content {

/// One packaged file: its content key ("/js/app.js") and its Brotli stream.
struct ContentEntry {
  std::string_view key;
  std::span<const std::uint8_t> stream;
};

enum class CspHashKind { Script, Style };

/// A source expression such as "'sha256-...'" for a script or a style.
struct CspHash {
  CspHashKind kind;
  std::string_view text;

  friend bool operator==(const CspHash&, const CspHash&) = default;
};

/// The hashes that apply to one HTML page alone.
struct PageHashesEntry {
  std::string_view key;
  std::span<const CspHash> hashes;
};

using ContentTable = PerfectHashMap<ContentEntry>;
using PageHashTable = PerfectHashMap<PageHashesEntry>;

class Store {
 public:
  constexpr Store(ContentTable content, std::span<const CspHash> scriptHashes, PageHashTable pageHashes)
      : content_(content), scriptHashes_(scriptHashes), pageHashes_(pageHashes) {}

  /// The file's bytes, freshly decompressed into a buffer the caller owns;
  /// nothing when the key (compared byte for byte) is absent or its stream
  /// does not decode.
  std::optional<std::vector<std::uint8_t>> lookup(std::string_view key) const;

  /// The hashes for every HTML page, followed by those for `pageKey` alone.
  std::vector<CspHash> scriptHashesFor(std::string_view pageKey) const;

  /// The entries in slot order, for checks and measurements.
  std::span<const ContentEntry> entries() const { return content_.entries; }
  const ContentTable& contentTable() const { return content_; }

 private:
  ContentTable content_;
  std::span<const CspHash> scriptHashes_;
  PageHashTable pageHashes_;
};

}  // namespace zevrin::content
