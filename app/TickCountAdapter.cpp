/*
 * Both clock functions read the same platform tick count.
 */
#include "app/TickCountAdapter.h"

#include "platform/Clock.h"

// Without the ce:: qualifier the name would find this method and recurse.
std::uint32_t TickCountAdapter::GetTickCount() { return ce::GetTickCount(); }

std::uint32_t GetTickCountNow() { return ce::GetTickCount(); }
