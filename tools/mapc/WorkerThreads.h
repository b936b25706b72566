// Work of a stage whose items do not depend on each other, spread over the machine's cores.
#pragma once

#include <cstddef>
#include <functional>

// Calls work(i) once for every i below count, on up to one thread per core, and returns when all
// calls returned. A call may only change what belongs to its own i.
void ForEachInParallel(std::size_t count, const std::function<void(std::size_t)>& work);
