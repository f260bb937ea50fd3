// pack_content: packs the page files into one C++ source that the executable
// compiles in, so that nothing is read from disk at run time.
//
//   pack_content --output FILE --icon PNG [--script-hash KEY]... KEY PATH [KEY PATH]...
//
// Inputs: (content key, file) pairs such as "/js/app.js" ui/js/app.js; the
// 64x64 PNG of the default window icon; the keys whose uncompressed bytes get
// a script hash, in list order.
//
// Output: FILE, a C++ source defining packagedStore() and
// defaultWindowIconPixels() (host/content/packaged_store.h): each file as a
// Brotli stream (quality 11, 24-bit window) beside its key, in slot order; the
// hash key and displacements of the perfect-hash table (a deterministic
// search, see perfect_hash_build.h); the script hashes ("'sha256-" + Base64
// of the SHA-256 digest + "'"); an empty page hash map; the icon as raw 8-bit
// RGBA pixels.
//
// Before writing, it checks that every key sits alone in its slot and finds
// itself on lookup, and that every stream decodes to its file's bytes. The
// output is written to FILE.tmp and renamed over FILE only when all is well;
// the same inputs always give the same bytes. On any failure it names the
// problem on standard error, leaves FILE untouched and exits with status 1.

#include <brotli/encode.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/content/brotli_decode.h"
#include "host/content/perfect_hash.h"
#include "host/content/perfect_hash_build.h"
#include "platform/gobject_ptr.h"

namespace {

using platform::GObjectPtr;
using zevrin::content::Displacement;
using zevrin::content::PerfectHashLayout;

constexpr int kBrotliQuality = 11;
constexpr int kBrotliWindowBits = BROTLI_MAX_WINDOW_BITS;
constexpr int kIconSize = 64;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Input {
  std::string key;
  std::string path;
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> stream;
};

struct Options {
  std::string output;
  std::string icon;
  std::vector<std::string> scriptHashKeys;
  std::vector<Input> inputs;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const bool hasValue = i + 1 < argc;
    if (argument == "--output" && hasValue) {
      options.output = argv[++i];
    } else if (argument == "--icon" && hasValue) {
      options.icon = argv[++i];
    } else if (argument == "--script-hash" && hasValue) {
      options.scriptHashKeys.emplace_back(argv[++i]);
    } else if (argument.starts_with("--")) {
      throw Failure("unknown or incomplete option " + std::string(argument));
    } else {
      positional.emplace_back(argument);
    }
  }
  if (options.output.empty() || options.icon.empty()) {
    throw Failure("usage: pack_content --output FILE --icon PNG [--script-hash KEY]... KEY PATH...");
  }
  if (positional.empty() || positional.size() % 2 != 0) {
    throw Failure("expected content key and file pairs, got " + std::to_string(positional.size()) + " arguments");
  }
  for (std::size_t i = 0; i < positional.size(); i += 2) {
    if (!positional[i].starts_with('/')) {
      throw Failure("content key \"" + positional[i] + "\" does not begin with \"/\"");
    }
    options.inputs.push_back({positional[i], positional[i + 1], {}, {}});
  }
  return options;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw Failure("cannot open " + path + ": " + std::strerror(errno));
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) throw Failure("cannot read " + path);
  return bytes;
}

std::vector<std::uint8_t> compress(const Input& input) {
  std::vector<std::uint8_t> stream(BrotliEncoderMaxCompressedSize(input.bytes.size()) + 16);
  std::size_t size = stream.size();
  if (!BrotliEncoderCompress(kBrotliQuality, kBrotliWindowBits, BROTLI_MODE_GENERIC, input.bytes.size(),
                             input.bytes.data(), &size, stream.data())) {
    throw Failure("BrotliEncoderCompress failed for " + input.path);
  }
  stream.resize(size);
  const auto decoded = zevrin::content::decodeBrotliStream(stream);
  if (!decoded || *decoded != input.bytes) {
    throw Failure("the Brotli stream of " + input.path + " does not decode to the file");
  }
  return stream;
}

std::string scriptHash(const std::vector<std::uint8_t>& bytes) {
  const platform::GChecksumPtr checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), bytes.data(), static_cast<gssize>(bytes.size()));
  std::uint8_t digest[32];
  gsize digestLength = sizeof digest;
  g_checksum_get_digest(checksum.get(), digest, &digestLength);
  const platform::GMallocPtr<gchar> base64(g_base64_encode(digest, digestLength));
  return "'sha256-" + std::string(base64.get()) + "'";
}

std::vector<std::uint8_t> iconPixels(const std::string& path) {
  GError* rawError = nullptr;
  const auto loaded = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_new_from_file(path.c_str(), &rawError));
  const platform::GErrorPtr error(rawError);
  if (!loaded) throw Failure("cannot load " + path + ": " + error->message);
  const auto rgba = GObjectPtr<GdkPixbuf>::adopt(gdk_pixbuf_add_alpha(loaded.get(), FALSE, 0, 0, 0));
  if (!rgba) throw Failure("cannot convert " + path + " to RGBA");
  const int width = gdk_pixbuf_get_width(rgba.get());
  const int height = gdk_pixbuf_get_height(rgba.get());
  if (width != kIconSize || height != kIconSize || gdk_pixbuf_get_bits_per_sample(rgba.get()) != 8) {
    throw Failure(path + " is " + std::to_string(width) + "x" + std::to_string(height) +
                  "; the default window icon must be a 64x64 PNG with 8 bits per sample");
  }
  const int rowstride = gdk_pixbuf_get_rowstride(rgba.get());
  const guint8* rows = gdk_pixbuf_read_pixels(rgba.get());
  std::vector<std::uint8_t> pixels;
  pixels.reserve(std::size_t{kIconSize} * kIconSize * 4);
  for (int y = 0; y < height; ++y) {
    const guint8* row = rows + static_cast<std::ptrdiff_t>(y) * rowstride;
    pixels.insert(pixels.end(), row, row + width * 4);
  }
  return pixels;
}

std::string cppStringLiteral(std::string_view text) {
  std::string literal = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      literal += '\\';
      literal += c;
    } else if (byte < 0x20 || byte >= 0x7F || c == '?') {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      literal += escaped;
    } else {
      literal += c;
    }
  }
  return literal + "\"";
}

void writeByteArray(std::ostringstream& out, std::string_view name, const std::vector<std::uint8_t>& bytes) {
  out << "constexpr std::uint8_t " << name << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02x,", bytes[i]);
    out << hex;
  }
  out << "\n};\n\n";
}

void checkLayout(const std::vector<Input>& inputs, const PerfectHashLayout& layout) {
  std::vector<bool> taken(inputs.size(), false);
  for (std::size_t slot = 0; slot < layout.slotKeys.size(); ++slot) {
    const Input& input = inputs[layout.slotKeys[slot]];
    const auto found = zevrin::content::perfectHashSlot(input.key, layout.hashKey, layout.displacements, inputs.size());
    if (!found || *found != slot || taken[slot]) {
      throw Failure("content key \"" + input.key + "\" is not alone in slot " + std::to_string(slot));
    }
    taken[slot] = true;
  }
}

std::string generate(const Options& options, const PerfectHashLayout& layout,
                     const std::vector<std::string>& scriptHashes, const std::vector<std::uint8_t>& icon) {
  std::ostringstream out;
  out << "// generated by pack_content; do not edit\n"
         "// The packaged page files as Brotli streams in slot order, their\n"
         "// perfect-hash table, the script hashes and the default window icon.\n\n"
         "#include <cstdint>\n#include <span>\n\n"
         "#include \"host/content/packaged_store.h\"\n\n"
         "namespace zevrin::content {\nnamespace {\n\n";
  for (std::size_t slot = 0; slot < layout.slotKeys.size(); ++slot) {
    const Input& input = options.inputs[layout.slotKeys[slot]];
    out << "// Slot " << slot << ": " << input.key << ", " << input.bytes.size() << " bytes served from "
        << input.stream.size() << " stored.\n";
    writeByteArray(out, "kStream" + std::to_string(slot), input.stream);
  }
  out << "constexpr ContentEntry kEntries[] = {\n";
  for (std::size_t slot = 0; slot < layout.slotKeys.size(); ++slot) {
    out << "    {" << cppStringLiteral(options.inputs[layout.slotKeys[slot]].key) << ", kStream" << slot << "},\n";
  }
  out << "};\n\nconstexpr Displacement kDisplacements[] = {\n";
  for (const Displacement& pair : layout.displacements) {
    out << "    {" << pair.d1 << "u, " << pair.d2 << "u},\n";
  }
  out << "};\n\nconstexpr CspHash kScriptHashes[] = {\n";
  for (const std::string& hash : scriptHashes) {
    out << "    {CspHashKind::Script, " << cppStringLiteral(hash) << "},\n";
  }
  char hashKey[32];
  std::snprintf(hashKey, sizeof hashKey, "0x%016llxULL", static_cast<unsigned long long>(layout.hashKey));
  out << "};\n\n";
  writeByteArray(out, "kIconPixels", icon);
  out << "static_assert(sizeof kIconPixels == kDefaultWindowIconWidth * kDefaultWindowIconHeight * 4);\n\n"
         "constexpr Store kStore{ContentTable{"
      << hashKey
      << ", kDisplacements, kEntries},\n"
         "                       kScriptHashes, PageHashTable{}};\n\n"
         "}  // namespace\n\n"
         "const Store& packagedStore() { return kStore; }\n\n"
         "std::span<const std::uint8_t> defaultWindowIconPixels() { return kIconPixels; }\n\n"
         "}  // namespace zevrin::content\n";
  return out.str();
}

void writeAtomically(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) throw Failure("cannot create " + temporary + ": " + std::strerror(errno));
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) throw Failure("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw Failure("cannot rename " + temporary + " to " + path + ": " + reason);
  }
}

void run(int argc, char** argv) {
  Options options = parseOptions(argc, argv);
  for (Input& input : options.inputs) {
    input.bytes = readFile(input.path);
    input.stream = compress(input);
  }

  std::vector<std::string_view> keys;
  for (const Input& input : options.inputs) keys.push_back(input.key);
  const auto layout = zevrin::content::searchPerfectHash(keys);
  if (!layout) throw Failure("no perfect-hash layout for these keys (is one repeated?)");
  checkLayout(options.inputs, *layout);

  std::vector<std::string> scriptHashes;
  for (const std::string& key : options.scriptHashKeys) {
    const Input* match = nullptr;
    for (const Input& input : options.inputs) {
      if (input.key == key) match = &input;
    }
    if (!match) throw Failure("script hash requested for unknown content key " + key);
    scriptHashes.push_back(scriptHash(match->bytes));
  }

  const std::vector<std::uint8_t> icon = iconPixels(options.icon);
  writeAtomically(options.output, generate(options, *layout, scriptHashes, icon));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    run(argc, argv);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "pack_content: %s\n", error.what());
    return 1;
  }
}
