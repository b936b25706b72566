#include "routing/job/JobLockCalls.h"

#include <utility>
#include <vector>

namespace {

struct ThreadCalls {
  int depth = 0;
  std::vector<std::function<void()>> kept;
};

ThreadCalls& Calls() {
  thread_local ThreadCalls calls;
  return calls;
}

}  // namespace

void JobLockCalls::Enter() { ++Calls().depth; }

void JobLockCalls::Leave() {
  ThreadCalls& calls = Calls();
  if (calls.depth > 0) --calls.depth;
  // A kept call may take the job lock again and keep further calls: those are made in turn.
  while (calls.depth == 0 && !calls.kept.empty()) {
    std::vector<std::function<void()>> now;
    now.swap(calls.kept);
    for (const auto& call : now) call();
  }
}

bool JobLockCalls::Held() { return Calls().depth > 0; }

void JobLockCalls::MakeOrKeep(std::function<void()> call) {
  ThreadCalls& calls = Calls();
  if (calls.depth == 0) {
    call();
    return;
  }
  calls.kept.push_back(std::move(call));
}
