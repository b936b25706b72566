// The install package's reader: a written package reads back whole; "install.ini" lines; and every
// malformed package (truncated, foreign, unsafe names, sizes over the limits, a missing or bad
// manifest, links that clash) is refused with a message that names the fault.
#include <gtest/gtest.h>

#include <functional>

#include "platform/cabinstaller/InstallPackage.h"
#include "support/PackageFixture.h"

namespace {

using cabtest::CabinetBytes;
using cabtest::GoodPackage;
using cabtest::PackageBytes;
using Bytes = std::vector<std::uint8_t>;

// Compares the files index by index, so their order must survive the round trip as well as names,
// contents and the executable flag.
TEST(InstallPackage, AWrittenPackageReadsBackWhole) {
  const ce::InstallPackage written = GoodPackage();
  const Bytes bytes = PackageBytes(written);
  ASSERT_FALSE(bytes.empty());
  ce::InstallPackage read;
  std::string error;
  ASSERT_TRUE(ce::ReadInstallPackage(bytes.data(), bytes.size(), read, &error)) << error;
  EXPECT_EQ(read.manifest.destination, "\\Storage\\Velomar");
  EXPECT_EQ(read.manifest.version, "2.3A");
  ASSERT_EQ(read.manifest.links.size(), 1u);
  EXPECT_EQ(read.manifest.links[0].member, "VelomarApp.exe");
  EXPECT_EQ(read.manifest.links[0].target, cabtest::BuildProgram());
  // PackageMembers adds the manifest as a member of its own, so equal counts also show that the
  // reader keeps it out of `files`. The assertion also guards the indexing below.
  ASSERT_EQ(read.files.size(), written.files.size());
  for (std::size_t i = 0; i < read.files.size(); ++i) {
    SCOPED_TRACE(written.files[i].name);
    EXPECT_EQ(read.files[i].name, written.files[i].name);
    EXPECT_EQ(read.files[i].data, written.files[i].data);
    EXPECT_EQ(read.files[i].executable, written.files[i].executable);
  }
}

TEST(InstallManifest, LinesKeysAndRefusals) {
  struct Case {
    const char* text;
    bool ok;
    const char* message;  // part of the error
  } cases[] = {
      {"destination=\\Storage\\Velomar\r\nversion=2.3A\r\n", true, ""},
      {"\nversion=2.3A\ndestination=\\SD\\Nav\n\nlink=a\\b.exe,/opt/b\n", true, ""},
      {"version=2.3A\n", false, "no destination"},
      {"destination=\\Nav\n", false, "no version"},
      {"destination=\\Nav\ndestination=\\Other\nversion=1\n", false, "a second destination"},
      {"destination=\\Nav\nversion=1\nsize=3\n", false, "line 3: unknown key"},
      {"destination=\\Nav\nversion=1\njunk\n", false, "line 3: no \"key=value\""},
      {"destination=\\Storage\\..\\..\\etc\nversion=1\n", false, "contains \"..\""},
      {"destination=Storage\\Velomar\nversion=1\n", false, "not an absolute device path"},
      {"destination=\\\nversion=1\n", false, "the device root"},
      {"destination=\\Storage\\\\Velomar\nversion=1\n", false, "empty component"},
      {"destination=\\.registry\nversion=1\n", false, "simulator's own files"},
      {"destination=C:\\Velomar\nversion=1\n", false, "not an absolute device path"},
      {"destination=\\Nav\nversion=1\nlink=..\\x.exe,/opt/x\n", false, "contains \"..\""},
      {"destination=\\Nav\nversion=1\nlink=\\x.exe,/opt/x\n", false, "is absolute"},
      {"destination=\\Nav\nversion=1\nlink=x.exe,opt/x\n", false, "not an absolute host path"},
      {"destination=\\Nav\nversion=1\nlink=x.exe,/opt/../etc/passwd\n", false, "contains \"..\""},
      {"destination=\\Nav\nversion=1\nlink=x.exe\n", false, "without \"member,target\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ce::InstallManifest manifest;
    std::string error;
    EXPECT_EQ(ce::ParseInstallManifest(c.text, manifest, &error), c.ok) << error;
    // Accepted texts have an empty `message`, so the error text is checked only for refusals.
    if (!c.ok) {
      EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
  }
  std::string error;
  ce::InstallManifest manifest;
  EXPECT_FALSE(ce::ParseInstallManifest(std::string(ce::kMaxManifestBytes + 1, '\n'), manifest, &error));
  const ce::InstallPackage package = GoodPackage();
  // The formatter and the parser have to agree, because PackageMembers stores the formatter's
  // output as the member that the reader later parses.
  ASSERT_TRUE(ce::ParseInstallManifest(ce::FormatInstallManifest(package.manifest), manifest, &error)) << error;
  EXPECT_EQ(manifest.links.size(), 1u);
}

// Each malformed package is refused, and the message says why.
TEST(InstallPackage, MalformedPackagesAreRefusedWithTheirFault) {
  const Bytes good = PackageBytes(GoodPackage());
  // Keeps the fixed positions used below inside the data: the cut at 20, the byte at index 30, and
  // the cuts of 10 and 40 bytes from the end.
  ASSERT_GT(good.size(), 200u);
  // Applies `change` to a fresh copy of the good member list and writes a new cabinet from it. The
  // container itself stays well formed, so the refusal has to come from the changed member. Index
  // 0 is the manifest, and m[1] and m[2] are the first two files.
  auto withMembers = [](std::function<void(std::vector<ce::RawMember>&)> change) {
    std::vector<ce::RawMember> members = ce::PackageMembers(GoodPackage());
    change(members);
    return CabinetBytes(members);
  };
  // Swaps only the manifest's bytes, leaving its name and the other members alone. The text skips
  // FormatInstallManifest, so it can hold what the parser must refuse.
  auto withManifest = [&](const std::string& text) {
    return withMembers([&](std::vector<ce::RawMember>& members) { members[0].data.assign(text.begin(), text.end()); });
  };
  // Keeps the first `size` bytes, which must not exceed good.size(). The head still declares the
  // full length, so these cases expect "truncated".
  auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
  // Where the first member's unpacked size is stored. One case cuts the file 10 bytes after this
  // point, inside that member's entry; another overwrites the value.
  const std::size_t sizeField = cabtest::FirstFileSizeOffset(good);
  // Each case should carry a single fault, so that its message identifies the check that fired.
  // Names are compared without regard to case: "vmskin.SKN" clashes with "VMSkin.skn", and
  // "VMSkin.skn\inner.png" would need a folder where that file already stands.
  struct Case {
    const char* name;
    Bytes bytes;
    const char* message;
  } cases[] = {
      {"empty", {}, "truncated"},
      {"cut in the head", cut(20), "truncated"},
      {"cut in the member list", cut(sizeField + 10), "truncated"},
      {"cut in the data", cut(good.size() - 10), "truncated"},
      {"cut in the data, head mended",
       [&] {
         Bytes b = cut(good.size() - 40);
         // Offset 8 of a cabinet's head holds the total file size. Writing the shortened length
         // there, say 960 for a file cut from 1000 bytes, gets past the length check, so the fault
         // is found in the compressed data instead.
         cabtest::PutU32(b, 8, static_cast<std::uint32_t>(b.size()));
         return b;
       }(),
       "damaged cabinet data"},
      {"bytes after the end", [&] { Bytes b = good; b.push_back(0); return b; }(), "follow the cabinet's end"},
      {"wrong signature", [&] { Bytes b = good; b[0] = 'X'; return b; }(), "not a cabinet"},
      {"a zip file", [] { Bytes b(64, 0); b[0] = 'P'; b[1] = 'K'; b[2] = 3; b[3] = 4; return b; }(), "not a cabinet"},
      {"one of a set", [&] { Bytes b = good; b[30] |= 0x2; return b; }(), "set"},
      {"..\\ member", withMembers([](auto& m) { m[1].name = "..\\evil.txt"; }), "contains \"..\""},
      {"..\\ inside a member", withMembers([](auto& m) { m[1].name = "Skin\\..\\..\\evil.txt"; }), "contains \"..\""},
      {"absolute member", withMembers([](auto& m) { m[1].name = "\\Windows\\evil.exe"; }), "is absolute"},
      {"drive member", withMembers([](auto& m) { m[1].name = "C:evil.exe"; }), "names a drive"},
      {"member over the size limit",
       [&] {
         Bytes b = good;
         // Patched in place, since a real member of this size would need over 256 MiB of data. The
         // value is 268435456 + 1 = 268435457, the smallest size over the limit, and the refusal
         // must come from the declared size alone.
         cabtest::PutU32(b, sizeField, ce::kMaxMemberBytes + 1);
         return b;
       }(),
       "is over"},
      {"no install.ini", withMembers([](auto& m) { m.erase(m.begin()); }), "no install.ini"},
      {"two members in one file", withMembers([](auto& m) { m[2].name = "vmskin.SKN"; }), "appears twice"},
      {"a file that is a folder too", withMembers([](auto& m) { m[2].name = "VMSkin.skn\\inner.png"; }),
       "also a folder"},
      {"destination with ..", withManifest("destination=\\Storage\\..\\..\\x\nversion=2.3A\n"), "contains \"..\""},
      {"destination not absolute", withManifest("destination=Velomar\nversion=2.3A\n"), "not an absolute"},
      {"link with the name of a file", withManifest("destination=\\Nav\nversion=1\nlink=VMSkin.skn,/opt/x\n"),
       "name of another member"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, so nothing read from one package can affect the next.
    ce::InstallPackage read;
    std::string error;
    EXPECT_FALSE(ce::ReadInstallPackage(c.bytes.data(), c.bytes.size(), read, &error));
    // Refusal alone is not enough: a package turned down by a different check than the intended
    // one fails here, and the actual message is printed.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
