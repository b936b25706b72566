#include "foundation/HashMap.h"

// The common instances are compiled once here.
template class HashMap<std::int32_t, std::int32_t, IntKeyTraits>;
template class HashMap<const void*, void*, PtrKeyTraits>;
template class HashMap<const char*, void*, TextKeyTraits>;
