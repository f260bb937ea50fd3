// What the start pays to learn whether bubblewrap can make the web process's
// sandbox: one run of the engine's bubblewrap with the namespaces the engine
// asks for (platform/bubblewrap_check.cc), against starting /bin/true alone,
// the floor of any check that runs a program.
//
// bubblewrap_check_bench prints both as wall time (the start waits for the
// check). Extra arguments go to Google Benchmark (e.g. --benchmark_min_time=2).

#include <benchmark/benchmark.h>
#include <gio/gio.h>

#include "platform/bubblewrap_check.h"
#include "platform/gobject_ptr.h"

namespace {

void BubblewrapCheck(benchmark::State& state) {
  for (auto _ : state) {
    if (platform::bubblewrapCannotRun("/usr/bin/bwrap")) {
      state.SkipWithError("bubblewrap cannot make its namespaces here");
      break;
    }
  }
}

void StartTrueAlone(benchmark::State& state) {
  const char* argv[] = {"/bin/true", nullptr};
  for (auto _ : state) {
    auto process =
        platform::GObjectPtr<GSubprocess>::adopt(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_STDOUT_SILENCE, nullptr));
    if (!process || !g_subprocess_wait_check(process.get(), nullptr, nullptr)) {
      state.SkipWithError("/bin/true did not run");
      break;
    }
  }
}

BENCHMARK(BubblewrapCheck)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StartTrueAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
