// The contact sheet: the stills of the thirteen parts on one picture, five to a row, each labelled
// with its part number and the time it shows. Text is drawn with FreeType from the DejaVu fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Still {
    int part = 0;
    double seconds = 0;  // when the frame starts, from the start of the demo
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // rows top first
};

// False with the reason when the file cannot be written. Without the fonts the sheet has no labels
// and `warning` says so.
bool writeContactSheet(const std::string& path, const std::vector<Still>& stills, std::string& error,
                       std::string& warning);

// An RGB picture scaled down to `width` x `height` by averaging each source box.
std::vector<uint8_t> shrinkRgb(const uint8_t* rgb, int width, int height, int toWidth, int toHeight);
