// The size of a line as the listing handles it: at most 255 characters and
// the terminating NUL. The reader's line buffer, line selection's subject
// copy and each text field of a record are this size, so a line's text
// always fits whole wherever it is copied.
#ifndef VARLOK_BASE_LINE_BUFFER_H
#define VARLOK_BASE_LINE_BUFFER_H

#include <cstddef>

namespace varlok {

inline constexpr std::size_t kLineBufferSize = 256;

}  // namespace varlok

#endif  // VARLOK_BASE_LINE_BUFFER_H
