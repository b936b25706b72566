#include "foundation/GrowableArray.h"

// The common instances are compiled once here.
template class GrowableArray<void*>;
template class GrowableArray<std::int32_t>;
template class GrowableArray<std::uint32_t>;
template class GrowableArray<std::uint16_t>;
template class GrowableArray<std::uint8_t>;
