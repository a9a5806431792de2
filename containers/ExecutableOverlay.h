#pragma once
// Where an executable's own image ends: installers and self-extractors
// append their data (the overlay) after the last section of a Windows
// program or after the last segment and section table of an ELF program.

#include "common/ByteView.h"
#include "common/WindowedReads.h"

#include <cstdint>
#include <optional>

namespace torvane {

// The offset of the first byte after the image of the Windows (PE) or ELF
// program that starts the bytes; nothing when they start with neither, the
// headers do not hold together, or nothing follows the image.
std::optional<int64_t> ExecutableOverlayOffset(ByteView bytes);
// The same for a source read through a window: only the headers are read.
std::optional<int64_t> ExecutableOverlayOffset(const WindowedReads &bytes);

} // namespace torvane
