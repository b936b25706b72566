/*
 * Checks that a NotifierList calls its listeners in the order they were added, once per entry, and
 * that one removal drops all entries of a listener, even from inside a notification.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/NotifierList.h"

namespace {

class Listener : public NotifierListener {
 public:
  Listener(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  // The three arguments are joined without separators. Notify(1, 2, 3) on the list becomes
  // "a:123/20": the list itself supplies kind 2 and value 0.
  void Notify(std::uintptr_t a, std::uintptr_t b, std::uintptr_t c, int kind, int value) override {
    log.push_back(name + ":" + std::to_string(a) + std::to_string(b) + std::to_string(c) + "/" +
                  std::to_string(kind) + std::to_string(value));
    if (onNotify) onNotify();
  }
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> onNotify;
};

TEST(NotifierListTest, NotifiesInOrderAndRemovesEveryEntry) {
  std::vector<std::string> log;
  Listener a("a", log);
  Listener b("b", log);
  NotifierList list;
  list.AddListener(&a);
  list.AddListener(&b);
  list.AddListener(&a);
  list.Notify(1, 2, 3);
  EXPECT_EQ(log, std::vector<std::string>({"a:123/20", "b:123/20", "a:123/20"}));
  list.RemoveListener(&a);  // added twice, removed in one call
  EXPECT_EQ(list.GetCount(), 1u);
  log.clear();
  // The first Notify reaches b, which then leaves; the second finds an empty list, so the log
  // holds only the 456 entry.
  b.onNotify = [&] { list.RemoveListener(&b); };  // may remove itself while notified
  list.Notify(4, 5, 6);
  list.Notify(7, 8, 9);
  EXPECT_EQ(log, std::vector<std::string>({"b:456/20"}));
}

}  // namespace
