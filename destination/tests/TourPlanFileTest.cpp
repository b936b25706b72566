/*
 * Checks the tour plan's XML form in both directions, using streams that live in memory. One
 * golden text serves as the expected output and as input, and GoldenDestination and MakeGoldenPlan
 * build the same plan in code, so a change of format has to be made in both places. Around this,
 * the tests feed altered, misplaced, excessive, truncated and random input to see which elements
 * and values survive. The model's last index is -1 for an empty plan, and many checks rest on
 * that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "destination/tourplan/TourPlanModel.h"
#include "foundation/Stream.h"

namespace {

// The bytes of a file, one read at a time as the XML reader asks for them.
class TextInput : public StreamReader {
 public:
  explicit TextInput(std::string bytes) : bytes_(std::move(bytes)) {}
  // Delivers what is left when less remains than was asked for and still reports success; the end
  // comes only with a count of zero. With 5 bytes left, a request for 8 yields 5 and kStreamOk,
  // and the next one yields 0 and kStreamEnd.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    count = static_cast<std::uint32_t>(std::min<std::size_t>(length, bytes_.size() - at_));
    std::memcpy(buffer, bytes_.data() + at_, count);
    at_ += count;
    return count > 0 ? kStreamOk : kStreamEnd;
  }
  int ResetInput() override { return kStreamOk; }
  int ArmDataEvent() override { return kStreamOk; }
  int WaitDataEvent() override { return kStreamOk; }
  int DisarmDataEvent() override { return kStreamOk; }
  int Cancel() override { return kStreamOk; }
  int SetTimeout(std::uint32_t) override { return kStreamOk; }
  std::uint32_t GetTimeout() override { return 0; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

// Collects what is written; the write numbered failAt (from 0) fails, as a full disk would.
class TextOutput : public StreamWriter {
 public:
  // The default of -1 matches no write, because the numbering starts at 0.
  explicit TextOutput(int failAt = -1) : failAt_(failAt) {}
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    count = 0;
    // The counter advances on the failed write too, so exactly one write fails and the later ones
    // succeed again. The count stays 0 and no text is added for the failed one.
    if (writes_++ == failAt_) return kStreamError;
    text.append(static_cast<const char*>(buffer), length);
    count = length;
    return kStreamOk;
  }
  int Writes() const { return writes_; }
  std::string text;

 private:
  int failAt_;
  int writes_ = 0;
};

// A failed write is reported by EXPECT, which does not stop the test, so the caller still gets the
// text collected so far.
std::string Written(TourPlanModel& model) {
  TextOutput out;
  EXPECT_EQ(model.WriteXml(out), 0);
  return out.text;
}

bool TourPlanFileRead(TourPlanModel& model, const std::string& text) {
  TextInput in(text);
  return model.ReadXml(in);
}

// The frame fixes mode 2, the number written for kModeTour, and current element 1. Models compared
// with it must have both.
const std::string kFrameStart = "<TourPlanModel>\n<Mode value=\"2\"/>\n<CurrentElement value=\"1\"/>\n<TourPlanElements>\n";
const std::string kFrameEnd = "</TourPlanElements>\n</TourPlanModel>\n";

// A position placeholder and a destination whose texts need every kind of escape, with both
// blocks, -1 in the signed 16-bit fields and in a field written unsigned.
const std::string kGolden =
    kFrameStart +
    "<TourPlanElement>\n<City value=\"\"/>\n<CityAdminNr value=\"0\"/>\n<CityClusterId value=\"0\"/>\n"
    "<Country value=\"\"/>\n<CountryCode value=\"-1\"/>\n<IsDummy value=\"1\"/>\n<ForceSideStreet value=\"0\"/>\n"
    "<GeoCodeType value=\"0\"/>\n<Hnr value=\"\"/>\n<Latitude value=\"53.562029\"/>\n"
    "<Longitude value=\"13.261358\"/>\n<Name value=\"\"/>\n<Order1 value=\"\"/>\n<Origin value=\"255\"/>\n"
    "<PoiAdditionalInfo value=\"\"/>\n<PoiDistance value=\"0\"/>\n<PoiSearchType value=\"0\"/>\n"
    "<PoiTypeIDRanges>\n</PoiTypeIDRanges>\n<ReachableByCar value=\"1\"/>\n<RegionCode value=\"-1\"/>\n"
    "<RegionCodeData value=\"\"/>\n<SguNumbers>\n</SguNumbers>\n<SideStreet value=\"\"/>\n<Slot value=\"0\"/>\n"
    "<Street value=\"\"/>\n<StreetId value=\"0\"/>\n<StreetSearchIsPossible value=\"1\"/>\n<Suburb value=\"\"/>\n"
    "<TravelDistance value=\"0\"/>\n<TravelTime value=\"0\"/>\n<ZIP value=\"\"/>\n</TourPlanElement>\n"
    "<TourPlanElement>\n<City value=\"Neubrandenburg\"/>\n<CityAdminNr value=\"3\"/>\n"
    "<CityClusterId value=\"65535\"/>\n<Country value=\"Deutschland\"/>\n<CountryCode value=\"-1\"/>\n"
    "<IsDummy value=\"0\"/>\n<ForceSideStreet value=\"1\"/>\n<GeoCodeType value=\"2\"/>\n<Hnr value=\"12a\"/>\n"
    "<Latitude value=\"53.556729\"/>\n<Longitude value=\"-13.260272\"/>\n"
    "<Name value=\"Caf&#xe9; &#x22;Zur M&#xfc;hle&#x22; &#x26; &#x3c;B&#xe4;ckerei&#x3e;\"/>\n"
    "<Order1 value=\"Mecklenburg\"/>\n<Origin value=\"3\"/>\n<PoiAdditionalInfo value=\"&#xd6;ffnungszeiten 7-18\"/>\n"
    "<PoiDistance value=\"250\"/>\n<PoiSearchType value=\"3\"/>\n<PoiTypeIDRanges>\n"
    "<PoiTypeIDRange from=\"100\" to=\"199\"/>\n<PoiTypeIDRange from=\"5000\" to=\"5000\"/>\n</PoiTypeIDRanges>\n"
    "<ReachableByCar value=\"1\"/>\n<RegionCode value=\"-1\"/>\n<RegionCodeData value=\"MV\"/>\n<SguNumbers>\n"
    "<SguNumber value=\"4711\"/>\n<SguNumber value=\"4294967295\"/>\n</SguNumbers>\n"
    "<SideStreet value=\"Turmstra&#xdf;e\"/>\n<Slot value=\"7\"/>\n<Street value=\"Stargarder Stra&#xdf;e\"/>\n"
    "<StreetId value=\"4294967294\"/>\n<StreetSearchIsPossible value=\"0\"/>\n<Suburb value=\"Innenstadt\"/>\n"
    "<TravelDistance value=\"4294967295\"/>\n<TravelTime value=\"600\"/>\n<ZIP value=\"17033\"/>\n"
    "</TourPlanElement>\n" +
    kFrameEnd;

// Fields not set here count as well: the golden text expects the record's defaults for them, such
// as -1 for the country and region codes and 1 for ReachableByCar.
DestinationRecord GoldenDestination() {
  DestinationRecord r;
  r.SetCity("Neubrandenburg");
  r.cityAdminNumber = 3;
  r.cityClusterId = 65535;
  r.SetCountry("Deutschland");
  r.forceSideStreet = true;
  r.geocodeType = 2;
  r.SetHouseNumber("12a");
  r.latitude = 53.556729;
  r.longitude = -13.260272;
  // The accented letters are single bytes, \xe9 being written as &#xe9;. The literal is split
  // after \xe4 because a hex escape takes in all hex digits that follow, and the c of "ckerei" is
  // one; the splits after \xd6 and \xdf have the same reason.
  r.SetName("Caf\xe9 \"Zur M\xfchle\" & <B\xe4""ckerei>");
  r.SetOrder1("Mecklenburg");
  r.origin = 3;
  r.SetPoiAdditionalInfo("\xd6""ffnungszeiten 7-18");
  r.poiDistance = 250;
  r.poiSearchType = 3;
  r.GetPoiTypeRanges().Add(PoiTypeRange::Of(100, 199));
  r.GetPoiTypeRanges().Add(PoiTypeRange::Of(5000, 5000));
  r.SetRegionCodeData("MV");
  r.sguNumbers.Add(4711);
  r.sguNumbers.Add(4294967295u);
  r.SetSideStreet("Turmstra\xdf""e");
  r.slot = 7;
  r.SetStreet("Stargarder Stra\xdf""e");
  // The file holds this field unsigned: -2 becomes 4294967294, that is 2 to the power of 32 minus
  // 2. The travel distance of -1 becomes 4294967295 in the same way.
  r.streetId = -2;
  r.streetSearchPossible = false;
  r.SetSuburb("Innenstadt");
  r.travelDistance = -1;
  r.travelTime = 600;
  r.SetZip("17033");
  return r;
}

void MakeGoldenPlan(TourPlanModel& model) {
  // The placeholder is written although its geocode type is 0. Its origin is left at the default,
  // which the golden text shows as 255.
  DestinationRecord start;
  start.geocodeType = 0;
  start.isDummy = true;
  start.latitude = 53.562029;
  start.longitude = 13.261358;
  // SetLastElement fills the element at the end, so an empty one has to be appended before each
  // call; otherwise the destination would overwrite the start.
  model.AddEmptyElement();
  model.SetLastElement(start);
  model.AddEmptyElement();
  model.SetLastElement(GoldenDestination());
  model.SetMode(TourPlanModel::kModeTour);
  model.SetCurrentIndex(1);
}

TEST(TourPlanFileTest, GoldenFileWrittenByteForByteAndReadBack) {
  TourPlanModel model;
  MakeGoldenPlan(model);
  // A third element with neither coordinates nor the placeholder mark. The writer must leave it
  // out, so the text still equals the golden one with its two elements.
  DestinationRecord invalid;
  invalid.SetName("no coordinates: not written");
  model.AddEmptyElement();
  model.SetLastElement(invalid);
  EXPECT_EQ(Written(model), kGolden);

  TourPlanModel read;
  EXPECT_TRUE(TourPlanFileRead(read, kGolden));
  EXPECT_EQ(read.GetMode(), TourPlanModel::kModeTour);
  ASSERT_EQ(read.GetLastIndex(), 1);
  EXPECT_EQ(Written(read), kGolden) << "everything written reads back";
  const DestinationRecord& r = *read.GetElement(1);
  EXPECT_STREQ(r.GetName(), GoldenDestination().GetName());
  // The unsigned numbers of the file turn back into the signed values: 4294967295 into -1 and, for
  // the street id, 4294967294 into -2.
  EXPECT_EQ(r.travelDistance, -1);
  EXPECT_EQ(r.streetId, -2);
  EXPECT_EQ(r.countryCode, -1);
  EXPECT_EQ(r.regionCode, -1);
  EXPECT_EQ(r.sguNumbers[1], 4294967295u);
  EXPECT_EQ(r.GetPoiTypeRanges(), GoldenDestination().GetPoiTypeRanges());
  EXPECT_TRUE(read.IsDummy(0));
  EXPECT_EQ(read.GetElement(0)->origin, 255) << "a placeholder keeps 255";
  EXPECT_TRUE(read.RestoreSnapshot()) << "the read ends with a snapshot";
}

TEST(TourPlanFileTest, EscapedTextsAreWrittenWholeAndReadBack) {
  TourPlanModel model;
  DestinationRecord r = GoldenDestination();
  // Each of the 49 characters grows to the six characters of "&#xfc;", 294 in all. Text cut to the
  // field's own length after escaping would lose most of the name; the ampersands in the city grow
  // just as much.
  const std::string umlauts(49, '\xfc');
  r.SetName(umlauts.c_str());
  r.SetCity(std::string(49, '&').c_str());
  r.SetStreet("tab\tline\nbell\x01");
  model.AddEmptyElement();
  model.SetLastElement(r);
  const std::string text = Written(model);
  std::string escaped;
  for (int i = 0; i < 49; ++i) escaped += "&#xfc;";
  EXPECT_NE(text.find("<Name value=\"" + escaped + "\"/>\n"), std::string::npos);
  TourPlanModel read;
  EXPECT_TRUE(TourPlanFileRead(read, text));
  EXPECT_EQ(read.GetElement(0)->GetName(), umlauts);
  EXPECT_EQ(read.GetElement(0)->GetCity(), std::string(49, '&'));
  EXPECT_STREQ(read.GetElement(0)->GetStreet(), "tab\tline\nbell\x01") << "control characters too";
}

TEST(TourPlanFileTest, AFailedWriteIsReported) {
  TourPlanModel model;
  MakeGoldenPlan(model);
  // A first run without failures counts the writes, so that the loop can let each of them fail
  // once. As later writes succeed again, an error in the middle is reported only if WriteXml does
  // not rely on the last result.
  TextOutput all;
  ASSERT_EQ(model.WriteXml(all), 0);
  for (int failAt = 0; failAt < all.Writes(); ++failAt) {
    TextOutput out(failAt);
    EXPECT_NE(model.WriteXml(out), 0) << failAt;
  }
}

TEST(TourPlanFileTest, EmptyPlanIsTheFrame) {
  TourPlanModel model;
  model.SetMode(TourPlanModel::kModeTour);
  // No current index was set on this model, yet the frame carries 1, so that is what a fresh plan
  // has to write.
  EXPECT_EQ(Written(model), kFrameStart + kFrameEnd);
  // The model is filled and switched to the other mode first, so reading the empty frame must
  // really remove the elements and set the mode.
  MakeGoldenPlan(model);
  model.SetMode(TourPlanModel::kModeSingle);
  EXPECT_TRUE(TourPlanFileRead(model, kFrameStart + kFrameEnd));
  EXPECT_EQ(model.GetLastIndex(), -1);
  EXPECT_EQ(model.GetMode(), TourPlanModel::kModeTour);
}

// Reads of one element block: the fields as the file gives them.
TEST(TourPlanFileTest, ValuesAndTags) {
  auto plan = [](const std::string& blocks) { return kFrameStart + blocks + kFrameEnd; };
  auto block = [](const std::string& lines) { return "<TourPlanElement>\n" + lines + "</TourPlanElement>\n"; };
  // This geocode type keeps a block from being dropped, so the cases can test other fields on an
  // element that stays.
  const std::string valid = "<GeoCodeType value=\"1\"/>\n";
  struct Case {
    const char* what;
    std::string file;
    int elements;
    std::function<void(const DestinationRecord&)> check;
  };
  const Case cases[] = {
      {"tags in any case", plan(block("<geocodetype value=\"1\"/>\n<CITY value=\"x\"/>\n<cityclusterid value=\"9\"/>\n")), 1,
       [](const DestinationRecord& r) {
         EXPECT_STREQ(r.GetCity(), "x");
         EXPECT_EQ(r.cityClusterId, 9);
       }},
      {"origin 255 on a destination reads 7", plan(block(valid + "<Origin value=\"255\"/>\n")), 1,
       [](const DestinationRecord& r) { EXPECT_EQ(r.origin, 7); }},
      {"a missing value leaves the field", plan(block(valid + "<Slot/>\n<TravelTime value=\"5\" other=\"1\"/>\n")), 1,
       [](const DestinationRecord& r) {
         // A tag without a value attribute leaves the default, and an additional attribute does
         // not keep the value next to it from being read.
         EXPECT_EQ(r.slot, 0u);
         EXPECT_EQ(r.travelTime, 5);
       }},
      {"numbers as the C library reads them",
       plan(block(valid + "<Slot value=\"abc\"/>\n<TravelTime value=\"  -12xyz\"/>\n<CityAdminNr value=\"65537\"/>\n"
                          "<StreetId value=\"99999999999999999999\"/>\n<Latitude value=\" 1e1\"/>\n"
                          "<Longitude value=\"nan\"/>\n")),
       1,
       [](const DestinationRecord& r) {
         // Text that does not begin with a number gives 0, while leading blanks are skipped and
         // letters after the digits ignored, so "  -12xyz" gives -12.
         EXPECT_EQ(r.slot, 0u);
         EXPECT_EQ(r.travelTime, -12);
         // 65537 is one more than 16 bits can count, so 1 remains.
         EXPECT_EQ(r.cityAdminNumber, 1) << "the field's width";
         // The largest signed 64-bit number has its lower 32 bits all set, which reads as -1 in a
         // signed 32-bit field.
         EXPECT_EQ(r.streetId, -1) << "saturated at 64 bits, then cut to 32";
         EXPECT_EQ(r.latitude, 10.0);
         // NaN is unequal to every number, so this also proves that "nan" does not get into the
         // coordinates.
         EXPECT_EQ(r.longitude, 0.0);
       }},
      {"a text longer than its field is cut", plan(block(valid + "<Hnr value=\"123456789\"/>\n")), 1,
       [](const DestinationRecord& r) { EXPECT_STREQ(r.GetHouseNumber(), "1234567"); }},
      {"without coordinates and not a placeholder: dropped", plan(block("<City value=\"x\"/>\n")), 0, nullptr},
      {"a placeholder without coordinates stays", plan(block("<IsDummy value=\"1\"/>\n")), 1, nullptr},
      {"unknown and misplaced tags change nothing",
       "<TourPlanModel>\n<City value=\"early\"/>\n<Unknown value=\"1\"/>\n<SguNumber value=\"5\"/>\n"
       "<TourPlanElements>\n<City value=\"outside\"/>\n<TourPlanElement>\n" + valid +
           "<TourPlanElement>\n<Mode value=\"3\"/>\n<PoiTypeIDRange from=\"1\" to=\"2\"/>\n<SguNumbers>\n"
           "<City value=\"in numbers\"/>\n</SguNumbers>\n<PoiTypeIDRanges>\n<PoiTypeIDRange from=\"1\"/>\n"
           "</PoiTypeIDRanges>\n</TourPlanElement>\n</TourPlanElement>\n" +
           kFrameEnd,
       1,
       [](const DestinationRecord& r) {
         // The city is given before the element list, in the list but outside an element, and
         // inside the number list; none of these may reach the record. The nested element tag
         // opens no second element either, as the expected count of 1 shows.
         EXPECT_STREQ(r.GetCity(), "");
         EXPECT_EQ(r.sguNumbers.GetSize(), 0);
         EXPECT_EQ(r.GetPoiTypeRanges().GetSize(), 0) << "a range needs both bounds";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TourPlanModel model;
    EXPECT_TRUE(TourPlanFileRead(model, c.file));
    // The index of the last element plus one is the count, 0 for an empty plan. ASSERT ends the
    // test on a mismatch, before element 0 is asked for.
    ASSERT_EQ(model.GetLastIndex() + 1, c.elements);
    // Cases that only count elements pass nullptr, which makes the function empty; calling it
    // would throw.
    if (c.check) c.check(*model.GetElement(0));
  }
  TourPlanModel model;
  EXPECT_TRUE(TourPlanFileRead(model, "<TourPlanModel>\n<TourPlanElements>\n<Mode value=\"3\"/>\n</TourPlanElements>\n</TourPlanModel>\n"));
  EXPECT_EQ(model.GetMode(), 0) << "the mode only directly in the model";
}

TEST(TourPlanFileTest, ARefusedBlockIsSkippedWhole) {
  // Each block carries one number of its own, so a refused block that leaks into its predecessor
  // shows up as a second number there.
  auto element = [](double latitude, const char* name) {
    return "<TourPlanElement>\n<GeoCodeType value=\"1\"/>\n<Latitude value=\"" + std::to_string(latitude) +
           "\"/>\n<Name value=\"" + name + "\"/>\n<SguNumbers>\n<SguNumber value=\"9\"/>\n</SguNumbers>\n</TourPlanElement>\n";
  };
  std::string seven;
  for (const char* name : {"1", "2", "3", "4", "5", "6"}) seven += element(50, name);
  seven += element(50, "seventh");
  TourPlanModel model;
  EXPECT_TRUE(TourPlanFileRead(model, kFrameStart + seven + kFrameEnd));
  // Six elements are the most a plan takes from a file. The sixth must keep its own name and its
  // single number, although the seventh block with the same fields is parsed after it.
  ASSERT_EQ(model.GetLastIndex(), 5);
  EXPECT_STREQ(model.GetElement(5)->GetName(), "6");
  EXPECT_EQ(model.GetElement(5)->sguNumbers.GetSize(), 1);

  // Beyond 5000 km: the third block is read, the fourth refused.
  EXPECT_TRUE(TourPlanFileRead(model, kFrameStart + element(50, "a") + element(50, "b") + element(-40, "far") +
                              element(50, "refused") + kFrameEnd));
  // From latitude 50 to -40 is 90 degrees, roughly 10000 km at 111 km a degree. The block that
  // crosses the limit still comes in and only the one after it is refused. The six elements of the
  // earlier read are gone.
  ASSERT_EQ(model.GetLastIndex(), 2);
  EXPECT_STREQ(model.GetElement(2)->GetName(), "far");
  EXPECT_EQ(model.GetElement(2)->latitude, -40);
}

// Each in a test of its own: under the sanitizers every one of them reads megabytes byte by byte.
TEST(TourPlanFileTest, CutAtEveryByte) {
  // The elements read before the cut stay, nothing else comes in.
  for (std::size_t cut = 0; cut < kGolden.size(); ++cut) {
    TourPlanModel model;
    // The result is not checked, since it depends on where the cut falls; what matters is the
    // elements left in the plan.
    TourPlanFileRead(model, kGolden.substr(0, cut));
    ASSERT_LE(model.GetLastIndex(), 1) << cut;
    // The closing tag is 18 characters long, so from here on the cut lies behind the whole first
    // element, which therefore has to be in the plan.
    if (cut > kGolden.find("</TourPlanElement>") + 18) {
      EXPECT_GE(model.GetLastIndex(), 0) << cut;
    }
  }
  TourPlanModel model;
  // The unfinished tag makes the read fail, but the element completed before it stays in the plan.
  EXPECT_FALSE(TourPlanFileRead(model, kFrameStart + "<TourPlanElement>\n<GeoCodeType value=\"1\"/>\n</TourPlanElement>\n<bad"));
  EXPECT_EQ(model.GetLastIndex(), 0) << "read before the fault";
}

// Sixty-four times the limit: a list that kept growing past the limit would hold them all.
TEST(TourPlanFileTest, SguNumbersFarPastTheLimitAreCapped) {
  TourPlanModel model;
  std::string numbers = kFrameStart + "<TourPlanElement>\n<GeoCodeType value=\"1\"/>\n<SguNumbers>\n";
  for (int i = 0; i < 64 * TourPlanModel::kMaxFileListEntries; ++i) numbers += "<SguNumber value=\"1\"/>\n";
  numbers += "</SguNumbers>\n</TourPlanElement>\n" + kFrameEnd;
  // Numbers past the limit are dropped without failing the read. All of them are 1 and the list
  // still fills up, so duplicates are kept.
  EXPECT_TRUE(TourPlanFileRead(model, numbers));
  ASSERT_EQ(model.GetLastIndex(), 0);
  EXPECT_EQ(model.GetElement(0)->sguNumbers.GetSize(), TourPlanModel::kMaxFileListEntries);
}

TEST(TourPlanFileTest, RandomBytes) {
  TourPlanModel model;
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
  std::mt19937 random(109);
  for (int round = 0; round < 200; ++round) {
    std::string bytes(random() % 2000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Odd rounds put a golden beginning of random length in front, so that the noise also strikes
    // in the middle of elements and lists instead of failing at the first byte.
    if (round % 2) bytes = kGolden.substr(0, random() % kGolden.size()) + bytes;
    TourPlanFileRead(model, bytes);
    // Index 5 is the last of the six elements a plan may take. The model is reused in all rounds,
    // so what one read leaves behind must not add up with the next.
    EXPECT_LE(model.GetLastIndex(), 5);
  }
}

}  // namespace
