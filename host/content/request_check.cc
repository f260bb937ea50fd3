/*
 * Checks a method and a URL character by character, with an empty string in either place or an
 * overlong URL counting as unfit.
 */
#include "host/content/request_check.h"

#include <algorithm>

namespace zevrin::content {
namespace {

bool isTokenCharacter(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where it is
// unsigned, they fail the second.
bool isVisibleAscii(char c) { return c > ' ' && c < '\x7F'; }

}  // namespace

bool canFormRequest(std::string_view url, std::string_view method) {
  constexpr std::size_t kMaxTargetLength = 65534;
  return !method.empty() && std::ranges::all_of(method, isTokenCharacter) && !url.empty() &&
         url.size() <= kMaxTargetLength && std::ranges::all_of(url, isVisibleAscii);
}

}  // namespace zevrin::content
