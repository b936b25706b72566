/*
 * Instantiates the blockwise search once for each node store.
 */
#include "routing/search/RouteSearchTypes.h"

template class BlockwiseRouteSearch<SearchNodeStoreA>;
template class BlockwiseRouteSearch<SearchNodeStoreB>;
