#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "library/library.h"
#include "platform/bytes.h"
#include "platform/platform.h"

namespace {

// The names the demo asks for, then the lookups that probe the comparison and the message: the
// empty name, a prefix, another letter case, the longest name that fits, one that never can.
const char* const lookupNames[] = {
    "test.3ds", "objects.pcx", "rel29.pcx", "stil.3ds", "cred.pcx", "xxx.pcx", "rum.3ds", "ooo.pcx",
    "rum2.3ds", "2d.3ds", "3d.3ds", "part.pcx", "texture2.pcx", "4d.3ds", "greet.pcx", "5d.3ds",
    "6d.3ds", "ever.pcx", "7d.3ds", "forget.pcx", "8d.3ds", "invert.pcx", "9d.3ds", "outside.pcx",
    "", "rum", "RUM.3DS", "nineteen.characters",
    ("a requested name far longer than any entry name can be, and longer than the text buffer of the "
     "not-found message can hold together with its words, so that only a bounded write keeps it safe"),
};
constexpr int nameCount = int(sizeof lookupNames / sizeof lookupNames[0]);

// What a lookup should come to, worked out on the bytes in memory.
struct Expected {
    enum Kind { found, notFound, nameTooLong } kind;
    long offset;      // found: of the entry's first data byte (or the end, when the length is cut)
    uint32_t length;  // found: the length field as far as the file holds it
};

// The scan in memory. Reading past the end gives the byte 0xFF with the end-of-file flag set, as
// fgetc's EOF stored in a char does; a name is at most 19 bytes before its NUL.
Expected scanInMemory(const uint8_t* bytes, size_t size, const char* name) {
    size_t position = 0;
    for (;;) {
        bool atEnd = false;
        auto next = [&]() -> uint8_t {
            if (position >= size) {
                atEnd = true;
                return 0xFF;
            }
            return bytes[position++];
        };
        char entryName[libraryNameSize];
        int length = 0;
        entryName[0] = char(next());
        while (entryName[length] != 0) {
            if (atEnd) return {Expected::notFound, 0, 0};
            if (++length == libraryNameSize) return {Expected::nameTooLong, 0, 0};
            entryName[length] = char(next());
        }
        uint8_t field[4] = {0, 0, 0, 0};
        for (int i = 0; i < 4 && position < size; ++i) field[i] = bytes[position++];
        uint32_t entryLength = readLe32(field);
        if (std::strcmp(entryName, name) == 0) return {Expected::found, long(position), entryLength};
        // A skip past the end leaves the position there; the next read meets the end.
        position += entryLength;
    }
}

struct Outcome {
    Expected::Kind kind;
    long offset;
    uint32_t length;
    std::string problem;
};

Outcome lookUp(LibraryFile& library, const char* name) {
    try {
        seekEntry(library, name);
    } catch (const FatalReport& report) {
        if (report.code != -1 || report.caption != "TORVEL LIBRARY ERROR")
            return {Expected::notFound, 0, 0, "library error with caption \"" + report.caption + "\", code " +
                                                  std::to_string(report.code)};
        if (report.text.rfind("File not found : ", 0) == 0) return {Expected::notFound, 0, 0, ""};
        if (report.text.rfind("entry name longer than", 0) == 0) return {Expected::nameTooLong, 0, 0, ""};
        return {Expected::notFound, 0, 0, "unexpected library error \"" + report.text + "\""};
    }
    return {Expected::found, std::ftell(library.file), library.entryLength, ""};
}

const char* kindName(Expected::Kind kind) {
    switch (kind) {
        case Expected::found: return "found";
        case Expected::notFound: return "not found";
        case Expected::nameTooLong: return "name too long";
    }
    return "?";
}

}  // namespace

const char* libraryLookupName(uint8_t selector) { return lookupNames[selector % nameCount]; }
int libraryLookupNameCount() { return nameCount; }

std::string runLibraryInput(const uint8_t* data, size_t size) {
    if (size < 1) return "";
    const char* name = libraryLookupName(data[0]);
    const uint8_t* bytes = data + 1;
    size -= 1;
    if (!writeScratchInput(nullptr, 0, bytes, size)) return std::string("cannot write ") + scratchInputPath();

    ThrowFatalReports unwinding;
    LibraryFile library{};
    std::string problem;
    try {
        openLibrary(library, scratchInputPath());
    } catch (const FatalReport& report) {
        return "cannot open the scratch library: " + report.text;
    }

    Expected expected = scanInMemory(bytes, size, name);
    // Twice: a lookup starts over from the beginning of the file, whatever the one before read.
    for (int round = 0; round < 2 && problem.empty(); ++round) {
        Outcome outcome = lookUp(library, name);
        if (!outcome.problem.empty()) {
            problem = outcome.problem;
        } else if (outcome.kind != expected.kind) {
            problem = std::string("lookup of \"") + name + "\": " + kindName(outcome.kind) + ", expected " +
                      kindName(expected.kind);
        } else if (outcome.kind == Expected::found &&
                   (outcome.offset != expected.offset || outcome.length != expected.length)) {
            problem = std::string("lookup of \"") + name + "\": data at " + std::to_string(outcome.offset) +
                      " with length " + std::to_string(outcome.length) + ", expected " +
                      std::to_string(expected.offset) + " with length " + std::to_string(expected.length);
        } else if (outcome.kind == Expected::found) {
            // A decoder reads on from here; the stream must hand out the entry's bytes.
            uint8_t buffer[256];
            size_t want = expected.length < sizeof buffer ? expected.length : sizeof buffer;
            size_t got = std::fread(buffer, 1, want, library.file);
            size_t available = size > size_t(expected.offset) ? size - size_t(expected.offset) : 0;
            size_t expectGot = want < available ? want : available;
            if (got != expectGot || std::memcmp(buffer, bytes + expected.offset, got) != 0)
                problem = std::string("lookup of \"") + name + "\": the stream does not read the entry's data";
        }
    }
    closeLibrary(library);
    return problem;
}
