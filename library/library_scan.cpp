/*
 * Walks a library front to back in a single forward pass, never seeking, so the stream need not be
 * seekable. Each turn of the loop reads a name, a length and the data, and checks that all of it
 * is present before the visitor sees the entry. A fault is returned in the result with its offset,
 * whereas only a pending termination signal ends the process.
 */
#include "library/library_scan.h"

#include "platform/bytes.h"
#include "platform/platform.h"

namespace {

constexpr size_t longestName = 19;

// Passes over `length` bytes by reading them; returns how many there were before the end.
uint64_t skipBytes(FILE* stream, uint64_t length) {
    char buffer[65536];
    uint64_t skipped = 0;
    while (skipped < length) {
        size_t want = length - skipped < sizeof buffer ? size_t(length - skipped) : sizeof buffer;
        size_t got = std::fread(buffer, 1, want, stream);
        skipped += got;
        if (got < want) break;
        endIfTerminationPending();
    }
    return skipped;
}

}  // namespace

LibraryScan scanLibraryStream(FILE* stream, ScanVisitor visit, void* context) {
    LibraryScan scan;
    size_t at = 0;
    uint32_t sinceSignalCheck = 0;
    for (;;) {
        if (++sinceSignalCheck == 65536) {
            sinceSignalCheck = 0;
            endIfTerminationPending();
        }
        const size_t header = at;
        int c = std::fgetc(stream);
        if (c == EOF) return scan;  // the end of the file right after an entry ends the list
        std::string name;
        // The byte stays an int so that 0xFF in a name differs from EOF. Up to 20 bytes are
        // collected: a NUL after 19 is valid, a twentieth non-zero byte proves the name too long.
        while (c != 0 && c != EOF && name.size() <= longestName) {
            name += char(c);
            c = std::fgetc(stream);
        }
        if (name.size() > longestName) {
            scan.problem = "entry name longer than 19 bytes";
            scan.problemOffset = header;
            return scan;
        }
        if (c == EOF) {
            scan.problem = "entry name cut short by the end of the file";
            scan.problemOffset = header;
            return scan;
        }
        // With the header at 0 and a 5-byte name, the length is at 6 and the data at 10.
        const size_t lengthField = header + name.size() + 1;
        unsigned char l[4];
        size_t got = std::fread(l, 1, 4, stream);
        if (got < 4) {
            scan.problem = "length of entry \"" + name + "\" cut short by the end of the file";
            scan.problemOffset = lengthField;
            return scan;
        }
        const uint32_t length = readLe32(l);
        const size_t data = lengthField + 4;
        uint8_t head[scannedHeadBytes];
        const size_t headWanted = length < scannedHeadBytes ? length : scannedHeadBytes;
        const size_t headLength = std::fread(head, 1, headWanted, stream);
        uint64_t present = headLength;
        // A short head read already met the end, so nothing is left to skip.
        if (headLength == headWanted) present += skipBytes(stream, length - headLength);
        if (present < length) {
            scan.problem = "entry \"" + name + "\" claims " + std::to_string(length) + " bytes of data, but only " +
                           std::to_string(present) + " remain";
            scan.problemOffset = data;
            return scan;
        }
        // Counted before the visit, so the entry that stops the walk is included.
        ++scan.entryCount;
        at = data + length;
        if (visit && !visit({header, data, length, name}, head, headLength, context)) {
            scan.stopped = true;
            return scan;
        }
    }
}
