// One exchange with a server in the test on 127.0.0.1: the request goes out through TcpSocket, the
// response comes back through a BufferedStreamReader and HttpTransaction, and its chunked XML body
// is turned into events by XmlReader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "foundation/BufferedStreamReader.h"
#include "foundation/HttpHeaders.h"
#include "foundation/HttpTransaction.h"
#include "foundation/TcpSocket.h"
#include "foundation/TextFunctions.h"
#include "foundation/XmlReader.h"
#include "support/LoopbackServer.h"
#include "support/XmlEventRecorder.h"

namespace {

// The body of a transaction as a reader, as the online client hands replies to the XML reader.
class HttpBodyReader : public StreamReader {
 public:
  // Keeps a reference only, so the transaction must outlive the reader; both tests that use it
  // create the client first.
  explicit HttpBodyReader(HttpTransaction& transaction) : transaction_(transaction) {}
  // The status and count of ReadBody pass through unchanged, so a broken body reaches the XML
  // parser as a failed read.
  int Read(void* buffer, std::uint32_t length, std::uint32_t& count) override {
    return transaction_.ReadBody(buffer, length, count);
  }
  // The rest of the interface does nothing and reports success. The timeout in force is the one
  // Client sets on the socket, so none is kept here.
  int ResetInput() override { return kStreamOk; }
  int ArmDataEvent() override { return kStreamOk; }
  int WaitDataEvent() override { return kStreamOk; }
  int DisarmDataEvent() override { return kStreamOk; }
  int Cancel() override { return kStreamOk; }
  int SetTimeout(std::uint32_t) override { return kStreamOk; }
  std::uint32_t GetTimeout() override { return 0; }

 private:
  HttpTransaction& transaction_;
};

const char kReply[] =
    "<?xml version=\"1.0\"?>\n"
    "<reply status=\"ok\">\n"
    "<message id=\"7\" type='jam'>Queue &#8211; A9</message>\n"
    "<!-- generated -->\n"
    "<message id=\"8\"/>\n"
    "</reply>\n";

// The line breaks between elements and the comment give no event, the character reference stays as
// written, and the empty element gives a start and an end.
const char kReplyEvents[] =
    "StartDocument|start reply status=ok|start message id=7 type=jam|chars [Queue &#8211; A9]|end message|"
    "start message id=8|end message|end reply|EndDocument";

// Sends the text as chunks of `size` bytes (the second with an extension), pausing between them.
void SendChunked(ce::StreamSocket& connection, const std::string& text, std::size_t size) {
  // Room for the longest line: 16 hex digits of a 64-bit size, the nine characters of the
  // extension with its line end, and the terminator make 26.
  char line[32];
  // The 142 characters of kReply in pieces of 7 make twenty full chunks and a last one of 2, as
  // substr stops at the end of the text.
  for (std::size_t at = 0, n = 0; at < text.size(); at += size, ++n) {
    const std::string piece = text.substr(at, size);
    // Only the second chunk, n == 1, carries the extension; its size is in lower-case hex, the
    // others' in upper case.
    std::snprintf(line, sizeof line, n == 1 ? "%zx;part=2\r\n" : "%zX\r\n", piece.size());
    LoopbackServer::SendAll(connection, line + piece + "\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // The chunk of size zero and the empty line after it end the body.
  LoopbackServer::SendAll(connection, "0\r\n\r\n");
}

// The socket is declared first because the buffered reader and the transaction hold pointers to
// it: members are built in this order and destroyed in reverse. A constructor cannot use
// ASSERT_TRUE, so the outcome is left in connected for the test to check.
struct Client {
  explicit Client(std::uint16_t port, std::int32_t timeoutMs = 5000) : buffered(&socket, 1024) {
    connected = socket.SetAddress("127.0.0.1", port) == kStreamOk && socket.Open() == kStreamOk;
    socket.SetTimeout(static_cast<std::uint32_t>(timeoutMs));
  }
  TcpSocket socket;
  BufferedStreamReader buffered;
  HttpTransaction transaction{&buffered, &socket, nullptr};
  HttpHeaders response;
  bool connected = false;
};

TEST(HttpLoopbackTest, ChunkedXmlReplyBecomesEvents) {
  // Filled by the server's handler and read only after server.Stop(). Declared before the server,
  // so it outlives the handler that writes to it.
  std::string request;
  LoopbackServer server([&](ce::StreamSocket& connection) {
    request = LoopbackServer::ReadHead(connection);
    LoopbackServer::SendAll(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nTransfer-Encoding: chunked\r\n\r\n");
    SendChunked(connection, kReply, 7);
    // The connection stays open after the last chunk, so the client must find the end of the body
    // from the chunks and not from a close.
    LoopbackServer::WaitForClose(connection);
  });
  Client client(server.Port());
  ASSERT_TRUE(client.connected);

  HttpHeaders head;
  head.SetFirstLine("GET /traffic HTTP/1.1");
  head.SetValue(DuplicateText("Host"), DuplicateText("127.0.0.1"));
  ASSERT_EQ(client.transaction.WriteRequestHead(head), kStreamOk);
  ASSERT_EQ(client.transaction.ReadResponseHead(&client.response), kStreamOk);
  EXPECT_STREQ(client.response.GetFirstLine(), "HTTP/1.1 200 OK");
  EXPECT_STREQ(client.response.GetValue("content-type"), "text/xml");
  EXPECT_TRUE(client.transaction.IsChunked());

  HttpBodyReader body(client.transaction);
  XmlEventRecorder recorder;
  XmlReader reader;
  reader.SetContentHandler(&recorder);
  reader.SetErrorHandler(&recorder);
  // Parse returns false for a document read to its end and true for a failed one.
  EXPECT_FALSE(reader.Parse(&body));
  EXPECT_EQ(recorder.Joined(), kReplyEvents);
  EXPECT_EQ(recorder.errors, 0);

  // The handler waits until the client goes, so the socket is closed before the server is stopped.
  client.socket.Close();
  server.Stop();
  // The name set as "Host" goes out in lower case, with no space after the colon.
  EXPECT_EQ(request, "GET /traffic HTTP/1.1\r\nhost:127.0.0.1\r\n\r\n");
}

TEST(HttpLoopbackTest, BrokenServersGiveErrorCodesWithoutHanging) {
  // Header lines of more than twice the limit with no empty line after them, so the head never
  // ends. The server then keeps the connection open, so the error expected comes from the size and
  // not from a close.
  const std::string padding = [] {
    std::string lines;
    while (lines.size() < 2 * HttpTransaction::kMaxHeadBytes) lines += "X-Padding: 0123456789abcdef\r\n";
    return lines;
  }();
  struct Case {
    const char* name;
    std::string sent;
    bool closeAfter;  // else the server stalls until the client goes
    int result;
  };
  const Case cases[] = {
      {"stalls in the head", "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n", false, kStreamTimeout},
      {"closes in the head", "HTTP/1.1 200 OK\r\nContent-Ty", true, kStreamError},
      {"closes at once", "", true, kStreamError},
      {"oversized head", "HTTP/1.1 200 OK\r\n" + padding, false, kStreamError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](ce::StreamSocket& connection) {
      LoopbackServer::SendAll(connection, c.sent);
      if (c.closeAfter) {
        connection.Abort();
      } else {
        LoopbackServer::WaitForClose(connection);
      }
    });
    // The short timeout ends the stalled case, which must give kStreamTimeout and not
    // kStreamError.
    Client client(server.Port(), 300);
    ASSERT_TRUE(client.connected);
    // A stalling server waits for the client to go: a read that hung would never return.
    EXPECT_EQ(client.transaction.ReadResponseHead(&client.response), c.result);
    // Lets a handler in WaitForClose return before the server is destroyed at the end of the
    // round.
    client.socket.Close();
  }
}

TEST(HttpLoopbackTest, ServerClosingInTheBodyFailsTheDocument) {
  LoopbackServer server([&](ce::StreamSocket& connection) {
    // The chunk announces hex 20, 32 bytes, but only 19 follow before the connection is aborted.
    LoopbackServer::SendAll(connection, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n<reply><message>cut");
    connection.Abort();
  });
  Client client(server.Port());
  ASSERT_TRUE(client.connected);
  ASSERT_EQ(client.transaction.ReadResponseHead(&client.response), kStreamOk);
  HttpBodyReader body(client.transaction);
  XmlEventRecorder recorder;
  XmlReader reader;
  reader.SetContentHandler(&recorder);
  reader.SetErrorHandler(&recorder);
  EXPECT_TRUE(reader.Parse(&body));
  // What arrived before the break is still delivered, but no end tag and no EndDocument is made up
  // for the missing rest.
  EXPECT_EQ(recorder.Joined(), "StartDocument|start reply|start message|chars [cut]");
  EXPECT_GE(recorder.errors, 1);
  std::uint32_t count = 0;
  char byte;
  // The failure lasts: a further read reports the error again instead of an ordinary end of the
  // body.
  EXPECT_EQ(client.transaction.ReadBody(&byte, 1, count), kStreamError);
}

}  // namespace
