// Named objects shared between the programs of one simulated device (file mappings, mutexes,
// events). Each object is a POSIX shared-memory segment whose name carries the device's
// namespace, so that two devices (or two test runs) on one host never see each other's objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ce {

// The namespace of named objects. Default: the environment variable VELOMAR_IPC_NAMESPACE when set
// (child programs inherit it), otherwise "velomar-<uid>". Tests set a unique one per run.
void SetNamedObjectNamespace(std::string_view ns);
std::string NamedObjectNamespace();

// POSIX segments do not vanish with their last user, so the namespace keeps count of its users:
// a process that names an object of a namespace becomes one of its users until it ends. The last
// user to end normally removes every object of the namespace, and the first user after a run that
// ended by a crash or a kill removes what that run left behind.

// Removes every named object of the current namespace now (the users' count stays). Processes that
// have them open keep their views.
void RemoveNamedObjects();

// For a process that ends at once, without its exit handlers (the device's power-off): it leaves
// its namespaces now, as its exit would, the last user removing every object. Nothing may name
// an object afterwards.
void LeaveNamedObjectNamespacesNow();

// The POSIX segment name of an object: "/<namespace>.<kind>.<name>" with the UTF-16 name turned
// into UTF-8 and characters that a segment name cannot hold escaped; over-long names are hashed.
std::string NamedObjectPath(char kind, std::u16string_view name);

// One mapped segment: a small header (a ready word set once the creator has initialised the
// payload) followed by the payload. Creation is race-free between processes: exactly one opener
// creates the segment; the others wait until its payload is ready.
class NamedSegment {
 public:
  NamedSegment() = default;
  ~NamedSegment();
  NamedSegment(const NamedSegment&) = delete;
  NamedSegment& operator=(const NamedSegment&) = delete;

  // Creates or opens the segment. `init` runs on the payload when this call created it.
  // Returns false when the segment can neither be created nor opened (or its creator never
  // finished), or when an existing segment is smaller than `payloadSize`.
  using InitFn = void (*)(void* payload, void* context);
  bool CreateOrOpen(char kind, std::u16string_view name, std::size_t payloadSize, InitFn init, void* context,
                    bool* alreadyExisted);

  // Keeps the view mapped after this object is gone. A process-shared robust mutex must stay
  // mapped while its owner lives: the system can only mark it abandoned at the owner's exit when
  // the owner's view still exists.
  void KeepMappedForProcessLifetime() { keepMapped_ = true; }

  void* Payload() const { return payload_; }
  std::size_t PayloadSize() const { return payloadSize_; }

 private:
  void Close();

  void* base_ = nullptr;
  std::size_t mappedSize_ = 0;
  void* payload_ = nullptr;
  std::size_t payloadSize_ = 0;
  bool keepMapped_ = false;
};

}  // namespace ce
