// Tables of short texts and line charts rendered into an RGB raster.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <plplot/plplot.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common.h"
#include "logger.h"
#include "report_probe.h"
#include "stderr_capture.h"

namespace {

struct table_deleter {
  void operator()(report_table* table) const { table_free(table); }
};
struct plot_deleter {
  void operator()(report_plot* plot) const { plot_free(plot); }
};
using table_ptr = std::unique_ptr<report_table, table_deleter>;
using plot_ptr = std::unique_ptr<report_plot, plot_deleter>;

struct pixel_census {
  size_t white = 0;
  size_t black = 0;
  size_t blue = 0;
};

pixel_census count_pixels(const report_plot& plot) {
  pixel_census census;
  for (size_t i = 0; i < size_t(plot.width) * plot.height; ++i) {
    const uint8_t* p = plot.raster + i * 3;
    if (p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF) ++census.white;
    if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++census.black;
    if (p[0] == 0 && p[1] == 0 && p[2] == 0xFF) ++census.blue;
  }
  return census;
}

// The points of y = 100 x^2 on [0, 1].
template <typename T>
plot_ptr parabola(int type, int count) {
  plot_ptr plot(plot_create(unsigned(count), type));
  for (int i = 0; i < count; ++i) {
    const double x = double(i) / (count - 1);
    static_cast<T*>(plot->x)[i] = T(x);
    static_cast<T*>(plot->y)[i] = T(100 * x * x);
  }
  return plot;
}

TEST(Table, SettersFormatIntoTheCellAndReturnTheFullLength) {
  table_ptr table(table_create(5, 30));
  ASSERT_TRUE(table);
  EXPECT_EQ(table->cols, 5);
  EXPECT_EQ(table->rows, 30);
  EXPECT_EQ(table_set_int(table.get(), 1, 1, -66), 3);
  EXPECT_EQ(table_set_double(table.get(), 2, 1, 44.77), 6);
  EXPECT_EQ(table_set(table.get(), 0, 0, "%s", "String"), 6);
  EXPECT_STREQ(table_cell(table.get(), 1, 1), "-66");
  EXPECT_STREQ(table_cell(table.get(), 2, 1), "44.770");
  EXPECT_STREQ(table_cell(table.get(), 0, 0), "String");

  const std::string forty(40, 'q');
  EXPECT_EQ(table_set(table.get(), 3, 2, "%s", forty.c_str()), 40);
  EXPECT_EQ(std::string(table_cell(table.get(), 3, 2)), forty.substr(0, 35));

  EXPECT_EQ(table_set(table.get(), 1, 0, "Int"), 3);
  EXPECT_EQ(table_cell(table.get(), 1, 0), table->cells + 36);
  EXPECT_STREQ(table->cells + 36, "Int");
  EXPECT_EQ(table_cell(table.get(), 0, 1), table->cells + 5 * 36);
}

std::string repeated(const std::string& text, size_t times) {
  std::string result;
  while (times-- > 0) result += text;
  return result;
}

TEST(Table, LongCellsAreCutBetweenCharactersNeverInsideOne) {
  struct cut_case {
    std::string text;
    std::string kept;
  };
  const std::string q33(33, 'q');
  const cut_case cases[] = {
      {repeated("Ж", 18), repeated("Ж", 17)},                      // 36 bytes: the 18th letter goes whole
      {"a" + repeated("Ж", 17), "a" + repeated("Ж", 17)},          // exactly 35 bytes: nothing cut
      {"a" + repeated("Ж", 17) + "b", "a" + repeated("Ж", 17)},    // cut falls between characters
      {q33 + "№", q33},                                            // two of the sign's three bytes fit
      {q33 + "q№", q33 + "q"},                                     // one of three fits
      {q33.substr(1) + "№x", q33.substr(1) + "№"},                 // the sign fits exactly
      {q33.substr(1) + "\xF0\x9F\x98\x80", q33.substr(1)},         // a four-byte character
  };
  table_ptr table(table_create(1, 1));
  for (const cut_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(table_set(table.get(), 0, 0, "%s", c.text.c_str()), int(c.text.size()));
    EXPECT_EQ(std::string(table_cell(table.get(), 0, 0)), c.kept);
  }
}

TEST(Table, TextWidthCountsCharactersNotBytes) {
  const std::pair<const char*, size_t> cases[] = {
      {"", 0}, {"Pending", 7}, {"Размер кадра", 12}, {"№870", 4}, {"\xF0\x9F\x98\x80x", 2}};
  for (const auto& [text, width] : cases) EXPECT_EQ(text_width(text), width) << text;
}

TEST(Table, NewTableIsEmptyAndCountsAreEightBit) {
  table_ptr table(table_create(5, 30));
  for (unsigned row = 0; row < 30; ++row)
    for (unsigned col = 0; col < 5; ++col) EXPECT_STREQ(table_cell(table.get(), col, row), "");
  table_ptr wide(table_create(300, 2));
  ASSERT_TRUE(wide);
  EXPECT_EQ(wide->cols, 44);
  table_ptr empty(table_create(0, 0));
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->rows, 0);
  table_free(nullptr);
}

TEST(Plot, BadTypeIsRefused) {
  fixture::log_capture log;
  for (int type : {3, -1}) {
    EXPECT_EQ(plot_create(10, type), nullptr) << type;
  }
  EXPECT_TRUE(log.contains("ERROR common.cpp: Plot type failed"));
}

TEST(Plot, NewPlotHasZeroPointsAndWhiteRaster) {
  for (int type : {plot_double, plot_int32, plot_float}) {
    plot_ptr plot(plot_create(70000, type));
    ASSERT_TRUE(plot) << type;
    EXPECT_EQ(plot->count, 4464);
    EXPECT_EQ(plot->width, 1024);
    EXPECT_EQ(plot->height, 768);
    const size_t element = type == plot_double ? 8 : 4;
    const std::string zeros(plot->count * element, '\0');
    EXPECT_EQ(std::memcmp(plot->x, zeros.data(), zeros.size()), 0);
    EXPECT_EQ(std::memcmp(plot->y, zeros.data(), zeros.size()), 0);
    EXPECT_EQ(count_pixels(*plot).white, size_t(1024 * 768));
    EXPECT_EQ(plot->raster[plot_raster_size - 1], 0xFF);
  }
  plot_free(nullptr);
}

TEST(Plot, RenderDrawsBlackAxesAndBlueCurveOnWhite) {
  fixture::support_scope support;
  plot_ptr plot = parabola<double>(plot_double, 200);
  plot_render(plot.get());
  const pixel_census census = count_pixels(*plot);
  EXPECT_GT(census.black, 1000u);
  EXPECT_GT(census.blue, 500u);
  EXPECT_GT(census.white, size_t(1024 * 768) * 9 / 10);
  // The corners lie outside the axes' box: nothing is drawn there.
  for (size_t corner : {size_t(0), size_t(1023), size_t(767) * 1024, size_t(768) * 1024 - 1})
    EXPECT_EQ(plot->raster[corner * 3] & plot->raster[corner * 3 + 1] & plot->raster[corner * 3 + 2], 0xFF);
}

TEST(Plot, FourByteTypesDrawTheSameCurveAsDoubles) {
  fixture::support_scope support;
  plot_ptr doubles = parabola<double>(plot_double, 64);
  plot_ptr floats = parabola<float>(plot_float, 64);
  plot_render(doubles.get());
  plot_render(floats.get());
  EXPECT_GT(count_pixels(*floats).blue, 500u);
  EXPECT_EQ(std::memcmp(doubles->raster, floats->raster, plot_raster_size), 0);

  // Whole numbers: a diagonal from (0, 0) to (1, 100).
  plot_ptr integers(plot_create(2, plot_int32));
  plot_ptr reference(plot_create(2, plot_double));
  static_cast<int32_t*>(integers->x)[1] = 1;
  static_cast<int32_t*>(integers->y)[1] = 100;
  static_cast<double*>(reference->x)[1] = 1;
  static_cast<double*>(reference->y)[1] = 100;
  plot_render(integers.get());
  plot_render(reference.get());
  EXPECT_GT(count_pixels(*integers).blue, 500u);
  EXPECT_EQ(std::memcmp(integers->raster, reference->raster, plot_raster_size), 0);
}

// Standard output and error both into `path`.
void print_into(const std::string& path) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, STDOUT_FILENO);
  dup2(file, STDERR_FILENO);
  close(file);
}

// What a child printed into dir/printed (see print_into); empty when it printed nothing.
std::string printed_into(const fixture::temp_dir& dir) {
  return std::filesystem::exists(dir.file("printed")) ? fixture::read_text(dir.file("printed")) : "";
}

constexpr int no_private_mount = 77;  // a child's exit status

// A user's PLplot variables, set to values that would change or stop the
// chart, and what the test puts in place for them inside `foreign`.
struct plplot_environment {
  const char* name;
  std::vector<std::pair<const char*, std::string>> variables;  // value: foreign + this suffix
  bool (*prepare)(const std::string& foreign);                 // in the child; false: cannot
};

bool broken_palettes(const std::string& foreign) {
  std::filesystem::create_directory(foreign + "/lib");
  for (const std::string& where : {foreign, foreign + "/lib"})
    for (const char* name : {"cmap0_default.pal", "cmap1_default.pal", "plxtnd5.fnt"})
      fixture::write_file(where + "/" + name, {'b', 'a', 'd', '\n', '7'});
  return true;
}

bool nothing(const std::string&) { return true; }

bool full_disk(const std::string& foreign) {
  const std::string full = foreign + "/full";
  std::filesystem::create_directory(full);
  if (!fixture::mount_private_tmpfs(full, "size=4k")) return false;
  const int filler = open((full + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
  const std::vector<char> block(4096);
  while (write(filler, block.data(), block.size()) > 0) {
  }
  close(filler);
  return true;
}

const plplot_environment plplot_environments[] = {
    // PLplot would read these palettes and this font instead of the run's own.
    {"BrokenPalettesAndFont", {{"PLPLOT_LIB", ""}, {"PLPLOT_HOME", ""}}, broken_palettes},
    // No driver at all: PLplot ends the process.
    {"EmptyDriverDirectory", {{"PLPLOT_DRV_DIR", ""}}, nothing},
    // A directory that cannot be opened: PLplot asks for a device on standard input.
    {"MissingDriverDirectory", {{"PLPLOT_DRV_DIR", "/missing"}}, nothing},
    // PLplot's scratch list of drivers comes back empty, and it ends the process.
    {"TemporaryDirectoryOnAFullDisk", {{"TMPDIR", "/full"}}, full_disk},
};

void PrintTo(const plplot_environment& environment, std::ostream* out) { *out << environment.name; }

class PlotEnvironment : public testing::TestWithParam<plplot_environment> {};

// The conversion in a child, standard input waiting for ever: it finishes
// with the report of a plain run, prints nothing, and the variables are the
// user's again after the run.
TEST_P(PlotEnvironment, ConversionIgnoresTheUsersPlplotVariables) {
  const plplot_environment& environment = GetParam();
  fixture::temp_dir dir;
  fixture::temp_dir foreign;
  fixture::temp_dir support;
  fixture::conversion request;
  request.source = fixture::valid_file(dir);
  request.pdf = dir.file("plain.pdf");
  request.txt = dir.file("plain.txt");
  // In a child too, so that the run below is PLplot's first in its process, as in the program.
  ASSERT_EQ(fixture::run_in_child([&] { return fixture::run_conversion(request).status == 0 ? 0 : 1; }), 0);

  request.pdf = dir.file("foreign.pdf");
  request.txt = dir.file("foreign.txt");
  request.support_dir = support.path();
  std::string expected;
  for (const auto& [name, suffix] : environment.variables)
    expected += std::string(name) + "=" + foreign.path() + suffix + "\n";
  const int status = fixture::run_in_child(
      [&] {
        if (!environment.prepare(foreign.path())) return no_private_mount;
        for (const auto& [name, suffix] : environment.variables) setenv(name, (foreign.path() + suffix).c_str(), 1);
        if (!fixture::waiting_standard_input()) return 2;
        print_into(dir.file("printed"));
        const int run = fixture::run_conversion(request).status;
        std::fflush(nullptr);
        std::string after;
        for (const auto& [name, suffix] : environment.variables)
          after += std::string(name) + "=" + (std::getenv(name) ? std::getenv(name) : "(unset)") + "\n";
        fixture::write_file(dir.file("after"), fixture::bytes(after.begin(), after.end()));
        return run == 0 ? 0 : 1;
      },
      30);
  if (status == no_private_mount) GTEST_SKIP() << "no private mount namespace for a full disk";
  const std::string printed = printed_into(dir);
  ASSERT_EQ(status, 0) << "1: the run failed or PLplot ended the process; -1: it hung and was killed\n" << printed;
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(fixture::read_file(dir.file("foreign.pdf")) == fixture::read_file(dir.file("plain.pdf")));
  EXPECT_EQ(fixture::read_text(dir.file("foreign.txt")), fixture::read_text(dir.file("plain.txt")));
  EXPECT_EQ(fixture::read_text(dir.file("after")), expected);
}

INSTANTIATE_TEST_SUITE_P(Variables, PlotEnvironment, testing::ValuesIn(plplot_environments),
                         [](const testing::TestParamInfo<plplot_environment>& info) { return info.param.name; });

// ---- Charts that PLplot cannot draw ----

// Calls that a row makes fail the way they fail when memory is short.
bool setenv_fails = false;
bool fdopen_fails = false;

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int setenv(const char* name, const char* value, int overwrite) {
  static const auto next = next_definition<int (*)(const char*, const char*, int)>("setenv");
  if (!setenv_fails) return next(name, value, overwrite);
  errno = ENOMEM;
  return -1;
}

extern "C" FILE* fdopen(int descriptor, const char* mode) {
  static const auto next = next_definition<FILE* (*)(int, const char*)>("fdopen");
  if (!fdopen_fails) return next(descriptor, mode);
  errno = ENOMEM;
  return nullptr;
}

namespace {

// The directories a row works in: the run's support directory, and one for a
// copy of PLplot's drivers.
struct plot_scene {
  std::string support;
  std::string drivers;
};

// What the chart after the failing one does in the same process.
enum class next_chart { draws, fails_alike, fails_unlisted };

// A way in which PLplot cannot draw the chart. `prepare` runs once in the
// child (false: the system allows it not), `fail` at each run's first item,
// once the support files are there, and `restore` after each run.
struct plot_failure {
  const char* name;
  std::string message;  // logged before "Can't draw plot"; empty: the chart is drawn all the same
  bool drawn_before;    // a chart was drawn earlier in the process, as in the window
  next_chart again;
  bool (*prepare)(const plot_scene& scene);
  void (*fail)(const plot_scene& scene);
  void (*restore)(const plot_scene& scene);
  const char* printed = "";  // what PLplot prints itself past its handlers, over all the child's runs
};

bool own_mounts(const plot_scene&) { return fixture::private_mount_namespace(); }
void hide(const char* directory) { mount("tmpfs", directory, "tmpfs", 0, nullptr); }
void show(const char* directory) { umount2(directory, MNT_DETACH); }
void hide_driver_directory(const plot_scene&) { hide(fixture::plplot_driver_dir); }
void show_driver_directory(const plot_scene&) { show(fixture::plplot_driver_dir); }
// Above the driver directory: PLplot's directory itself is then missing.
const std::string driver_parent = std::filesystem::path(fixture::plplot_driver_dir).parent_path().string();
void hide_driver_parent(const plot_scene&) { hide(driver_parent.c_str()); }
void show_driver_parent(const plot_scene&) { show(driver_parent.c_str()); }
void nothing_to_do(const plot_scene&) {}

bool support_on_small_disk(const plot_scene& scene) { return fixture::mount_private_tmpfs(scene.support, "size=2m"); }
void fill_disk(const plot_scene& scene) {
  const int filler = open((scene.support + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const std::vector<char> block(4096);
  while (write(filler, block.data(), block.size()) > 0) {
  }
  close(filler);
}
void empty_disk(const plot_scene& scene) { unlink((scene.support + "/filler").c_str()); }

bool any_descriptors(const plot_scene&) { return true; }
rlimit descriptors_before;
void take_descriptors(const plot_scene&) {
  getrlimit(RLIMIT_NOFILE, &descriptors_before);
  fixture::limit_free_descriptors(2);
}
void give_descriptors(const plot_scene&) { setrlimit(RLIMIT_NOFILE, &descriptors_before); }

// PLplot fails while the chart's stream ends: its end-of-page handler asks for
// a colour that does not exist, and PLplot aborts that operation.
void failing_end_of_page(PLPointer, int*) { plcol0(99); }
void fail_end_of_page(const plot_scene&) { plseopH(failing_end_of_page, nullptr); }

void fail_setenv(const plot_scene&) { setenv_fails = true; }
void pass_setenv(const plot_scene&) { setenv_fails = false; }
void fail_fdopen(const plot_scene&) { fdopen_fails = true; }
void pass_fdopen(const plot_scene&) { fdopen_fails = false; }

// A copy of PLplot's drivers, changed by `change`, in place of its driver
// directory for the whole child. The copy lies on a tmpfs, which lists the
// newest entry first: what `change` makes before the copy is listed last.
bool drivers_copied(const plot_scene& scene, void (*before_copy)(const std::string& copy),
                    void (*after_copy)(const std::string& copy)) {
  if (!fixture::mount_private_tmpfs(scene.drivers)) return false;
  before_copy(scene.drivers);
  for (const auto& entry : std::filesystem::directory_iterator(fixture::plplot_driver_dir))
    std::filesystem::copy_file(entry.path(), scene.drivers / entry.path().filename());
  after_copy(scene.drivers);
  return mount(scene.drivers.c_str(), fixture::plplot_driver_dir, nullptr, MS_BIND, nullptr) == 0;
}
void unchanged(const std::string&) {}
void without_mem_so(const std::string& copy) { std::filesystem::remove(copy + "/mem.so"); }
void with_truncated_mem_so(const std::string& copy) { std::filesystem::resize_file(copy + "/mem.so", 100); }
void with_null_so_as_mem_so(const std::string& copy) {
  std::filesystem::copy_file(copy + "/null.so", copy + "/mem.so", std::filesystem::copy_options::overwrite_existing);
}
// PLplot's loader reads a libtool description before the library itself.
void with_broken_mem_la(const std::string& copy) { fixture::write_file(copy + "/mem.la", {'b', 'a', 'd', '\n'}); }
void without_mem(const std::string& copy) {
  std::filesystem::remove(copy + "/mem.so");
  std::filesystem::remove(copy + "/mem.driver_info");
}
void with_dangling_driver_info(const std::string& copy) {
  std::filesystem::create_symlink(copy + "/missing", copy + "/zz.driver_info");
}

bool mem_so_missing(const plot_scene& scene) { return drivers_copied(scene, unchanged, without_mem_so); }
bool mem_so_truncated(const plot_scene& scene) { return drivers_copied(scene, unchanged, with_truncated_mem_so); }
bool mem_so_another_driver(const plot_scene& scene) { return drivers_copied(scene, unchanged, with_null_so_as_mem_so); }
bool mem_la_broken(const plot_scene& scene) { return drivers_copied(scene, unchanged, with_broken_mem_la); }
bool mem_missing(const plot_scene& scene) { return drivers_copied(scene, unchanged, without_mem); }
bool driver_info_dangling(const plot_scene& scene) {
  return drivers_copied(scene, with_dangling_driver_info, unchanged);
}

// PLplot's devices but mem: one a line in the driver information files.
int devices_but_mem() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(fixture::plplot_driver_dir))
    if (entry.path().extension() == ".driver_info" && entry.path().stem() != "mem") {
      const std::string text = fixture::read_text(entry.path());
      count += int(std::count(text.begin(), text.end(), '\n'));
    }
  return count;
}

constexpr char plplot_no_drivers[] = "No device drivers found - please check the environment variable PLPLOT_DRV_DIR";
constexpr char unlisted[] = "PLplot could not list its drivers";
constexpr char unloadable[] = "Unable to load driver";

const plot_failure plot_failures[] = {
    {"HiddenDriverDirectory", plplot_no_drivers, false, next_chart::fails_unlisted, own_mounts, hide_driver_directory,
     show_driver_directory},
    // Without an abort handler PLplot would print this one.
    {"MissingDriverDirectory", "plInitDispatchTable: Could not open drivers directory", false,
     next_chart::fails_unlisted, own_mounts, hide_driver_parent, show_driver_parent},
    // The list is kept: the hidden directory is never read again.
    {"HiddenDriverDirectoryAfterADrawnChart", "", true, next_chart::draws, own_mounts, hide_driver_directory,
     show_driver_directory},
    // PLplot keeps its scratch list of drivers in the support directory.
    {"FullSupportDirectory", plplot_no_drivers, false, next_chart::fails_unlisted, support_on_small_disk, fill_disk,
     empty_disk},
    // Its scratch file is made but cannot be read back: PLplot leaves it.
    {"ScratchFileUnopened", "plInitDispatchTable: Could not open temporary file", false, next_chart::fails_unlisted,
     any_descriptors, fail_fdopen, pass_fdopen,
     "\n*** PLPLOT WARNING ***\npl_create_tempfile: Unable to open temporary file - returning\n"},
    {"NoDescriptors", "No file descriptors left for PLplot", false, next_chart::draws, any_descriptors,
     take_descriptors, give_descriptors},
    // The list was built with the first chart; drawing needs fewer.
    {"NoDescriptorsAfterADrawnChart", "", true, next_chart::draws, any_descriptors, take_descriptors,
     give_descriptors},
    // The chart is drawn by then. Jumping back would end the stream again, which fails again
    // where memory is short, for ever: PLplot reports this failure its own way instead.
    {"FailureWhileTheStreamEnds", "", false, next_chart::draws, any_descriptors, fail_end_of_page, nothing_to_do,
     "\n*** PLPLOT ERROR, ABORTING OPERATION ***\nplcol0: Invalid color map entry: 99, aborting operation\n"},
    {"EnvironmentFull", "Init mem failed", false, next_chart::draws, any_descriptors, fail_setenv, pass_setenv},
    {"MemDriverMissing", unloadable, false, next_chart::fails_alike, mem_so_missing, nothing_to_do, nothing_to_do},
    {"MemDriverTruncated", unloadable, false, next_chart::fails_alike, mem_so_truncated, nothing_to_do,
     nothing_to_do},
    {"MemDriverIsAnotherDriver", unloadable, false, next_chart::fails_alike, mem_so_another_driver, nothing_to_do,
     nothing_to_do},
    // The library loads, but not as PLplot looks for it: PLplot fails with the raster in its stream.
    {"MemDriverDescriptionBroken", unloadable, false, next_chart::fails_alike, mem_la_broken, nothing_to_do,
     nothing_to_do, "Unable to load driver: mem.\nUnable to load driver: mem.\n"},
    {"NoMemDriver", "No device mem among " + std::to_string(devices_but_mem()), false, next_chart::fails_alike,
     mem_missing, nothing_to_do, nothing_to_do},
    {"DriverInfoUnreadable", unlisted, false, next_chart::fails_unlisted, driver_info_dangling, nothing_to_do,
     nothing_to_do},
};

void PrintTo(const plot_failure& failure, std::ostream* out) { *out << failure.name; }

// The ERROR lines of a chart that fails with `message`.
std::string undrawn_chart(const std::string& message) {
  return "-1\n"
         "ERROR common.cpp: " + message + "\n"
         "ERROR common.cpp: Can't draw plot\n"
         "ERROR rbf.cpp: Can't parse section report\n";
}

class PlotFailure : public testing::TestWithParam<plot_failure> {};

// In a child, standard input waiting for ever: a TXT report, which shows no
// chart, is made as usual; a PDF fails through the ordinary error path with
// the reason in the log, leaving nothing, with nothing printed but what PLplot
// prints past its handlers; the next chart in the same process draws again,
// fails the same way, or, when PLplot's list of devices was left broken,
// fails at once without PLplot.
TEST_P(PlotFailure, PdfFailsTxtIsMadeAndTheNextChartIsKnown) {
  const plot_failure& failure = GetParam();
  fixture::temp_dir dir;
  fixture::temp_dir support;
  fixture::temp_dir drivers;
  const plot_scene scene{support.path(), drivers.path()};
  fixture::conversion plain;
  plain.source = fixture::valid_file(dir);
  plain.pdf = dir.file("plain.pdf");
  plain.txt = dir.file("plain.txt");
  ASSERT_EQ(fixture::run_in_child([&] { return fixture::run_conversion(plain).status == 0 ? 0 : 1; }), 0);

  const int status = fixture::run_in_child(
      [&] {
        if (!failure.prepare(scene)) return no_private_mount;
        if (!fixture::waiting_standard_input()) return 2;
        print_into(dir.file("printed"));
        fixture::conversion request;
        request.source = plain.source;
        request.support_dir = support.path();
        if (failure.drawn_before) {
          request.pdf = dir.file("before.pdf");
          if (fixture::run_conversion(request).status != 0) return 3;
        }
        request.on_progress = [&](rbf_context*, int calls) {
          if (calls == 1) failure.fail(scene);
        };
        std::string results;
        const auto run = [&](const std::string& pdf, const std::string& txt) {
          request.pdf = pdf.empty() ? "" : dir.file(pdf);
          request.txt = txt.empty() ? "" : dir.file(txt);
          const fixture::conversion_result result = fixture::run_conversion(request);
          failure.restore(scene);
          results += std::to_string(result.status) + "\n";
          for (const std::string& line : result.log)
            if (line.rfind("ERROR ", 0) == 0) results += line + "\n";
          for (const std::string& entry : support.entries()) results += "left " + entry + "\n";
          return result;
        };
        run("", "failing.txt");
        run("failing.pdf", "");
        request.on_progress = nullptr;
        run("again.pdf", "");
        std::fflush(nullptr);
        fixture::write_file(dir.file("results"), fixture::bytes(results.begin(), results.end()));
        return 0;
      },
      60);
  if (status == no_private_mount) GTEST_SKIP() << "no private mount namespace";
  const std::string printed = printed_into(dir);
  ASSERT_EQ(status, 0) << "PLplot ended the process (1), it hung and was killed (-1), or a step failed\n" << printed;
  EXPECT_EQ(printed, failure.printed);
  const bool drawn = failure.message.empty();
  std::string again = "0\n";
  if (failure.again == next_chart::fails_alike) again = undrawn_chart(failure.message);
  if (failure.again == next_chart::fails_unlisted) again = undrawn_chart(unlisted);
  EXPECT_EQ(fixture::read_text(dir.file("results")), "0\n" + (drawn ? "0\n" : undrawn_chart(failure.message)) + again);
  EXPECT_EQ(fixture::read_text(dir.file("failing.txt")), fixture::read_text(plain.txt));
  EXPECT_EQ(std::filesystem::exists(dir.file("failing.pdf")), drawn);
  if (drawn) {
    EXPECT_TRUE(fixture::read_file(dir.file("failing.pdf")) == fixture::read_file(plain.pdf));
  }
  EXPECT_EQ(std::filesystem::exists(dir.file("again.pdf")), failure.again == next_chart::draws);
  if (failure.again == next_chart::draws) {
    EXPECT_TRUE(fixture::read_file(dir.file("again.pdf")) == fixture::read_file(plain.pdf));
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, PlotFailure, testing::ValuesIn(plot_failures),
                         [](const testing::TestParamInfo<plot_failure>& info) { return info.param.name; });

}  // namespace
