// The page bridge inside a web view: the injected scripts and the engine's
// script-message channel, whose messages become page commands.

#include <jsc/jsc.h>

#include "platform/app_impl.h"
#include "platform/bridge_message.h"
#include "platform/bridge_script.h"
#include "platform/engine_ptr.h"

namespace platform {
namespace {

using ReplyPtr = std::shared_ptr<WebKitScriptMessageReply>;

struct Channel {
  App::Impl* impl;
  std::string label;
};

void addScript(WebKitUserContentManager* manager, const std::string& source) {
  if (source.empty()) return;
  // Top frame only: no frame of another origin ever receives the bridge.
  UserScriptPtr script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

void sendReply(WebKitScriptMessageReply* reply, JSCContext* context, const ReplyValue& value) {
  if (const auto* error = std::get_if<ReplyError>(&value)) {
    webkit_script_message_reply_return_error_message(reply, error->message.c_str());
    return;
  }
  // The page gets the result as a value of its own, parsed from JSON.
  std::string json = std::get<nlohmann::json>(value).dump();
  auto result = GObjectPtr<JSCValue>::adopt(jsc_value_new_from_json(context, json.c_str()));
  webkit_script_message_reply_return_value(reply, result.get());
}

/// The message's text, or nothing for a value that is not a string or is
/// longer than any message the bridge reads. The length is asked of the engine
/// first, so an oversized text is never copied out of it.
std::optional<std::string> messageText(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  auto length = GObjectPtr<JSCValue>::adopt(jsc_value_object_get_property(value, "length"));
  // UTF-16 code units: the UTF-8 text is never shorter.
  if (!length || !jsc_value_is_number(length.get()) ||
      jsc_value_to_double(length.get()) > static_cast<double>(kMaxBridgeMessageBytes))
    return std::nullopt;
  GMallocPtr<char> text(jsc_value_to_string(value));
  if (!text) return std::nullopt;
  return std::string(text.get());
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* rawReply, gpointer data) {
  auto& channel = *static_cast<Channel*>(data);
  ReplyPtr reply(webkit_script_message_reply_ref(rawReply), ScriptMessageReplyUnref());
  // The reply is built as a value of the calling page's own context.
  std::shared_ptr<JSCContext> contextRef(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))), GObjectUnref());
  Reply answer([reply, contextRef](ReplyValue result) { sendReply(reply.get(), contextRef.get(), result); });

  App::Impl& impl = *channel.impl;
  App& app = *impl.app;
  DispatchTargets targets{impl.bundle.permissions,
                          [&](std::string_view serviceName, const std::string& name, PageCommand& call) {
                            for (Service& service : impl.services)
                              if (service.name == serviceName && service.handle) return service.handle(app, name, call);
                            return false;
                          },
                          [&](PageCommand& call) { return impl.commandHandler && impl.commandHandler(app, call); }};
  // A value that is no message at all is refused like any other call without the key.
  std::optional<std::string> text = messageText(value);
  answerBridgeMessage(text ? std::string_view(*text) : std::string_view(), impl.bridgeKey, channel.label, targets,
                      std::move(answer));
  return TRUE;
}

}  // namespace

void installBridge(App::Impl& impl, WebKitUserContentManager* manager, const std::string& label) {
  if (!impl.bundle.settings.globalBridgeInjection) return;
  addScript(manager, bridgeScript(impl.bridgeKey));
  for (const Service& service : impl.services) addScript(manager, service.pageScript);
  for (const std::string& script : impl.bundle.servicePageScripts) addScript(manager, script);

  std::string channelName(kBridgeChannel);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, channelName.c_str(), nullptr);
  std::string signal = "script-message-with-reply-received::" + channelName;
  g_signal_connect_data(
      manager, signal.c_str(), G_CALLBACK(onMessage), new Channel{&impl, label},
      [](gpointer data, GClosure*) { delete static_cast<Channel*>(data); }, GConnectFlags(0));
}

}  // namespace platform
