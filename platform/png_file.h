// PNG files written from 8-bit pixels through libpng's simplified interface: the capture's frames
// and stills, the tools' pictures and the level plot all go through this one writer.
#pragma once

#include <cstdint>
#include <string>

struct PngPixels {
    int width = 0;
    int height = 0;
    int channels = 4;                // 3: RGB, 4: RGBA
    const uint8_t* rows = nullptr;   // width * channels bytes a row, top row first, no padding
};

enum class PngWrite {
    safely,    // beside the path and renamed over it once complete (platform/output_file.h)
    directly,  // to the path itself: files of a folder the caller made and owns, written by the
               // thousand, where a temporary and an fsync each would cost more than they save
};

// `fast` trades size for speed (libpng's fast filter and compression). False with a message that
// names the path in `error` on failure.
bool writePngFile(const std::string& path, const PngPixels& pixels, PngWrite how, bool fast, std::string& error);
