/*
 * Keeps one record pointer per thread, so threads need no lock between them.
 */
#include "foundation/audiomanager_src/util/UtThreadName.h"

namespace {
thread_local UtThreadNameRecord* tRecord = nullptr;
}  // namespace

UtThreadNameRecord* UtThreadName::Get() { return tRecord; }

void UtThreadName::Set(UtThreadNameRecord* record) { tRecord = record; }
