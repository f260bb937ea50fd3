/*
 * Routes an announcement command by name to one of two callbacks and settles its reply.
 */
#include "host/announce.h"

#include <string>

#include "platform/command_args.h"

namespace zevrin {

bool handleAnnounce(platform::PageCommand& command, const Announce& total, const Announce& field) {
  const Announce* announce = command.name == "announce_total"   ? &total
                             : command.name == "announce_field" ? &field
                                                                : nullptr;
  // The reply is still untouched here, so a caller can offer the command elsewhere.
  if (!announce) return false;
  auto text = platform::decodeStringArg(command.payload, command.name, "text");
  if (auto* error = std::get_if<platform::ArgError>(&text)) {
    command.reply.reject(error->message);
    // True despite the rejection: the name matched and the reply is settled.
    return true;
  }
  (*announce)(command.windowLabel, std::get<std::string>(text));
  command.reply.resolve(nullptr);
  return true;
}

}  // namespace zevrin
