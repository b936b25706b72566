// A response head as the request listeners see it: the status line and the headers of a head
// object that stays alive for the call.
#pragma once

#include "engine/OnlineServiceHolder.h"
#include "foundation/HttpHeaders.h"

class HttpHeadView : public ResponseHeadView {
 public:
  explicit HttpHeadView(const HttpHeaders& headers) : headers_(headers) {}
  const char* GetStatusLine() override { return headers_.GetFirstLine(); }
  const char* GetHeaderValue(const char* lowerCaseName) override { return headers_.GetValue(lowerCaseName); }

 private:
  const HttpHeaders& headers_;
};
