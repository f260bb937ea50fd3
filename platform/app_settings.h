#pragma once
// The configuration an application hands the platform: identity, windows,
// security switches and packaging data. Every value is fixed when the
// application is built; the platform only reads it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/semver.h"

namespace platform {

/// Window options that an application sets and the platform carries as set,
/// though no platform code reads them: the window behaves as GTK's defaults
/// make it for each of these.
struct CarriedWindowOptions {
  bool maximizable = true;
  bool minimizable = true;
  bool shadow = true;
  bool dragDropEnabled = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  bool incognito = false;  // every web view is ephemeral anyway
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<double> minWidth, minHeight, maxWidth, maxHeight;
  std::optional<std::string> userAgent;
};

/// An item of the engine's right-click menu that a window's page may keep.
enum class ContextMenuItem { Cut, Copy, Paste, PasteAsPlainText, Delete, SelectAll, CopyLinkLocation };

/// One window to create, keyed by the platform's window-option names. Every
/// field here takes effect (platform/window.cc); `carried` holds the rest.
struct WindowSettings {
  std::string label;
  bool create = true;
  /// A path inside the packaged content, resolved against the content origin.
  std::string url;
  std::string title;
  double width = 800.0;
  double height = 600.0;
  bool resizable = true;
  bool closable = true;
  bool focus = true;
  bool visible = true;
  bool decorations = true;
  bool center = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool skipTaskbar = false;
  std::optional<double> x, y;
  /// The right-click menu items the page keeps; the engine's others (navigation,
  /// reloading, new windows, downloads, images, inspection, inserting emoji or
  /// control characters, input methods) are left out, and where none is left no
  /// menu opens. Not a window option of its own: the platform's addition.
  std::vector<ContextMenuItem> contextMenuItems;
  CarriedWindowOptions carried;
};

/// Security switches, carried only: no content security policy, prototype
/// freezing or isolation is applied, and no capability is read (the
/// permission tables are built beside them, in the StartupBundle).
struct SecuritySettings {
  std::optional<std::string> contentSecurityPolicy;
  std::optional<std::string> devContentSecurityPolicy;
  bool freezePrototypes = false;
  bool isolation = false;
  std::vector<std::string> capabilities;
};

/// Application settings that are carried for what they describe but read by
/// no platform code.
struct CarriedAppSettings {
  std::string productName;
  std::string version;
  SecuritySettings security;
  std::string contentDirectory;
  /// Icons used only when the application is packaged for installation.
  std::vector<std::string> packagingIcons;
  std::map<std::string, nlohmann::json> serviceSettings;
};

/// The application's settings: the fields here take effect; `carried` holds the rest.
struct AppSettings {
  /// Reverse-domain identifier, never shown to the user: the program name GTK
  /// reports, the name the instance registers on the session bus (one counter
  /// per session) and, on Wayland, the window's app id, which desktops match to
  /// the desktop entry of the same name.
  std::string identifier;
  std::vector<WindowSettings> windows;
  /// Every page of every window gets the bridge and the services' page scripts.
  bool globalBridgeInjection = false;
  CarriedAppSettings carried;
};

/// Carried only: nothing reads it at run time.
struct PackageDescription {
  std::string name;
  SemVer version;
  std::vector<std::string> authors;
  std::string description;
  std::string packageName;
};

/// Raw 8-bit RGBA pixels, rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;
};

}  // namespace platform
