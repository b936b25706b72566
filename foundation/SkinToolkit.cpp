/*
 * Holds the installed toolkit in an atomic pointer; Get falls back to the static null toolkit,
 * never to null.
 */
#include "foundation/SkinToolkit.h"

#include <atomic>

#include "foundation/NullSkinToolkit.h"

namespace {

NullSkinToolkit g_nullToolkit;
std::atomic<SkinToolkit*> g_toolkit{nullptr};

}  // namespace

SkinToolkit* SkinToolkit::Get() {
  SkinToolkit* toolkit = g_toolkit.load();
  return toolkit ? toolkit : &g_nullToolkit;
}

void SkinToolkit::Install(SkinToolkit* toolkit) { g_toolkit.store(toolkit); }
