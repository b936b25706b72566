// A fixed number of prioritised status slots (a lower slot number has the higher priority), each a
// 16-bit value with 0 meaning inactive. Observers register, may mask slots they do not care about,
// and are told when a slot changes and when their top value (the value of their highest-priority
// unmasked active slot) changes. Every operation holds the table's lock, so the table may be used
// from any thread; observers are called under that lock, on the thread that set the slot.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/CriticalSection.h"

class PriorityStateObserver {
 public:
  virtual ~PriorityStateObserver() = default;
  virtual void OnSlotChanged(int slot) { (void)slot; }
  virtual void OnTopChanged() {}
};

class PriorityStateTable {
 public:
  explicit PriorityStateTable(int slotCount);
  PriorityStateTable(const PriorityStateTable&) = delete;
  PriorityStateTable& operator=(const PriorityStateTable&) = delete;
  virtual ~PriorityStateTable();

  // Registers the observer with no slot masked; its top value starts as the first active slot's.
  // Adding it again starts it afresh.
  void AddObserver(PriorityStateObserver* observer);
  void RemoveObserver(PriorityStateObserver* observer);

  // Stores the value and tells every observer; nothing happens when the value is unchanged or the
  // slot does not exist.
  void SetSlot(int slot, std::uint16_t value);
  std::uint16_t GetSlot(int slot);
  int GetSlotCount() const { return slotCount_; }

  // Masks (or unmasks) a slot for one observer; no notification follows.
  void SetMask(PriorityStateObserver* observer, int slot, bool masked);
  // The first non-zero slot not masked for the observer; 0 when none or for an unknown observer.
  std::uint16_t GetTopValue(PriorityStateObserver* observer);

  // The program-wide table (none by default); set at start and cleared at shutdown.
  static PriorityStateTable* GetInstance();
  static void SetInstance(PriorityStateTable* table);

 private:
  struct ObserverRecord {
    std::uint16_t lastTop = 0;
    std::vector<std::uint8_t> masks;  // one byte per slot, 0: the slot counts
  };

  std::uint16_t TopValueOf(const ObserverRecord& record) const;

  const int slotCount_;
  std::vector<std::uint16_t> slots_;
  std::unordered_map<PriorityStateObserver*, std::unique_ptr<ObserverRecord>> observers_;
  CriticalSection lock_;

  static std::atomic<PriorityStateTable*> instance_;
};
