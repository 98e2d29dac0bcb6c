#pragma once

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// Medians measured side by side in one run, so that a ratio to a baseline
// holds whatever else the machine is doing.
namespace benchsupport {

// The times of `runs` calls, in microseconds, shortest first.
template <typename F> std::vector<double> sortedMicros(F f, int runs)
{
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(f());
        times.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times;
}

template <typename F> double medianMicros(F f, int runs = 101)
{
    return sortedMicros(f, runs)[runs / 2];
}

// Runs the registered benchmarks; false when the arguments were not understood.
inline bool runRegistered(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return false;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return true;
}

// The CPU time the process has used, user and system, in milliseconds.
inline double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The number after `key` (say "VmRSS:") in a /proc file; -1 when not there.
inline long long procNumber(const char* path, const char* key)
{
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);)
        if (line.rfind(key, 0) == 0)
            return std::atoll(line.c_str() + std::strlen(key));
    return -1;
}

// Bytes handed to write() so far (the database's WAL among them).
inline long long writtenBytes()
{
    return procNumber("/proc/self/io", "wchar:");
}

// Bytes the process has sent towards the disk so far: the file pages it made
// dirty (a page written again before it reached the disk counts once), what
// wears an SSD and waits on a slow disk. Zero on a file system in memory.
inline long long diskWrittenBytes()
{
    return procNumber("/proc/self/io", "write_bytes:");
}

// The resident set of the process, in MiB.
inline double residentMiB()
{
    return double(procNumber("/proc/self/status", "VmRSS:")) / 1024.0;
}

inline double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline void printRatio(const char* what, double ours, double baseline)
{
    std::printf("%-32s median %10.1f us, baseline %10.1f us, ratio %.2f\n", what, ours, baseline,
                ours / baseline);
}

// The spread of `ours` (sorted), its median's ratio to the baseline's
// median, and that median.
inline void printSpread(const char* what, const std::vector<double>& ours,
                        const std::vector<double>& baseline)
{
    const double median = ours[ours.size() / 2];
    const double base = baseline[baseline.size() / 2];
    std::printf("%-32s min %10.1f us, median %10.1f us, max %10.1f us, baseline %10.1f us, "
                "ratio %.2f\n",
                what, ours.front(), median, ours.back(), base, median / base);
}

} // namespace benchsupport
