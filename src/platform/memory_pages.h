// Memory the tool is about to fill, made ready in one call instead of a fault a page.
#pragma once

#include <cstddef>

namespace cairnmill {

// Maps in the pages wholly within [begin, begin + bytes) ahead of their being written.
// Only advice: where the kernel cannot (an older one, memory short) or the span is small,
// the pages are faulted in as they are first written, as ever.
void PreparePagesForWriting(void* begin, size_t bytes);

}  // namespace cairnmill
