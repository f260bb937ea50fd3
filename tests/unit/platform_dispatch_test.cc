/*
 * Checks where a page command goes, judging by its name, and what the page hears back. With empty
 * permission tables the `plugin:` names are refused before either target sees them; other names
 * reach the handler, and one that it declines is answered as not found. The helper runs a single
 * command against recording targets and returns their records with the reply.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dispatch.h"

namespace {

struct Routed {
  std::vector<std::string> services;
  std::vector<std::string> handled;
  std::optional<platform::ReplyValue> reply;
};

// The callbacks write to the local `routed` by reference, so the whole dispatch, reply included,
// has to be over when dispatchPageCommand returns.
Routed dispatch(const std::string& name, bool handlerKnowsIt = true, bool serviceKnowsIt = true) {
  Routed routed;
  platform::PermissionTables tables;
  platform::DispatchTargets targets{
      tables,
      [&](std::string_view service, const std::string& command, platform::PageCommand& call) {
        routed.services.push_back(std::string(service) + "/" + command);
        // A target resolves the reply only when it returns true. After false the reply is still
        // open for the dispatcher to answer.
        if (serviceKnowsIt) call.reply.resolve("service");
        return serviceKnowsIt;
      },
      [&](platform::PageCommand& call) {
        routed.handled.push_back(call.name);
        if (handlerKnowsIt) call.reply.resolve("handler");
        return handlerKnowsIt;
      }};
  platform::dispatchPageCommand(
      targets, platform::PageCommand{name, nlohmann::json::object(), "main", "main",
                                     platform::Reply([&](platform::ReplyValue value) { routed.reply = value; })});
  return routed;
}

// No reply and a successful one give the same marker, which equals none of the expected messages.
std::string errorOf(const Routed& routed) {
  if (!routed.reply || !std::holds_alternative<platform::ReplyError>(*routed.reply)) return "<no error>";
  return std::get<platform::ReplyError>(*routed.reply).message;
}

// The last name has no `|` part and is still refused in the same words.
TEST(Dispatch, RefusesEveryServiceCommandWithEmptyTables) {
  for (std::string name : {"plugin:app|version", "plugin:window|set_title", "plugin:event|listen",
                           "plugin:opener|open_url", "plugin:opener|open_path", "plugin:nothing"}) {
    Routed routed = dispatch(name);
    EXPECT_TRUE(routed.services.empty()) << name;
    EXPECT_TRUE(routed.handled.empty()) << name;
    EXPECT_EQ("Command " + name + " not allowed by ACL", errorOf(routed));
  }
}

TEST(Dispatch, SendsOtherCommandsToTheHandlerUnchecked) {
  Routed routed = dispatch("open_external_link");
  EXPECT_EQ(std::vector<std::string>{"open_external_link"}, routed.handled);
  ASSERT_TRUE(routed.reply);
  EXPECT_EQ(nlohmann::json("handler"), std::get<nlohmann::json>(*routed.reply));
}

// The empty name is looked up like any other and leaves two spaces in a row in the message.
TEST(Dispatch, AnswersNotFoundWhenNobodyHandlesIt) {
  for (std::string name : {"foo", "Open_external_link", ""}) {
    Routed routed = dispatch(name, /*handlerKnowsIt=*/false);
    EXPECT_EQ("Command " + name + " not found", errorOf(routed));
  }
}

}  // namespace
