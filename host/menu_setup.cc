#include "host/menu_setup.h"

namespace zevrin {
namespace {

constexpr std::string_view kQuitId = "quit";

}  // namespace

bool isQuitItem(std::string_view id) { return id == kQuitId; }

void quit(platform::App& app) {
  if (!app.requestExit(0)) app.cleanupAndExit(0);
}

std::optional<std::string> setupMenu(platform::App& app) {
  platform::Submenu submenu{
      "Zevrin", true, {platform::makeMenuItem(std::string(kQuitId), "Quit", true, "CmdOrControl+Q")}};
  app.setMenu(platform::MenuBar{{std::move(submenu)}});
  app.onMenuEvent([](platform::App& running, const platform::MenuEvent& event) {
    if (isQuitItem(event.id)) quit(running);
  });
  return std::nullopt;
}

}  // namespace zevrin
