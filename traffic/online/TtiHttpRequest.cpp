/*
 * Makes the POST request in two steps: CreateTtiHttpRequest turns the settings into the request
 * line and host header, and BuildBody writes the XML document from the account, language and area
 * the request points to. Those objects are borrowed and must live until BuildBody has run. The
 * account given to CreateTtiHttpRequest serves the path suffix alone and is not stored in the
 * request. The document is put together in strings and copied to the fixed body only when it fits
 * whole.
 */
#include "traffic/online/TtiHttpRequest.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/EngineStorage.h"
#include "engine/LanguageInfo.h"

namespace {

constexpr int kMaxUsed = TtiHttpRequest::kBodySize - 1;
// Settings are read into buffers large enough to tell a value that is too long.
constexpr std::uint32_t kSettingBuffer = 1024;
constexpr int kMaxSetting = TtiHttpRequest::kLineSize - 1;

struct Suffix {
  std::uint32_t serviceNumber;
  const char* token;
};
constexpr Suffix kSuffixes[] = {{15042, "t4qv9"},  {15043, "w2nd5e"},   {15044, "x9bu"},   {15045, "k3uo7ra"},
                                {15046, "g6ze2"},  {15047, "r1pm4s"},   {15048, "v7cw3"},  {15049, "e5hy2qnd"},
                                {15050, "b8tj6f"}, {15051, "n0ae7k"}};

// A decimal number without sign or other characters.
bool ParseDecimal(const std::string& text, std::uint32_t& value) {
  // Ten digits give at most 9999999999, so the 64-bit sum cannot overflow before the 32-bit check
  // below. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return false;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFu) return false;
  value = static_cast<std::uint32_t>(v);
  return true;
}

// An account text as XML attribute value or content: the characters that would end or break it
// become character references, the one form of escape that every XML reader reads (named entities
// are not read by all).
std::string Escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "&#34;";
        break;
      case '&':
        out += "&#38;";
        break;
      case '<':
        out += "&#60;";
        break;
      case '>':
        out += "&#62;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The value is written as given, so account texts go through Escaped before they come here.
std::string Attribute(const char* name, const std::string& value) { return std::string(name) + "=\"" + value + "\""; }

std::string Number(long long value) { return std::to_string(value); }

}  // namespace

const char* ServicePathSuffix(std::uint32_t serviceNumber) {
  for (const Suffix& s : kSuffixes) {
    if (s.serviceNumber == serviceNumber) return s.token;
  }
  return "";
}

// These time-outs hold until BuildBody succeeds, which lowers headTimeoutMs from 300000 to 45000.
TtiHttpRequest::TtiHttpRequest() {
  headTimeoutMs = 300000;
  bodyTimeoutMs = 10000;
  sendTimeoutMs = 15000;
}

// An index outside 0 to 4 leaves both pointers null. The host and length values point into the
// request's own arrays, so they live no longer than the request and change with SetHostHeader and
// BuildBody.
void TtiHttpRequest::GetHeader(int index, const char*& name, const char*& value) {
  name = nullptr;
  value = nullptr;
  switch (index) {
    case 0:
      name = "Host";
      value = hostValue;
      break;
    case 1:
      name = "User-Agent";
      value = "test-client";
      break;
    case 2:
      name = "Content-Length";
      value = contentLengthText;
      break;
    case 3:
      name = "Content-Type";
      value = " VLM/RoutingData";
      break;
    case 4:
      name = "Cache-Control";
      value = "no-transform";
      break;
    default:
      break;
  }
}

void TtiHttpRequest::GetBody(const char*& data, std::uint32_t& length) {
  data = body;
  length = bodyLength > 0 ? static_cast<std::uint32_t>(bodyLength) : 0;
}

bool TtiHttpRequest::SetRequestLine(const char* text) {
  // The first call only measures: without a buffer snprintf returns the length the line would
  // have, so a long line is refused instead of cut. The fixed words take 14 characters, which
  // leaves 240 of the 254 for the text.
  const int n = std::snprintf(nullptr, 0, "POST %s HTTP/1.1", text != nullptr ? text : "");
  if (n < 0 || n > kLineSize - 1) return false;
  std::snprintf(requestLine, sizeof requestLine, "POST %s HTTP/1.1", text != nullptr ? text : "");
  return true;
}

bool TtiHttpRequest::SetHostHeader(const char* text) {
  if (text == nullptr || std::strlen(text) > static_cast<std::size_t>(kLineSize - 1)) return false;
  std::strcpy(hostValue, text);
  return true;
}

int TtiHttpRequest::AppendBody(int offset, const char* text) {
  if (text == nullptr || offset < 0) return 0;
  const int n = static_cast<int>(std::strlen(text));
  if (offset + n > kMaxUsed) return 0;
  // No closing zero is copied; bodyLength alone marks the end, as bytes of an earlier, longer body
  // may follow.
  std::memcpy(body + offset, text, static_cast<std::size_t>(n));
  return n;
}

bool TtiHttpRequest::BuildBody() {
  // Cleared first, so that each early return leaves an empty body and a Content-Length of 0
  // instead of those of the previous build.
  bodyLength = 0;
  std::snprintf(contentLengthText, sizeof contentLengthText, "0");
  static const OnlineAccount kNoAccount;
  const OnlineAccount& a = account != nullptr ? *account : kNoAccount;
  const TrafficAreaRequest* area = areaRequest;
  // A request without an area asks for compression too.
  const bool compressed = area == nullptr || area->compressFlag != 0;

  std::string head = "<req " + Attribute("r", Number(requestType)) + " " + Attribute("z", compressed ? "1" : "0") + ">";
  char version[48] = "0.0.0";
  const char* language = "";
  if (languageInfo != nullptr) {
    std::snprintf(version, sizeof version, "%d.%d.%d", languageInfo->major, languageInfo->minor, languageInfo->build);
    language = languageInfo->GetCode();
  }
  // Kinds 0 and 3 are sent as 1, kind 1 as 2 and kind 2 as 3; other kinds leave the attribute
  // empty.
  std::string kindText;
  if (a.kind == 0 || a.kind == 3) kindText = "1";
  if (a.kind == 1) kindText = "2";
  if (a.kind == 2) kindText = "3";
  std::uint32_t service = 0;
  // The number is written back from its parsed value: "0015042" goes out as 15042, and a text that
  // is empty or not decimal as 1.
  const std::string serviceText = ParseDecimal(a.serviceNumber, service) ? Number(service) : "1";
  head += "<s " + Attribute("m", version) + " " + Attribute("x", "1.5.0") + " " + Attribute("c", "1.2.0") + " " +
          Attribute("n", "1") + " " + Attribute("r", "1") + " " + Attribute("l", language) + " " +
          Attribute("p", kindText) + " " + Attribute("b", serviceText) + ">1</s>";
  std::string user = Escaped(a.userName) + "@";
  // An entry of 0x12345 keeps its low 16 bits, 0x2345, and adds T9029 after the @. An index
  // outside the list adds nothing.
  if (a.tNumberIndex >= 0 && a.tNumberIndex < static_cast<std::int32_t>(a.tNumbers.size())) {
    user += "T" + Number(a.tNumbers[static_cast<std::size_t>(a.tNumberIndex)] & 0xFFFFu);
  }
  head += "<u " + Attribute("p", Escaped(a.password)) + " " + Attribute("m", Escaped(a.number)) + " " +
          Attribute("l", a.code.empty() ? " " : Escaped(a.code)) + ">" + user + "</u>";
  head += resumeOffset != 0 ? "<d " + Attribute("b", Number(resumeOffset)) + ">" : "<d>";
  head += "<tmc>";
  if (area != nullptr && area->radius != 0) {
    head += "<r " + Attribute("a", "1") + "><a " + Attribute("x", Number(area->centre.x)) + " " +
            Attribute("y", Number(area->centre.y)) + " " + Attribute("r", Number(area->radius)) + " /></r>";
  } else {
    head += "<r " + Attribute("a", "0") + " />";
  }
  // The closing tags are made ahead of the list, because their length has to be reserved before
  // entries are chosen.
  const std::string tail = "</tmc></d></req>";
  const std::size_t known = area != nullptr ? area->knownMessages.size() : 0;
  const bool listKnown = area != nullptr && area->hasOwner && known >= 1;
  std::string list;
  if (listKnown) {
    list = "<sm " + Attribute("c", Number(static_cast<long long>(known))) + ">";
    // The closing tags always fit: whole md entries are left out instead.
    const std::size_t fixed = head.size() + list.size() + std::strlen("</sm>") + tail.size();
    // This check must come before the subtraction: the sizes are unsigned, and a fixed part above
    // 8191 would wrap to a huge room.
    if (fixed > static_cast<std::size_t>(kMaxUsed)) return false;
    const std::size_t room = static_cast<std::size_t>(kMaxUsed) - fixed;
    std::string entries;
    for (std::size_t i = 0; i < known && i < static_cast<std::size_t>(kMaxKnownMessages); ++i) {
      const KnownMessage& m = area->knownMessages[i];
      const std::string md = "<md " + Attribute("mId", Number(m.mId)) + " " + Attribute("v", Number(m.v)) + " />";
      // The list ends at the first entry that does not fit, even if a later one is shorter, so the
      // entries sent are the first ones in order.
      if (entries.size() + md.size() > room) break;
      entries += md;
    }
    list += entries + "</sm>";
  }
  const std::string whole = head + list + tail;
  // Needed for a body without a list, whose size has not been measured until now.
  if (whole.size() > static_cast<std::size_t>(kMaxUsed)) return false;
  const int length = AppendBody(0, whole.c_str());
  // The document is never empty, so 0 can only mean that nothing was copied.
  if (length == 0) return false;
  bodyLength = length;
  std::snprintf(contentLengthText, sizeof contentLengthText, "%d", bodyLength);
  headTimeoutMs = 45000;
  return true;
}

std::unique_ptr<TtiHttpRequest> CreateTtiHttpRequest(EngineStorage* settings, const char* defaultHost,
                                                     const char* defaultPath, std::uint16_t defaultPort,
                                                     const OnlineAccount* account) {
  auto request = std::make_unique<TtiHttpRequest>();
  std::string host = defaultHost != nullptr ? defaultHost : "";
  std::string path = defaultPath != nullptr ? defaultPath : "";
  std::uint32_t port = defaultPort;
  bool proxy = false;
  std::string suffix;
  if (settings != nullptr) {
    char buffer[kSettingBuffer];
    // The current value serves as the default and the result goes to a separate buffer, so host is
    // not changed while ReadText still uses its characters.
    settings->ReadText("Host", buffer, sizeof buffer, host.c_str());
    host = buffer;
    settings->ReadText("HttpPath", buffer, sizeof buffer, path.c_str());
    path = buffer;
    settings->ReadValue("Port", port, defaultPort);
    proxy = settings->ReadText("Proxy", buffer, sizeof buffer, "");
    // A stored suffix wins, and the account's service number is then not looked at. Otherwise the
    // derived suffix is stored, even when it is empty because the number has none.
    if (settings->ReadText("Suffix", buffer, sizeof buffer, "")) {
      suffix = buffer;
    } else if (account != nullptr) {
      std::uint32_t service = 0;
      if (ParseDecimal(account->serviceNumber, service)) suffix = ServicePathSuffix(service);
      // The choice is made once.
      settings->WriteText("Suffix", suffix.c_str());
    }
  }
  // Each value is checked alone here; the joined line and host text are measured again by the two
  // setters below.
  if (host.size() > static_cast<std::size_t>(kMaxSetting) || path.size() > static_cast<std::size_t>(kMaxSetting) ||
      suffix.size() > static_cast<std::size_t>(kMaxSetting)) {
    return nullptr;
  }
  if (!suffix.empty()) path += "/" + suffix;
  std::string line = path;
  // Through a proxy the request line has to carry the absolute address, as HTTP/1.1 asks, while a
  // direct request names only the path.
  if (proxy) line = "http://" + host + ":" + Number(static_cast<std::uint16_t>(port)) + path;
  if (!request->SetRequestLine(line.c_str())) return nullptr;
  const std::string hostValue = host + ":" + Number(static_cast<std::uint16_t>(port));
  if (!request->SetHostHeader(hostValue.c_str())) return nullptr;
  return request;
}
