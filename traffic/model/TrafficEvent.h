// One entry of a traffic message's event list, and the list itself.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

struct TrafficEvent {
  std::int32_t value = 0;       // the event's quantity (a road segment: its length in metres)
  std::uint8_t category = 255;  // priority of the event type in the configuration; 255 = not configured
  std::int32_t code = 0;        // traffic event type (key into the event type configuration)

  bool operator==(const TrafficEvent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TrafficEvent& e);

// A growable array of events. It grows by its grow step, or without one by an eighth of the
// elements in use (at least 4, at most 1024), and never to less than the requested size; new
// elements are default events (value 0, category 255, code 0). A resize to 0 frees the storage.
class TrafficEventList {
 public:
  TrafficEventList() = default;
  TrafficEventList(const TrafficEventList& other) { Assign(other); }
  TrafficEventList& operator=(const TrafficEventList& other) {
    Assign(other);
    return *this;
  }
  ~TrafficEventList() = default;

  // Resizes to size; growBy other than -1 becomes the grow step first.
  void SetSize(int size, int growBy = -1);
  // Appends a copy and answers its index.
  int Add(const TrafficEvent& event);
  // Replaces the whole contents by a copy of the other list.
  void Assign(const TrafficEventList& other);
  void RemoveAll() { SetSize(0, -1); }

  int GetSize() const { return size_; }
  int GetCapacity() const { return capacity_; }
  // No bounds checks: the caller keeps 0 <= index < size.
  TrafficEvent* ElementAt(int index) { return data_.get() + index; }
  TrafficEvent& operator[](int index) { return data_[static_cast<std::size_t>(index)]; }
  const TrafficEvent& operator[](int index) const { return data_[static_cast<std::size_t>(index)]; }

 private:
  std::unique_ptr<TrafficEvent[]> data_;
  int size_ = 0;
  int capacity_ = 0;
  int growBy_ = 0;
};
