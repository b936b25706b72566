// addrsearch speaks UTF-8 at the terminal: a street typed in UTF-8 is found on the compiled
// Neubrandenburg map and every byte the program prints is valid UTF-8, with the map's names in it;
// a name that the device's code page cannot hold, or bytes that are no UTF-8, are refused with a
// message that names them.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/tests/support/BesideTestProgram.h"
#include "tools/tests/support/CompiledExtract.h"

extern char** environ;

namespace {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

ProgramRun RunAddrSearch(const std::vector<std::string>& args) {
  std::vector<std::string> all = {ADDRSEARCH_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::filesystem::path out = ProcessOwnPath(BesideTestProgram("addrsearch-out.txt"));
  const std::filesystem::path err = ProcessOwnPath(BesideTestProgram("addrsearch-err.txt"));
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProgramRun run;
  pid_t pid = -1;
  int status = 0;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid &&
      WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&files);
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  std::error_code ignored;
  std::filesystem::remove(out, ignored);
  std::filesystem::remove(err, ignored);
  return run;
}

// The offset of the first byte that is not part of a well-formed UTF-8 sequence (overlong forms,
// surrogates and values above U+10FFFF are not); npos when all are.
std::size_t FirstInvalidUtf8(const std::string& text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = p[i];
    std::size_t length = 0;
    std::uint32_t value = 0, least = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      length = 2, value = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      length = 3, value = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      length = 4, value = c & 0x07, least = 0x10000;
    } else {
      return i;
    }
    if (i + length > n) return i;
    for (std::size_t k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return i;
      value = (value << 6) | (p[i + k] & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return i;
    i += length;
  }
  return std::string::npos;
}

TEST(AddrSearchTerminalTest, AStreetTypedInUtf8IsFoundAndPrintedInUtf8) {
  const CompiledExtract map = CompileExtract("neubrandenburg-2016.osm.bz2");
  if (map.path.empty()) GTEST_SKIP() << map.error;
  const ProgramRun run = RunAddrSearch({map.path, "DEUTSCHLAND|NEUBRANDENBURG|ALBRECHT-D\xC3\x9CRER-STRASSE", "--resolve"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(FirstInvalidUtf8(run.out), std::string::npos) << run.out;
  // The letters typed come back as they were typed, the street as the map names it (ü, ß).
  EXPECT_NE(run.out.find("ALBRECHT-D\xC3\x9C"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("chosen: Albrecht-D\xC3\xBCrer-Stra\xC3\x9F" "e"), std::string::npos) << run.out;
  const std::size_t resolved = run.out.find("== resolved\n");
  ASSERT_NE(resolved, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Albrecht-D\xC3\xBCrer-Stra\xC3\x9F" "e", resolved), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find('\xDF'), std::string::npos) << "a byte of the code page got through";
}

TEST(AddrSearchTerminalTest, WhatTheCodePageCannotHoldIsRefused) {
  const struct {
    const char* address;
    const char* named;  // in the message
  } cases[] = {
      {"POLSKA|\xC5\x81\xC3\x93" "D\xC5\xB9", "\xC5\x81"},            // Łódź: Ł is in no Western code page
      {"DEUTSCHLAND|NEUBRANDENBURG|MALZSTRA\xDF" "E", "not valid UTF-8"},  // Latin-1 typed as before
      {"DEUTSCHLAND|\xF0\x9F\x9A\x97", "\xF0\x9F\x9A\x97"},             // a character beyond 16 bits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    // No map is read before the address is checked.
    const ProgramRun run = RunAddrSearch({"no-such-map.psf", c.address});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("addrsearch: cannot type"), std::string::npos) << run.err;
    EXPECT_EQ(FirstInvalidUtf8(run.err), std::string::npos) << run.err;
  }
}

}  // namespace
