/*
 * Offers a command to each handler in turn; `||` stops at the first that reports it handled.
 */
#include "host/page_commands.h"

#include "host/open_external_link.h"

namespace zevrin {

bool handlePageCommand(platform::PageCommand& command, const PageCommandActions& actions) {
  return handleOpenExternalLink(command, actions.open) ||
         handleAnnounce(command, actions.announceTotal, actions.announceField);
}

}  // namespace zevrin
