/*
 * Answers from the packaged tables by key, decoding a file's stream anew on each lookup and
 * caching nothing.
 */
#include "host/content/content_store.h"

#include "host/content/brotli_decode.h"

namespace zevrin::content {

std::optional<std::vector<std::uint8_t>> Store::lookup(std::string_view key) const {
  const ContentEntry* entry = content_.find(key);
  if (!entry) return std::nullopt;
  return decodeBrotliStream(entry->stream);
}

std::vector<CspHash> Store::scriptHashesFor(std::string_view pageKey) const {
  std::vector<CspHash> hashes(scriptHashes_.begin(), scriptHashes_.end());
  // A page without an entry of its own still gets the shared hashes.
  if (const PageHashesEntry* page = pageHashes_.find(pageKey)) {
    hashes.insert(hashes.end(), page->hashes.begin(), page->hashes.end());
  }
  return hashes;
}

}  // namespace zevrin::content
