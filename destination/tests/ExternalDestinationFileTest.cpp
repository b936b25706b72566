/*
 * Puts chosen bytes into a target.kna on a private device root, lets the reader under test take
 * them in and compares what its getters return. One file object serves a whole test, so a value
 * left over from an earlier read would show up in the next comparison. The random test skips the
 * disk and hands bytes straight to the parser, checking only the limits on length and coordinates.
 */
#include "destination/tourplan/ExternalDestinationFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "platform/TestDeviceRoot.h"

namespace {

class ExternalDestinationFileTest : public ::testing::Test {
 protected:
  std::filesystem::path HostPath() const { return std::filesystem::path(root_.HostFolder()) / "My Documents" / "target.kna"; }
  void Put(const std::string& bytes) {
    std::filesystem::create_directories(HostPath().parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a test calls Read. Truncating keeps a shorter case from inheriting the tail of a longer one.
    std::ofstream(HostPath(), std::ios::binary | std::ios::trunc) << bytes;
  }

  ce::TestDeviceRoot root_;
  ExternalDestinationFile file_;
};

// Turns a null pointer into nullopt, so an absent value and an empty one compare as different.
std::optional<std::string> Text(const char* text) { return text ? std::optional<std::string>(text) : std::nullopt; }

TEST_F(ExternalDestinationFileTest, Fixtures) {
  const std::string longValue(300, 'x');
  // 9 bytes of name line, 4079 dots and the 8 bytes of "O:Berlin" make exactly 4096. The CR that
  // would end the city is the first byte beyond the limit, so the city counts as unterminated and
  // is lost.
  std::string over4096 = "N:first\r\n" + std::string(4096 - 9 - 8, '.') + "O:Berlin\r\n";  // the city line crosses 4096
  struct Case {
    const char* what;
    std::string file;
    std::optional<std::string> name, city, street, latitude, longitude;
  };
  const Case cases[] = {
      {"CRLF", "Name: Haus am See\r\nStrasse:Seestr.\r\nOrt:Waren\r\nB:53.55\r\nLae:13.26\r\n", " Haus am See", "Waren",
       "Seestr.", "53.55", "13.26"},
      {"LF only runs into the next line", "N:a\nB:53.55\nLae:13.26\r\n", "a\nB:53.55\nLae:13.26", {}, {}, {}, {}},
      {"no final CR loses the last value", "N:a\r\nB:53.55\r\nLae:13.26", "a", {}, {}, "53.55", {}},
      {"a decimal comma is no number", "B:53,55\r\nLae:13.26\r\n", {}, {}, {}, {}, "13.26"},
      {"blanks around a number", "B: 53.55 \r\nLae:\t-13.26\r\n", {}, {}, {}, " 53.55 ", "\t-13.26"},
      {"beyond the poles and the date line", "B:91\r\nLae:-181\r\n", {}, {}, {}, {}, {}},
      {"at the poles and the date line", "B:-90\r\nLae:+180.0\r\n", {}, {}, {}, "-90", "+180.0"},
      {"half numbers", "B:53.\r\nLae:.5\r\n", {}, {}, {}, {}, {}},
      {"only the first 4096 bytes", over4096, "first", {}, {}, {}, {}},
      {"a long value is cut to 255", "N:" + longValue + "\r\n", std::string(255, 'x'), {}, {}, {}, {}},
      {"LOCATION: its O starts the city", "LOCATION:Rostock\r\n", {}, "Rostock", {}, {}, {}},
      {"Lan and Lae", "Lan:de\r\nLaenge:12.1\r\nLx:1\r\n", {}, {}, {}, {}, "12.1"},
      {"B:abc", "B:abc\r\n", {}, {}, {}, {}, {}},
      {"a later line replaces", "N:a\r\nN:b\r\n", "b", {}, {}, {}, {}},
      {"a tag without a colon", "N", {}, {}, {}, {}, {}},
      {"a zero byte ends a value", std::string("N:a\0b\r\n", 7), "a", {}, {}, {}, {}},
      {"empty", "", {}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.file);
    // Holds for the empty file too: a file that exists counts as read even when it yields no
    // value.
    EXPECT_TRUE(file_.Read());
    EXPECT_TRUE(file_.IsValid());
    EXPECT_EQ(Text(file_.GetName()), c.name);
    EXPECT_EQ(Text(file_.GetCity()), c.city);
    EXPECT_EQ(Text(file_.GetStreet()), c.street);
    EXPECT_EQ(Text(file_.GetLatitudeText()), c.latitude);
    EXPECT_EQ(Text(file_.GetLongitudeText()), c.longitude);
  }
  Put("Lan:de\r\nH:12a\r\nP:17033\r\nV:v\r\nF:f\r\n");
  EXPECT_TRUE(file_.Read());
  EXPECT_STREQ(file_.GetLanText(), "de");
  EXPECT_STREQ(file_.GetHouseNumber(), "12a");
  EXPECT_STREQ(file_.GetPostcode(), "17033");
  EXPECT_STREQ(file_.GetVText(), "v");
  EXPECT_STREQ(file_.GetFText(), "f");
}

TEST_F(ExternalDestinationFileTest, CoordinatesAndRepeatedReads) {
  Put("B:53.5512\r\nLae:-13.2601\r\n");
  ASSERT_TRUE(file_.Read());
  EXPECT_DOUBLE_EQ(file_.GetLatitude(), 53.5512);
  EXPECT_DOUBLE_EQ(file_.GetLongitude(), -13.2601);
  Put("Lae:13.26\r\n");
  ASSERT_TRUE(file_.Read());
  EXPECT_EQ(file_.GetLatitudeText(), nullptr) << "nothing of the earlier read";
  EXPECT_EQ(file_.GetLatitude(), 0.0);
  EXPECT_DOUBLE_EQ(file_.GetLongitude(), 13.26);

  file_.Delete();
  EXPECT_FALSE(std::filesystem::exists(HostPath()));
  EXPECT_FALSE(file_.IsValid());
  EXPECT_FALSE(file_.Read()) << "no file";
  EXPECT_FALSE(file_.IsValid());
}

TEST_F(ExternalDestinationFileTest, RandomBytes) {
  std::mt19937 random(113);
  for (int round = 0; round < 300; ++round) {
    // Lengths run from 0 to 5999, so some inputs are empty or longer than the 4096 bytes that are
    // used.
    std::string bytes(random() % 6000, '\0');
    // The literal has 16 characters with its written zero byte at index 15, so zero bytes are
    // drawn as well.
    for (char& c : bytes) c = "NBLae:\r\n0123.-x\0"[random() % 16];
    file_.Parse(bytes.data(), bytes.size());
    for (const char* text : {file_.GetLatitudeText(), file_.GetLongitudeText(), file_.GetName()}) {
      if (text) {
        EXPECT_LE(std::string(text).size(), ExternalDestinationFile::kMaxValueLength);
      }
    }
    // A NaN would fail this comparison too, so the check covers more than the range.
    EXPECT_LE(std::abs(file_.GetLatitude()), 90.0);
    EXPECT_LE(std::abs(file_.GetLongitude()), 180.0);
  }
}

}  // namespace
