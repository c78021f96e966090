// What one conversion costs, in-process: whole reports and their stages.
// Run by hand (see the README): configure build-bench/ with -DQUORIX_BENCH=ON,
// build it, then run build-bench/bench/bench_conversion.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common.h"
#include "engine.h"
#include "engine_runner.h"
#include "examples.h"
#include "order870_builder.h"
#include "pdf_writer.h"
#include "rbf_builder.h"
#include "report_probe.h"
#include "to_pdf.h"

namespace {

// One temporary directory serves every benchmark. It is made on the first call and kept until the
// process ends, and each output and source file lands in it.
fixture::temp_dir& bench_dir() {
  static fixture::temp_dir dir;
  return dir;
}

// Each call creates and destroys a whole engine context, so every timed iteration pays for setup
// as well as conversion. A failed run is reported on stderr, but the benchmark still counts its
// time.
void convert(const std::string& source, bool pdf, bool txt) {
  const std::string& dir = bench_dir().path();
  rbf_context* context = engine_create(dir.c_str());
  engine_set_source(context, source.c_str());
  if (pdf) engine_set_pdf_output(context, (dir + "/report.pdf").c_str());
  if (txt) engine_set_txt_output(context, (dir + "/report.txt").c_str());
  if (engine_run(context) != 0) std::fprintf(stderr, "conversion of %s failed\n", source.c_str());
  engine_destroy(context);
}

// Returns the path inside the benchmark directory, so the sources can be passed to convert by
// name.
std::string write_source(const std::string& name, const fixture::bytes& content) {
  const std::string path = bench_dir().file(name);
  fixture::write_file(path, content);
  return path;
}

// The static is set up on its first call, which happens inside the first timed iteration. That
// iteration therefore also pays for building and writing the file.
const std::string& selftest_file() {
  static const std::string path = write_source("selftest.rbf", fixture::rbf_file{}.build());
  return path;
}

// A service test run of the full ten services, some of them VLAN tagged.
const std::string& service_file() {
  static const std::string path = [] {
    fixture::order870_section s;
    s.service_count = 10;
    // Each service gets a distinct last source address byte (10 + k) and k % 3 VLAN tags. Service
    // 5, for example, gets 15 and two tags, 100 and 101.
    for (size_t k = 0; k < s.settings.size(); ++k) {
      s.settings[k].src_ip[3] = uint8_t(10 + k);
      s.settings[k].vlan_count = uint8_t(k % 3);
      for (size_t j = 0; j < s.settings[k].vlan_count; ++j) s.settings[k].vlan_tags[j] = {uint16_t(100 + j), 3};
    }
    return write_source("service-test.rbf", fixture::order870_file(s).build());
  }();
  return path;
}

void BM_SelftestTxt(benchmark::State& state) {
  for (auto _ : state) convert(selftest_file(), false, true);
}
void BM_SelftestPdf(benchmark::State& state) {
  for (auto _ : state) convert(selftest_file(), true, false);
}

void BM_ServiceTestTxt(benchmark::State& state) {
  for (auto _ : state) convert(service_file(), false, true);
}
void BM_ServiceTestPdf(benchmark::State& state) {
  for (auto _ : state) convert(service_file(), true, false);
}

// Times only the writing and removing of the support files in the benchmark directory.
void BM_SupportFilesWrittenAndRemoved(benchmark::State& state) {
  for (auto _ : state) {
    fixture::write_support_files(bench_dir().path());
    fixture::remove_support_files(bench_dir().path());
  }
}

void BM_ChartRendered(benchmark::State& state) {
  // The chart reads its support files from the current directory, so both the directory change and
  // the support files are set up once, outside the timed loop.
  std::filesystem::current_path(bench_dir().path());
  fixture::write_support_files(bench_dir().path());
  for (auto _ : state) {
    report_plot* plot = plot_create(10, plot_double);
    double* x = static_cast<double*>(plot->x);
    double* y = static_cast<double*>(plot->y);
    // Ten points spread x evenly over 0 to 1 in steps of 1/9, with y = 100 x². The last point is
    // (1, 100), so the points span x 0 to 1 and y 0 to 100.
    for (int i = 0; i < 10; ++i) {
      x[i] = i / 9.0;
      y[i] = 100 * x[i] * x[i];
    }
    plot_render(plot);
    plot_free(plot);
  }
  fixture::remove_support_files(bench_dir().path());
}

// Times creating, saving and freeing a PDF with no pages added, with the same working directory
// and support files as the chart benchmark.
void BM_EmptyPdfCreatedAndSaved(benchmark::State& state) {
  std::filesystem::current_path(bench_dir().path());
  fixture::write_support_files(bench_dir().path());
  const std::string path = bench_dir().file("empty.pdf");
  for (auto _ : state) {
    pdf_writer writer{};
    pdf_create(&writer);
    pdf_save(&writer, path.c_str());
    pdf_free(&writer);
  }
  fixture::remove_support_files(bench_dir().path());
}

BENCHMARK(BM_SelftestTxt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelftestPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceTestTxt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServiceTestPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SupportFilesWrittenAndRemoved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRendered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmptyPdfCreatedAndSaved)->Unit(benchmark::kMillisecond);

}  // namespace

// Peak resident memory is read once after all benchmarks have run, so it covers the largest of
// them. On Linux, ru_maxrss is in kilobytes.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak resident memory: %ld KiB\n", usage.ru_maxrss);
  return 0;
}
