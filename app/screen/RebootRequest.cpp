/*
 * Holds the setter in an atomic pointer, read once per Set, so the pointer tested is the one
 * called.
 */
#include "app/screen/RebootRequest.h"

#include <atomic>

namespace {
std::atomic<RebootRequest::Setter> g_setter{nullptr};
}  // namespace

void RebootRequest::Install(Setter setter) { g_setter.store(setter); }

void RebootRequest::Set(bool reboot) {
  if (Setter setter = g_setter.load()) setter(reboot);
}
