// What the start pays to learn whether bubblewrap can make the web process's
// sandbox: one run of the engine's bubblewrap with the namespaces the engine
// asks for (platform/bubblewrap_check.cc), against starting /bin/true alone,
// the floor of any check that runs a program.
//
// bubblewrap_check_bench prints both as wall time (the start waits for the
// check), and as the processor time the started processes used
// (children_cpu_ms, from getrusage), which depends less on what else the
// machine runs. Extra arguments go to Google Benchmark (e.g.
// --benchmark_min_time=2).

#include <benchmark/benchmark.h>
#include <gio/gio.h>
#include <sys/resource.h>

#include "platform/bubblewrap_check.h"
#include "platform/gobject_ptr.h"

namespace {

double childrenCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// The processor time the processes started during `state`'s loop used, per iteration.
class ChildrenCpu {
 public:
  explicit ChildrenCpu(benchmark::State& state) : state_(state), start_(childrenCpuMs()) {}
  ~ChildrenCpu() {
    if (state_.iterations() > 0)
      state_.counters["children_cpu_ms"] = (childrenCpuMs() - start_) / static_cast<double>(state_.iterations());
  }

 private:
  benchmark::State& state_;
  double start_;
};

void BubblewrapCheck(benchmark::State& state) {
  ChildrenCpu cpu(state);
  for (auto _ : state) {
    if (platform::bubblewrapCannotRun("/usr/bin/bwrap")) {
      state.SkipWithError("bubblewrap cannot make its namespaces here");
      break;
    }
  }
}

void StartTrueAlone(benchmark::State& state) {
  const char* argv[] = {"/bin/true", nullptr};
  ChildrenCpu cpu(state);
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
