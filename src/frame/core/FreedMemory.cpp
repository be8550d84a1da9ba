/*
 * Gives free heap pages back under glibc; does nothing elsewhere.
 */
#include "frame/core/FreedMemory.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace qv {

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace qv
