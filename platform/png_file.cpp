/*
 * Encodes 8-bit pixels to a PNG held wholly in memory, then puts the bytes on disk in one of two
 * ways. An encoding failure therefore returns before the target is touched. The direct way
 * truncates the path and loops over write; the other goes through beginOutput, writeOutput and
 * commitOutput, so an existing file stays in place until the rename.
 */
#include "platform/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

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
    // Encoded in memory and written with our own calls: libpng's stdio writer reports any failure
    // of the file as "Write Error", without the cause (a full disk, a vanished folder).
    png_image png = describe(pixels, fast);
    png_alloc_size_t size = 0;
    std::vector<uint8_t> bytes;
    // Given a null buffer, libpng stores nothing and reports the size needed. A row stride of 0
    // means tightly packed rows: 640 RGB pixels take 1920 bytes.
    bool encoded = png_image_write_to_memory(&png, nullptr, &size, 0, pixels.rows, 0, nullptr) != 0;
    if (encoded) {
        bytes.resize(size);
        encoded = png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.rows, 0, nullptr) != 0;
    }
    if (!encoded) {
        error = path + ": cannot encode the picture: " + png.message;
        png_image_free(&png);
        return false;
    }
    bytes.resize(size);
    if (how == PngWrite::directly) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        bool ok = fd >= 0;
        for (size_t at = 0; ok && at < bytes.size();) {
            ssize_t written = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (written < 0 && errno == EINTR) continue;
            // A write of 0 bytes counts as failure, since the loop would otherwise never advance.
            ok = written > 0;
            if (ok) at += size_t(written);
        }
        // Saved before close, which may overwrite errno.
        int writeErrno = errno;
        if (fd >= 0 && ::close(fd) != 0 && ok) {
            ok = false;
            writeErrno = errno;
        }
        if (!ok) error = path + ": cannot write: " + std::strerror(writeErrno);
        return ok;
    }
    OutputFile out;
    if (!beginOutput(out, path, error)) return false;
    if (!writeOutput(out, bytes.data(), bytes.size(), error) || !commitOutput(out, error)) {
        abandonOutput(out);
        return false;
    }
    return true;
}
