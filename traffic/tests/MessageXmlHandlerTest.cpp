// The traffic message XML read through the host's real XML parser into records, for the online
// source (records keyed by message id) and the radio source (keyed by location code).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/XmlParserAdapter.h"
#include "traffic/model/TrafficMessage.h"
#include "traffic/tmc/MessageXmlHandler.h"
#include "traffic/tmc/TmcMessageRecord.h"
#include "traffic/tmc/TmcRecordSink.h"

namespace {

// Feeds a text to the parser one character at a time and answers 0 once it is used up. It holds a
// view and no copy, so the text must stay alive until the parse has ended.
class DocumentSource : public XmlByteSource {
 public:
  explicit DocumentSource(std::string_view text) : rest_(text) {}
  char NextChar() override {
    if (rest_.empty()) return 0;
    const char c = rest_.front();
    rest_.remove_prefix(1);
    return c;
  }

 private:
  std::string_view rest_;
};

// Stands in for the message book and keeps the records exactly as filed, without joining those of
// equal key, so the tests see each one the handler delivers.
class RecordBook : public TmcRecordSink {
 public:
  void AddRecord(std::unique_ptr<TmcMessageRecord> record) override { records.push_back(std::move(record)); }
  // The keys in filing order, a withdrawal marked "w": "5 7w".
  std::string Keys() const {
    std::ostringstream out;
    // Comparing addresses finds the first element, which gets no space before it.
    for (const auto& r : records) out << (&r == &records.front() ? "" : " ") << r->GetKey() << (r->withdrawn ? "w" : "");
    return out.str();
  }
  const OnlineMessageRecord& Online(std::size_t i) const {
    // Both steps throw on a mismatch, an index out of range or a record that is not an online one,
    // so a wrong assumption fails the test instead of reading a wrong object.
    return dynamic_cast<const OnlineMessageRecord&>(*records.at(i));
  }
  std::vector<std::unique_ptr<TmcMessageRecord>> records;
};

// One complete online message; extra attributes go after the required ones, and events inside.
std::string Md(int id, const std::string& extra = "", const std::string& inside = "<evd i=\"0\" ec=\"101\"/>") {
  // The location is 1000 + id, which keeps it distinct from the message id: a record keyed by the
  // wrong one shows at once. An attribute repeated in the extra text comes after the plain one,
  // and the tests rely on the later value winning.
  return "<md mId=\"" + std::to_string(id) + "\" v=\"1\" ltc=\"13\" ltn=\"1\" ltv=\"A\" le=\"2\" ld=\"1\" loc=\"" +
         std::to_string(1000 + id) + "\" crt=\"20240501100000\" ext=\"20240501120000\"" + extra + ">" + inside +
         "</md>";
}

std::string Doc(const std::string& blocks) { return "<tmc ts=\"20240501_100000\">" + blocks + "</tmc>"; }
std::string Block(const std::string& messages, const std::string& attributes = " c=\"1\"") {
  return "<mb" + attributes + ">" + messages + "</mb>";
}

// Both handlers file into the same book, and one parser serves all documents of a test. Any state
// left over from an earlier document would therefore show in the next.
class MessageXmlHandlerTest : public ::testing::Test {
 protected:
  // True when the document failed.
  bool Parse(MessageXmlHandler& handler, std::string_view document) {
    DocumentSource source(document);
    // The handler is passed twice because it fills two roles for the parser.
    return parser_.Parse(&source, &handler, &handler);
  }

  RecordBook book_;
  // The flag selects the source: true makes online records keyed by message id, false makes radio
  // records keyed by location code.
  MessageXmlHandler online_{&book_, true};
  MessageXmlHandler radio_{&book_, false};

 private:
  XmlParserAdapter parser_;
};

TEST_F(MessageXmlHandlerTest, WhichMessagesAreFiled) {
  struct Case {
    const char* what;
    std::string document;
    const char* keys;
  };
  // Discarding is a state that the end of a message clears. With c 0 the block starts in it, so
  // message 1 is lost, its end tag clears the state and message 2 is filed.
  const Case cases[] = {
      {"a plain message", Doc(Block(Md(1))), "1"},
      {"a block with c 0 passes its first message over, its end opens the second",
       Doc(Block(Md(1) + Md(2), " c=\"0\"")), "2"},
      {"a block without c", Doc(Block(Md(1) + Md(2), "")), "2"},
      {"another element inside mb discards the next message only",
       Doc(Block("<x/>" + Md(1) + Md(2))), "2"},
      {"Error in place of mb is passed over", Doc("<Error c=\"1\" m=\"x\"/>" + Block(Md(3))), "3"},
      {"a withdrawal keyed by mId", Doc(Block("<md d=\"1\" mId=\"7\" v=\"2\"/>")), "7w"},
      {"a d other than 1 withdraws too", Doc(Block("<md d=\"0\" mId=\"8\" v=\"2\"/>")), "8w"},
      {"a withdrawal without v", Doc(Block("<md d=\"1\" mId=\"7\"/>" + Md(2))), "2"},
      {"ec 0 discards the whole message", Doc(Block(Md(1, "", "<evd ec=\"101\"/><evd ec=\"0\"/>") + Md(2))), "2"},
      {"an evd without ec", Doc(Block(Md(1, "", "<evd eq=\"3\"/>") + Md(2))), "2"},
      {"a message without events is filed", Doc(Block(Md(1, "", ""))), "1"},
      {"a message nested in a discarded one is discarded with it",
       Doc(Block("<md mId=\"1\" v=\"1\">" + Md(2) + "</md>" + Md(3))), "3"},
      {"two documents' worth of blocks", Doc(Block(Md(1)) + Block(Md(2) + Md(3))), "1 2 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The book lives for the whole test, so records of the previous case have to go first.
    book_.records.clear();
    // Discarded messages are not a failure of the document: the parse succeeds in all of these
    // cases.
    EXPECT_FALSE(Parse(online_, c.document));
    EXPECT_EQ(book_.Keys(), c.keys);
  }
}

TEST_F(MessageXmlHandlerTest, EveryRequiredAttributeIsNeeded) {
  const std::string full = Md(1);
  for (const char* name : {"mId", "v", "ltc", "ltn", "ltv", "le", "ld", "loc", "crt", "ext"}) {
    SCOPED_TRACE(name);
    std::string md = full;
    // The leading space matters: without it, looking for v would find the end of ltv.
    const std::string attribute = std::string(" ") + name + "=\"";
    const std::size_t at = md.find(attribute);
    ASSERT_NE(at, std::string::npos);
    // Cuts from the leading space through the closing quote. For v=\"1\" the search starts behind
    // the opening quote, four characters on, finds the closing one at offset 5, and 6 characters
    // go.
    md.erase(at, md.find('"', at + attribute.size()) + 1 - at);
    book_.records.clear();
    EXPECT_FALSE(Parse(online_, Doc(Block(md + Md(2)))));
    // The complete message that follows is still filed, so a missing attribute costs just the
    // message it belongs to.
    EXPECT_EQ(book_.Keys(), "2");
  }
  // The radio source keys its records by location and needs no message id, version or table
  // version; a radio withdrawal needs nothing.
  book_.records.clear();
  EXPECT_FALSE(Parse(radio_, Doc(Block("<md ltc=\"13\" ltn=\"1\" le=\"0\" ld=\"0\" loc=\"77\" crt=\"x\" ext=\"y\"/>"
                                       "<md d=\"1\" loc=\"78\"/><md d=\"1\"/><md loc=\"79\"/>"))));
  // The withdrawal without a location gets key 0, and the plain message with nothing but a
  // location is dropped for its missing attributes.
  EXPECT_EQ(book_.Keys(), "77 78w 0w");
  ASSERT_EQ(book_.records.size(), 3u);
  EXPECT_EQ(dynamic_cast<OnlineMessageRecord*>(book_.records[0].get()), nullptr);
}

TEST_F(MessageXmlHandlerTest, FieldsOfAMessage) {
  // Longer than the road field, which keeps 63 of the 70 characters.
  const std::string longText(70, 'x');
  ASSERT_FALSE(Parse(online_, Doc(Block(Md(1, " p=\"2\"",
                                           "<evd i=\"0\" ec=\"101\" eq=\"5\"/><evd i=\"1\" ec=\"401\"/>"
                                           "<psf s=\"Neustrelitz\" e=\"Burg Stargard\" f=\"" + longText +
                                               "\" t=\"Ring\" ld=\"B 96\"/><evd ec=\"500\"/>") +
                                        Md(2, " ltv=\"0123456789\" crt=\"20240501_100000\""),
                                    " c=\"2\" t=\"3\""))));
  ASSERT_EQ(book_.Keys(), "1 2");
  const OnlineMessageRecord& first = book_.Online(0);
  EXPECT_EQ(first.v, 1);
  EXPECT_EQ(first.ltc, 13);
  EXPECT_EQ(first.ltn, 1);
  EXPECT_STREQ(first.ltv, "A");
  EXPECT_EQ(first.le, 2);
  EXPECT_EQ(first.ld, 1);
  EXPECT_EQ(first.loc, 1001);
  // Urgency and service level have no attribute in the document, so these are the values a record
  // gets without one.
  EXPECT_EQ(first.urgency, 'N');
  EXPECT_EQ(first.serviceLevel, 1);
  EXPECT_TRUE(first.crt.Equals(DateTime(2024, 5, 1, 10, 0, 0)));
  EXPECT_TRUE(first.ext.Equals(DateTime(2024, 5, 1, 12, 0, 0)));
  // The event after the texts is not added.
  ASSERT_EQ(first.events.GetSize(), 2);
  EXPECT_EQ(first.events[0], (TmcEventEntry{101, 5, 0, -1, 0}));
  EXPECT_EQ(first.events[1], (TmcEventEntry{401, 0, 0, -1, 0}));
  ASSERT_NE(first.message, nullptr);
  EXPECT_EQ(first.message->kind, TrafficMessage::kKindTmc);
  EXPECT_EQ(first.message->priority, 2);
  ASSERT_NE(first.message->detail, nullptr);
  EXPECT_STREQ(first.message->detail->startLocation, "Neustrelitz");
  EXPECT_STREQ(first.message->detail->endLocation, "Burg Stargard");
  EXPECT_EQ(std::string(first.message->detail->startRoad), longText.substr(0, 63));
  EXPECT_STREQ(first.message->detail->endRoad, "Ring");
  EXPECT_STREQ(first.message->detail->roadNumber, "B 96");

  // Kind 3 holds for the block's every message; the time with "_" stays not valid, the record
  // is still filed; the table version keeps seven characters.
  const OnlineMessageRecord& second = book_.Online(1);
  EXPECT_EQ(second.message->kind, TrafficMessage::kKindTmc);
  EXPECT_FALSE(second.crt.IsValid());
  EXPECT_STREQ(second.ltv, "0123456");
  // The detail exists only where a psf element supplied texts; this message has none.
  EXPECT_EQ(second.message->detail, nullptr);
}

TEST_F(MessageXmlHandlerTest, NumbersAreCutToTheirFields) {
  struct Case {
    const char* attributes;  // replacing the ones of the plain message
    int v, ltc, le, ld, loc, priority, kind;
  };
  // Values are cut to the width of their field: 65537 becomes 1, 300 becomes 44, 70000 becomes
  // 4464 and -1 becomes 255 or 65535. Leading digits count, so 12abc is 12, and text without any
  // gives 0. Direction 2 and priorities 4 and -2 fall back to 0. Twenty nines give 65535 whether
  // the number saturates or wraps, so that case does not tell the two apart.
  const Case cases[] = {
      {" v=\"65537\" ltc=\"300\" le=\"-1\" ld=\"2\" loc=\"70000\" p=\"4\"", 1, 44, 255, 0, 4464, 0, 1},
      {" v=\"+7\" ltc=\"12abc\" le=\"x\" ld=\"1\" loc=\"-1\" p=\"3\"", 7, 12, 0, 1, 65535, 3, 1},
      {" v=\"99999999999999999999\" ltc=\"\" le=\"3\" ld=\"0\" loc=\"5\" p=\"-2\"", 65535, 0, 3, 0, 5, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    book_.records.clear();
    // Written out instead of using Md, so that the attributes under test appear once and do not
    // compete with earlier ones.
    std::string md = "<md mId=\"1\" ltn=\"1\" ltv=\"A\" crt=\"20240501100000\" ext=\"20240501120000\"" +
                     std::string(c.attributes) + "><evd ec=\"101\" eq=\"-3\"/></md>";
    ASSERT_FALSE(Parse(online_, Doc(Block(md, " c=\"1\" t=\"1\""))));
    ASSERT_EQ(book_.records.size(), 1u);
    const OnlineMessageRecord& r = book_.Online(0);
    EXPECT_EQ(r.v, c.v);
    EXPECT_EQ(r.ltc, c.ltc);
    EXPECT_EQ(r.le, c.le);
    EXPECT_EQ(r.ld, c.ld);
    EXPECT_EQ(r.loc, c.loc);
    EXPECT_EQ(r.message->priority, c.priority);
    EXPECT_EQ(r.message->kind, c.kind);
    // Unlike the unsigned fields, eq keeps its sign.
    EXPECT_EQ(r.events[0].eq, -3);
  }
  // A withdrawal makes no message, so its priority and times are not read.
  book_.records.clear();
  ASSERT_FALSE(Parse(online_, Doc(Block("<md d=\"1\" mId=\"-5\" v=\"1\" p=\"1\" crt=\"20240501100000\"/>"))));
  ASSERT_EQ(book_.records.size(), 1u);
  EXPECT_EQ(book_.Online(0).mId, -5);
  EXPECT_EQ(book_.records[0]->message, nullptr);
  EXPECT_FALSE(book_.records[0]->crt.IsValid());
}

TEST_F(MessageXmlHandlerTest, ABrokenDocumentFilesNothingOfTheMessageItBrokeIn) {
  // All three documents hold one complete message before the break. The last one loses five
  // characters, exactly the closing md tag, so its second message has all its data but never ends.
  const struct {
    const char* what;
    std::string document;
  } cases[] = {
      {"cut inside a message", "<tmc><mb c=\"2\">" + Md(1) + "<md mId=\"2\" v=\"1\" ltc=\"13\" ltn=\"1\" ltv=\"A\" le=\"2\""},
      {"an unclosed event tag", "<tmc><mb c=\"2\">" + Md(1) + Md(2, "", "<evd ec=\"101\"") + "</mb></tmc>"},
      {"cut after the events", "<tmc><mb c=\"2\">" + Md(1) + Md(2).substr(0, Md(2).size() - 5)},
  };
  for (const auto& c : cases) {
    for (MessageXmlHandler* handler : {&online_, &radio_}) {
      SCOPED_TRACE(c.what);
      book_.records.clear();
      EXPECT_TRUE(Parse(*handler, c.document));
      // The message before the break stays filed; the broken one is deleted with the next document
      // (the sanitizer build sees a leak otherwise), which reads normally.
      EXPECT_EQ(book_.records.size(), 1u);
      // The same handler and parser go on with a sound document. A total of two shows that message
      // 3 was filed and that the broken message did not slip in late.
      EXPECT_FALSE(Parse(*handler, Doc(Block(Md(3)))));
      EXPECT_EQ(book_.records.size(), 2u);
    }
  }
}

}  // namespace
