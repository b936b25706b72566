/*
 * Keeps the current drawing factory in one atomic pointer and never deletes what it points to.
 */
#include "skin/SkinDrawingFactory.h"

#include <atomic>

namespace {
std::atomic<SkinDrawingFactory*> g_factory{nullptr};
}  // namespace

SkinDrawingFactory* SkinDrawingFactory::Get() { return g_factory.load(); }

void SkinDrawingFactory::Install(SkinDrawingFactory* factory) { g_factory.store(factory); }
