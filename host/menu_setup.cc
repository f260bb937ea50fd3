/*
 * Installs a one-item menu bar and a listener that turns its Quit entry into an exit with status
 * 0.
 */
#include "host/menu_setup.h"

#include <string_view>

namespace zevrin {
namespace {

constexpr std::string_view kQuitId = "quit";

}  // namespace

void quit(platform::App& app) {
  if (!app.requestExit(0)) app.cleanupAndExit(0);
}

std::optional<std::string> setupMenu(platform::App& app) {
  platform::Submenu submenu{
      "Zevrin", true, {platform::makeMenuItem(std::string(kQuitId), "Quit", true, "CmdOrControl+Q")}};
  app.setMenu(platform::MenuBar{{std::move(submenu)}});
  // Listeners are told of menu events by id, so the id has to match the one given to the item
  // above.
  app.onMenuEvent([](platform::App& running, const platform::MenuEvent& event) {
    if (event.id == kQuitId) quit(running);
  });
  return std::nullopt;
}

}  // namespace zevrin
