// The command handler bound to the running application: separate from the
// commands themselves, which need neither GTK nor WebKit.

#include "host/page_commands.h"
#include "platform/url_opener.h"

namespace zevrin {

bool handleCommand(platform::App& app, platform::PageCommand& command) {
  return handlePageCommand(
      command, {
                   .open =
                       [&app](std::string_view url) {
                         // The service registered its state while the application was built.
                         if (const auto* opener = app.state<platform::UrlOpener>()) opener->open(url);
                       },
                   .announceTotal = [&app](std::string_view windowLabel,
                                           std::string_view text) { app.announceStatus(windowLabel, text); },
                   .announceField = [&app](std::string_view windowLabel,
                                           std::string_view text) { app.announceNow(windowLabel, text); },
               });
}

}  // namespace zevrin
