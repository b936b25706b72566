// The online traffic exchange's formats: the request's line, head (as the HTTP queue writes it) and
// body byte for byte, the reply document with its parts and limits, the memory character source,
// part decompression, and the XML writer.
#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/FileSystemAdapter.h"
#include "app/XmlParserAdapter.h"
#include "app/ZlibDecompressAdapter.h"
#include "app/tests/support/MemorySettings.h"
#include "engine/LanguageInfo.h"
#include "foundation/HttpHeaders.h"
#include "foundation/HttpTransaction.h"
#include "platform/Files.h"
#include "platform/TestDeviceRoot.h"
#include "traffic/online/MemoryCharSource.h"
#include "traffic/online/ReplyPart.h"
#include "traffic/online/TtiHttpReply.h"
#include "traffic/online/TtiHttpRequest.h"
#include "traffic/online/XmlElement.h"
#include "traffic/online/XmlWriter.h"

namespace {

// Builds traffic requests and parses service replies in memory and compares the outcome with
// literal text and numbers; no connection is opened. Requests are either created from a settings
// folder or filled in by a fixture whose request points at the fixture's own account, language and
// area, so changing a member and building again gives the next body. The head is taken after the
// body is built, because the body's length is one of the headers. Replies run from a string
// through the memory source and the XML parser into a reply object and a recording handler. The
// remaining tests drive the source, part decompression and the writer on their own.
constexpr char kPath[] = "/nc/servlet/NavigationUserFrontend";

// The traffic folder's settings section on a test device root.
class TrafficFolder {
 public:
  TrafficFolder() : storage(&settings) {
    ce::CreateDirectory(u"\\TTI", nullptr);
    storage.SetFolder(u"\\TTI");
    storage.SetSection(u"Wendra_TTI");
  }
  // Declaration order matters: root and settings exist before storage, which is given the address
  // of settings, and outlive it. The constructor body therefore creates the directory with the
  // test device root already in place.
  ce::TestDeviceRoot root;
  MemorySettings settings;
  FileSystemAdapter storage;
};

// Collects what the HTTP transaction writes.
class StringWriter : public StreamWriter {
 public:
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    text.append(static_cast<const char*>(buffer), length);
    // Reports the full length as written, so the transaction never sees a short write.
    count = length;
    return kStreamOk;
  }
  std::string text;
};

// The request head as the queue writes it: the request's headers into the head's table, then the
// transaction writes the table.
std::string HeadAsSent(TtiHttpRequest& request) {
  HttpHeaders head;
  head.SetFirstLine(request.GetRequestLine());
  for (int i = 0;; ++i) {
    // Both pointers start as null on each turn, so an index past the last header ends the loop
    // whether GetHeader writes null or leaves the pointer alone.
    const char* name = nullptr;
    const char* value = nullptr;
    request.GetHeader(i, name, value);
    if (name == nullptr) break;
    // The table gets heap copies of name and value, so its entries do not point into the request's
    // own buffers.
    head.SetValue(strdup(name), strdup(value));
  }
  StringWriter out;
  HttpTransaction transaction(nullptr, &out, nullptr);
  EXPECT_EQ(transaction.WriteRequestHead(head), 0);
  return out.text;
}

// The same order computed here: 17 buckets by h = h * 33 + c (c a signed byte) of the lower-case
// name, ascending buckets, the newest entry of a bucket first.
std::string ExpectedHead(const std::string& line, const std::vector<std::pair<std::string, std::string>>& headers) {
  // The map is keyed by bucket number, so walking it gives the ascending buckets without a sort; a
  // bucket's vector holds its lines in the order they are written.
  std::map<unsigned, std::vector<std::string>> buckets;
  for (const auto& [name, value] : headers) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::uint32_t h = 0;
    // The cast through signed char makes bytes from 0x80 up count as negative, and the sum wraps
    // at 32 bits. For "host" h runs 104, 3543, 117034, 3862238, and 3862238 % 17 is bucket 8.
    for (const char c : lower) h = h * 33u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c)));
    // Names go out in lower case with no blank after the colon. The blank seen in the content-type
    // line belongs to that header's value.
    buckets[h % 17].insert(buckets[h % 17].begin(), lower + ":" + value + "\r\n");
  }
  std::string head = line + "\r\n";
  for (const auto& [bucket, lines] : buckets) {
    for (const std::string& l : lines) head += l;
  }
  return head + "\r\n";
}

// Takes the length from bodyLength and not from a terminating zero, so a wrong length shows up in
// the comparisons as missing or extra bytes.
std::string Body(const TtiHttpRequest& r) { return std::string(r.body, static_cast<std::size_t>(r.bodyLength)); }

// The values the expected bodies are built on. Kind 0 is sent as p="1", and index 0 picks 0x12345,
// which appears as T9029: the low 16 bits, 0x2345, are 9029 in decimal. Index 2 would lie past the
// two numbers.
OnlineAccount Account() {
  OnlineAccount a;
  a.userName = "anna";
  a.password = "secret";
  a.serviceNumber = "15047";
  a.code = "c1";
  a.number = "0815";
  a.kind = 0;
  a.tNumbers = {0x12345, 7};
  a.tNumberIndex = 0;
  return a;
}

TEST(TtiHttpRequestTest, RequestLineHostAndSuffixFromTheSettings) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> texts;
    std::map<std::string, std::uint32_t> numbers;
    const char* service;
    const char* line;
    const char* host;
    const char* storedSuffix;  // null: none stored
  };
  // The host, path and port passed to CreateTtiHttpRequest below are defaults that the Host,
  // HttpPath and Port settings override. With a proxy only the request line changes, to the
  // absolute URL; the Host header still names the service and its port.
  const Case cases[] = {
      {"defaults and a suffix chosen once", {}, {}, "15047",
       "POST /nc/servlet/NavigationUserFrontend/r1pm4s HTTP/1.1", "traffic.invalid:80", "r1pm4s"},
      {"a service number without a token stores an empty suffix", {}, {}, "7",
       "POST /nc/servlet/NavigationUserFrontend HTTP/1.1", "traffic.invalid:80", ""},
      {"a stored suffix holds whatever the service", {{"Suffix", "x9bu"}}, {}, "15047",
       "POST /nc/servlet/NavigationUserFrontend/x9bu HTTP/1.1", "traffic.invalid:80", "x9bu"},
      {"host, port and path", {{"Host", "127.0.0.1"}, {"HttpPath", "/tti"}, {"Suffix", ""}}, {{"Port", 8081}}, "1",
       "POST /tti HTTP/1.1", "127.0.0.1:8081", ""},
      {"a proxy gets the service's absolute URL",
       {{"Host", "svc.example"}, {"Proxy", "proxy.example"}, {"Suffix", ""}},
       {{"Port", 8081}, {"ProxyPort", 3128}},
       "1",
       "POST http://svc.example:8081/nc/servlet/NavigationUserFrontend HTTP/1.1",
       "svc.example:8081",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a folder of its own: creating a request may store a suffix, and a stored
    // suffix would decide the request line of the next case.
    TrafficFolder folder;
    for (const auto& [name, text] : c.texts) folder.storage.WriteText(name.c_str(), text.c_str());
    for (const auto& [name, number] : c.numbers) folder.storage.WriteValue(name.c_str(), number);
    OnlineAccount account = Account();
    account.serviceNumber = c.service;
    std::unique_ptr<TtiHttpRequest> request =
        CreateTtiHttpRequest(&folder.storage, "traffic.invalid", kPath, 80, &account);
    ASSERT_NE(request, nullptr);
    EXPECT_STREQ(request->requestLine, c.line);
    EXPECT_STREQ(request->hostValue, c.host);
    char suffix[64] = {};
    // The return value tells a stored empty suffix from none at all. The difference counts,
    // because a stored empty suffix also holds: service 7 stores one, and the later request for
    // 15042 still gets no suffix.
    EXPECT_EQ(folder.storage.ReadText("Suffix", suffix, sizeof suffix, "none"), c.storedSuffix != nullptr);
    if (c.storedSuffix != nullptr) {
      EXPECT_STREQ(suffix, c.storedSuffix);
    }
    // Made once: another service number later changes nothing.
    account.serviceNumber = "15042";
    request = CreateTtiHttpRequest(&folder.storage, "traffic.invalid", kPath, 80, &account);
    ASSERT_NE(request, nullptr);
    EXPECT_STREQ(request->requestLine, c.line);
  }
  // Without settings: the defaults, no suffix.
  std::unique_ptr<TtiHttpRequest> plain = CreateTtiHttpRequest(nullptr, "traffic.invalid", kPath, 80, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_STREQ(plain->requestLine, "POST /nc/servlet/NavigationUserFrontend HTTP/1.1");
}

TEST(TtiHttpRequestTest, ALongRequestLineIsRefusedNotCut) {
  TrafficFolder folder;
  // With an empty suffix stored nothing is added after the path, so the lengths worked out below
  // are exact.
  folder.storage.WriteText("Suffix", "");
  const std::string longPath = "/" + std::string(235, 'p');  // 236 + "POST " + " HTTP/1.1" = 250
  folder.storage.WriteText("HttpPath", longPath.c_str());
  // A line of 250 characters is accepted and one of 255 is refused. The limit lies between them
  // and is not pinned to the character here.
  EXPECT_NE(CreateTtiHttpRequest(&folder.storage, "h", kPath, 80, nullptr), nullptr);
  folder.storage.WriteText("HttpPath", (longPath + "qqqqq").c_str());  // 255 characters
  EXPECT_EQ(CreateTtiHttpRequest(&folder.storage, "h", kPath, 80, nullptr), nullptr);
  folder.storage.WriteText("HttpPath", (longPath + std::string(600, 'q')).c_str());
  EXPECT_EQ(CreateTtiHttpRequest(&folder.storage, "h", kPath, 80, nullptr), nullptr);
  // Through a proxy the host and port count too.
  folder.storage.WriteText("HttpPath", longPath.c_str());
  folder.storage.WriteText("Proxy", "proxy");
  EXPECT_EQ(CreateTtiHttpRequest(&folder.storage, "h", kPath, 80, nullptr), nullptr);
}

class TtiBodyTest : public ::testing::Test {
 public:
  // Members are public because the setup functions in BodyVariants reach them through a
  // TtiBodyTest reference, which protected access would not allow from the derived test classes.
  // The request is given addresses, not copies, so a test changes account, language or area in
  // place and calls BuildBody again.
  TtiBodyTest() {
    language.SetCode("de");
    language.major = 2;
    language.minor = 0;
    language.build = 4332;
    request.requestType = TtiHttpRequest::kTrafficRequest;
    request.account = &account;
    request.languageInfo = &language;
    request.areaRequest = &area;
    area.compressFlag = 1;
  }
  OnlineAccount account = Account();
  LanguageInfo language;
  TrafficAreaRequest area;
  TtiHttpRequest request;
};

TEST_F(TtiBodyTest, TheTrafficRequestByteForByte) {
  area.radius = 5000;
  area.centre = MapPoint(1234567, -765432);
  // Needed for the list of known messages: without an owner no sm element is written, whatever
  // knownMessages holds. In the same way a radius of 0 would drop the a element along with the
  // centre.
  area.hasOwner = true;
  area.knownMessages = {{17, 2}, {18, 0}};
  request.resumeOffset = 999;
  ASSERT_TRUE(request.BuildBody());
  const std::string expected =
      "<req r=\"150\" z=\"1\">"
      "<s m=\"2.0.4332\" x=\"1.5.0\" c=\"1.2.0\" n=\"1\" r=\"1\" l=\"de\" p=\"1\" b=\"15047\">1</s>"
      "<u p=\"secret\" m=\"0815\" l=\"c1\">anna@T9029</u>"
      "<d b=\"999\"><tmc>"
      "<r a=\"1\"><a x=\"1234567\" y=\"-765432\" r=\"5000\" /></r>"
      "<sm c=\"2\"><md mId=\"17\" v=\"2\" /><md mId=\"18\" v=\"0\" /></sm>"
      "</tmc></d></req>";
  EXPECT_EQ(Body(request), expected);
  EXPECT_STREQ(request.contentLengthText, std::to_string(expected.size()).c_str());
  EXPECT_EQ(request.headTimeoutMs, 45000u);

  // This request did not come from CreateTtiHttpRequest, so line and host are set by hand;
  // SetRequestLine puts the method and the HTTP version around the path. Content-Length is already
  // there from BuildBody.
  request.SetRequestLine("/tti");
  request.SetHostHeader("127.0.0.1:8081");
  EXPECT_EQ(HeadAsSent(request), ExpectedHead("POST /tti HTTP/1.1", {{"Host", "127.0.0.1:8081"},
                                                                     {"User-Agent", "test-client"},
                                                                     {"Content-Length", request.contentLengthText},
                                                                     {"Content-Type", " VLM/RoutingData"},
                                                                     {"Cache-Control", "no-transform"}}));
  // The same order spelt out: the header map's buckets, not the index order.
  EXPECT_EQ(HeadAsSent(request), "POST /tti HTTP/1.1\r\nuser-agent:test-client\r\ncontent-length:" +
                                     std::to_string(expected.size()) +
                                     "\r\ncache-control:no-transform\r\nhost:127.0.0.1:8081\r\n"
                                     "content-type: VLM/RoutingData\r\n\r\n");
}

TEST_F(TtiBodyTest, BodyVariants) {
  struct Case {
    const char* what;
    void (*setup)(TtiBodyTest&);
    std::vector<const char*> contains;
    std::vector<const char*> lacks;
  };
  // Each case starts from the standard account and a default area, with radius 0 and no owner. A
  // pattern that runs into the next tag, such as the empty r followed by </tmc>, also proves that
  // nothing stands between the two.
  const Case cases[] = {
      {"radius 0: an empty r even with a centre",
       [](TtiBodyTest& t) { t.area.centre = MapPoint(5, 6); },
       {"<r a=\"0\" /></tmc>"},
       {"<a "}},
      {"no resume offset: no b", [](TtiBodyTest&) {}, {"<d><tmc>"}, {"<d b="}},
      {"service 0 is sent as 0", [](TtiBodyTest& t) { t.account.serviceNumber = "0"; }, {" b=\"0\">1</s>"}, {}},
      {"an empty service number as 1", [](TtiBodyTest& t) { t.account.serviceNumber = ""; }, {" b=\"1\">1</s>"}, {}},
      {"a non-numeric one as 1", [](TtiBodyTest& t) { t.account.serviceNumber = "12a"; }, {" b=\"1\">1</s>"}, {}},
      {"an empty code as one blank", [](TtiBodyTest& t) { t.account.code = ""; }, {" l=\" \">anna@"}, {}},
      {"kinds 1, 2 and others",
       [](TtiBodyTest& t) { t.account.kind = 2; },
       {" p=\"3\" "},
       {}},
      {"an unknown kind sends an empty p", [](TtiBodyTest& t) { t.account.kind = 9; }, {" p=\"\" "}, {}},
      {"no current t number", [](TtiBodyTest& t) { t.account.tNumberIndex = 2; }, {">anna@</u>"}, {}},
      {"no area request: z 1 and no area", [](TtiBodyTest& t) { t.request.areaRequest = nullptr; },
       {"<req r=\"150\" z=\"1\">", "<r a=\"0\" />"}, {"<sm"}},
      {"plain parts: z 0", [](TtiBodyTest& t) { t.area.compressFlag = 0; }, {"z=\"0\""}, {}},
      {"known messages without an owner are not listed",
       [](TtiBodyTest& t) { t.area.knownMessages = {{1, 1}}; },
       {"<r a=\"0\" /></tmc>"},
       {"<sm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TtiBodyTest& t = *this;
    // One request serves all the cases, so whatever a case may have changed is put back first. The
    // area returns to its type's defaults and not to the fixture's compressFlag of 1; a case that
    // depends on z has to set the flag itself or take the area away.
    account = Account();
    area = TrafficAreaRequest();
    request.areaRequest = &area;
    request.resumeOffset = 0;
    c.setup(t);
    ASSERT_TRUE(request.BuildBody());
    const std::string body = Body(request);
    for (const char* s : c.contains) EXPECT_NE(body.find(s), std::string::npos) << s << " in " << body;
    for (const char* s : c.lacks) EXPECT_EQ(body.find(s), std::string::npos) << s << " in " << body;
  }
}

TEST_F(TtiBodyTest, AtMostAHundredKnownMessagesAndTheClosingTagsAlwaysFit) {
  area.hasOwner = true;
  for (int i = 1; i <= 250; ++i) area.knownMessages.push_back({i, 1});
  ASSERT_TRUE(request.BuildBody());
  std::string body = Body(request);
  // The c attribute gives the number of messages held, not the number listed: 250 here, although
  // only 100 md elements follow.
  EXPECT_NE(body.find("<sm c=\"250\">"), std::string::npos);
  std::size_t count = 0;
  for (std::size_t at = body.find("<md "); at != std::string::npos; at = body.find("<md ", at + 1)) ++count;
  EXPECT_EQ(count, 100u);

  // A long user name leaves room for some entries only: whole ones, and the document stays closed.
  account.userName = std::string(7000, 'n');
  ASSERT_TRUE(request.BuildBody());
  body = Body(request);
  EXPECT_LE(body.size(), 8191u);
  // The four closing tags are 5 + 6 + 4 + 6 = 21 characters. Finding them intact at the very end
  // shows that room was kept for them while entries were being added.
  EXPECT_EQ(body.substr(body.size() - 21), "</sm></tmc></d></req>");
  count = 0;
  for (std::size_t at = body.find("<md "); at != std::string::npos; at = body.find("<md ", at + 1)) ++count;
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, 100u);
  // Ids run from 1 upwards, so the entries listed must be 1 to count. If one had been skipped in
  // the middle, count + 1 would turn up in the body.
  EXPECT_EQ(body.find("<md mId=\"" + std::to_string(count + 1) + "\""), std::string::npos);

  // Not even the fixed part fits: no body, nothing to send.
  account.userName = std::string(8200, 'n');
  // The name's 8200 characters alone exceed the 8191 a body may have. The failed build also leaves
  // bodyLength at 0 instead of the length from the build before, so no older body can be sent by
  // mistake.
  EXPECT_FALSE(request.BuildBody());
  EXPECT_EQ(request.bodyLength, 0);
}

// The u element of a body as a conforming XML reader (expat) reads it.
struct UserElement {
  bool wellFormed = false;
  std::map<std::string, std::string> attributes;
  std::string text;
};

// Expat takes plain function pointers, so the handlers capture nothing and share their state
// through the user data pointer. inUser is set between the start and end of u and keeps the text
// of other elements, such as the 1 inside s, out of the result.
UserElement ReadUserElement(const std::string& body) {
  struct State {
    UserElement user;
    bool inUser = false;
  } state;
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto* s = static_cast<State*>(data);
        if (std::strcmp(name, "u") != 0) return;
        s->inUser = true;
        // Expat passes attributes as one array of alternating names and values ended by a null,
        // hence the step of 2.
        for (int i = 0; attributes[i] != nullptr; i += 2) s->user.attributes[attributes[i]] = attributes[i + 1];
      },
      [](void* data, const XML_Char* name) {
        if (std::strcmp(name, "u") == 0) static_cast<State*>(data)->inUser = false;
      });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto* s = static_cast<State*>(data);
    // Expat may deliver one run of text in several calls, for instance around a character
    // reference, and without a terminating zero. The pieces are therefore appended by length.
    if (s->inUser) s->user.text.append(text, static_cast<std::size_t>(length));
  });
  // The last argument marks the input as complete, so a body with an unclosed element counts as an
  // error and not as a document still waiting for more.
  state.user.wellFormed = XML_Parse(parser, body.data(), static_cast<int>(body.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  return state.user;
}

// Account texts holding the characters that end or break an XML value once emptied the body, and
// the request still went out with Content-Length 0: they are escaped and arrive as they are.
TEST_F(TtiBodyTest, AccountTextsAreEscapedAndReadBackAsTheUserHoldsThem) {
  const struct {
    std::string OnlineAccount::*field;
    const char* attribute;  // null: the element's text
  } fields[] = {{&OnlineAccount::userName, nullptr},
                {&OnlineAccount::password, "p"},
                {&OnlineAccount::number, "m"},
                {&OnlineAccount::code, "l"}};
  for (const auto& field : fields) {
    // The text "&#38;" looks like a finished reference but is what the user typed. Its ampersand
    // has to be escaped again, or the reader would give back a single "&".
    for (const char* text : {"a\"b", "a&b", "x<y>z", "&#38;", "\"&<>'"}) {
      SCOPED_TRACE(std::string(field.attribute != nullptr ? field.attribute : "text") + " = " + text);
      account = Account();
      account.*field.field = text;
      ASSERT_TRUE(request.BuildBody());
      const std::string body = Body(request);
      // The length announced is that of the escaped body, which is longer than the raw account
      // texts suggest.
      EXPECT_STREQ(request.contentLengthText, std::to_string(body.size()).c_str());
      const UserElement user = ReadUserElement(body);
      ASSERT_TRUE(user.wellFormed) << body;
      if (field.attribute != nullptr) {
        EXPECT_EQ(user.attributes.at(field.attribute), text) << body;
      } else {
        // The current t number follows the name inside the same element, so the text read back is
        // the name plus "@T9029".
        EXPECT_EQ(user.text, std::string(text) + "@T9029") << body;
      }
    }
  }
  // Character references, which every XML reader reads, the product's own included.
  account = Account();
  account.password = "p\"&<>";
  ASSERT_TRUE(request.BuildBody());
  EXPECT_NE(Body(request).find("<u p=\"p&#34;&#38;&#60;&#62;\" "), std::string::npos) << Body(request);
}

// ---- reply ----

class RecordingHandler : public XmlParseHandler {
 public:
  // The log is a compact trace: brackets for the document, "<name" for a start, "/name" for an end
  // and the word "text" in place of any characters. Order and nesting can then be compared as one
  // string.
  void StartDocument() override { log += "["; }
  void EndDocument() override { log += "]"; }
  void StartElement(const char*, const char*, const char* name, const XmlParseAttributes*) override {
    log += std::string("<") + name;
  }
  void EndElement(const char*, const char*, const char* name) override { log += std::string("/") + name; }
  void Characters(const char*) override { log += "text"; }
  std::string log;
};

struct ParsedReply {
  TtiHttpReply reply;
  RecordingHandler messages;
};

// Reply and log live together on the heap because the response parser is given their addresses and
// the result outlives this function, while parser, handler and source end with it. The outcome is
// read from the reply's fields, not from what the parser returns.
std::unique_ptr<ParsedReply> Parse(const std::string& text) {
  auto parsed = std::make_unique<ParsedReply>();
  XmlParserAdapter parser;
  TtiResponseParser handler(&parsed->reply, &parsed->messages);
  MemoryCharSource source(text.c_str(), static_cast<std::uint32_t>(text.size()));
  parser.Parse(&source, &handler, &handler);
  return parsed;
}

TEST(TtiHttpReplyTest, ReplyDocuments) {
  struct Case {
    const char* what;
    std::string text;
    bool valid;
    int type;
    int error;
    std::vector<std::vector<std::uint32_t>> parts;  // start, end, size, kind per id
    std::string messages;
  };
  // A part's id is its index in the list: ids 2 and 0 give three entries, with a zeroed one for id
  // 1. V becomes kind 4 and B or b kind 1, while VV and X both become 0, though only X makes the
  // reply invalid. The size cases use 4194305 and 8388609, one byte more than 4 MiB and 8 MiB. A
  // part refused by a limit is not listed, and later good parts do not restore validity.
  const Case cases[] = {
      {"no r", "<res><d s=\"0\"/></res>", false, 0, 0, {}, ""},
      {"another root", "<rex r=\"150\"/>", false, 0, 0, {}, ""},
      {"a server error", "<res r=\"150\"><d s=\"42\"/></res>", true, 150, 42, {}, ""},
      {"V", "<res r=\"150\"><d s=\"0\"><s i=\"0\" s=\"1\" e=\"10\" u=\"30\" t=\"V\"/></d></res>", true, 150, 0,
       {{1, 10, 30, 4}}, ""},
      {"VV is kind 0", "<res r=\"150\"><d s=\"0\"><s i=\"0\" s=\"1\" e=\"10\" t=\"VV\"/></d></res>", true, 150, 0,
       {{1, 10, 0, 0}}, ""},
      {"X is not valid", "<res r=\"150\"><d s=\"0\"><s i=\"0\" s=\"1\" e=\"10\" t=\"X\"/></d></res>", false, 150, 0,
       {{1, 10, 0, 0}}, ""},
      {"B makes it valid again",
       "<res r=\"150\"><w s=\"1\"/><d s=\"0\"><s i=\"0\" s=\"1\" e=\"10\" t=\"b\"/></d></res>", true, 150, 0,
       {{1, 10, 0, 1}}, ""},
      {"ids 2 and 0",
       "<res r=\"150\"><d s=\"0\"><s i=\"2\" s=\"12\" e=\"20\" t=\"V\"/><s i=\"0\" s=\"1\" e=\"10\" t=\"V\"/></d></res>",
       true, 150, 0, {{1, 10, 0, 4}, {0, 0, 0, 0}, {12, 20, 0, 4}}, ""},
      {"a part without its id", "<res r=\"150\"><d s=\"0\"><s s=\"1\" e=\"10\" t=\"V\"/></d></res>", false, 150, 0,
       {}, ""},
      {"inline messages go to the handler",
       "<res r=\"150\"><u s=\"x\"><tmc/></u><d s=\"0\"><tmc><mb><md/></mb></tmc><t/></d><m d=\"x\"><tmc/></m></res>",
       true, 150, 0, {}, "[<tmc<mb<md/md/mb/tmc]"},
      {"an m text of 13 characters", "<res r=\"150\"><m d=\"1234567890123\"/></res>", false, 150, 0, {}, ""},
      {"a broken document", "<res r=\"150\"><d s=\"0\">", false, 150, 0, {}, ""},
      // Limits: checked before the list grows or anything is read.
      {"an id beyond the limit", "<res r=\"150\"><d s=\"0\"><s i=\"64\" s=\"1\" e=\"10\" t=\"V\"/></d></res>", false,
       150, 0, {}, ""},
      {"a huge id", "<res r=\"150\"><d s=\"0\"><s i=\"4000000000\" s=\"1\" e=\"10\" t=\"V\"/></d></res>", false, 150,
       0, {}, ""},
      {"a part too large", "<res r=\"150\"><d s=\"0\"><s i=\"0\" s=\"1\" e=\"4194305\" t=\"V\"/></d></res>", false,
       150, 0, {}, ""},
      {"an end before the start", "<res r=\"150\"><d s=\"0\"><s i=\"0\" s=\"10\" e=\"9\" t=\"V\"/></d></res>", false,
       150, 0, {}, ""},
      {"an inflated size too large",
       "<res r=\"150\"><d s=\"0\"><s i=\"0\" s=\"1\" e=\"10\" u=\"8388609\" t=\"V\"/></d></res>", false, 150, 0, {},
       ""},
      {"B does not make good a part beyond the limits",
       "<res r=\"150\"><d s=\"0\"><s i=\"99\" s=\"1\" e=\"10\" t=\"V\"/><s i=\"0\" s=\"1\" e=\"10\" t=\"B\"/></d></res>",
       false, 150, 0, {{1, 10, 0, 1}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<ParsedReply> p = Parse(c.text);
    EXPECT_EQ(p->reply.valid != 0, c.valid);
    EXPECT_EQ(p->reply.type, c.type);
    EXPECT_EQ(p->reply.errorCode, c.error);
    std::vector<std::vector<std::uint32_t>> parts;
    // The list may be null when no part was taken; that and an empty list both compare equal to an
    // expected {}.
    if (p->reply.partList != nullptr) {
      for (int i = 0; i < p->reply.partList->GetSize(); ++i) {
        const ReplyPart& part = (*p->reply.partList)[i];
        parts.push_back({part.start, part.end, part.uncompressedSize, static_cast<std::uint32_t>(part.kind)});
      }
    }
    EXPECT_EQ(parts, c.parts);
    EXPECT_EQ(p->messages.log, c.messages);
  }
}

TEST(MemoryCharSourceTest, ReadsToTheLengthOrTheFirstZero) {
  MemoryCharSource untilZero("ab", MemoryCharSource::kUntilZero);
  EXPECT_EQ(untilZero.NextChar(), 'a');
  EXPECT_EQ(untilZero.NextChar(), 'b');
  EXPECT_EQ(untilZero.NextChar(), 0);
  // Reading past the end keeps giving 0 and does not move the position, so the position stays the
  // count of characters delivered.
  EXPECT_EQ(untilZero.NextChar(), 0);
  EXPECT_EQ(untilZero.GetPosition(), 2u);
  const char withZero[] = {'x', 0, 'y'};
  MemoryCharSource bounded(withZero, 3);
  EXPECT_EQ(bounded.NextChar(), 'x');
  // A zero inside the given length ends the source as well: the position stays at 1 and the y
  // behind it is not reached.
  EXPECT_EQ(bounded.NextChar(), 0);
  EXPECT_EQ(bounded.GetPosition(), 1u);
  MemoryCharSource shortOne("xyz", 1);
  EXPECT_EQ(shortOne.NextChar(), 'x');
  EXPECT_EQ(shortOne.NextChar(), 0);
}

TEST(ReplyPartDataTest, DecompressInflatesOrLeavesThePart) {
  ZlibDecompressAdapter zlib;
  const std::string text = "<tmc><mb c=\"0\"/></tmc>";
  std::uint8_t* packed = nullptr;
  std::uint32_t packedSize = 0;
  ASSERT_EQ(zlib.Compress(packed, packedSize, reinterpret_cast<const std::uint8_t*>(text.data()),
                          static_cast<std::uint32_t>(text.size())),
            0);
  // SetData takes ownership of its buffer, so each part gets a copy and packed stays whole for the
  // next one. A smaller n yields a truncated stream; n must not exceed packedSize.
  auto copy = [&](std::uint32_t n) {
    std::unique_ptr<std::uint8_t[]> d(new std::uint8_t[n]);
    std::memcpy(d.get(), packed, n);
    return d;
  };
  ReplyPartData part;
  part.SetData(copy(packedSize), static_cast<std::int32_t>(packedSize));
  part.uncompressedSize = static_cast<std::uint32_t>(text.size());
  ASSERT_TRUE(part.Decompress(&zlib));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(part.GetData()), static_cast<std::size_t>(part.length)), text);
  // A non-zero uncompressedSize marks the data as still compressed. Success sets it to 0, which is
  // why the second call returns true without inflating again.
  EXPECT_EQ(part.uncompressedSize, 0u);
  EXPECT_TRUE(part.Decompress(&zlib)) << "raw: nothing to do";

  ReplyPartData broken;
  broken.SetData(copy(packedSize / 2), static_cast<std::int32_t>(packedSize / 2));
  broken.uncompressedSize = static_cast<std::uint32_t>(text.size());
  EXPECT_FALSE(broken.Decompress(&zlib));
  // A failed inflate must leave the part as it was: the compressed length and the announced size
  // are both unchanged.
  EXPECT_EQ(broken.length, static_cast<std::int32_t>(packedSize / 2));
  EXPECT_EQ(broken.uncompressedSize, text.size());
  ReplyPartData empty;
  empty.uncompressedSize = 5;
  // A size is announced but there is no data, so this is a failure and not the raw case, which
  // needs a size of 0.
  EXPECT_FALSE(empty.Decompress(&zlib));
  // The compressed buffer was allocated by the adapter and is released with free, not delete[].
  std::free(packed);
}

// ---- writer ----

TEST(XmlWriterTest, CompactAndDefaultShapes) {
  XmlWriter compact;
  // With no line ends and a null indent the element comes out on one line with nothing after it,
  // the shape the request body uses.
  compact.format.writeCr = 0;
  compact.format.writeLf = 0;
  compact.format.indent = nullptr;
  XmlElement a("a");
  a.AddUIntAttribute("x", 1);
  a.AddIntAttribute("y", 2);
  std::unique_ptr<char[]> text = compact.Write(a);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text.get(), "<a x=\"1\" y=\"2\" />");
  EXPECT_EQ(std::strlen(text.get()), 17u);

  XmlElement parent("p");
  XmlElement one("one");
  XmlElement two("two");
  // The writer does no escaping, so a value that must survive an XML reader has to be escaped
  // before it is added.
  two.AddTextAttribute("v", "<&\"");  // written unchanged
  EXPECT_TRUE(parent.AddChild(one));
  EXPECT_TRUE(parent.AddChild(two));
  XmlElement nameless("");
  EXPECT_FALSE(parent.AddChild(nameless));
  EXPECT_FALSE(parent.AddTextAttribute("", "x"));
  parent.SetText("words");
  XmlWriter writer;
  text = writer.Write(parent);
  // An element without attributes closes as "<one/>", one with attributes has a blank before the
  // slash. Children come before the parent's text, although the text was set after them, and the
  // refused nameless child leaves no trace.
  EXPECT_STREQ(text.get(), "<p>\r\n    <one/>\r\n    <two v=\"<&\"\" />\r\n    words\r\n</p>\r\n");
  // The child links back to this very parent object, so elements are joined by address and must
  // stay in place while the tree is in use.
  EXPECT_EQ(one.GetParent(), &parent);

  XmlElement big("big");
  big.SetText(std::string(300, 't').c_str());
  XmlWriter grower;
  text = grower.Write(big);
  // "<big>", a line end and the indent put the text at 11: the buffer grows to 256 + 311.
  EXPECT_EQ(std::strlen(text.get()), 321u);
  // The whole output is 11 + 300, then a line end, "</big>" and another line end: 311 + 2 + 6 + 2
  // = 321. That fits in 567, so the buffer grows once.
  EXPECT_EQ(grower.GetCapacity(), 567);

  XmlWriter none;
  none.initialSize = 0;
  // A writer with no starting buffer gives null instead of text, so a caller has to test the
  // result before using it.
  EXPECT_EQ(none.Write(a), nullptr);
}

}  // namespace
