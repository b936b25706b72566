// The phone book of the remote access service in the device registry: the default entry, entries
// written and read back with their device configuration, and the dial parameters in both record
// sizes.
#include "platform/RasService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/TestDeviceRoot.h"

namespace {

using namespace ce;

// The array size N is deduced from the field, and at most N - 1 characters are copied over a
// zeroed field, so the text always ends in a terminator; a longer text is cut without notice.
template <std::size_t N>
void Put(WCHAR (&field)[N], const std::u16string& text) {
  std::fill(field, field + N, u'\0');
  std::copy_n(text.data(), std::min(text.size(), N - 1), field);
}

// The record states its own size before any call sees it, because the service compares dwSize: the
// 1000 set in a later test is refused with ERROR_INVALID_SIZE.
RASENTRY EmptyEntry() {
  RASENTRY entry{};
  entry.dwSize = sizeof entry;
  return entry;
}

// gtest builds a new fixture object for each test, so each one starts on a device root of its own
// and finds no entries left by another.
class RasServiceTest : public ::testing::Test {
 protected:
  TestDeviceRoot root_;
};

TEST_F(RasServiceTest, EntryPropertiesRoundTripWithTheirDeviceConfiguration) {
  RASENTRY entry = EmptyEntry();
  DWORD size = sizeof entry;
  // An empty name asks for the default entry, which is answered although nothing has been written
  // yet.
  ASSERT_EQ(RasGetEntryProperties(nullptr, u"", &entry, &size, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(entry.dwfOptions, kRasDefaultOptions);
  EXPECT_EQ(std::u16string(entry.szDeviceType), u"modem");

  Put(entry.szLocalPhoneNumber, u"~GPRS!web");
  Put(entry.szDeviceName, u"Cellular Line");
  const BYTE config[] = {1, 2, 3, 4, 5};
  ASSERT_EQ(RasSetEntryProperties(nullptr, u"My GPRS", &entry, sizeof entry, config, sizeof config), ERROR_SUCCESS);
  // Rewriting without a configuration keeps the one written.
  ASSERT_EQ(RasSetEntryProperties(nullptr, u"My GPRS", &entry, sizeof entry, nullptr, 0), ERROR_SUCCESS);

  RASENTRY back = EmptyEntry();
  size = sizeof back;
  BYTE devInfo[16] = {};
  DWORD devInfoSize = sizeof devInfo;
  // The entry was written as "My GPRS", so this read also shows that names match without regard to
  // case.
  ASSERT_EQ(RasGetEntryProperties(nullptr, u"my gprs", &back, &size, devInfo, &devInfoSize), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(back.szLocalPhoneNumber), u"~GPRS!web");
  EXPECT_EQ(std::u16string(back.szDeviceName), u"Cellular Line");
  // The size went in as the buffer's 16 bytes and comes back as the 5 bytes stored.
  ASSERT_EQ(devInfoSize, sizeof config);
  EXPECT_TRUE(std::equal(config, config + sizeof config, devInfo));
  // Asking the size of the configuration, and a buffer too small for it.
  devInfoSize = 0;
  EXPECT_EQ(RasGetEntryProperties(nullptr, u"My GPRS", &back, &size, nullptr, &devInfoSize), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(devInfoSize, sizeof config);
}

TEST_F(RasServiceTest, EntryCallsRefuseWrongSizesNamesAndMissingEntries) {
  RASENTRY entry = EmptyEntry();
  DWORD size = 100;
  // The size argument is checked against the whole record: 100 is too little, and the call
  // replaces it with the 3472 bytes needed.
  EXPECT_EQ(RasGetEntryProperties(nullptr, u"", &entry, &size, nullptr, nullptr), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 3472u);
  size = sizeof entry;
  // A null record counts as too small a buffer even when the size given is sufficient, while a
  // null size pointer is a wrong parameter.
  EXPECT_EQ(RasGetEntryProperties(nullptr, u"", nullptr, &size, nullptr, nullptr), ERROR_BUFFER_TOO_SMALL);
  EXPECT_EQ(RasGetEntryProperties(nullptr, u"", &entry, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
  // The size inside the record is checked apart from the size argument, which is right here, both
  // when reading and when writing.
  entry.dwSize = 1000;
  EXPECT_EQ(RasGetEntryProperties(nullptr, u"", &entry, &size, nullptr, nullptr), ERROR_INVALID_SIZE);
  EXPECT_EQ(RasSetEntryProperties(nullptr, u"X", &entry, sizeof entry, nullptr, 0), ERROR_INVALID_SIZE);
  entry.dwSize = sizeof entry;
  EXPECT_EQ(RasGetEntryProperties(nullptr, u"Nobody", &entry, &size, nullptr, nullptr),
            ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
  // Names hold 1 to 20 characters: the second one here has 21, and the one accepted below has
  // exactly 20. The empty name can be read for defaults but not written.
  for (const char16_t* name : {u"", u"twenty-one characters"}) {
    EXPECT_EQ(RasSetEntryProperties(nullptr, name, &entry, sizeof entry, nullptr, 0), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(RasSetEntryProperties(nullptr, u"twenty characters ok", &entry, sizeof entry, nullptr, 0), ERROR_SUCCESS);
}

TEST_F(RasServiceTest, DialParametersInBothRecordSizes) {
  RASENTRY entry = EmptyEntry();
  // Dial parameters belong to an existing entry, so it has to be written first; the end of this
  // test shows the error without one.
  ASSERT_EQ(RasSetEntryProperties(nullptr, u"Dial", &entry, sizeof entry, nullptr, 0), ERROR_SUCCESS);
  struct Case {
    DWORD writeSize;
    DWORD readSize;
    // When set, the password handed in is not kept: it reads back empty and the flag answers 0.
    BOOL removePassword;
    const char16_t* domain;
    const char16_t* password;  // read back
    const char16_t* domainBack;
  } cases[] = {
      {1456, 1464, 0, u"home", u"secret", u"home"},
      {1464, 1456, 0, u"domainoffifteen", u"secret", u"domainoffift"},  // room for 12 characters
      {1464, 1464, 1, u"x", u"", u"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.writeSize);
    RASDIALPARAMS params{};
    params.dwSize = c.writeSize;
    Put(params.szEntryName, u"Dial");
    Put(params.szUserName, u"user");
    Put(params.szPassword, u"secret");
    Put(params.szDomain, c.domain);
    ASSERT_EQ(RasSetEntryDialParams(nullptr, &params, c.removePassword), ERROR_SUCCESS);

    // The filler byte makes a write beyond the caller's record visible; only the first readSize
    // bytes are replaced below.
    std::vector<BYTE> record(sizeof(RASDIALPARAMS), 0xEE);
    RASDIALPARAMS back{};
    back.dwSize = c.readSize;
    Put(back.szEntryName, u"Dial");
    std::copy_n(reinterpret_cast<const BYTE*>(&back), c.readSize, record.data());
    // Neither 0 nor 1, so a call that leaves the flag untouched fails the check.
    BOOL kept = 7;
    ASSERT_EQ(RasGetEntryDialParams(nullptr, reinterpret_cast<RASDIALPARAMS*>(record.data()), &kept), ERROR_SUCCESS);
    // Nothing past the caller's record is written.
    EXPECT_TRUE(std::all_of(record.begin() + c.readSize, record.end(), [](BYTE b) { return b == 0xEE; }));
    std::copy_n(record.data(), c.readSize, reinterpret_cast<BYTE*>(&back));
    EXPECT_EQ(std::u16string(back.szUserName), u"user");
    EXPECT_EQ(std::u16string(back.szPassword), c.password);
    EXPECT_EQ(kept, c.removePassword ? 0 : 1);
    EXPECT_EQ(std::u16string(back.szDomain), c.domainBack);
  }
  RASDIALPARAMS params{};
  // A size between the two accepted ones is refused, so a record must match one of them exactly;
  // being larger than the smaller one is not enough.
  params.dwSize = 1460;
  Put(params.szEntryName, u"Dial");
  EXPECT_EQ(RasSetEntryDialParams(nullptr, &params, 0), ERROR_INVALID_SIZE);
  EXPECT_EQ(RasGetEntryDialParams(nullptr, &params, nullptr), ERROR_INVALID_SIZE);
  // With the size valid again, the unknown entry is the only thing left to refuse; setting
  // parameters does not create it.
  params.dwSize = sizeof params;
  Put(params.szEntryName, u"Nobody");
  EXPECT_EQ(RasSetEntryDialParams(nullptr, &params, 0), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
  EXPECT_EQ(RasGetEntryDialParams(nullptr, &params, nullptr), ERROR_CANNOT_FIND_PHONEBOOK_ENTRY);
}

}  // namespace
