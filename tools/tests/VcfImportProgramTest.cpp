// The contacts import tool's command line: what it tells of a file with a malformed card, what it
// imports of it, and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class VcfImportProgramTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(root_); }
  void TearDown() override { fs::remove_all(root_); }

  // The tool's exit status; its output and errors go to out_ and err_.
  int Run(const std::string& arguments) {
    const std::string command = std::string(VCFIMPORT_PROGRAM) + " --root " + root_.string() + " " + arguments + " >" +
                                (root_ / "out.txt").string() + " 2>" + (root_ / "err.txt").string();
    const int status = std::system(command.c_str());
    out_ = FileText(root_ / "out.txt");
    err_ = FileText(root_ / "err.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path path = root_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  const fs::path root_ = fs::temp_directory_path() / ("velomar-vcfimport-" + std::to_string(getpid()));
  std::string out_;
  std::string err_;
};

TEST_F(VcfImportProgramTest, ARefusedCardIsNamedTheOthersImportedAndTheStatusSaysSo) {
  const std::string file = Write("mixed.vcf",
                                 "BEGIN:VCARD\nFN:Anna\nADR:;;Markt 1;Bonn;;53111;\nEND:VCARD\n"
                                 "BEGIN:VCARD\nFN:Bert\n"
                                 "BEGIN:VCARD\nFN:Carla\nADR:;;Ring 2;Berlin;;10115;\nEND:VCARD\n");
  EXPECT_EQ(Run(file), 1);
  EXPECT_NE(err_.find("card 2 (line 5, \"Bert\") refused: no END:VCARD before the next card"), std::string::npos)
      << err_;
  EXPECT_NE(out_.find("2 cards, 2 contacts written, 0 without a name left out, 1 refused"), std::string::npos) << out_;
  EXPECT_EQ(Run("--list"), 0);
  EXPECT_EQ(out_, "Anna: Markt 1, 53111 Bonn, \nCarla: Ring 2, 10115 Berlin, \n");

  EXPECT_EQ(Run(Write("clean.vcf", "BEGIN:VCARD\nFN:Dora\nEND:VCARD\n")), 0) << err_;
  EXPECT_EQ(err_, "");
}

// A card whose text claims UTF-8 but holds Latin-1 bytes is imported with its umlauts and named on
// the error output; the import still counts as clean.
TEST_F(VcfImportProgramTest, ACardNotInTheUtf8ItClaimsIsReadAsLatin1AndNamed) {
  const std::string file = Write("old-phone.vcf",
                                 "BEGIN:VCARD\nVERSION:3.0\nFN:Anna\nEND:VCARD\n"
                                 "BEGIN:VCARD\nVERSION:3.0\nFN;CHARSET=UTF-8:J\xfcrgen\n"
                                 "ADR;CHARSET=UTF-8:;;Gro\xdf" "e Stra\xdf" "e 3;K\xf6ln;;50667;\nEND:VCARD\n");
  EXPECT_EQ(Run(file), 0) << err_;
  EXPECT_NE(err_.find("card 2 (line 5, \"J\xc3\xbcrgen\") is not the UTF-8 it claims: read as Latin-1"), std::string::npos)
      << err_;
  EXPECT_EQ(Run("--list"), 0);
  EXPECT_EQ(out_, "Anna\nJ\xc3\xbcrgen: Gro\xc3\x9f" "e Stra\xc3\x9f" "e 3, 50667 K\xc3\xb6ln, \n");
}

}  // namespace
