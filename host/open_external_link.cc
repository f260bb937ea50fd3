#include "host/open_external_link.h"

#include "platform/command_args.h"

namespace zevrin {
namespace {

constexpr std::string_view kCommand = "open_external_link";

}  // namespace

bool handleOpenExternalLink(platform::PageCommand& command, const std::function<void(std::string_view)>& open) {
  if (command.name != kCommand) return false;
  auto url = platform::decodeStringArg(command.payload, kCommand, "url");
  if (auto* error = std::get_if<platform::ArgError>(&url)) {
    command.reply.reject(error->message);
    return true;
  }
  // Whether a launcher started or not, the page only learns that the call ran.
  open(std::get<std::string>(url));
  command.reply.resolve(nullptr);
  return true;
}

}  // namespace zevrin
