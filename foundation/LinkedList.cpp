#include "foundation/LinkedList.h"

// The common instances are compiled once here.
template class LinkedList<void*>;
template class LinkedList<IntPair>;
