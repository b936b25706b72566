/*
 * Runs documents through XmlReader and checks the exact events, the result and the number of error
 * reports. ParseText feeds a ScriptedReader to a fresh reader whose content handler and error
 * handler are one recorder, and the table test compares its outcome with each row of kDialect. The
 * other tests drive the reader themselves where they need their own handler, stream results, read
 * counts or oversized input. Parse returns true for a failed document, so EXPECT_FALSE means the
 * document was accepted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/XmlReader.h"
#include "support/ScriptedReader.h"
#include "support/XmlEventRecorder.h"

namespace {

// What is left of one parse once its reader and recorder are gone. The events are joined with "|"
// into one string, so a single comparison checks their content, number and order.
struct ParseOutcome {
  bool failed;
  std::string events;
  int errors;
};

// The reader and the recorder are made anew for each call, so no state or event carries over from
// one document to the next.
ParseOutcome ParseText(const std::string& document) {
  ScriptedReader input(document);
  XmlEventRecorder recorder;
  XmlReader reader;
  reader.SetContentHandler(&recorder);
  reader.SetErrorHandler(&recorder);
  const bool failed = reader.Parse(&input);
  return {failed, recorder.Joined(), recorder.errors};
}

struct DialectCase {
  const char* name;
  const char* document;
  bool failed;
  const char* events;
  // The exact number of OnError calls: 0 in the accepted rows, 1 or 2 in the failing ones.
  int errors;
};

// A failing row lists the events delivered before the error, so none of them ends with
// EndDocument. For example "<a>x &amp; y</a>" still reports the text "x " that stands before the
// reference, and then nothing more.
const DialectCase kDialect[] = {
    {"attributes and text", "<a x=\"1\" y='2'>t</a>", false,
     "StartDocument|start a x=1 y=2|chars [t]|end a|EndDocument", 0},
    {"empty element", "<a/>", false, "StartDocument|start a|end a|EndDocument", 0},
    {"declaration", "<?xml version=\"1.0\"?>\n<a/>\n", false, "StartDocument|start a|end a|EndDocument", 0},
    {"declaration in capitals", "<?XML-VERSION 1.0?>\r\n<a/>", false, "StartDocument|start a|end a|EndDocument", 0},
    {"declaration with an encoding", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a/>", true, "StartDocument", 2},
    {"stylesheet instruction", "<?xml:stylesheet type=\"text/xsl\" href=\"s.xsl\"?>\n<a/>", false,
     "StartDocument|start a|end a|EndDocument", 0},
    {"numeric references pass undecoded", "<a v=\"&#38;&#x26;\">x &#228; y &#xE4;</a>", false,
     "StartDocument|start a v=&#38;&#x26;|chars [x &#228; y &#xE4;]|end a|EndDocument", 0},
    {"named entity in content", "<a>x &amp; y</a>", true, "StartDocument|start a|chars [x ]", 2},
    {"named entity in an attribute", "<a v=\"&lt;\"/>", true, "StartDocument", 2},
    {"upper-case X reference", "<a>&#XE4;</a>", true, "StartDocument|start a", 2},
    {"doctype", "<!DOCTYPE a>\n<a/>", true, "StartDocument", 2},
    {"unquoted attribute value", "<a x=1/>", true, "StartDocument", 2},
    {"attribute without value", "<a flag x=\"\"/>", false, "StartDocument|start a flag= x=|end a|EndDocument", 0},
    {"repeated attribute keeps the last", "<a x=\"1\" x=\"2\"/>", false, "StartDocument|start a x=2|end a|EndDocument",
     0},
    {"attribute names keep their case", "<a X=\"1\" x=\"2\"/>", false,
     "StartDocument|start a X=1 x=2|end a|EndDocument", 0},
    {"indentation is character data", "<a>\n  <b/>\n</a>", false,
     "StartDocument|start a|chars [  ]|start b|end b|end a|EndDocument", 0},
    {"line ends around tags are dropped", "<a>\r\n<b/>\r\n</a>\r\n", false,
     "StartDocument|start a|start b|end b|end a|EndDocument", 0},
    {"line feeds inside text stay", "<a>one\n\ntwo\n</a>", false, "StartDocument|start a|chars [one\n\ntwo]|end a|EndDocument",
     0},
    {"carriage returns stay in text", "<a>x\r\ny\r</a>", false, "StartDocument|start a|chars [x\r\ny\r]|end a|EndDocument", 0},
    {"comment with single hyphens", "<!-- top - level -->\n<a><!-- a-b - c --><b/></a>", false,
     "StartDocument|start a|start b|end b|end a|EndDocument", 0},
    {"comment with a double hyphen", "<a><!-- a -- b --></a>", true, "StartDocument|start a", 2},
    {"end tag without a name reports the latest start", "<a><b/></>", false,
     "StartDocument|start a|start b|end b|end b|EndDocument", 0},
    {"end tag name is not compared", "<a></b>", false, "StartDocument|start a|end b|EndDocument", 0},
    {"text before the root", "hello<a/>", true, "StartDocument", 1},
    {"text after the root", "<a/>x", true, "StartDocument|start a|end a", 1},
    {"second root element", "<a/><b/>", true, "StartDocument|start a|end a", 1},
    {"attribute instruction", "<?xml-att x=\"1\"?><a/>", true, "StartDocument", 1},
    {"namespace prefix", "<n:a/>", true, "StartDocument", 2},
    {"unterminated element", "<a><b>", true, "StartDocument|start a|start b", 1},
    {"illegal character after the root", "<a/>?", true, "StartDocument|start a|end a", 1},
    {"empty input", "", true, "StartDocument", 1},
};

TEST(XmlReaderTest, DialectTable) {
  for (const DialectCase& c : kDialect) {
    // Names the row in a failure message. The checks below do not abort the test, so one wrong row
    // does not hide the others.
    SCOPED_TRACE(c.name);
    const ParseOutcome outcome = ParseText(c.document);
    EXPECT_EQ(outcome.failed, c.failed);
    EXPECT_EQ(outcome.events, c.events);
    EXPECT_EQ(outcome.errors, c.errors);
  }
}

// Collects the attribute names of the first start tag in iterator order.
class AttributeOrder : public XmlContentHandler {
 public:
  void StartDocument() override {}
  void EndDocument() override {}
  void EndElement(const char*, const char*, const char*) override {}
  void Characters(const char*) override {}
  void StartElement(const char*, const char*, const char*, const XmlAttributes* attributes) override {
    // The collected names double as the mark that a tag was seen. A tag without attributes leaves
    // them empty, so the next tag would still be collected; the document used here has one element
    // only.
    if (!names.empty()) return;
    // The caller owns the iterator and must delete it.
    std::unique_ptr<MapIterator> it(attributes->CreateIterator());
    // The names are joined without a separator, which is unambiguous only while the document uses
    // one-letter names.
    for (const char* name = it->First(); name != nullptr; name = it->Next()) names += name;
  }
  std::string names;
};

TEST(XmlReaderTest, AttributesComeInTableOrderNotDocumentOrder) {
  // "a" and "r" share a bucket of the 17 (97 and 114 modulo 17 are 12), "b" has the next one; within
  // a bucket the newest name comes first.
  ScriptedReader input("<e b=\"1\" a=\"2\" r=\"3\"/>");
  AttributeOrder order;
  XmlReader reader;
  reader.SetContentHandler(&order);
  EXPECT_FALSE(reader.Parse(&input));
  // "b" is 98, and 98 modulo 17 is 13, so it follows bucket 12. There "r" was added after "a" and
  // therefore comes first: r, a, b.
  EXPECT_EQ(order.names, "rab");
}

// Both handlers stay unset. The first document reaches the points where events are due, the second
// the point where an error is reported, so the return value alone has to tell the outcome.
TEST(XmlReaderTest, WorksWithoutHandlers) {
  ScriptedReader good("<a x=\"1\"><b/>text</a>");
  XmlReader reader;
  EXPECT_FALSE(reader.Parse(&good));
  ScriptedReader bad("<a>&amp;</a>");
  XmlReader second;
  EXPECT_TRUE(second.Parse(&bad));
}

TEST(XmlReaderTest, ReadsOneBytePerReadAndStopsAtTheFirstError) {
  // Reads ask for one byte each; after the error no further byte is read.
  const std::string head = "<a>&amp;";
  // The long tail makes reading on visible. The script is a single step of 8 + 1000 + 4 bytes,
  // which leaves the queue only when its last byte is handed out.
  ScriptedReader input(head + std::string(1000, 'x') + "</a>");
  XmlEventRecorder recorder;
  XmlReader reader;
  reader.SetErrorHandler(&recorder);
  EXPECT_TRUE(reader.Parse(&input));
  // The head has 8 bytes, so at most 12 reads pass. This check and the next one need each other: a
  // reader asking for 4096 bytes at once would pass here with few reads, but would exhaust the
  // input.
  EXPECT_LE(input.Reads(), static_cast<int>(head.size()) + 4);
  EXPECT_FALSE(input.Exhausted());
}

TEST(XmlReaderTest, ReadErrorOrTimeOutEndsTheInput) {
  // A non-zero read result is the end of input: complete documents parse, others fail.
  for (int result : {kStreamTimeout, kStreamError, kStreamEnd}) {
    SCOPED_TRACE(result);
    ScriptedReader complete("<a>t</a>", result);
    XmlReader reader;
    EXPECT_FALSE(reader.Parse(&complete));
    // The input ends inside the end tag, so the document is incomplete whichever result ends it.
    ScriptedReader cut("<a>t</", result);
    XmlReader second;
    EXPECT_TRUE(second.Parse(&cut));
  }
}

TEST(XmlReaderTest, TokensBeyondTheScannerBufferFailTheDocument) {
  // A text that fits is delivered whole; one beyond the buffer fails the document instead of
  // ending the process.
  const std::string fits(16000, 'f');
  // The single chars event shows that the text is not split into several pieces.
  EXPECT_EQ(ParseText("<a>" + fits + "</a>").events, "StartDocument|start a|chars [" + fits + "]|end a|EndDocument");

  const ParseOutcome text = ParseText("<a>" + std::string(20000, 't') + "</a>");
  EXPECT_TRUE(text.failed);
  EXPECT_GE(text.errors, 1);
  // The start tag was complete before the text began and stays reported; no shortened part of the
  // text is delivered.
  EXPECT_EQ(text.events, "StartDocument|start a");

  const ParseOutcome string = ParseText("<a v=\"" + std::string(20000, 's') + "\"/>");
  EXPECT_TRUE(string.failed);
  // The oversized value lies inside the start tag, so not even the element is reported.
  EXPECT_EQ(string.events, "StartDocument");
}

TEST(XmlReaderTest, NestingBeyondTheParserStackFails) {
  // Builds well-formed documents, so that depth is the only thing that varies: nested(2) gives
  // "<e><e></e></e>".
  auto nested = [](int depth) {
    std::string document;
    for (int i = 0; i < depth; ++i) document += "<e>";
    for (int i = 0; i < depth; ++i) document += "</e>";
    return document;
  };
  XmlEventRecorder recorder;
  XmlReader reader;
  reader.SetContentHandler(&recorder);
  // The two depths bracket the limit without fixing it: 1500 open elements must work and 2500 must
  // fail.
  ScriptedReader deep(nested(1500));
  EXPECT_FALSE(reader.Parse(&deep));
  EXPECT_EQ(recorder.events.back(), "EndDocument");

  const ParseOutcome tooDeep = ParseText(nested(2500));
  EXPECT_TRUE(tooDeep.failed);
  EXPECT_EQ(tooDeep.errors, 1);
}

}  // namespace
