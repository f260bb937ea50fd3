#pragma once
// Whether what the engine hands over can form an HTTP request at all.

#include <string_view>

namespace zevrin::content {

/// True when `method` is an HTTP token (RFC 9110 tchar, at least one) and
/// `url` is a non-empty request target shorter than 65,535 bytes made only of
/// visible ASCII (no spaces, controls or bytes above 0x7E).
bool canFormRequest(std::string_view url, std::string_view method);

}  // namespace zevrin::content
