// The benchmarks' entry point: every bench/*.cpp adds BENCHMARK functions to this binary.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
