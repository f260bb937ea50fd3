// The "app" scheme handler inside a real web view: what a page sees when it
// loads and fetches packaged content. Needs a display (e.g. xvfb-run); skipped
// without one.

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <nlohmann/json.hpp>
#include <string>

#include "host/content/content_scheme.h"
#include "host/content/packaged_store.h"
#include "host/content/scheme.h"
#include "platform/gobject_ptr.h"

namespace zevrin::content {
namespace {

using platform::GObjectPtr;

// Gives each test its own context and view. A test calls loadStartPage first and callInPage after
// it, because the scripts run in the loaded page; both wait by running the main loop in runUntil.
class ContentSchemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, so both members stay empty. TearDown still runs and has
    // nothing to release.
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
    context_ = GObjectPtr<WebKitWebContext>::adopt(webkit_web_context_new_ephemeral());
    // The scheme has to be known to the context before the view loads an "app" URL.
    registerContentScheme(context_.get(), packagedStore());
    // The new view's reference is floating; sinking it makes it ours.
    view_ = GObjectPtr<WebKitWebView>::adopt(
        WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new_with_context(context_.get()))));
  }

  void TearDown() override {
    // The view goes before the context it was created with.
    view_.reset();
    context_.reset();
  }

  // Runs the main loop until `done` or 30 s have passed.
  void runUntil(const bool& done) {
    // Wakes the loop now and then so that the deadline is noticed.
    const guint timeout = g_timeout_add(
        100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    // Both values are in microseconds of the monotonic clock, so a change of the system time
    // cannot shorten or stretch the wait.
    const gint64 deadline = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    while (!done && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, TRUE);
    // The callback keeps asking to continue, so the source would fire for ever if it were not
    // removed.
    g_source_remove(timeout);
  }

  bool loadStartPage() {
    // Lives on the stack while the signal handlers hold its address, which is why both are
    // disconnected before the return.
    struct State {
      bool done = false;
      bool failed = false;
    } state;
    const gulong finished = g_signal_connect(view_.get(), "load-changed",
                                             G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                                               // WebKit reports a finished load after a failed one
                                               // too, so this ends the wait in both cases and
                                               // failure needs its own flag.
                                               if (event == WEBKIT_LOAD_FINISHED)
                                                 static_cast<State*>(data)->done = true;
                                             }),
                                             &state);
    const gulong failed =
        g_signal_connect(view_.get(), "load-failed",
                         G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data) -> gboolean {
                           static_cast<State*>(data)->failed = true;
                           // FALSE lets WebKit go on with its own handling of the error.
                           return FALSE;
                         }),
                         &state);
    webkit_web_view_load_uri(view_.get(), "app://localhost/index.html");
    runUntil(state.done);
    g_signal_handler_disconnect(view_.get(), finished);
    g_signal_handler_disconnect(view_.get(), failed);
    // On a timeout done is still false, so that counts as a failed load.
    return state.done && !state.failed;
  }

  // Runs an async function body in the page and returns its result as JSON.
  nlohmann::json callInPage(const std::string& body) {
    struct State {
      bool done = false;
      std::string json;
      std::string error;
    } state;
    webkit_web_view_call_async_javascript_function(
        view_.get(), body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto& out = *static_cast<State*>(data);
          GError* rawError = nullptr;
          // The finish call hands over a reference, or returns null and sets rawError.
          const auto value = GObjectPtr<JSCValue>::adopt(
              webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &rawError));
          // Takes ownership of the error, so it is freed on either branch; it may be null.
          const platform::GErrorPtr error(rawError);
          if (value) {
            const platform::GMallocPtr<char> json(jsc_value_to_json(value.get(), 0));
            // A result with no JSON form gives a null string; "null" is stored instead so that the
            // parse below gets valid text.
            out.json = json ? json.get() : "null";
          } else {
            out.error = error ? error->message : "no result";
          }
          // Set on both branches, so a script error ends the wait at once and is reported below.
          out.done = true;
        },
        &state);
    runUntil(state.done);
    // EXPECT is used because ASSERT cannot return from a function with a result. After a failure
    // the caller gets a null JSON value, which does not match what it expects.
    EXPECT_TRUE(state.done);
    EXPECT_EQ("", state.error);
    return state.json.empty() ? nlohmann::json() : nlohmann::json::parse(state.json);
  }

  GObjectPtr<WebKitWebContext> context_;
  GObjectPtr<WebKitWebView> view_;
};

TEST_F(ContentSchemeTest, PageLoadsAndIsASecureContext) {
  ASSERT_TRUE(loadStartPage());
  const auto page = callInPage("return [location.href, window.isSecureContext, document.contentType];");
  EXPECT_EQ((nlohmann::json{"app://localhost/index.html", true, "text/html"}), page);
}

TEST_F(ContentSchemeTest, FetchSeesStatusBothHeadersAndTheFile) {
  ASSERT_TRUE(loadStartPage());
  // Listing the header names catches any extra header the page can see, not just a missing one.
  // The third URL does not exist and is expected to have the start page's type and length.
  const auto answers = callInPage(R"(
    const answers = [];
    for (const [url, method] of [['app://localhost/js/app.js?v=2#top', 'GET'],
                                 ['app://localhost/css/styles.css', 'POST'],
                                 ['app://localhost/nothing/here.css', 'GET'],
                                 ['app://localhost/img/icons/icon.png', 'GET']]) {
      const response = await fetch(url, {method});
      const body = new Uint8Array(await response.arrayBuffer());
      answers.push([response.status, response.headers.get('content-type'),
                    response.headers.get('access-control-allow-origin'),
                    [...response.headers.keys()].sort(), body.length]);
    }
    return answers;
  )");
  // In alphabetical order, to match the sort() in the script.
  const nlohmann::json both = {"access-control-allow-origin", "content-type"};
  const auto size = [](const char* key) {
    // A key that is not in the store counts as 0 bytes.
    return static_cast<int>(packagedStore().lookup(key).value_or(std::vector<std::uint8_t>{}).size());
  };
  EXPECT_EQ((nlohmann::json{
                {200, "text/javascript", "app://localhost", both, size("/js/app.js")},
                {200, "text/css", "app://localhost", both, size("/css/styles.css")},
                {200, "text/html", "app://localhost", both, size("/index.html")},
                {200, "image/png", "app://localhost", both, size("/img/icons/icon.png")},
            }),
            answers);
}

}  // namespace
}  // namespace zevrin::content
