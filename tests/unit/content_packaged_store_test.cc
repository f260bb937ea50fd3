/*
 * Holds the packaged store against the source files listed in kPackagedFiles. The store is
 * examined at two levels: lookup gives a file's decoded bytes, while the content table gives the
 * stored stream, whose size shows whether it was compressed. The script hashes and the icon pixels
 * are compared with values computed afresh from the sources.
 */
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/brotli_decode.h"
#include "host/content/packaged_files.h"
#include "host/content/packaged_store.h"
#include "host/content/perfect_hash.h"
#include "platform/gobject_ptr.h"
#include "tests/unit/fixtures/source_file.h"

namespace zevrin::content {
namespace {

using zevrin::testing::readSourceFile;

// Images are stored as they are; Brotli gains nothing on them.
bool isImage(std::string_view key) { return key.ends_with(".png") || key.ends_with(".webp"); }

TEST(PackagedStore, HoldsExactlyTheListedFiles) {
  // Multisets keep repeats, so a key stored twice but listed once fails, which plain sets would
  // hide.
  std::multiset<std::string> listed;
  for (const PackagedFile& file : kPackagedFiles) listed.insert(file.key);
  std::multiset<std::string> stored;
  for (const ContentEntry& entry : packagedStore().entries()) stored.insert(std::string(entry.key));
  EXPECT_EQ(listed, stored);
}

TEST(PackagedStore, EveryKeyIsAloneInItsSlot) {
  const ContentTable& table = packagedStore().contentTable();
  std::set<std::size_t> slots;
  for (std::size_t slot = 0; slot < table.entries.size(); ++slot) {
    // Rehashing a stored key with the table's own hash key and displacements must lead back to its
    // index; otherwise a search by that key would look in the wrong slot.
    const auto found =
        perfectHashSlot(table.entries[slot].key, table.hashKey, table.displacements, table.entries.size());
    EXPECT_EQ(slot, found);
    slots.insert(*found);
  }
  EXPECT_EQ(table.entries.size(), slots.size());
}

TEST(PackagedStore, EveryStreamDecodesToItsFile) {
  for (const PackagedFile& file : kPackagedFiles) {
    SCOPED_TRACE(file.key);
    const auto bytes = readSourceFile(file.path);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, packagedStore().lookup(file.key));
  }
}

TEST(PackagedStore, ImagesAreStoredUncompressedInsideTheirStreams) {
  // Brotli keeps incompressible data as a raw meta-block: 4 bytes of framing.
  for (const PackagedFile& file : kPackagedFiles) {
    if (!isImage(file.key)) continue;
    SCOPED_TRACE(file.key);
    const ContentEntry* entry = packagedStore().contentTable().find(file.key);
    ASSERT_NE(nullptr, entry);
    // The size must match exactly: a 1000-byte image needs a 1004-byte stream, and a smaller one
    // fails too.
    EXPECT_EQ(readSourceFile(file.path).size() + 4, entry->stream.size());
  }
}

TEST(PackagedStore, TextIsStoredCompressed) {
  for (const PackagedFile& file : kPackagedFiles) {
    if (isImage(file.key)) continue;
    SCOPED_TRACE(file.key);
    const ContentEntry* entry = packagedStore().contentTable().find(file.key);
    ASSERT_NE(nullptr, entry);
    EXPECT_LT(entry->stream.size(), readSourceFile(file.path).size());
  }
}

TEST(PackagedStore, OtherKeysMiss) {
  // A perfect hash can send a foreign key to an occupied slot, so a miss depends on comparing the
  // key itself, letter case and slashes included.
  for (const char* key : {"/index", "index.html", "/INDEX.HTML", "/js/app.js/", "/", "/css/", "/img/icons/icon.PNG",
                          "/img/icons/64x64.webp"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(std::nullopt, packagedStore().lookup(key));
  }
}

std::string sha256Source(const std::vector<std::uint8_t>& bytes) {
  const platform::GChecksumPtr checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
  std::uint8_t digest[32];
  // Goes in as the buffer's capacity and comes back as the number of digest bytes written, which
  // the encoding below uses.
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &length);
  const platform::GMallocPtr<gchar> base64(g_base64_encode(digest, length));
  return std::string("'sha256-") + base64.get() + "'";
}

TEST(PackagedStore, ScriptHashesCoverAppThenInit) {
  const auto hashes = packagedStore().scriptHashesFor("/index.html");
  ASSERT_EQ(2u, hashes.size());
  EXPECT_EQ(CspHashKind::Script, hashes[0].kind);
  EXPECT_EQ(CspHashKind::Script, hashes[1].kind);
  EXPECT_EQ(sha256Source(readSourceFile("ui/js/app.js")), hashes[0].text);
  EXPECT_EQ(sha256Source(readSourceFile("ui/js/init.js")), hashes[1].text);
  for (const CspHash& hash : hashes) {
    // The opening quote and "sha256-" take 8 characters, the base64 of 32 bytes takes 44 and the
    // closing quote 1, which makes 53.
    EXPECT_EQ(53u, hash.text.size());
    EXPECT_TRUE(hash.text.ends_with("='"));  // 32 bytes always end in one "=" pad
  }
  // The page hash map is empty: no page adds hashes of its own.
  EXPECT_EQ(hashes, packagedStore().scriptHashesFor("/other.html"));
}

TEST(PackagedStore, DefaultWindowIconIsTheDecodedPng) {
  const auto pixels = defaultWindowIconPixels();
  ASSERT_EQ(16384u, pixels.size());
  EXPECT_EQ(64, kDefaultWindowIconWidth);
  EXPECT_EQ(64, kDefaultWindowIconHeight);

  GError* rawError = nullptr;
  const auto png = platform::GObjectPtr<GdkPixbuf>::adopt(
      gdk_pixbuf_new_from_file(ZEVRIN_SOURCE_DIR "/ui/img/icons/icon.png", &rawError));
  // Wrapped only after the load, since that call fills in rawError; wrapping it earlier would have
  // taken the null.
  const platform::GErrorPtr error(rawError);
  ASSERT_TRUE(png) << (error ? error->message : "");
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(png.get()));
  // A GdkPixbuf may pad its rows, so row y starts at y * rowstride there, but at y * 256 in the
  // packed pixels: row 2 at byte 512.
  const int rowstride = gdk_pixbuf_get_rowstride(png.get());
  const guint8* rows = gdk_pixbuf_read_pixels(png.get());
  for (int y = 0; y < 64; ++y) {
    const std::vector<std::uint8_t> expected(rows + y * rowstride, rows + y * rowstride + 64 * 4);
    const std::vector<std::uint8_t> actual(pixels.begin() + y * 256, pixels.begin() + (y + 1) * 256);
    ASSERT_EQ(expected, actual) << "row " << y;
  }
}

}  // namespace
}  // namespace zevrin::content
