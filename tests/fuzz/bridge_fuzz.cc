// Feeds arbitrary text to the page bridge as a message from window "main", the
// way the engine's script-message channel hands it over: answerBridgeMessage
// with Zevrin's permission tables, its command handler over a real UrlOpener,
// and the services main() registers. Only the process start is replaced: the
// opener is given a recorder in place of startDetached, so the launcher rules
// (the candidates, the "-" refusal, the chain) run as they do in the program
// and no program is ever started.
//
// For every text it checks that
//  - the call is answered exactly once, before answerBridgeMessage returns;
//  - a text that is not a message carrying the key (malformed, longer than the
//    size limit, nested past the depth limit, without the key or with another)
//    is refused with kBridgeRefusal and reaches neither the handler nor a
//    service, and nothing is opened;
//  - every other answer is the one its command gets: "Command NAME not
//    allowed by ACL" for a service command, "Command NAME not found" for the
//    channel fetch and every name but open_external_link, one of the argument
//    errors of open_external_link, or null once the launcher was asked to
//    start exactly the decoded url (nothing for a url that begins with "-").

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/page_commands.h"
#include "host/permission_tables.h"
#include "platform/bridge_message.h"
#include "platform/launcher.h"
#include "platform/url_opener.h"
#include "platform/wsl.h"

namespace {

using Json = nlohmann::json;

/// The key every seed carries: twenty Z85 characters, the shape of a real
/// per-run key, fixed so that inputs get past the key check.
constexpr std::string_view kKey = "Zevrin.fuzz.key.0001";
const std::string kLabel = "main";
constexpr std::string_view kCommand = "open_external_link";
constexpr std::string_view kArgsPrefix = "invalid args `url` for command `open_external_link`: ";

/// The launchers asked to start during one call, in order.
std::vector<platform::Candidate> starts;

/// The opener's process start: records the launcher and reports that it started.
std::optional<std::string> recordStart(const platform::Candidate& candidate) {
  starts.push_back(candidate);
  return std::nullopt;
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "bridge_fuzz: %s\n", why);
  std::abort();
}

void check(bool condition, const char* why) {
  if (!condition) fail(why);
}

/// The deepest nesting of objects and arrays, counted from the brackets
/// outside strings. Exact for a well-formed JSON text; any other is refused
/// whatever this says.
std::size_t bracketDepth(std::string_view text) {
  std::size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

template <typename Number>
bool isDecimalOf(std::string_view digits, Number value) {
  Number read{};
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), read);
  return error == std::errc{} && end == digits.data() + digits.size() && read == value &&
         digits == std::to_string(value);
}

/// A floating-point text reads back as the same value and never looks like a
/// whole number ("2.0", not "2").
bool isFloatingTextOf(std::string_view digits, double value) {
  double read = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), read);
  return error == std::errc{} && end == digits.data() + digits.size() && read == value &&
         std::signbit(read) == std::signbit(value) && digits.find_first_of(".en") != std::string_view::npos;
}

/// Whether `kind` is the wording command_args.h gives for a value of that kind.
bool describesKind(const Json& value, std::string_view kind) {
  auto quoted = [&](std::string_view head) -> std::optional<std::string_view> {
    if (!kind.starts_with(head) || !kind.ends_with('`') || kind.size() < head.size() + 2) return std::nullopt;
    return kind.substr(head.size(), kind.size() - head.size() - 1);
  };
  switch (value.type()) {
    case Json::value_t::null:
      return kind == "null";
    case Json::value_t::boolean:
      return kind == (value.get<bool>() ? "boolean `true`" : "boolean `false`");
    case Json::value_t::number_integer: {
      auto digits = quoted("integer `");
      return digits && isDecimalOf(*digits, value.get<std::int64_t>());
    }
    case Json::value_t::number_unsigned: {
      auto digits = quoted("integer `");
      return digits && isDecimalOf(*digits, value.get<std::uint64_t>());
    }
    case Json::value_t::number_float: {
      auto digits = quoted("floating point `");
      return digits && isFloatingTextOf(*digits, value.get<double>());
    }
    case Json::value_t::array:
      return kind == "sequence";
    case Json::value_t::object:
      return kind == "map";
    default:
      return false;  // a string decodes; a JSON text holds no bytes
  }
}

/// Everything one call did that the checks look at.
struct Observed {
  int replies = 0;
  std::optional<platform::ReplyValue> reply;
  std::vector<std::string> handled;    // command names the handler was given
  std::vector<std::string> serviced;   // "SERVICE|COMMAND" the service target was given
  std::vector<std::string> opened;     // texts handed to UrlOpener::open
  std::vector<std::string> announced;  // texts handed to the announcer
};

const std::string* rejection(const Observed& observed) {
  if (!observed.reply) return nullptr;
  const auto* error = std::get_if<platform::ReplyError>(&*observed.reply);
  return error ? &error->message : nullptr;
}

bool rejectedWith(const Observed& observed, std::string_view text) {
  const std::string* message = rejection(observed);
  return message && *message == text;
}

void checkNothingOpened(const Observed& observed) {
  check(observed.opened.empty() && starts.empty(), "a call that opens nothing reached the launcher");
}

void checkOpenExternalLink(const platform::Payload& payload, const Observed& observed) {
  const std::string prefix(kArgsPrefix);
  if (std::holds_alternative<std::vector<std::uint8_t>>(payload)) {
    check(rejectedWith(observed, prefix + "command open_external_link expected a value for key url but the IPC "
                                          "call used a bytes payload"),
          "a bytes payload was not rejected with the bytes form");
    return checkNothingOpened(observed);
  }
  const Json& args = std::get<Json>(payload);
  auto url = args.is_object() ? args.find("url") : args.end();
  if (!args.is_object() || url == args.end()) {
    check(rejectedWith(observed, prefix + "command open_external_link missing required key url"),
          "arguments without url were not rejected with the missing-key form");
    return checkNothingOpened(observed);
  }
  if (!url->is_string()) {
    const std::string* message = rejection(observed);
    constexpr std::string_view kHead = "invalid type: ", kTail = ", expected a string";
    check(message && message->starts_with(prefix + std::string(kHead)) && message->ends_with(kTail),
          "a url of another kind was not rejected with the invalid-type form");
    std::string_view kind(*message);
    kind = kind.substr(prefix.size() + kHead.size(), kind.size() - prefix.size() - kHead.size() - kTail.size());
    check(describesKind(*url, kind), "the invalid-type form names the wrong kind");
    return checkNothingOpened(observed);
  }
  const std::string& text = url->get_ref<const std::string&>();
  check(observed.reply && std::holds_alternative<Json>(*observed.reply) && std::get<Json>(*observed.reply).is_null(),
        "a string url was not answered with null");
  check(observed.opened == std::vector<std::string>{text}, "the opener was not asked for exactly the url");
  if (text.starts_with('-')) {
    check(starts.empty(), "a url beginning with \"-\" reached a launcher");
    return;
  }
  // The recorder reports every start as a success, so the chain stops at the first.
  check(starts.size() == 1, "not exactly one launcher started for the url");
  const platform::Candidate& started = starts.front();
  bool plain = started.program == "xdg-open" && started.args == std::vector<std::string>{text};
  bool wsl = platform::isWsl() && started.program == "wslview" && started.args.size() == 1;
  check(plain || wsl, "the launcher was not given exactly the url");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const platform::PermissionTables tables = zevrin::permissionTables();
  static const std::vector<platform::Service> services{platform::urlOpenerService()};
  static const platform::UrlOpener opener(recordStart);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Observed observed;
  starts.clear();

  // Built as bridge_glue.cc builds them. No App exists here to run a service
  // with: the tables must refuse each command of a registered service first.
  // The handler is zevrin::handleCommand's own, with the opener it would find
  // among the App's states.
  platform::DispatchTargets targets{
      tables,
      [&](std::string_view service, const std::string& command, platform::PageCommand&) {
        observed.serviced.push_back(std::string(service) + "|" + command);
        for (const platform::Service& registered : services)
          if (registered.name == service) fail("a command of a registered service passed the permission tables");
        return false;
      },
      [&](platform::PageCommand& call) {
        observed.handled.push_back(call.name);
        return zevrin::handlePageCommand(
            call,
            {.open =
                 [&](std::string_view url) {
                   observed.opened.emplace_back(url);
                   static_cast<void>(opener.open(url));
                 },
             .announceTotal = [&](std::string_view, std::string_view text) { observed.announced.emplace_back(text); },
             .announceField = [&](std::string_view, std::string_view text) { observed.announced.emplace_back(text); }});
      }};
  platform::answerBridgeMessage(text, kKey, kLabel, targets, platform::Reply([&](platform::ReplyValue value) {
                                  ++observed.replies;
                                  observed.reply = std::move(value);
                                }));
  check(observed.replies == 1, "the call was not answered exactly once");

  const std::optional<platform::BridgeMessage> message = platform::parseBridgeMessage(text);
  if (message) {
    check(size <= platform::kMaxBridgeMessageBytes, "a text past the size limit was read");
    check(bracketDepth(text) <= platform::kMaxBridgeMessageDepth, "a text past the depth limit was read");
    check(Json::accept(text), "a text that is not one JSON text was read");
  }
  if (!message || message->key != kKey) {
    check(rejectedWith(observed, platform::kBridgeRefusal), "a call without the key was not refused");
    check(observed.handled.empty() && observed.serviced.empty(), "a call without the key was dispatched");
    checkNothingOpened(observed);
    return 0;
  }

  const std::string& name = message->command;
  if (name.starts_with("plugin:")) {
    check(observed.handled.empty(), "a service command reached the handler");
    if (name == platform::kFetchChannelDataCommand) {
      check(observed.serviced == std::vector<std::string>{"__bridge|fetch_channel_data"},
            "the channel fetch did not go to its service target");
      check(rejectedWith(observed, "Command " + name + " not found"), "the channel fetch was not answered not-found");
    } else {
      check(observed.serviced.empty(), "a refused service command reached a service");
      check(rejectedWith(observed, "Command " + name + " not allowed by ACL"),
            "a service command was not refused by the tables");
    }
    checkNothingOpened(observed);
    return 0;
  }

  check(observed.handled == std::vector<std::string>{name} && observed.serviced.empty(),
        "a command was not handed to the handler exactly once");
  if (name == "announce_total" || name == "announce_field") {
    // Answered null with the text announced, or rejected with an argument error.
    const std::string* refusal = rejection(observed);
    check(refusal
              ? refusal->starts_with("invalid args `text` for command `" + name + "`: ") && observed.announced.empty()
              : observed.announced.size() == 1,
          "an announcement was neither made once nor rejected for its arguments");
    checkNothingOpened(observed);
    return 0;
  }
  check(observed.announced.empty(), "a command other than the announcements announced");
  if (name != kCommand) {
    check(rejectedWith(observed, "Command " + name + " not found"), "an unknown command was not answered not-found");
    checkNothingOpened(observed);
    return 0;
  }
  checkOpenExternalLink(message->payload, observed);
  return 0;
}
