// Writes ZSoft PCX files (version 5, run-length encoded): 8 bits with a 256-colour palette at the
// end, or 24 bits in three planes. Shared by the tests and the content generator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PcxWriteOptions {
    // Bytes per line (per plane). 0: the width rounded up to an even count, as the format asks;
    // padding bytes are written as 0.
    int bytesPerLine = 0;
    // Runs normally end at the end of every plane's scan line. On, the whole image is encoded as
    // one stream, so runs cross lines and planes (legal for decoders that read byte by byte).
    bool runsAcrossLines = false;
    // Xmin and Ymin of the header window; Xmax and Ymax follow from the size.
    int xMin = 0;
    int yMin = 0;
};

// A palette picture: one index per pixel, rows top first; palette of 256 red, green, blue triples.
std::vector<uint8_t> encodePcxIndexed(int width, int height, const uint8_t* indices, const uint8_t* palette,
                                      const PcxWriteOptions& options = {});

// A true-colour picture in three planes from red, green, blue triples, rows top first.
std::vector<uint8_t> encodePcxTrueColour(int width, int height, const uint8_t* rgb,
                                         const PcxWriteOptions& options = {});

// The result of reducing an RGB picture to at most 256 colours.
struct QuantisedImage {
    std::vector<uint8_t> indices;  // one per pixel
    std::vector<uint8_t> palette;  // 768 bytes: red, green, blue; unused entries black
    bool exact = false;            // every pixel kept its colour
};

// Exact when the picture has at most 256 distinct colours (palette in order of first appearance);
// otherwise a median cut to 256 boxes, each colour replaced by its box's mean.
QuantisedImage quantiseToPalette(int width, int height, const uint8_t* rgb);

// quantiseToPalette, then encodePcxIndexed.
std::vector<uint8_t> encodePcxPaletteFromRgb(int width, int height, const uint8_t* rgb,
                                             const PcxWriteOptions& options = {});

// Writes bytes to path; false with a message in *error when it cannot.
bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);
