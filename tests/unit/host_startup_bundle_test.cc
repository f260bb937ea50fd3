/*
 * Pins the values that the startup bundle gives the platform: one fixed 600 by 600 window, the
 * package's description and version, and the embedded content's settings. Each test makes its own
 * bundle, so the tests share no state. A deliberate change to one of these settings has to be made
 * here as well.
 */
#include <gtest/gtest.h>

#include "host/startup_bundle.h"
#include "host/project.h"

namespace {

TEST(StartupBundle, HoldsTheOneFixedWindow) {
  platform::StartupBundle bundle = zevrin::makeStartupBundle();
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(1u, bundle.settings.windows.size());
  const platform::WindowSettings& window = bundle.settings.windows[0];
  EXPECT_EQ("main", window.label);
  EXPECT_TRUE(window.create);
  EXPECT_EQ("index.html", window.url);
  EXPECT_EQ("සෙව්රින්", window.title);
  EXPECT_EQ(600.0, window.width);
  EXPECT_EQ(600.0, window.height);
  EXPECT_FALSE(window.resizable);
  EXPECT_TRUE(window.visible);
  EXPECT_TRUE(window.decorations);
  EXPECT_FALSE(window.center);
  EXPECT_FALSE(window.carried.useHttpsScheme);
}

TEST(StartupBundle, DescribesThePackage) {
  platform::StartupBundle bundle = zevrin::makeStartupBundle();
  EXPECT_EQ("zevrin", bundle.settings.carried.productName);
  EXPECT_EQ(zevrin::kVersion, bundle.settings.carried.version);
  const std::string& id = bundle.settings.identifier;
  // Only the part from the last dot onwards is compared; the rest of the identifier is left open.
  EXPECT_EQ(".zevrin", id.substr(id.rfind('.')));
  EXPECT_TRUE(bundle.settings.globalBridgeInjection);
  // No content security policy is set in these settings.
  EXPECT_FALSE(bundle.settings.carried.security.contentSecurityPolicy);
  EXPECT_TRUE(bundle.settings.carried.security.capabilities.empty());
  EXPECT_EQ("./ui", bundle.settings.carried.contentDirectory);
  EXPECT_EQ((std::vector<std::string>{"ui/img/icons/16x16.webp", "ui/img/icons/32x32.webp", "ui/img/icons/icon.png"}),
            bundle.settings.carried.packagingIcons);
  // The version appears twice, as text in the settings and parsed in the package, and both must
  // come from kVersion.
  EXPECT_EQ(platform::parseSemVer(zevrin::kVersion), bundle.package.version);
  EXPECT_EQ("Desktop application for counting cash/coin in hand.", bundle.package.description);
  EXPECT_EQ(64, bundle.defaultWindowIcon.width);
  EXPECT_EQ(64, bundle.defaultWindowIcon.height);
  EXPECT_NE(nullptr, bundle.defaultWindowIcon.pixels);
  EXPECT_EQ(1u, bundle.servicePageScripts.size());
  EXPECT_EQ("app://localhost", bundle.content.origin);
}

}  // namespace
