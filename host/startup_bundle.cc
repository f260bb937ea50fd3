/*
 * Gathers the program's constants into the single StartupBundle that main passes to
 * Builder::build. Small helpers fill the settings and package description, and makeStartupBundle()
 * joins them with the icon, permissions, page script and content source. The content source
 * carries a callback, so the scheme is registered only once the platform supplies a web context.
 */
#include "host/startup_bundle.h"

#include <stdexcept>

#include "host/content/content_scheme.h"
#include "host/content/packaged_store.h"
#include "host/content/scheme.h"
#include "host/permission_tables.h"
#include "host/project.h"
#include "platform/url_opener.h"

namespace zevrin {
namespace {

platform::WindowSettings mainWindow() {
  platform::WindowSettings window;
  // The permission grants and the window lookup for announcements both go by this label; changing
  // it here alone would cut the page off from announce_total and announce_field.
  window.label = "main";
  // App::run() skips window settings whose flag is false.
  window.create = true;
  window.url = "index.html";
  window.title = "සෙව්රින්";
  window.width = 600.0;
  window.height = 600.0;
  window.resizable = false;
  window.center = false;
  // Editing a count field and copying: nothing that puts into a count field what
  // no count holds (an emoji, a Unicode control character, an input method's text).
  using Item = platform::ContextMenuItem;
  window.contextMenuItems = {Item::Cut,    Item::Copy,      Item::Paste,           Item::PasteAsPlainText,
                             Item::Delete, Item::SelectAll, Item::CopyLinkLocation};
  return window;
}

platform::AppSettings appSettings() {
  platform::AppSettings settings;
  // Builder::build also uses this as the process's program name and to register the application,
  // through which a later start finds the running one.
  settings.identifier = kApplicationId;
  settings.windows.push_back(mainWindow());
  settings.globalBridgeInjection = true;
  settings.carried.productName = "zevrin";
  settings.carried.version = kVersion;
  settings.carried.contentDirectory = "./ui";
  settings.carried.packagingIcons = {"ui/img/icons/16x16.webp", "ui/img/icons/32x32.webp", "ui/img/icons/icon.png"};
  return settings;
}

platform::PackageDescription packageDescription() {
  auto version = platform::parseSemVer(kVersion);
  // The throw guards the dereference below and reaches main, which aborts with this text.
  if (!version) throw std::logic_error("the project's version is not a semantic version");
  return platform::PackageDescription{
      "zevrin",
      *version,
      {"Zevrin developers <hello@zevrin.lk>"},
      "Desktop application for counting cash/coin in hand.",
      "zevrin",
  };
}

}  // namespace

platform::StartupBundle makeStartupBundle() {
  platform::StartupBundle bundle;
  bundle.settings = appSettings();
  bundle.package = packageDescription();
  // The pixels go in as a bare pointer with no length, so width and height must agree with the
  // array.
  bundle.defaultWindowIcon = platform::RgbaImage{content::kDefaultWindowIconWidth, content::kDefaultWindowIconHeight,
                                                 content::defaultWindowIconPixels().data()};
  // Captures nothing, so it can safely outlive this function inside the bundle.
  bundle.content = platform::ContentSource{std::string(content::kContentOrigin), [](WebKitWebContext* context) {
                                             content::registerContentScheme(context, content::packagedStore());
                                           }};
  bundle.permissions = permissionTables();
  bundle.servicePageScripts = {platform::urlOpenerPageScript()};
  return bundle;
}

}  // namespace zevrin
