/*
 * Exercises HTTP header parsing, the request and response sides of a transaction, and the buffer
 * that collects a request body. Scripted text drives the paths where reads finish at once. Where a
 * read has to wait, a fake channel remembers the buffer it was given, and the test later fills
 * that buffer and calls the transaction back through the channel's user value. The same decoding
 * rules therefore run both synchronously and across callbacks. Fake writers record the bytes,
 * count the calls and return chosen results, so that failures and pending writes can be staged.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/HttpHeaders.h"
#include "foundation/HttpTransaction.h"
#include "foundation/TextFunctions.h"
#include "support/ScriptedReader.h"

namespace {

// Gives SetValue a heap copy of each literal, because the tests hand these strings over and never
// free them themselves.
char* Heap(const char* text) { return DuplicateText(text); }

std::string Value(const HttpHeaders& headers, const char* name) {
  const char* value = headers.GetValue(name);
  return value != nullptr ? value : "<none>";
}

struct HeadCase {
  const char* name;
  const char* text;
  const char* firstLine;  // null: none
  // Counts distinct names after parsing, so "A: 1" followed by "a: 2" counts as 1.
  int count;
  const char* header;  // a lower-case name to look up, or null
  // Null together with a non-null header means that the look-up must find nothing.
  const char* value;
};

// Each row feeds one whole head to Parse. One leading line end is skipped, but with two the first
// line is empty, so parsing stops there: no first line and a count of 0, although "A: 1" follows.
// In the row with the dropped value, "A: 1" has its line end and is counted, while "B: 2" runs
// into the end of the text and is not, which leaves 1.
const HeadCase kHeads[] = {
    {"simple", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n", "HTTP/1.1 200 OK", 1, "content-type", "text/xml"},
    {"leading line end", "\r\nHTTP/1.1 204 No Content\r\nA: 1\r\n\r\n", "HTTP/1.1 204 No Content", 1, "a", "1"},
    {"folded value keeps its line end", "HTTP/1.1 200 OK\r\nX-Long: one\r\n\ttwo\r\nB: 2\r\n\r\n", "HTTP/1.1 200 OK", 2,
     "x-long", "one\r\n\ttwo"},
    {"blank before the colon ends the name", "HTTP/1.1 200 OK\r\nServer Name : box\r\n\r\n", "HTTP/1.1 200 OK", 1,
     "server", "box"},
    {"blanks and tabs after the colon", "HTTP/1.1 200 OK\r\nK:\t  v w\r\n\r\n", "HTTP/1.1 200 OK", 1, "k", "v w"},
    {"later header of the same name wins", "HTTP/1.1 200 OK\r\nA: 1\r\na: 2\r\n\r\n", "HTTP/1.1 200 OK", 1, "a", "2"},
    {"value without line end is dropped", "HTTP/1.1 200 OK\r\nA: 1\r\nB: 2", "HTTP/1.1 200 OK", 1, "b", nullptr},
    {"line without colon stops", "HTTP/1.1 200 OK\r\nnonsense\r\n\r\n", "HTTP/1.1 200 OK", 0, nullptr, nullptr},
    {"first line only", "HTTP/1.1 200 OK", "HTTP/1.1 200 OK", 0, nullptr, nullptr},
    {"empty first line", "\r\n\r\nA: 1\r\n\r\n", nullptr, 0, nullptr, nullptr},
    {"empty text", "", nullptr, 0, nullptr, nullptr},
};

TEST(HttpHeadersTest, ParsesHeads) {
  // One object serves all the rows, so a row also shows that nothing from the row before it
  // survives Parse.
  HttpHeaders headers;
  for (const HeadCase& c : kHeads) {
    SCOPED_TRACE(c.name);
    // Plants an entry that no row contains; if Parse added to the table instead of replacing it,
    // this name would still be found.
    headers.SetValue(Heap("stale"), Heap("x"));
    headers.Parse(c.text);
    EXPECT_EQ(headers.GetValue("stale"), nullptr);
    if (c.firstLine == nullptr) {
      EXPECT_EQ(headers.GetFirstLine(), nullptr);
    } else {
      ASSERT_NE(headers.GetFirstLine(), nullptr);
      EXPECT_STREQ(headers.GetFirstLine(), c.firstLine);
    }
    EXPECT_EQ(headers.GetCount(), c.count);
    if (c.header != nullptr) {
      EXPECT_EQ(Value(headers, c.header), c.value != nullptr ? c.value : "<none>");
    }
  }
  headers.Parse(nullptr);
  EXPECT_EQ(headers.GetCount(), 0);
}

TEST(HttpHeadersTest, SetValueLowerCasesAndIteratesEveryEntryOnce) {
  HttpHeaders headers;
  // An empty table yields null here, so a loop of the form used below would not run at all.
  EXPECT_EQ(headers.BeginIteration(), nullptr);
  headers.SetValue(Heap("Content-Length"), Heap("10"));
  // Differs from the entry above only in case, so it replaces the value and four calls leave three
  // entries.
  headers.SetValue(Heap("CONTENT-length"), Heap("20"));
  headers.SetValue(Heap("Host"), Heap("example"));
  headers.SetValue(Heap("Accept"), Heap("*/*"));
  EXPECT_EQ(headers.GetCount(), 3);
  EXPECT_EQ(Value(headers, "content-length"), "20");
  EXPECT_EQ(headers.GetValue("Content-Length"), nullptr);  // look-ups take lower-case names

  std::vector<std::string> seen;
  MapPosition position = headers.BeginIteration();
  // The start position is a marker of its own and differs from null, which stands for the end.
  // GetNext fills in name and value and moves the position on.
  EXPECT_EQ(position, kMapStart);
  while (position != nullptr) {
    const char* name = nullptr;
    const char* value = nullptr;
    headers.GetNext(position, name, value);
    seen.push_back(std::string(name) + "=" + value);
  }
  // Sorted so that the check does not depend on the order in which the table hands out its
  // entries.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"accept=*/*", "content-length=20", "host=example"}));
  headers.Clear();
  EXPECT_EQ(headers.GetCount(), 0);
  EXPECT_EQ(headers.GetFirstLine(), nullptr);
}

// Records writes; fails from the given write on.
class RecordingWriter : public StreamWriter {
 public:
  // Counts the call before it decides on failure, so a failing call is included in the total. A
  // failing call records no bytes and leaves count untouched.
  int Write(const void* buffer, std::uint32_t length, std::uint32_t& count) override {
    ++writes;
    if (failAt != 0 && writes >= failAt) return failWith;
    text.append(static_cast<const char*>(buffer), length);
    count = length;
    return result;
  }
  void Discard() override { ++discards; }

  std::string text;
  int writes = 0;
  // Number of the first failing write, counted from 1; 0 means that no write fails.
  int failAt = 0;
  int failWith = kStreamError;
  // Returned after the bytes have been recorded, so kStreamPending can stand for a write that was
  // taken but is not finished yet.
  int result = kStreamOk;
  int discards = 0;
};

TEST(HttpTransactionTest, WritesTheRequestHeadInTableOrder) {
  HttpHeaders headers;
  headers.SetFirstLine("POST /service HTTP/1.1");
  headers.SetValue(Heap("Host"), Heap("server"));
  RecordingWriter writer;
  HttpTransaction transaction(nullptr, &writer, nullptr);
  EXPECT_EQ(transaction.WriteRequestHead(headers), kStreamOk);
  // The name goes out in its stored lower-case form, with no blank after the colon, and an empty
  // line closes the head.
  EXPECT_EQ(writer.text, "POST /service HTTP/1.1\r\nhost:server\r\n\r\n");
  // Seven fits the pieces going out one by one: first line, line end, name, colon, value, line end
  // and the closing line end.
  EXPECT_EQ(writer.writes, 7);

  RecordingWriter failing;
  failing.failAt = 3;
  // Differs from the writer's default failure code, so the check below shows that the writer's own
  // result is passed on.
  failing.failWith = kStreamTimeout;
  HttpTransaction second(nullptr, &failing, nullptr);
  EXPECT_EQ(second.WriteRequestHead(headers), kStreamTimeout);
  // Nothing more is written after the third call has failed.
  EXPECT_EQ(failing.writes, 3);
}

// Ends right after the empty line, so the tests can append the first chunk-size line directly.
const char kChunkedHead[] = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";

// Reads the whole body in reads of at most `step` bytes; returns the bytes and the final result.
std::string ReadWholeBody(HttpTransaction& transaction, int& result, std::vector<std::uint32_t>* counts = nullptr,
                          std::uint32_t step = 100) {
  std::string body;
  // Bounds the loop, so a transaction that keeps returning kStreamOk fails the test instead of
  // hanging it.
  for (int guard = 0; guard < 10000; ++guard) {
    // The step must not exceed these 256 bytes, because it is passed to ReadBody as the length of
    // this buffer.
    char buffer[256];
    std::uint32_t count = 0;
    result = transaction.ReadBody(buffer, step, count);
    // Every result but kStreamOk ends the loop, and bytes that came with that last call are not
    // added to the body.
    if (result != kStreamOk) break;
    if (counts != nullptr) counts->push_back(count);
    body.append(buffer, count);
  }
  return body;
}

TEST(HttpTransactionTest, DecodesChunkedBodies) {
  // The lengths match the sizes in the scripts below: 26 is 1a in hexadecimal and 16 is 10.
  const std::string a(26, 'a');
  const std::string b(16, 'b');
  struct Case {
    const char* name;
    std::string head;
    std::string body;
  };
  // The three rows decode to the same body. They vary the case of header, value and digits, add a
  // leading zero ("010" is still 16), and put extensions after the size, with or without a blank
  // before the semicolon.
  const Case cases[] = {
      {"plain sizes", kChunkedHead, "1a\r\n" + a + "\r\n10\r\n" + b + "\r\n0\r\n\r\n"},
      {"upper-case header and value", "HTTP/1.1 200 OK\r\nTRANSFER-ENCODING: Chunked\r\n\r\n",
       "1A\r\n" + a + "\r\n010\r\n" + b + "\r\n0\r\n\r\n"},
      {"chunk extensions", kChunkedHead, "1a;name=x\r\n" + a + "\r\n10 ; q=\"1\"\r\n" + b + "\r\n0;end\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReader reader(c.head + c.body);
    HttpHeaders headers;
    HttpTransaction transaction(&reader, nullptr, nullptr);
    // Reads past the head to the first chunk-size line as well, which is why a broken first size
    // already fails this call in the next test.
    ASSERT_EQ(transaction.ReadResponseHead(&headers), kStreamOk);
    EXPECT_TRUE(transaction.IsChunked());
    int result = 0;
    std::vector<std::uint32_t> counts;
    EXPECT_EQ(ReadWholeBody(transaction, result, &counts), a + b);
    // Each read may take 100 bytes but stops at the end of its chunk, so the two chunks arrive as
    // 26 and 16 and are not joined.
    EXPECT_EQ(counts, (std::vector<std::uint32_t>{26, 16}));
    EXPECT_EQ(result, kStreamTimeout);  // the end of a chunked body
  }
  // The shared hexadecimal helper keeps its own rule (';' counts as a digit there); only the
  // chunk-size reader stops at the first character that is not a hexadecimal digit.
  EXPECT_EQ(ParseHexDigits("1a;"), 0x1AB);
}

TEST(HttpTransactionTest, BrokenChunkSizeLinesFail) {
  struct Case {
    const char* name;
    std::string body;
  };
  // The size 100000000 is hexadecimal for 2 to the power of 32, one more than 32 bits can hold.
  // The last row has no line end at all and is ten digits longer than the limit for a size line.
  const Case cases[] = {
      {"no digits", "zz\r\nabc\r\n0\r\n\r\n"},
      {"empty line", "\r\n\r\n"},
      {"size beyond 32 bits", "100000000\r\n"},
      {"endless line", std::string(HttpTransaction::kMaxChunkLineBytes + 10, '1')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReader reader(kChunkedHead + c.body);
    HttpHeaders headers;
    HttpTransaction transaction(&reader, nullptr, nullptr);
    EXPECT_EQ(transaction.ReadResponseHead(&headers), kStreamError);
  }
  // A broken size line inside the body fails the body read.
  ScriptedReader reader(std::string(kChunkedHead) + "3\r\nabc\r\nxyz\r\n");
  HttpHeaders headers;
  HttpTransaction transaction(&reader, nullptr, nullptr);
  ASSERT_EQ(transaction.ReadResponseHead(&headers), kStreamOk);
  // The call that uses up the chunk reads the next size line and reports its failure.
  char buffer[16];
  std::uint32_t count = 0;
  EXPECT_EQ(transaction.ReadBody(buffer, sizeof buffer, count), kStreamError);
  // The count stays valid although the call failed: the three bytes of the chunk were delivered
  // before "xyz" was met as a size.
  EXPECT_EQ(std::string(buffer, count), "abc");
}

TEST(HttpTransactionTest, ReadsLongHeadsButCapsThem) {
  std::string head = "HTTP/1.1 200 OK\r\n";
  const std::string longValue(3000, 'v');
  head += "X-Long: " + longValue + "\r\n\r\nbody";
  ScriptedReader reader(head);
  HttpHeaders headers;
  HttpTransaction transaction(&reader, nullptr, nullptr);
  ASSERT_EQ(transaction.ReadResponseHead(&headers), kStreamOk);
  EXPECT_EQ(Value(headers, "x-long"), longValue);
  EXPECT_FALSE(transaction.IsChunked());
  char buffer[16];
  std::uint32_t count = 0;
  // Without chunks the read returns what there is, here 4 of the 16 bytes asked for.
  EXPECT_EQ(transaction.ReadBody(buffer, sizeof buffer, count), kStreamOk);
  EXPECT_EQ(std::string(buffer, count), "body");
  // A body without chunks ends with the reader's kStreamEnd, while the end of a chunked one is
  // reported as kStreamTimeout.
  EXPECT_EQ(transaction.ReadBody(buffer, sizeof buffer, count), kStreamEnd);

  // A head that never ends stops at the cap instead of eating memory.
  std::string endless = "HTTP/1.1 200 OK\r\n";
  while (endless.size() < 2 * HttpTransaction::kMaxHeadBytes) endless += "X-Pad: 0123456789\r\n";
  ScriptedReader flood(endless);
  HttpTransaction capped(&flood, nullptr, nullptr);
  EXPECT_EQ(capped.ReadResponseHead(&headers), kStreamError);
  // The text is at least twice the cap, so this bound holds only if reading stops early, even when
  // each read takes a single byte.
  EXPECT_LE(flood.Reads(), static_cast<int>(HttpTransaction::kMaxHeadBytes));
}

TEST(HttpTransactionTest, HeadReadResults) {
  // Reader results pass through; a head that the reader ends early is parsed as far as it goes.
  for (int code : {kStreamTimeout, kStreamError, kStreamEnd, kStreamNotOpen}) {
    SCOPED_TRACE(code);
    // The empty line that closes a head is missing, so the transaction is still asking for more
    // when the text runs out.
    ScriptedReader reader("HTTP/1.1 200 OK\r\nA: 1\r\n", code);
    HttpHeaders headers;
    HttpTransaction transaction(&reader, nullptr, nullptr);
    EXPECT_EQ(transaction.ReadResponseHead(&headers), code);
  }
  // With kStreamOk as the final result the head still lacks its empty line, yet the call succeeds
  // and the lines that did arrive can be looked up.
  ScriptedReader reader("HTTP/1.1 200 OK\r\nA: 1\r\n", kStreamOk);
  HttpHeaders headers;
  HttpTransaction transaction(&reader, nullptr, nullptr);
  EXPECT_EQ(transaction.ReadResponseHead(&headers), kStreamOk);
  EXPECT_STREQ(headers.GetFirstLine(), "HTTP/1.1 200 OK");
  EXPECT_EQ(Value(headers, "a"), "1");
}

// A channel that completes every read later: the test delivers the bytes and calls the
// transaction back, as a channel with asynchronous reads does.
class PendingReader : public StreamReader {
 public:
  // Keeps the addresses of the caller's buffer and count, so both must stay alive until Complete
  // has filled them.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    pendingBuffer = static_cast<char*>(buffer);
    pendingLength = length;
    pendingCount = &count;
    return kStreamPending;
  }
  // Completes the pending read with up to its length of the given bytes; returns the bytes used.
  std::size_t Complete(const std::string& bytes, int result = kStreamOk) {
    // Takes no more than the transaction asked for; Feed offers the remaining bytes again to the
    // next read.
    const std::size_t n = std::min<std::size_t>(bytes.size(), pendingLength);
    std::memcpy(pendingBuffer, bytes.data(), n);
    *pendingCount = static_cast<std::uint32_t>(n);
    // Must come before the callback. The callback may start another read, which sets this pointer
    // again; clearing it afterwards would lose that read and make Feed stop early.
    pendingBuffer = nullptr;  // the transaction's next read asks again
    // The channel knows its transaction only through this untyped value, so the cast must name the
    // same type that was stored.
    reinterpret_cast<HttpTransaction*>(userValue)->OnStreamEvent(result);
    return n;
  }
  // Feeds the bytes through pending reads while the transaction keeps asking for more.
  void Feed(std::string bytes) {
    while (!bytes.empty() && pendingBuffer != nullptr) bytes.erase(0, Complete(bytes));
  }
  int ResetInput() override { return kStreamOk; }
  int ArmDataEvent() override { return kStreamOk; }
  int WaitDataEvent() override { return kStreamOk; }
  int DisarmDataEvent() override { return kStreamOk; }
  int Cancel() override { return kStreamOk; }
  int SetTimeout(std::uint32_t) override { return kStreamOk; }
  std::uint32_t GetTimeout() override { return 0; }
  // Counts its calls because the reset test uses this method as the sign that the channel was
  // told.
  int Reserved(int argument) override {
    ++reserved;
    return argument;
  }

  // Null while no read is waiting, which is what ends Feed.
  char* pendingBuffer = nullptr;
  std::uint32_t pendingLength = 0;
  std::uint32_t* pendingCount = nullptr;
  int reserved = 0;
};

class ListenerLog : public HttpTransactionListener {
 public:
  // Logs the result as its number, so success reads "head 0" and kStreamError reads "head 4".
  void OnHeadRead(int result) override { events.push_back("head " + std::to_string(result)); }
  void OnBodyRead(int result) override { events.push_back("body " + std::to_string(result)); }
  std::vector<std::string> events;
};

TEST(HttpTransactionTest, PendingReadsContinueThroughTheChannelCallback) {
  PendingReader reader;
  ListenerLog listener;
  HttpHeaders headers;
  HttpTransaction transaction(&reader, nullptr, &listener);
  // kStreamPending means that the outcome comes later through the listener, not through this
  // return value.
  ASSERT_EQ(transaction.ReadResponseHead(&headers), kStreamPending);
  EXPECT_EQ(reader.userValue, reinterpret_cast<StreamUserValue>(&transaction));
  EXPECT_EQ(transaction.GetState(), HttpTransaction::kReadingHead);

  // The head and the first chunk size arrive byte by byte through callbacks.
  reader.Feed(std::string(kChunkedHead) + "5\r\n");
  // However many callbacks the head and the size line took, the listener hears of them once, after
  // both are complete.
  EXPECT_EQ(listener.events, (std::vector<std::string>{"head 0"}));
  EXPECT_EQ(transaction.GetState(), HttpTransaction::kIdle);
  EXPECT_TRUE(transaction.IsChunked());

  // Body bytes: the read is pending, completes with 3 of the 5 bytes, then the rest.
  char body[16] = {};
  // Lives outside the calls because the reader writes to it when the read completes, after
  // ReadBody has returned.
  std::uint32_t count = 0;
  ASSERT_EQ(transaction.ReadBody(body, sizeof body, count), kStreamPending);
  EXPECT_EQ(reader.pendingLength, 5u);  // limited to the chunk
  reader.Complete("hel");
  // A completion shorter than the request counts as success, and the caller asks again for the
  // other 2 bytes of the chunk.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(listener.events.back(), "body 0");
  ASSERT_EQ(transaction.ReadBody(body + 3, sizeof body - 3, count), kStreamPending);
  EXPECT_EQ(reader.pendingLength, 2u);
  reader.Complete("lo");
  // The chunk is used up: the next size line is read through further callbacks.
  EXPECT_EQ(transaction.GetState(), HttpTransaction::kReadingChunkSize);
  // Taken after "lo" has arrived, so the check below shows that the size line as a whole brings
  // exactly one event, the one for the read that delivered "lo".
  const std::size_t before = listener.events.size();
  reader.Feed("\r\n0\r\n");
  ASSERT_EQ(listener.events.size(), before + 1);
  EXPECT_EQ(listener.events.back(), "body 0");
  EXPECT_EQ(std::string(body, 5), "hello");
  // The size 0 has already been read, so the end is reported at once and no further read is left
  // pending.
  EXPECT_EQ(transaction.ReadBody(body, sizeof body, count), kStreamTimeout);

  // A failed completion reaches the listener and ends the exchange.
  HttpTransaction second(&reader, nullptr, &listener);
  ASSERT_EQ(second.ReadResponseHead(&headers), kStreamPending);
  // A byte arrives together with the error; the error decides, and no further read follows.
  reader.Complete("H", kStreamError);
  EXPECT_EQ(listener.events.back(), "head 4");
  EXPECT_EQ(second.GetState(), HttpTransaction::kIdle);
}

TEST(HttpTransactionTest, FailedCompletionsEndTheExchangeInEveryState) {
  // Each case drives the transaction into a waiting state, then the channel reports a failure.
  struct Case {
    const char* name;
    // Chosen to stop just inside the state under test: "1" without a line end, for example, leaves
    // the first chunk size unfinished.
    std::string fed;   // bytes completed before the failure (through pending reads)
    bool readBody;     // a body read is started after the head
    std::string feedAfterBody;
    int state;         // the state the failure hits
    // A failure in the first chunk size is reported as a head event, because the head read has not
    // yet been reported as done at that point.
    const char* event;
  };
  const Case cases[] = {
      {"head", "HTTP/1.1 2", false, "", HttpTransaction::kReadingHead, "head 4"},
      {"first chunk size", std::string(kChunkedHead) + "1", false, "", HttpTransaction::kReadingFirstChunkSize,
       "head 4"},
      {"body bytes", std::string(kChunkedHead) + "5\r\n", true, "", HttpTransaction::kReadingBody, "body 4"},
      {"chunk size in the body", std::string(kChunkedHead) + "2\r\n", true, "ab", HttpTransaction::kReadingChunkSize,
       "body 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PendingReader reader;
    ListenerLog listener;
    HttpHeaders headers;
    HttpTransaction transaction(&reader, nullptr, &listener);
    ASSERT_EQ(transaction.ReadResponseHead(&headers), kStreamPending);
    reader.Feed(c.fed);
    char body[8];
    std::uint32_t count = 0;
    if (c.readBody) {
      ASSERT_EQ(transaction.ReadBody(body, sizeof body, count), kStreamPending);
      // A single completion is enough: "ab" uses up the chunk of 2, so the transaction goes on to
      // the next size line without another ReadBody.
      if (!c.feedAfterBody.empty()) reader.Complete(c.feedAfterBody);
    }
    ASSERT_EQ(transaction.GetState(), c.state);
    // Drops the successful head event of the body cases, so that only the effect of the failure is
    // compared.
    listener.events.clear();
    // Fails without delivering a byte, so the state alone determines which event is sent.
    reader.Complete("", kStreamError);
    EXPECT_EQ(listener.events, (std::vector<std::string>{c.event}));
    EXPECT_EQ(transaction.GetState(), HttpTransaction::kIdle);
  }
}

TEST(HttpTransactionTest, ResetReleasesTheChannel) {
  PendingReader reader;
  RecordingWriter writer;
  HttpHeaders headers;
  HttpTransaction transaction(&reader, &writer, nullptr);
  ASSERT_EQ(transaction.ReadResponseHead(&headers), kStreamPending);
  // Called while the head read is still pending: both directions of the channel are told once and
  // the state returns to idle.
  transaction.Reset();
  EXPECT_EQ(reader.reserved, 1);
  EXPECT_EQ(writer.discards, 1);
  EXPECT_EQ(transaction.GetState(), HttpTransaction::kIdle);
}

class WriteDoneLog : public HttpWriteListener {
 public:
  void OnWriteDone(int result) override { results.push_back(result); }
  std::vector<int> results;
};

TEST(HttpRequestBodyTest, CollectsAndFlushes) {
  RecordingWriter connection;
  HttpRequestBody body(&connection, 1024);
  const std::string big(3000, 'x');
  std::uint32_t count = 0;
  EXPECT_EQ(body.Write(big.data(), 3000, count), kStreamOk);
  EXPECT_EQ(count, 3000u);
  EXPECT_EQ(body.GetCapacity(), 3000u);  // the first allocation holds max(step, n)
  EXPECT_EQ(body.Write("abc", 3, count), kStreamOk);
  // Holding 3003 bytes needs more than 3000, so the buffer grows by one step: 3000 + 1024 = 4024.
  EXPECT_EQ(body.GetCapacity(), 4024u);
  EXPECT_EQ(body.GetLength(), 3003u);

  EXPECT_EQ(body.Flush(), kStreamOk);
  EXPECT_EQ(connection.text, big + "abc");
  EXPECT_EQ(body.GetLength(), 0u);
  // The body registers itself with the connection to learn when a pending write is done. The inner
  // cast fixes which base class the stored address refers to, and the cast back must name the same
  // one.
  EXPECT_EQ(connection.GetUserValue(), reinterpret_cast<StreamUserValue>(static_cast<HttpWriteListener*>(&body)));

  // Pending: the bytes stay until the connection reports the write done to the owner.
  WriteDoneLog owner;
  body.SetUserValue(reinterpret_cast<StreamUserValue>(static_cast<HttpWriteListener*>(&owner)));
  connection.result = kStreamPending;
  body.Write("later", 5, count);
  EXPECT_EQ(body.Flush(), kStreamPending);
  EXPECT_TRUE(body.IsPending());
  EXPECT_EQ(body.GetLength(), 5u);
  // Plays the part of the connection. The body releases its bytes, stops being pending and passes
  // the result on to its owner.
  reinterpret_cast<HttpWriteListener*>(connection.GetUserValue())->OnWriteDone(kStreamOk);
  EXPECT_EQ(owner.results, (std::vector<int>{kStreamOk}));
  EXPECT_FALSE(body.IsPending());
  EXPECT_EQ(body.GetLength(), 0u);

  // A failed write keeps the bytes; Clear drops them and the connection's output.
  connection.result = kStreamError;
  body.Write("again", 5, count);
  EXPECT_EQ(body.Flush(), kStreamError);
  EXPECT_FALSE(body.IsPending());
  // The bytes are still held, so a failed flush loses nothing until Clear is called.
  EXPECT_EQ(body.GetLength(), 5u);
  body.Clear();
  EXPECT_EQ(body.GetLength(), 0u);
  // One in total, so neither the successful flush nor the completed pending write discarded any
  // output.
  EXPECT_EQ(connection.discards, 1);

  // Without a connection, Flush reports an error instead of using the null pointer.
  HttpRequestBody unconnected(nullptr, 1024);
  EXPECT_EQ(unconnected.Flush(), kStreamError);
}

}  // namespace
