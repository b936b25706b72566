// One copy of each distinct value for the whole process, shared by every record that carries it
// (safe from any thread). The copies are never destroyed: records that point into them may live
// until the process ends.
#pragma once

#include <mutex>
#include <utility>

template <class Set>
class InternPool {
 public:
  // The process's copy of value, made on first use.
  template <class Value>
  static const typename Set::value_type* Intern(Value&& value) {
    Pool& pool = Get();
    const std::lock_guard<std::mutex> hold(pool.lock);
    return &*pool.items.emplace(std::forward<Value>(value)).first;
  }

 private:
  struct Pool {
    std::mutex lock;
    Set items;  // a set's elements stay where they are
  };
  static Pool& Get() {
    static Pool* const pool = new Pool;
    return *pool;
  }
};
