// Hot keys parsed from a skin hot-key list: key code to the action target and action that the key
// fires. Used for a container's "hotkeys", a button's hot keys and the frame's global hot keys.
#pragma once

#include <string>
#include <unordered_map>

struct HotKeyRecord {
  std::string target;   // name of an action target registered with the skin manager
  std::string action;   // text handed to the target when the key fires
  bool hasTarget = false;
  bool hasAction = false;
  int position = -1;

  // The texts as the action call takes them: null when the list item gave none.
  const char* TargetOrNull() const { return hasTarget ? target.c_str() : nullptr; }
  const char* ActionOrNull() const { return hasAction ? action.c_str() : nullptr; }
};

class HotKeyMap {
 public:
  using Map = std::unordered_map<int, HotKeyRecord>;

  // Stores the record under the key code, replacing an earlier one.
  void Add(int keyCode, const HotKeyRecord& record) { map_[keyCode] = record; }
  // The record of the key code, made empty when missing.
  HotKeyRecord& Lookup(int keyCode) { return map_[keyCode]; }
  // A copy of the record of the key code; false (out untouched) when absent.
  bool Find(int keyCode, HotKeyRecord& out) const;
  void RemoveAll() { map_.clear(); }

  int GetCount() const { return static_cast<int>(map_.size()); }
  bool IsEmpty() const { return map_.empty(); }
  // Iteration over (key code, record) pairs in no particular order.
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }

 private:
  Map map_;
};
