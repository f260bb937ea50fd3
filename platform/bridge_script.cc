#include "platform/bridge_script.h"

#include <nlohmann/json.hpp>

namespace platform {

std::string bridgeScript(std::string_view key) {
  // The key lives only in this closure, and only in texts that the closure
  // writes itself. Page code may replace any global or prototype once this
  // script has run, so everything called later is taken here, nothing at call
  // time goes through an iterator, and the message is joined from strings
  // rather than serialised from an object: an object would consult toJSON and
  // getters that page code can define.
  std::string script = R"JS((() => {
  "use strict";
  const channel = window.webkit.messageHandlers[CHANNEL];
  const head = HEAD;
  const { apply, getOwnPropertyDescriptor, getPrototypeOf } = Reflect;
  const post = channel.postMessage;
  const stringify = JSON.stringify;
  const toText = String;
  const then = Promise.prototype.then;
  const reject = Promise.reject.bind(Promise);
  const ErrorType = Error;
  const isView = ArrayBuffer.isView;
  const Bytes = Uint8Array;
  const getter = (prototype, name) => getOwnPropertyDescriptor(prototype, name).get;
  const bufferLength = getter(ArrayBuffer.prototype, "byteLength");
  const viewGetters = [getPrototypeOf(Uint8Array.prototype), DataView.prototype].map((prototype) =>
    ["buffer", "byteOffset", "byteLength"].map((name) => getter(prototype, name)));

  // The engine's own getters are the brand checks: each throws for any other
  // kind of object, and none can be replaced by the page once taken.
  const byteRange = (args) => {
    try {
      return [args, 0, apply(bufferLength, args, [])];
    } catch {}
    if (!isView(args)) return null;
    for (let i = 0; i < viewGetters.length; i++) {
      const getters = viewGetters[i];
      try {
        return [apply(getters[0], args, []), apply(getters[1], args, []), apply(getters[2], args, [])];
      } catch {}
    }
    return null;
  };
  const payloadOf = (args) => {
    const range = byteRange(args);
    if (range === null) {
      const json = stringify(args === undefined ? null : args);
      return json === undefined ? "{}" : "{\"json\":" + json + "}";
    }
    const bytes = new Bytes(range[0], range[1], range[2]);
    let list = "";
    for (let i = 0; i < range[2]; i++) list += (i === 0 ? "" : ",") + bytes[i];
    return "{\"bytes\":[" + list + "]}";
  };
  const bareText = (error) => reject(error instanceof ErrorType ? error.message : error);
  const invoke = (cmd, args = {}) => {
    try {
      const message = head + stringify(toText(cmd)) + ",\"payload\":" + payloadOf(args) + "}";
      return apply(then, apply(post, channel, [message]), [undefined, bareText]);
    } catch (error) {
      return bareText(error);
    }
  };
  Object.defineProperty(window, "__HOST__", {
    value: { core: Object.freeze({ invoke }) },
    writable: false,
    configurable: false,
  });
})();
)JS";
  auto replace = [&](std::string_view placeholder, const std::string& value) {
    script.replace(script.find(placeholder), placeholder.size(), value);
  };
  // The message's opening, key included, as the script's string literal.
  const std::string head = R"({"key":)" + nlohmann::json(std::string(key)).dump() + R"(,"cmd":)";
  replace("CHANNEL", nlohmann::json(std::string(kBridgeChannel)).dump());
  replace("HEAD", nlohmann::json(head).dump());
  return script;
}

}  // namespace platform
