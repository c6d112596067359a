#include "platform/png_file.h"

#include <png.h>

#include <cstring>

#include "platform/output_file.h"

namespace {

png_image describe(const PngPixels& pixels, bool fast) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(pixels.width);
    png.height = png_uint_32(pixels.height);
    png.format = pixels.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    if (fast) png.flags |= PNG_IMAGE_FLAG_FAST;
    return png;
}

}  // namespace

bool writePngFile(const std::string& path, const PngPixels& pixels, PngWrite how, bool fast, std::string& error) {
    png_image png = describe(pixels, fast);
    if (how == PngWrite::directly) {
        if (!png_image_write_to_file(&png, path.c_str(), 0, pixels.rows, 0, nullptr)) {
            error = path + ": " + png.message;
            png_image_free(&png);
            return false;
        }
        return true;
    }
    OutputFile out;
    if (!beginOutput(out, path, error)) return false;
    std::FILE* stream = outputStream(out);
    if (!stream || !png_image_write_to_stdio(&png, stream, 0, pixels.rows, 0, nullptr)) {
        error = path + ": " + (stream ? png.message : "cannot write");
        png_image_free(&png);
        abandonOutput(out);
        return false;
    }
    return commitOutput(out, error);
}
