// The traffic request to the online service: an HTTP/1.1 POST whose request line, host and body
// are made here, the body an XML document with the client's version, the account, the area and
// the messages already held. The host's HTTP queue writes the head from GetHeader in its own
// header order and sends the body.
//
// Settings that would make the request line longer than 254 characters refuse the request: none is
// made, rather than one that addresses another resource. The account's texts are escaped, so that
// any text the user holds reaches the service as it is. A body keeps its closing tags: known
// messages that do not fit are left out whole, and a body whose fixed part does not fit is not made.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/OnlineServiceHolder.h"
#include "traffic/online/OnlineAccount.h"
#include "traffic/online/TrafficAreaRequest.h"

class EngineStorage;
class LanguageInfo;

class TtiHttpRequest : public HttpRequest {
 public:
  static constexpr int kLineSize = 255;  // 254 characters and a zero
  static constexpr int kBodySize = 8192;  // at most 8191 bytes are used
  static constexpr std::int32_t kTrafficRequest = 150;
  static constexpr int kMaxKnownMessages = 100;

  TtiHttpRequest();
  TtiHttpRequest(const TtiHttpRequest&) = default;
  TtiHttpRequest& operator=(const TtiHttpRequest&) = default;

  // HttpRequest.
  void GetHeader(int index, const char*& name, const char*& value) override;
  const char* GetRequestLine() override { return requestLine; }
  void GetBody(const char*& data, std::uint32_t& length) override;

  // "POST <text> HTTP/1.1"; false (nothing set) when it would exceed 254 characters.
  bool SetRequestLine(const char* text);
  // False (nothing set) for a text over 254 characters.
  bool SetHostHeader(const char* text);
  // Copies the text to the body at the offset; 0 (nothing copied) when it would pass 8191 bytes.
  int AppendBody(int offset, const char* text);
  // Writes the traffic request's body; false (the request must not be sent) when the fixed part
  // does not fit. Sets the length and the response time-out.
  bool BuildBody();

  char requestLine[kLineSize] = {};
  char hostValue[kLineSize] = {};
  char contentLengthText[40] = "0";
  std::int32_t requestType = 1;
  char body[kBodySize] = {};
  std::int32_t bodyLength = 0;
  std::uint32_t resumeOffset = 0;
  const OnlineAccount* account = nullptr;
  const LanguageInfo* languageInfo = nullptr;
  const TrafficAreaRequest* areaRequest = nullptr;
};

// Suffix token of a service number (empty for the numbers without one).
const char* ServicePathSuffix(std::uint32_t serviceNumber);

// The request to the service named by the settings (or the defaults without settings). Null when the
// request line or host would exceed 254 characters.
std::unique_ptr<TtiHttpRequest> CreateTtiHttpRequest(EngineStorage* settings, const char* defaultHost,
                                                     const char* defaultPath, std::uint16_t defaultPort,
                                                     const OnlineAccount* account);
