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

#include "semver.h"

namespace platform {

/// One window to create, keyed by the platform's window-option names.
struct WindowSettings {
  std::string label;
  bool create = true;
  /// A path inside the packaged content, resolved against the content origin.
  std::string url;
  std::string title;
  double width = 800.0;
  double height = 600.0;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool focus = true;
  bool visible = true;
  bool decorations = true;
  bool shadow = true;
  bool dragDropEnabled = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool alwaysOnTop = false;
  bool alwaysOnBottom = false;
  bool visibleOnAllWorkspaces = false;
  bool contentProtected = false;
  bool skipTaskbar = false;
  bool hiddenTitle = false;
  bool acceptFirstMouse = false;
  bool incognito = false;
  bool zoomHotkeysEnabled = false;
  bool browserExtensionsEnabled = false;
  bool useHttpsScheme = false;
  std::optional<double> x, y, minWidth, minHeight, maxWidth, maxHeight;
  std::optional<std::string> userAgent;
};

struct SecuritySettings {
  std::optional<std::string> contentSecurityPolicy;
  std::optional<std::string> devContentSecurityPolicy;
  bool freezePrototypes = false;
  bool isolation = false;
  std::vector<std::string> capabilities;
};

struct AppSettings {
  std::string productName;
  std::string version;
  /// Reverse-domain identifier; never shown to the user.
  std::string identifier;
  std::vector<WindowSettings> windows;
  bool globalBridgeInjection = false;
  SecuritySettings security;
  std::string contentDirectory;
  /// Icons used only when the application is packaged for installation.
  std::vector<std::string> packagingIcons;
  std::map<std::string, nlohmann::json> serviceSettings;
};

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
