#pragma once
// A call from a page to the host, and the one-shot channel its answer goes back on.

#include <functional>
#include <string>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/command_args.h"

namespace platform {

/// What a call ends with: a JSON result, or an error text the page's promise
/// is rejected with.
struct ReplyError {
  std::string message;
};
using ReplyValue = std::variant<nlohmann::json, ReplyError>;

/// Carries at most one answer. The first `resolve` or `reject` sends it; later
/// ones are ignored, so no call can be answered twice.
class Reply {
 public:
  using Sink = std::function<void(ReplyValue)>;
  Reply() = default;
  explicit Reply(Sink sink) : sink_(std::move(sink)) {}

  void resolve(nlohmann::json result) { send(std::move(result)); }
  void reject(std::string message) { send(ReplyError{std::move(message)}); }

 private:
  void send(ReplyValue value) {
    if (!sink_) return;
    auto sink = std::exchange(sink_, nullptr);
    sink(std::move(value));
  }
  Sink sink_;
};

struct PageCommand {
  std::string name;
  Payload payload;
  std::string windowLabel;
  std::string webviewLabel;
  Reply reply;
};

}  // namespace platform
