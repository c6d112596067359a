/*
 * Reads the basic values of .3ds chunks from a stream and reports failures through fatalReport.
 * The typed readers all go through readBytes, which checks a request against the end of
 * reader.chunk and advances reader.position. That position mirrors the stream's own offset, so
 * code that moves the stream must go through skipTo or call tell afterwards.
 */
#include "scene/reader.h"

#include <cstdarg>
#include <cstring>

#include "platform/bytes.h"
#include "platform/platform.h"

namespace {

const char* const loadErrorCaption = "kestra openGL engine";

const char* loadErrorMessage(int code) {
    switch (code) {
    case 0x101: return "Could not open file.\n";
    case 0x102: return "Could not read from file.\n";
    case 0x103: return "Could not write to file.\n";
    case 0x104: return "Could not seek in file.\n";
    case 0x201: return "This doesn't seems to be a .3ds file.\n";
    case 0x502: return "A 3d object doesn't seem to have a material.\n";
    case 0x602: return "This is not a pcx file.\n";
    case 0x603: return "Error amount of bitplanes.\n";
    default: return "Unkown error type.\n";
    }
}

// Picks the most specific cause, widest limit first. With the entry ending at 100 and chunk.end at
// 80, a claimedEnd of 120 blames the entry, 90 the enclosing chunk, and 80 the chunk's own data.
[[noreturn]] void readPastChunk(const SceneReader& reader) {
    const ChunkSpan& chunk = reader.chunk;
    if (chunk.claimedEnd > reader.entryEnd) chunkError(reader, chunk, "the entry ends inside this chunk");
    if (chunk.claimedEnd > chunk.end) chunkError(reader, chunk, "its data runs past the end of the chunk that holds it");
    chunkError(reader, chunk, "its data runs past the end of the chunk");
}

}  // namespace

void showLoadError(int code) {
    char text[100];
    // The copy has no bound, so every text in loadErrorMessage must stay under 100 characters.
    std::strcpy(text, loadErrorMessage(code));
    fatalReport(loadErrorCaption, text, 1);
}

void showLoadMessage(const char* text) { fatalReport(loadErrorCaption, text, 1); }

void chunkError(const SceneReader& reader, const ChunkSpan& chunk, const char* format, ...) {
    char what[200];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(what, sizeof what, format, arguments);
    va_end(arguments);
    char text[320];
    // The offset counts from the start of the entry, not of the file that holds it.
    std::snprintf(text, sizeof text, "%s: chunk 0x%04X at offset %u: %s.\n", reader.where, unsigned(chunk.id),
                  unsigned(chunk.start - reader.entryStart), what);
    showLoadMessage(text);
}

uint32_t tell(SceneReader& reader) {
    long position = std::ftell(reader.file);
    if (position == -1) showLoadError(0x102);
    reader.position = uint32_t(position);
    return reader.position;
}

void skipTo(SceneReader& reader, uint32_t position) {
    // A short way forward is read through the stream's buffer: a seek drops the buffer and costs a
    // system call, once per skipped chunk, which makes a scene of a million tiny chunks take
    // minutes. Where the read comes up short (the file ends) the seek decides, as it always did.
    constexpr uint32_t longestReadSkip = 65536;
    // The first test keeps the unsigned subtraction from wrapping; a move backwards goes to the
    // seek.
    if (position >= reader.position && position - reader.position <= longestReadSkip) {
        char skipped[4096];
        uint32_t left = position - reader.position;
        while (left > 0) {
            size_t want = left < sizeof skipped ? left : sizeof skipped;
            if (std::fread(skipped, 1, want, reader.file) != want) break;
            left -= uint32_t(want);
        }
        if (left == 0) {
            reader.position = position;
            return;
        }
    }
    // The target is absolute, so bytes consumed by a read that came up short do not matter.
    if (std::fseek(reader.file, long(position), SEEK_SET) != 0) showLoadError(0x104);
    reader.position = position;
}

void readBytes(SceneReader& reader, void* destination, uint32_t count) {
    // Comparing with what is left avoids overflow in position + count, but requires that position
    // is not beyond chunk.end. With 3 bytes left, readU32 fails here before touching the stream.
    if (count > reader.chunk.end - reader.position) readPastChunk(reader);
    // fread returns 0 for a size of zero, which the next test would take for a failure.
    if (count == 0) return;
    if (std::fread(destination, count, 1, reader.file) != 1) showLoadError(0x102);
    reader.position += count;
}

uint16_t readU16(SceneReader& reader) {
    uint8_t b[2];
    readBytes(reader, b, 2);
    return readLe16(b);
}

uint32_t readU32(SceneReader& reader) {
    uint8_t b[4];
    readBytes(reader, b, 4);
    return readLe32(b);
}

float readF32(SceneReader& reader) {
    uint32_t bits = readU32(reader);
    float value;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void readName(SceneReader& reader, char (&name)[nameLength]) {
    int stored = 0;
    for (;;) {
        char byte;
        readBytes(reader, &byte, 1);
        if (byte == 0) break;
        // An overlong name is cut but still read up to its zero, so the stream ends at the next
        // field. A missing zero ends in readPastChunk.
        if (stored < nameLength - 1) name[stored++] = byte;
    }
    name[stored] = 0;
}

ChunkHeader readChunkHeader(SceneReader& reader) {
    ChunkHeader header;
    // These six bytes are checked against reader.chunk, so it must still describe the enclosing
    // chunk here.
    header.id = readU16(reader);
    header.length = readU32(reader);
    return header;
}
