/*
 * Drives the handler for the open_external_link command with a recording opener and a recording
 * reply, then checks what reached each. There are three outcomes: a good command opens its URL
 * once and replies null, a bad argument replies with an error and opens nothing, and a foreign
 * name is left unhandled without any reply. The URL is passed on as it came, without trimming or
 * validation at this layer.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/open_external_link.h"

namespace {

struct Outcome {
  std::optional<platform::ReplyValue> reply;
  std::vector<std::string> opened;
  bool handled = false;
};

// Both callbacks write into the local outcome by reference, so the handler has to open and reply
// before it returns for the results to be seen here.
Outcome call(std::string name, platform::Payload payload) {
  Outcome outcome;
  platform::PageCommand command{std::move(name), std::move(payload), "main", "main",
                                platform::Reply([&](platform::ReplyValue value) { outcome.reply = value; })};
  outcome.handled =
      zevrin::handleOpenExternalLink(command, [&](std::string_view url) { outcome.opened.emplace_back(url); });
  return outcome;
}

TEST(OpenExternalLink, OpensTheUrlUnchangedAndRepliesNull) {
  // The odd strings show that the handler neither interprets nor filters the text: spaces, a
  // leading dash and even an empty string arrive at the opener unchanged.
  for (std::string url : {"https://zevrin.lk/", " https://x ", "/etc/passwd", "; rm -rf /", "-n", ""}) {
    Outcome outcome = call("open_external_link", nlohmann::json{{"url", url}});
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(std::vector<std::string>{url}, outcome.opened);
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(nlohmann::json(nullptr), std::get<nlohmann::json>(*outcome.reply));
  }
}

// The arguments are valid here, so the name alone decides. An unset reply matters because another
// handler still has to answer the command.
TEST(OpenExternalLink, LeavesEveryOtherNameToTheBridge) {
  for (std::string name : {"Open_external_link", "open_external_link ", "open_external_lin", "foo", ""}) {
    Outcome outcome = call(name, nlohmann::json{{"url", "https://zevrin.lk/"}});
    EXPECT_FALSE(outcome.handled) << name;
    EXPECT_FALSE(outcome.reply) << name;
    EXPECT_TRUE(outcome.opened.empty()) << name;
  }
}

TEST(OpenExternalLink, RejectsBadArgumentsWithoutOpening) {
  const std::string prefix = "invalid args `url` for command `open_external_link`: ";
  struct Case {
    platform::Payload payload;
    std::string error;
  };
  const Case cases[] = {
      {nlohmann::json::object(), prefix + "command open_external_link missing required key url"},
      {nlohmann::json{{"URL", "https://x"}}, prefix + "command open_external_link missing required key url"},
      {nlohmann::json::array(), prefix + "command open_external_link missing required key url"},
      {std::vector<std::uint8_t>{1, 2, 3},
       prefix + "command open_external_link expected a value for key url but the IPC call used a bytes payload"},
      {nlohmann::json{{"url", 5}}, prefix + "invalid type: integer `5`, expected a string"},
      {nlohmann::json{{"url", nullptr}}, prefix + "invalid type: null, expected a string"},
  };
  for (const Case& c : cases) {
    Outcome outcome = call("open_external_link", c.payload);
    // A rejected command still counts as handled: the name matched and the error is its answer.
    EXPECT_TRUE(outcome.handled);
    EXPECT_TRUE(outcome.opened.empty());
    ASSERT_TRUE(outcome.reply);
    // Asserted before std::get, which would throw if the reply held JSON instead of an error.
    ASSERT_TRUE(std::holds_alternative<platform::ReplyError>(*outcome.reply));
    EXPECT_EQ(c.error, std::get<platform::ReplyError>(*outcome.reply).message);
  }
}

}  // namespace
