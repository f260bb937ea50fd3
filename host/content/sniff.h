#pragma once
// Content-type sniffing from a body's leading bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zevrin::content {

/// The type named by the first of a fixed, ordered list of signatures that
/// the body matches: images, audio, video, archives, documents, fonts and
/// executables by their magic bytes, then three text openings (HTML, "<?xml"
/// after white space and byte-order marks, "#!" shell scripts). Nothing when
/// no signature matches, as for plain style sheets and scripts.
///
/// HTML opening: after leading tabs, line feeds, form feeds, carriage returns
/// and spaces, one of "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME",
/// "<H1", "<DIV", "<FONT", "<TABLE", "<A", "<STYLE", "<TITLE", "<B", "<BODY",
/// "<BR", "<P", "<!--" in any ASCII case, followed by a space or ">".
std::optional<std::string_view> sniffContentType(std::span<const std::uint8_t> body);

/// How many signatures the sniffer tries, in order.
std::size_t sniffSignatureCount();

}  // namespace zevrin::content
