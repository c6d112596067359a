/*
 * Writes and reads RGBA pictures through libpng's simplified interface. A write goes to the stream
 * of an OutputFile, which is committed only after libpng has finished and abandoned if it fails. A
 * read takes the header first, sizes the pixel buffer from it, then decodes into that buffer.
 */
#include "tools/png/png_file.h"

#include <png.h>

#include <cstring>

#include "platform/output_file.h"

bool writePng(const std::string& path, const PngImage& image, std::string* error) {
    OutputFile out;
    if (!beginOutput(out, path, error)) return false;
    std::FILE* stream = outputStream(out);
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    if (!stream || !png_image_write_to_stdio(&png, stream, 0, image.rgba.data(), 0, nullptr)) {
        // Without a stream libpng was never called and png.message is still empty, hence the fixed
        // text.
        if (error) *error = path + ": " + (stream ? png.message : "cannot write");
        png_image_free(&png);
        abandonOutput(out);
        return false;
    }
    return commitOutput(out, error);
}

bool readPng(const std::string& path, PngImage& image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error) *error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    image.width = int(png.width);
    image.height = int(png.height);
    // PNG_IMAGE_SIZE depends on the format set above: at four bytes per pixel, 3x2 pixels take 24
    // bytes.
    image.rgba.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        if (error) *error = path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
