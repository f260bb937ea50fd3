// Serving the largest packaged file against the floor set by Brotli alone,
// and the store's stored and served sizes.
//
// content_responder_bench prints both timings, the ratio serve / bare decode
// (target: at most 1.15), and the store's totals. Extra arguments go to
// Google Benchmark (e.g. --benchmark_min_time=2).

#include <benchmark/benchmark.h>
#include <brotli/decode.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "host/content/packaged_store.h"
#include "host/content/responder.h"
#include "host/content/scheme.h"

namespace {

using namespace zevrin::content;

constexpr const char* kKey = "/css/bootstrap.min.css";

void ServeRequestBootstrap(benchmark::State& state) {
  Request request;
  request.url = std::string(kContentOrigin) + kKey;
  std::size_t served = 0;
  for (auto _ : state) {
    Response response = serveRequest(packagedStore(), request, kContentOrigin);
    benchmark::DoNotOptimize(response.body.data());
    served = response.body.size();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * served));
}

void BareBrotliDecodeBootstrap(benchmark::State& state) {
  const ContentEntry* entry = packagedStore().contentTable().find(kKey);
  std::vector<std::uint8_t> output(entry ? 4 * 1024 * 1024 : 0);
  std::size_t served = 0;
  for (auto _ : state) {
    std::size_t size = output.size();
    if (!entry || BrotliDecoderDecompress(entry->stream.size(), entry->stream.data(), &size, output.data()) !=
                      BROTLI_DECODER_RESULT_SUCCESS) {
      state.SkipWithError("cannot decode the packaged stream");
      break;
    }
    benchmark::DoNotOptimize(output.data());
    benchmark::ClobberMemory();
    served = size;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * served));
}

BENCHMARK(ServeRequestBootstrap)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BareBrotliDecodeBootstrap)->Repetitions(7)->ReportAggregatesOnly(true);

// Keeps each benchmark's median CPU time per iteration for the ratio.
class MedianKeeper : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> medians;
};

void printStoreTotals() {
  std::size_t stored = 0;
  std::size_t served = 0;
  for (const ContentEntry& entry : packagedStore().entries()) {
    stored += entry.stream.size();
    served += packagedStore().lookup(entry.key).value_or(std::vector<std::uint8_t>{}).size();
  }
  std::printf("store: %zu bytes served from %zu bytes stored (%.2f : 1) in %zu entries\n", served, stored,
              static_cast<double>(served) / static_cast<double>(stored), packagedStore().entries().size());
}

}  // namespace

int main(int argc, char** argv) {
  // Interleaving the repetitions of the two benchmarks spreads the load of a
  // shared machine over both, so that the ratio stays fair.
  std::vector<char*> arguments(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  arguments.insert(arguments.begin() + 1, interleave);
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  argc = count;
  argv = arguments.data();
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianKeeper reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto serve = reporter.medians.find("ServeRequestBootstrap");
  const auto bare = reporter.medians.find("BareBrotliDecodeBootstrap");
  if (serve != reporter.medians.end() && bare != reporter.medians.end() && bare->second > 0) {
    std::printf("serveRequest %s / bare Brotli decode: %.3fx (median CPU time; target <= 1.15x)\n", kKey,
                serve->second / bare->second);
  }
  printStoreTotals();
  return 0;
}
