// The Bluetooth device inquiry over the platform's lookup service: one device per Next on the
// inquiry's own thread, the end of the list, an early end, and the release after the end notice
// from another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/position/BluetoothInquiry.h"
#include "foundation/String.h"
#include "platform/Device.h"
#include "platform/Threads.h"
#include "platform/Winsock.h"

namespace {

using namespace std::chrono_literals;

// Drives a BluetoothInquiry against a configured list of simulated devices and checks what its
// listener was told. Next asks for one result; the notice comes on the inquiry's own thread, where
// the listener copies the shared record and wakes the test. A test waits for that notice before it
// calls Next again, since the same record is used for the following result. The fixture starts
// Winsock and fills the device list first, and undoes both at the end. A second listener covers
// deleting a finished inquiry from another thread.
struct Found {
  bool found;
  std::string name;
  std::vector<int> address;
  ce::DWORD thread;
};

// Keeps what the inquiry reported, with the record's contents at that moment.
class FoundLog : public BluetoothInquiryListener {
 public:
  // Keeps a reference, so this must be the record the test passes to Next, and it must outlive the
  // log.
  explicit FoundLog(BluetoothDeviceRecord& record) : record_(record) {}
  void OnDeviceFound(bool found) override {
    Found entry{found, {}, {}, ce::GetCurrentThreadId()};
    // The record is read only for a found device; the end of the list leaves name and address
    // empty in the entry.
    if (found) {
      const String narrow(kEncodingNarrow, record_.name);
      // GetNarrow can give null, from which a std::string must not be built.
      entry.name = narrow.GetNarrow() != nullptr ? narrow.GetNarrow() : "";
      entry.address.assign(record_.address, record_.address + 6);
    }
    // The lock covers only the entries. The record has no lock of its own and relies on the test
    // not calling Next before this notice.
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry);
    changed_.notify_all();
  }
  bool WaitFor(std::size_t count, int timeoutMs = 60000) {  // the minute guards against a hang
    std::unique_lock<std::mutex> lock(mutex_);
    // Tests the total number of entries, so a notice that came before the wait still counts.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return entries_.size() >= count; });
  }
  // Returns a copy made under the lock, so the test can look through it while the inquiry's thread
  // may still report.
  std::vector<Found> Entries() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_;
  }

 private:
  BluetoothDeviceRecord& record_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Found> entries_;
};

class BluetoothInquiryTest : public testing::Test {
 protected:
  BluetoothInquiryTest() {
    ce::WSADATA data{};
    // Remembered so that the destructor calls WSACleanup only after a start-up that succeeded.
    started_ = ce::WSAStartup(ce::MAKEWORD(1, 1), &data) == 0;
    ce::SetBluetoothInquiryDevices({{u"Nav GPS", 0x3B22107D1A00ull, true},
                                    {u"", 0x665544332211ull, true},
                                    {u"Headset", 0x0000000000ABull, true}});
  }
  ~BluetoothInquiryTest() override {
    ce::ResetBluetoothInquiryDevices();
    if (started_) ce::WSACleanup();
  }

  bool started_ = false;
  // Declared before the log, which refers to it, and so destroyed after it.
  BluetoothDeviceRecord record_;
  FoundLog log_{record_};
};

TEST_F(BluetoothInquiryTest, EachNextFindsOneDeviceThenTheListEnds) {
  BluetoothInquiry inquiry(&log_);
  ASSERT_TRUE(inquiry.Start());
  // Four rounds for three devices: the fourth Next brings the notice that the list has ended.
  for (std::size_t i = 1; i <= 4; ++i) {
    inquiry.Next(record_);
    ASSERT_TRUE(log_.WaitFor(i));
  }
  const std::vector<Found> found = log_.Entries();
  ASSERT_EQ(found.size(), 4u);
  struct Expected {
    bool found;
    const char* name;
    std::vector<int> address;  // lowest byte first
  };
  const Expected expected[] = {{true, "Nav GPS", {0x00, 0x1A, 0x7D, 0x10, 0x22, 0x3B}},
                               {true, "", {0x11, 0x22, 0x33, 0x44, 0x55, 0x66}},
                               {true, "Headset", {0xAB, 0, 0, 0, 0, 0}},
                               {false, "", {}}};
  for (std::size_t i = 0; i < found.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(found[i].found, expected[i].found);
    EXPECT_EQ(found[i].name, expected[i].name);
    EXPECT_EQ(found[i].address, expected[i].address);
    EXPECT_NE(found[i].thread, ce::GetCurrentThreadId()) << "reported on the inquiry's thread";
  }
  EXPECT_EQ(ce::OpenBluetoothLookups(), 0) << "the end of the list ends the lookup";
}

TEST_F(BluetoothInquiryTest, AResultWithoutAddressCountsAsNotFound) {
  // Replaces the fixture's list; the false marks a device whose result carries no address.
  ce::SetBluetoothInquiryDevices({{u"No address", 0, false}, {u"Nav GPS", 0x3B22107D1A00ull, true}});
  BluetoothInquiry inquiry(&log_);
  ASSERT_TRUE(inquiry.Start());
  inquiry.Next(record_);
  ASSERT_TRUE(log_.WaitFor(1));
  EXPECT_FALSE(log_.Entries()[0].found);
  // The lookup goes on with the next device.
  inquiry.Next(record_);
  ASSERT_TRUE(log_.WaitFor(2));
  EXPECT_TRUE(log_.Entries()[1].found);
  EXPECT_EQ(log_.Entries()[1].name, "Nav GPS");
}

TEST_F(BluetoothInquiryTest, EndingEarlyStopsTheSearch) {
  BluetoothInquiry inquiry(&log_);
  ASSERT_TRUE(inquiry.Start());
  // Start alone opens the lookup, before the first Next.
  EXPECT_EQ(ce::OpenBluetoothLookups(), 1);
  inquiry.Next(record_);
  ASSERT_TRUE(log_.WaitFor(1));
  inquiry.End();
  EXPECT_EQ(ce::OpenBluetoothLookups(), 0);
  // Gives a late notice time to arrive; counting at once could miss it.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(log_.Entries().size(), 1u) << "nothing is reported after the end";
  // A new search starts from the first device again.
  ASSERT_TRUE(inquiry.Start());
  inquiry.Next(record_);
  // Waits for two because the log still holds the first search's entry, so index 1 is the new
  // search's first device.
  ASSERT_TRUE(log_.WaitFor(2));
  EXPECT_TRUE(log_.Entries()[1].found);
  EXPECT_EQ(log_.Entries()[1].name, "Nav GPS");
}

TEST_F(BluetoothInquiryTest, ADeviceWithoutBluetoothStartsNoInquiry) {
  ce::DeviceConfig config;
  config.bluetooth = "none";
  ce::SetDeviceConfig(config);
  BluetoothInquiry inquiry(&log_);
  EXPECT_FALSE(inquiry.Start());
  EXPECT_EQ(ce::OpenBluetoothLookups(), 0);
  // The fixture's destructor does not reset the configuration, so it is done here for the tests
  // that follow.
  ce::ResetDeviceConfig();
}

// The listener that releases the finished inquiry: it hands the release to another thread, since
// the inquiry's own thread cannot join itself.
class ReleasingListener : public BluetoothInquiryListener {
 public:
  void OnDeviceFound(bool found) override {
    std::lock_guard<std::mutex> lock(mutex_);
    notices_.push_back(found);
    changed_.notify_all();
  }
  // Runs on the releasing thread: drives the inquiry to its end and deletes it there.
  bool DriveAndRelease(BluetoothInquiry* inquiry, BluetoothDeviceRecord& record) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // Counted before Next, so the wait below notices a report even if it arrives before the lock
      // is taken again.
      const std::size_t seen = notices_.size();
      // OnDeviceFound needs this mutex on the inquiry's thread, so it is not held during Next.
      lock.unlock();
      inquiry->Next(record);
      lock.lock();
      if (!changed_.wait_for(lock, 60s, [&] { return notices_.size() > seen; })) return false;
      if (!notices_.back()) break;
    }
    // The inquiry's thread may still be leaving OnDeviceFound; holding the mutex while the delete
    // waits for that thread could block both.
    lock.unlock();
    delete inquiry;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<bool> notices_;
};

TEST_F(BluetoothInquiryTest, TheFinishedInquiryIsReleasedOffItsOwnThreadWithoutAHang) {
  ReleasingListener listener;
  auto* inquiry = new BluetoothInquiry(&listener);
  ASSERT_TRUE(inquiry->Start());
  std::future<bool> released =
      std::async(std::launch::async, [&] { return listener.DriveAndRelease(inquiry, record_); });
  ASSERT_EQ(released.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(released.get());
  EXPECT_EQ(ce::OpenBluetoothLookups(), 0);
}

}  // namespace
