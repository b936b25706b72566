// Runs of the real program for the end-to-end tests: a program started with its arguments and
// further environment variables, its exit code, its error output kept in a file (the sanitizer
// builds report there), and the PNG screenshots it writes, with the checks on them: colours after
// the screen's 5:6:5 reduction, differences in a region, and the comparison with a reviewed
// reference image.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/tests/support/BesideTestProgram.h"

// A colour as the device's 16-bit screen holds it: 5 bits of red, 6 of green, 5 of blue.
struct Colour565 {
  int red = 0;
  int green = 0;
  int blue = 0;
  static Colour565 Reduce(int r, int g, int b) { return {r >> 3, g >> 2, b >> 3}; }
  bool operator==(const Colour565&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Colour565& c) {
  return os << "565(" << c.red << "," << c.green << "," << c.blue << ")";
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  bool Read(const std::filesystem::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) != 0;
  }
  // Pixels of the rectangle (x, y, width, height) that differ from the other picture's.
  int Differences(const Picture& other, int x, int y, int w, int h) const {
    if (other.width != width || other.height != height) return -1;
    int count = 0;
    for (int row = y; row < y + h && row < height; ++row) {
      for (int column = x; column < x + w && column < width; ++column) {
        const std::size_t at = (static_cast<std::size_t>(row) * width + column) * 3;
        if (rgb[at] != other.rgb[at] || rgb[at + 1] != other.rgb[at + 1] || rgb[at + 2] != other.rgb[at + 2]) ++count;
      }
    }
    return count;
  }
  // The colour of a pixel after 5:6:5 reduction; all -1 outside the picture.
  Colour565 ColourAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return Colour565::Reduce(rgb[at], rgb[at + 1], rgb[at + 2]);
  }
  // Pixels of the rectangle (clipped to the picture) that have the colour after 5:6:5 reduction.
  int CountColour(const Colour565& colour, int x, int y, int w, int h) const {
    int count = 0;
    for (int row = std::max(y, 0); row < y + h && row < height; ++row) {
      for (int column = std::max(x, 0); column < x + w && column < width; ++column) {
        if (ColourAt(column, row) == colour) ++count;
      }
    }
    return count;
  }
  // Writes the picture as an RGB PNG, whole or not at all.
  bool Write(const std::filesystem::path& path) const {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
    std::vector<std::uint8_t> bytes(size);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgb.data(), 0, nullptr)) return false;
    return WriteFileWhole(path, bytes.data(), size);
  }
};

// How far a shot may stray from its reference: a pixel differs when a channel is off by more than
// `channel` (0 to 255), and the shot is accepted while at most `maxShare` (0 to 1) of its pixels
// differ.
struct ShotTolerance {
  int channel = 0;
  double maxShare = 0.0;
};

struct ShotComparison {
  bool sameSize = false;
  int differing = 0;
  int total = 0;
  int firstX = -1;  // the first differing pixel in reading order
  int firstY = -1;
  bool Accepts(const ShotTolerance& tolerance) const {
    return sameSize && differing <= tolerance.maxShare * static_cast<double>(total);
  }
};
inline std::ostream& operator<<(std::ostream& os, const ShotComparison& c) {
  if (!c.sameSize) return os << "the sizes differ";
  return os << c.differing << " of " << c.total << " pixels differ, the first at " << c.firstX << "," << c.firstY;
}

inline bool PixelDiffers(const Picture& a, const Picture& b, std::size_t pixel, int channelTolerance) {
  for (std::size_t k = pixel * 3; k < pixel * 3 + 3; ++k) {
    if (std::abs(static_cast<int>(a.rgb[k]) - static_cast<int>(b.rgb[k])) > channelTolerance) return true;
  }
  return false;
}

inline ShotComparison CompareShots(const Picture& actual, const Picture& reference, int channelTolerance) {
  ShotComparison result;
  result.sameSize = actual.width == reference.width && actual.height == reference.height &&
                    actual.rgb.size() == reference.rgb.size() && actual.width > 0 && actual.height > 0;
  if (!result.sameSize) return result;
  result.total = actual.width * actual.height;
  for (int pixel = 0; pixel < result.total; ++pixel) {
    if (!PixelDiffers(actual, reference, static_cast<std::size_t>(pixel), channelTolerance)) continue;
    if (result.differing++ == 0) {
      result.firstX = pixel % actual.width;
      result.firstY = pixel / actual.width;
    }
  }
  return result;
}

// The actual shot dimmed, its differing pixels in full red: where to look.
inline Picture DifferenceImage(const Picture& actual, const Picture& reference, int channelTolerance) {
  Picture difference = actual;
  for (std::size_t pixel = 0; pixel * 3 < difference.rgb.size(); ++pixel) {
    std::uint8_t* p = &difference.rgb[pixel * 3];
    if (PixelDiffers(actual, reference, pixel, channelTolerance)) {
      p[0] = 255;
      p[1] = 0;
      p[2] = 0;
    } else {
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(p[k] / 4 + 96);
    }
  }
  return difference;
}

// Compares the shot with the reference image. Empty when the tolerance accepts it; otherwise what
// differs, and the shot and a difference image are kept beside the test program as
// NAME.actual.png and NAME.difference.png. A reference that cannot be read fails.
inline std::string CheckShot(const std::filesystem::path& shot, const std::filesystem::path& reference,
                             const ShotTolerance& tolerance, const std::string& name) {
  Picture actual, expected;
  if (!actual.Read(shot)) return "cannot read the shot " + shot.string();
  if (!expected.Read(reference)) return "cannot read the reference " + reference.string();
  const ShotComparison comparison = CompareShots(actual, expected, tolerance.channel);
  if (comparison.Accepts(tolerance)) return {};
  std::ostringstream what;
  what << name << ": " << comparison << " (reference " << reference.string() << ")";
  actual.Write(BesideTestProgram(name + ".actual.png"));
  if (comparison.sameSize) {
    DifferenceImage(actual, expected, tolerance.channel).Write(BesideTestProgram(name + ".difference.png"));
  }
  what << "; kept " << BesideTestProgram(name + ".actual.png").string();
  return what.str();
}

// The shot with the map screen's arrival time box painted black, written beside it as
// "<stem>-steady.png": the arrival time counts from the host's clock, which no two runs share.
// The box of each screen size is the default skin's (mvArrival in VMLayout.skn); an empty path
// when the shot cannot be read or written.
inline std::filesystem::path WithoutArrivalTime(const std::filesystem::path& shot) {
  Picture picture;
  if (!picture.Read(shot)) return {};
  struct Box {
    int width, height, x, y, w, h;
  };
  constexpr Box kBoxes[] = {{480, 272, 388, 4, 88, 24}, {320, 240, 248, 4, 68, 22}, {240, 320, 156, 4, 80, 24}};
  for (const Box& box : kBoxes) {
    if (box.width != picture.width || box.height != picture.height) continue;
    for (int row = box.y; row < box.y + box.h; ++row) {
      for (int column = box.x; column < box.x + box.w; ++column) {
        const std::size_t at = (static_cast<std::size_t>(row) * picture.width + column) * 3;
        picture.rgb[at] = picture.rgb[at + 1] = picture.rgb[at + 2] = 0;
      }
    }
  }
  std::filesystem::path steady = shot;
  steady.replace_filename(shot.stem().string() + "-steady.png");
  return picture.Write(steady) ? steady : std::filesystem::path();
}

// The reviewed images of the whole-program tests: PNGs in programs/navigator/tests/data/ (or the
// folder given), written from the shot first when VELOMAR_UPDATE_GOLDEN is set. A missing golden
// fails the check.
inline std::filesystem::path GoldenPath(const std::string& fileName) {
  return std::filesystem::path(VELOMAR_SOURCE_DIR) / "programs" / "navigator" / "tests" / "data" / fileName;
}
inline std::string CheckShotAgainstGolden(const std::filesystem::path& shot, const std::string& fileName,
                                          const ShotTolerance& tolerance,
                                          const std::filesystem::path& goldenFolder = {}) {
  const std::filesystem::path golden = goldenFolder.empty() ? GoldenPath(fileName) : goldenFolder / fileName;
  if (std::getenv("VELOMAR_UPDATE_GOLDEN")) {
    std::error_code error;
    std::filesystem::create_directories(golden.parent_path(), error);
    std::filesystem::copy_file(shot, golden, std::filesystem::copy_options::overwrite_existing, error);
    if (error) return "cannot write the golden " + golden.string();
  }
  return CheckShot(shot, golden, tolerance, std::filesystem::path(fileName).stem().string());
}

// Runs a program; its exit code, or -1 when it did not end within the time (it is killed then).
// With `errors`, the program's standard error goes to that file; `watch`, when given, sees the
// running program's process id every 20 ms.
inline int RunProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      int seconds, const std::filesystem::path& errors = {},
                      const std::function<void(pid_t)>& watch = {}) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // A given variable replaces the test's own of that name: the C library reads the first of two
  // (a DISPLAY of the test's session would win over the test's virtual screen).
  const auto named = [](const std::string& variable, const std::string& other) {
    const std::size_t equals = variable.find('=');
    return equals != std::string::npos && other.compare(0, equals + 1, variable, 0, equals + 1) == 0;
  };
  std::vector<std::string> variables;
  for (char** variable = environ; *variable; ++variable) {
    const std::string own = *variable;
    if (std::none_of(environment.begin(), environment.end(), [&](const std::string& given) { return named(given, own); })) {
      variables.push_back(own);
    }
  }
  for (const std::string& variable : environment) variables.push_back(variable);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errors.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    if (watch) watch(child);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file's text; empty when it cannot be read.
inline std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines (a script command's readings, one a line).
inline std::vector<std::string> FileLines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether a process of the device (by its namespace variable, "VELOMAR_IPC_NAMESPACE=...") still
// runs: a program that another started (the navigator the shell started) is no child of the test.
inline bool DeviceProgramRuns(const std::string& variable) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string environment = FileText(entry.path() / "environ");
    for (std::size_t at = 0; at < environment.size();) {
      const std::size_t end = environment.find('\0', at);
      const std::size_t length = (end == std::string::npos ? environment.size() : end) - at;
      if (environment.compare(at, length, variable) == 0) return true;
      if (end == std::string::npos) break;
      at = end + 1;
    }
  }
  return false;
}

// Each run is a device of its own: its single-instance rule and device programs must not meet
// another test's program.
inline std::string DeviceNamespace(const std::string& suite, const std::string& run) {
  return "VELOMAR_IPC_NAMESPACE=" + suite + "-" + std::to_string(getpid()) + "-" + run;
}
