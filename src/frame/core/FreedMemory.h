#pragma once
// Memory a long read has let go of, given back to the system. A year's rows
// are freed in pieces among what the screen keeps of them, and the C library
// holds such pages for the process unless told: the grids filled afterwards
// need fewer of them than the read took.

namespace qv {

void ReturnFreedMemory();

} // namespace qv
