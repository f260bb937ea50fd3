/*
 * Runs page commands through one handler that serves open_external_link, announce_total and
 * announce_field, and records each action it takes. The call helper builds the command, supplies
 * three recording callbacks and returns their results together with the reply and the handled
 * flag. A valid command triggers its own callback and replies null, an invalid one replies with an
 * error without acting, and an unknown name leaves everything untouched. Callbacks and replies
 * must run before the handler returns, because they write to a local of the helper.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/page_commands.h"

namespace {

// The optional reply separates no answer at all from an answer of JSON null, which is what success
// gives.
struct Outcome {
  std::optional<platform::ReplyValue> reply;
  std::vector<std::string> opened;
  std::vector<std::vector<std::string>> announced;  // {which, window label, text}
  bool handled = false;
};

Outcome call(std::string name, platform::Payload payload, std::string window = "main") {
  Outcome outcome;
  // The same window name fills both of the command's last two string fields, so these tests do not
  // tell which of them the handler passes on as the label.
  platform::PageCommand command{std::move(name), std::move(payload), window, window,
                                platform::Reply([&](platform::ReplyValue value) { outcome.reply = value; })};
  outcome.handled = zevrin::handlePageCommand(
      command, {.open = [&](std::string_view url) { outcome.opened.emplace_back(url); },
                .announceTotal =
                    [&](std::string_view label, std::string_view text) {
                      // The first element records which callback ran, so a total announced as a
                      // field, or the reverse, fails the comparison.
                      outcome.announced.push_back({"total", std::string(label), std::string(text)});
                    },
                .announceField =
                    [&](std::string_view label, std::string_view text) {
                      outcome.announced.push_back({"field", std::string(label), std::string(text)});
                    }});
  return outcome;
}

// Returns the error text, or a fixed marker when there is no reply or the reply is JSON, so a
// mismatch prints something readable. The result refers into the outcome or to the static string;
// the outcome must therefore outlive its use.
const std::string& rejection(const Outcome& outcome) {
  static const std::string none = "(no rejection)";
  // get_if takes a pointer and gives null for the other alternative, hence the address of the
  // dereferenced optional.
  const auto* error = outcome.reply ? std::get_if<platform::ReplyError>(&*outcome.reply) : nullptr;
  return error ? error->message : none;
}

TEST(OpenExternalLink, OpensTheUrlUnchangedAndRepliesNull) {
  for (std::string url : {"https://zevrin.lk/", " https://x ", "/etc/passwd", "; rm -rf /", "-n", ""}) {
    Outcome outcome = call("open_external_link", nlohmann::json{{"url", url}});
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(std::vector<std::string>{url}, outcome.opened);
    ASSERT_TRUE(outcome.reply);
    EXPECT_EQ(nlohmann::json(nullptr), std::get<nlohmann::json>(*outcome.reply));
  }
}

TEST(PageCommands, LeaveEveryOtherNameToTheBridge) {
  // The near misses cover case, a trailing space, a cut name and a plural, so neither prefix
  // matching nor case folding would pass.
  for (std::string name : {"Open_external_link", "open_external_link ", "open_external_lin", "foo", "",
                           "Announce_total", "announce_total ", "announce", "announce_fields"}) {
    // Both keys are present, so no name can be turned down for want of its argument.
    Outcome outcome = call(name, nlohmann::json{{"url", "https://zevrin.lk/"}, {"text", "රු5,000"}});
    EXPECT_FALSE(outcome.handled) << name;
    EXPECT_FALSE(outcome.reply) << name;
    EXPECT_TRUE(outcome.opened.empty()) << name;
    EXPECT_TRUE(outcome.announced.empty()) << name;
  }
}

TEST(Announce, PassesTheTextUnchangedWithTheCallingWindowAndRepliesNull) {
  for (auto [command, which] : {std::pair{"announce_total", "total"}, std::pair{"announce_field", "field"}}) {
    // Text that is empty or padded with spaces is still announced as it stands, and text outside
    // ASCII keeps its UTF-8 bytes.
    for (std::string text : {"රු27,000", "Enter number of notes you have for each denomination.", "", " 5 "}) {
      Outcome outcome = call(command, nlohmann::json{{"text", text}}, "main");
      EXPECT_TRUE(outcome.handled);
      // Comparing the whole list proves that there was exactly one announcement, through the right
      // callback.
      EXPECT_EQ((std::vector<std::vector<std::string>>{{which, "main", text}}), outcome.announced);
      ASSERT_TRUE(outcome.reply);
      EXPECT_EQ(nlohmann::json(nullptr), std::get<nlohmann::json>(*outcome.reply));
      EXPECT_TRUE(outcome.opened.empty());
    }
  }
}

TEST(Announce, RejectsBadArgumentsWithoutAnnouncing) {
  for (std::string command : {"announce_total", "announce_field"}) {
    // The error names the argument and the command, so the expected text is built anew for each of
    // the two commands.
    const std::string prefix = "invalid args `text` for command `" + command + "`: ";
    const std::pair<platform::Payload, std::string> cases[] = {
        {nlohmann::json{{"url", "x"}}, prefix + "command " + command + " missing required key text"},
        {std::vector<std::uint8_t>{1},
         prefix + "command " + command + " expected a value for key text but the IPC call used a bytes payload"},
        {nlohmann::json{{"text", 27000}}, prefix + "invalid type: integer `27000`, expected a string"},
    };
    // The number 27000 is refused rather than converted to text, and a bytes payload is told apart
    // from a missing key.
    for (const auto& [payload, error] : cases) {
      Outcome outcome = call(command, payload);
      EXPECT_TRUE(outcome.handled);
      EXPECT_TRUE(outcome.announced.empty());
      EXPECT_EQ(error, rejection(outcome));
    }
  }
}

TEST(OpenExternalLink, RejectsBadArgumentsWithoutOpening) {
  const std::string prefix = "invalid args `url` for command `open_external_link`: ";
  struct Case {
    platform::Payload payload;
    std::string error;
  };
  // Key names are case sensitive, so "URL" counts as missing. An empty array gives the same
  // message as an empty object, while a null value is present but of the wrong type.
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
    // Handled stays true on bad arguments, so the command is not offered elsewhere after its error
    // reply.
    EXPECT_TRUE(outcome.handled);
    EXPECT_TRUE(outcome.opened.empty());
    ASSERT_TRUE(outcome.reply);
    ASSERT_TRUE(std::holds_alternative<platform::ReplyError>(*outcome.reply));
    EXPECT_EQ(c.error, std::get<platform::ReplyError>(*outcome.reply).message);
  }
}

}  // namespace
