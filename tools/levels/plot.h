// A picture of a music file's output level: both channels over the whole piece, their sum
// against what the demo's level-driven parts look for, and the part changes marked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tidemoss {

// First DejaVu Sans found in the usual Debian (and other) font folders, or "" when none is.
std::string findPlotFont();

// Writes the plot of `windows` (packed 20 ms levels) as a PNG to `path`. `title` goes on top.
// Labels need `fontPath`; with "" the plot is drawn without text. Returns "" on success.
std::string writeLevelPlot(const std::vector<uint32_t>& windows, const std::string& title, const std::string& fontPath,
                           const std::string& path);

}  // namespace tidemoss
