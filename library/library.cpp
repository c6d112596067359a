#include "library/library.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/bytes.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/platform.h"

namespace {

// Entries up to this size are skipped by reading them; larger ones by a seek.
constexpr uint32_t largestReadSkip = 1u << 20;

// The name of the entry header being read. There is only one reader, so one buffer serves it.
char entryName[libraryNameSize];

}  // namespace

void libraryError(const char* text) { fatalReport("TORVEL LIBRARY ERROR", text, -1); }

namespace {

// fopen(name, "rb") for a regular file only: a FIFO or a device as the library would block the
// first read or never end, and a folder fails its first read at a nonsense offset. Null with *why
// set to what is wrong, and *special telling those kinds from a file that cannot be opened at all.
FILE* openLibraryStream(const char* name, const char** why, bool* special) {
    FILE* file = openRegularStream(name, why);
    PathKind kind = file ? PathKind::regularFile : pathKind(name);
    *special = kind == PathKind::directory || kind == PathKind::other;
    return file;
}

// The demo's own words, then the file and what is wrong with it: "is a FIFO, not a regular file",
// or the system's reason after a colon ("No such file or directory").
[[noreturn]] void cannotOpen(const char* what, const char* path, const char* why, bool special) {
    char text[320];
    std::snprintf(text, sizeof text, "%s: %.150s%s%.120s", what, path, special ? " " : ": ", why);
    libraryError(text);
}

[[noreturn]] void notFound(const char* name, const char* cut) {
    char text[180];
    std::snprintf(text, sizeof text, "File not found : %s%s", name, cut);
    libraryError(text);
}

}  // namespace

void openLibrary(LibraryFile& library, const char* name) {
    if (std::strlen(name) >= sizeof library.fileName) {
        char text[256];
        std::snprintf(text, sizeof text, "library file name longer than %d characters: %.200s",
                      libraryNameSize - 1, name);
        libraryError(text);
    }
    std::strcpy(library.fileName, name);
    // A reader opened again (an in-process run after a report, a tool) gives up its old stream.
    closeLibrary(library);
    const char* why = "";
    bool special = false;
    std::string path = dataFilePath(name);
    library.file = openLibraryStream(path.c_str(), &why, &special);
    if (!library.file) cannotOpen("cannot open library", path.c_str(), why, special);
}

void closeLibrary(LibraryFile& library) {
    if (library.file) std::fclose(library.file);
    library.file = nullptr;
}

void rewindLibrary(LibraryFile& library) {
    if (library.file) std::fclose(library.file);
    const char* why = "";
    bool special = false;
    std::string path = dataFilePath(library.fileName);
    library.file = openLibraryStream(path.c_str(), &why, &special);
    if (!library.file) cannotOpen("cannot rewind library", path.c_str(), why, special);
}

void seekEntry(LibraryFile& library, const char* name) {
    rewindLibrary(library);
    FILE* file = library.file;
    // The offset of the header being read, counted here rather than asked of the stream.
    long headerOffset = 0;
    uint32_t headersRead = 0;
    for (;;) {
        // A library of millions of tiny entries takes a while even when read at full speed.
        if (++headersRead % 4096 == 0) endIfTerminationPending();

        // The name, byte by byte through the buffered stream. The end of the file reads as the
        // non-zero byte 0xFF, so it is caught by the end-of-file test, not by the terminator test.
        int length = 0;
        entryName[0] = char(std::fgetc(file));
        while (entryName[length] != 0) {
            if (std::feof(file)) {
                // At a header's first byte the end of the file is the end of the list; later, it
                // cut the library short inside this name.
                if (length == 0) notFound(name, "");
                char cut[96];
                std::snprintf(cut, sizeof cut, " (the library is cut short inside the entry name at offset %ld)",
                              headerOffset);
                notFound(name, cut);
            }
            if (++length == libraryNameSize) {
                char text[180];
                std::snprintf(text, sizeof text, "entry name longer than %d bytes at offset %ld of %s",
                              libraryNameSize - 1, headerOffset, library.fileName);
                libraryError(text);
            }
            entryName[length] = char(std::fgetc(file));
        }

        // A length cut short by the end of the file is left as read; the next header read, or the
        // entry's decoder, meets the end of the file.
        uint8_t bytes[4] = {0, 0, 0, 0};
        size_t got = std::fread(bytes, 1, 4, file);
        library.entryLength = readLe32(bytes);

        if (std::strcmp(entryName, name) == 0) return;
        if (got < 4) {
            char cut[120];
            std::snprintf(cut, sizeof cut, " (the library is cut short inside the length of entry \"%s\" at offset %ld)",
                          entryName, headerOffset);
            notFound(name, cut);
        }

        // Skipped by reading through the stream's buffer: a relative seek would drop the buffer and
        // cost a system call per entry. Only data too large to be worth reading is sought past.
        long dataOffset = headerOffset + length + 1 + 4;
        uint64_t present = 0;
        if (library.entryLength <= largestReadSkip) {
            char skipped[4096];
            for (uint32_t left = library.entryLength; left > 0;) {
                size_t want = left < sizeof skipped ? left : sizeof skipped;
                size_t read = std::fread(skipped, 1, want, file);
                present += read;
                left -= uint32_t(read);
                if (read < want) break;
            }
        } else {
            struct stat info;
            uint64_t size = fstat(fileno(file), &info) == 0 ? uint64_t(info.st_size) : 0;
            uint64_t end = uint64_t(dataOffset) + library.entryLength;
            present = end <= size ? library.entryLength : (size > uint64_t(dataOffset) ? size - uint64_t(dataOffset) : 0);
            std::fseek(file, long(library.entryLength), SEEK_CUR);
        }
        if (present < library.entryLength) {
            char cut[140];
            std::snprintf(cut, sizeof cut,
                          " (the library is cut short: entry \"%s\" at offset %ld claims %u bytes, %llu remain)",
                          entryName, headerOffset, library.entryLength, (unsigned long long)present);
            notFound(name, cut);
        }
        headerOffset = dataOffset + long(library.entryLength);
    }
}
