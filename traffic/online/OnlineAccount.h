// The user's account with the online service as the host hands it in; the request reads it only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct OnlineAccount {
  std::string userName;
  std::string password;
  std::string serviceNumber;  // decimal; also selects the request path's suffix
  std::string code;           // may be empty
  std::string number;
  std::int32_t kind = 0;
  std::vector<std::uint32_t> tNumbers;  // the low 16 bits of the current entry are sent
  std::int32_t tNumberIndex = -1;       // current entry; outside the list: none
};
