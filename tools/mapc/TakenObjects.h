// Objects that several inputs share are taken once, from the first input that holds them. Each
// input is sorted by id, so inside one input only a repeat of the previous id can come again, and
// only the ids of inputs that another input follows need remembering: a single extract keeps no
// set of its millions of ways.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>

class TakenObjects {
 public:
  // The objects of the next input come; last: no input follows it.
  void StartInput(bool last) {
    remember_ = !last;
    previous_.reset();
  }

  // True the first time id is seen (of this kind of object).
  bool Take(std::int64_t id) {
    if (previous_ == id) return false;
    previous_ = id;
    if (earlier_.contains(id)) return false;
    if (remember_) earlier_.insert(id);
    return true;
  }

 private:
  std::unordered_set<std::int64_t> earlier_;
  bool remember_ = true;
  std::optional<std::int64_t> previous_;
};
