#include "platform/memory_pages.h"

namespace cairnmill {

// Windows commits the pages as they are first written; there is no advice to give.
void PreparePagesForWriting(void*, size_t) {}

}  // namespace cairnmill
