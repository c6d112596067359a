#include "library/library.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// The name of the entry header being read. There is only one reader, so one buffer serves it.
char entryName[libraryNameSize];

}  // namespace

void libraryError(const char* text) { fatalReport("TORVEL LIBRARY ERROR", text, -1); }

void openLibrary(LibraryFile& library, const char* name) {
    if (std::strlen(name) >= sizeof library.fileName) {
        char text[256];
        std::snprintf(text, sizeof text, "library file name longer than %d characters: %.200s",
                      libraryNameSize - 1, name);
        libraryError(text);
    }
    std::strcpy(library.fileName, name);
    library.file = std::fopen(dataFilePath(name).c_str(), "rb");
    if (!library.file) libraryError("cannot open library");
}

void closeLibrary(LibraryFile& library) {
    if (library.file) std::fclose(library.file);
    library.file = nullptr;
}

void rewindLibrary(LibraryFile& library) {
    if (library.file) std::fclose(library.file);
    library.file = std::fopen(dataFilePath(library.fileName).c_str(), "rb");
    if (!library.file) libraryError("cannot rewind library");
}

void seekEntry(LibraryFile& library, const char* name) {
    rewindLibrary(library);
    FILE* file = library.file;
    for (;;) {
        // The name, byte by byte through the buffered stream. The end of the file reads as the
        // non-zero byte 0xFF, so it is caught by the end-of-file test, not by the terminator test.
        int length = 0;
        entryName[0] = char(std::fgetc(file));
        while (entryName[length] != 0) {
            if (std::feof(file)) {
                char text[180];
                std::snprintf(text, sizeof text, "File not found : %s", name);
                libraryError(text);
            }
            if (++length == libraryNameSize) {
                // Only here is the header's offset needed: the stream stands just past its 20 bytes.
                long headerOffset = std::ftell(file) - libraryNameSize;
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
        (void)got;
        library.entryLength = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                              uint32_t(bytes[3]) << 24;

        if (std::strcmp(entryName, name) == 0) return;
        std::fseek(file, long(library.entryLength), SEEK_CUR);
    }
}
