/*
 * Hands RGBA pixels to writePngFile for writing, and reads a PNG in libpng's two steps: the header
 * gives the size of the buffer, then the pixels are decoded into it.
 */
#include "tools/png/png_image.h"

#include <png.h>

#include <cstring>

#include "platform/png_file.h"

bool writePng(const std::string& path, const PngImage& image, std::string& error) {
    return writePngFile(path, PngPixels{image.width, image.height, 4, image.rgba.data()}, PngWrite::safely, false,
                        error);
}

bool readPng(const std::string& path, PngImage& image, std::string& error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    // Must be set between the two read calls: it selects the conversion to four bytes per pixel,
    // and PNG_IMAGE_SIZE counts with it.
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
