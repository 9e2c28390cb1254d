#pragma once

// Benchmark families that live in files of their own, registered by main.
namespace bench {

void RegisterBmpBenchmarks();
void RegisterRoadBenchmarks();
void RegisterPngBenchmarks();
void RegisterFreshBenchmarks();
void RegisterPatternBenchmarks();

}  // namespace bench
