/*
 * Encodes pixel arrays as PCX files in memory, with either one plane and a 256-colour palette or
 * three planes of true colour, and writes byte vectors to disk. Each encoder settles the line
 * length, emits the 128-byte header and passes a pixel lookup to encodeImage, which reorders
 * pixels into plane lines and compresses them. RGB input bound for a palette first goes through
 * quantiseToPalette, which keeps colours exactly while 256 are enough and otherwise merges them by
 * median cut.
 */
#include "tools/pcx/pcx_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/bytes.h"

namespace {

void putWord(std::vector<uint8_t>& out, size_t offset, int value) { writeLe16(&out[offset], uint16_t(value)); }

// A positive bytesPerLine in the options wins unchanged. Otherwise the width is rounded up to
// even: 5 gives 6, and 6 stays 6.
int lineBytes(int width, const PcxWriteOptions& options) {
    if (options.bytesPerLine > 0) return options.bytesPerLine;
    return (width + 1) & ~1;
}

std::vector<uint8_t> header(int width, int height, int planes, int bytesPerLine, const PcxWriteOptions& options) {
    std::vector<uint8_t> out(128, 0);
    out[0] = 10;  // ZSoft
    out[1] = 5;   // version 5: 256-colour palette or 24-bit
    out[2] = 1;   // run-length encoded
    out[3] = 8;   // bits per pixel per plane
    putWord(out, 4, options.xMin);
    putWord(out, 6, options.yMin);
    // The far corner is inclusive: xMin 0 and width 320 give 319.
    putWord(out, 8, options.xMin + width - 1);
    putWord(out, 10, options.yMin + height - 1);
    putWord(out, 12, 72);  // horizontal and vertical resolution in dots per inch
    putWord(out, 14, 72);
    out[65] = uint8_t(planes);
    putWord(out, 66, bytesPerLine);
    putWord(out, 68, 1);  // palette information: colour
    return out;
}

// Run-length encodes bytes onto out. A byte with both top bits set always goes as a run, even of
// one, since on its own it would read as a count.
void encodeRuns(std::vector<uint8_t>& out, const uint8_t* bytes, size_t count) {
    size_t i = 0;
    while (i < count) {
        uint8_t value = bytes[i];
        size_t run = 1;
        while (i + run < count && run < 63 && bytes[i + run] == value) ++run;
        // The count has the low six bits, hence runs of at most 63. Five bytes of 07 become C5 07,
        // a lone C8 becomes C1 C8, and a lone 07 stays one byte. A hundred equal bytes split into
        // FF and E5, 63 + 37, each followed by the value.
        if (run > 1 || (value & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(value);
        i += run;
    }
}

// Encodes the plane lines of the image: each line is planes x bytesPerLine bytes, in plane order.
// byteAt(x, y, plane) gives the byte of a pixel; padding past the width is 0.
template <typename ByteAt>
void encodeImage(std::vector<uint8_t>& out, int width, int height, int planes, int bytesPerLine, bool runsAcrossLines,
                 ByteAt byteAt) {
    std::vector<uint8_t> stream;
    std::vector<uint8_t> line(static_cast<size_t>(bytesPerLine));
    for (int y = 0; y < height; ++y) {
        for (int plane = 0; plane < planes; ++plane) {
            for (int x = 0; x < bytesPerLine; ++x) line[size_t(x)] = x < width ? byteAt(x, y, plane) : 0;
            // Collecting the lines first lets a run go on from one line into the next, at the cost
            // of holding the whole unpacked image; otherwise runs stop at the end of each plane
            // line.
            if (runsAcrossLines)
                stream.insert(stream.end(), line.begin(), line.end());
            else
                encodeRuns(out, line.data(), line.size());
        }
    }
    if (runsAcrossLines) encodeRuns(out, stream.data(), stream.size());
}

uint32_t packColour(const uint8_t* rgb) { return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2]; }

int channelOf(uint32_t colour, int channel) { return int(colour >> (16 - 8 * channel)) & 0xFF; }

struct ColourCount {
    uint32_t colour;
    uint32_t count;
};

struct Box {
    size_t begin, end;  // range of the sorted colour table
    int widestChannel;
    int range;
};

// Finds the channel with the widest spread among the colours in [begin, end). range starts at -1
// so that channel 0 is taken even when a single colour gives a spread of 0; on a tie the earlier
// channel stays.
Box measureBox(const std::vector<ColourCount>& colours, size_t begin, size_t end) {
    Box box{begin, end, 0, -1};
    for (int channel = 0; channel < 3; ++channel) {
        int low = 255, high = 0;
        for (size_t i = begin; i < end; ++i) {
            int v = channelOf(colours[i].colour, channel);
            low = std::min(low, v);
            high = std::max(high, v);
        }
        if (high - low > box.range) {
            box.range = high - low;
            box.widestChannel = channel;
        }
    }
    return box;
}

}  // namespace

std::vector<uint8_t> encodePcxIndexed(int width, int height, const uint8_t* indices, const uint8_t* palette,
                                      const PcxWriteOptions& options) {
    const int bytesPerLine = lineBytes(width, options);
    std::vector<uint8_t> out = header(width, height, 1, bytesPerLine, options);
    encodeImage(out, width, height, 1, bytesPerLine, options.runsAcrossLines,
                [&](int x, int y, int) { return indices[size_t(y) * size_t(width) + size_t(x)]; });
    out.push_back(12);  // marks the palette
    out.insert(out.end(), palette, palette + 768);
    return out;
}

std::vector<uint8_t> encodePcxTrueColour(int width, int height, const uint8_t* rgb, const PcxWriteOptions& options) {
    const int bytesPerLine = lineBytes(width, options);
    std::vector<uint8_t> out = header(width, height, 3, bytesPerLine, options);
    encodeImage(out, width, height, 3, bytesPerLine, options.runsAcrossLines, [&](int x, int y, int plane) {
        return rgb[(size_t(y) * size_t(width) + size_t(x)) * 3 + size_t(plane)];
    });
    return out;
}

QuantisedImage quantiseToPalette(int width, int height, const uint8_t* rgb) {
    const size_t pixelCount = size_t(width) * size_t(height);
    QuantisedImage result;
    result.indices.resize(pixelCount);
    result.palette.assign(768, 0);

    // Exact when it fits: palette entries in order of first appearance.
    std::unordered_map<uint32_t, uint8_t> exact;
    bool fits = true;
    for (size_t i = 0; i < pixelCount && fits; ++i) {
        uint32_t colour = packColour(rgb + i * 3);
        auto found = exact.find(colour);
        if (found != exact.end()) {
            result.indices[i] = found->second;
            continue;
        }
        // The 257th distinct colour ends the exact attempt; what it has filled in so far is
        // overwritten below.
        if (exact.size() == 256) {
            fits = false;
            break;
        }
        uint8_t index = uint8_t(exact.size());
        exact.emplace(colour, index);
        std::memcpy(&result.palette[size_t(index) * 3], rgb + i * 3, 3);
        result.indices[i] = index;
    }
    if (fits) {
        result.exact = true;
        return result;
    }

    // Median cut over the distinct colours, weighted by how many pixels use each. Sorted tables and
    // a fixed choice of box keep the result the same from run to run.
    std::vector<uint32_t> packed(pixelCount);
    for (size_t i = 0; i < pixelCount; ++i) packed[i] = packColour(rgb + i * 3);
    std::vector<uint32_t> sorted = packed;
    std::sort(sorted.begin(), sorted.end());
    std::vector<ColourCount> colours;
    for (uint32_t colour : sorted) {
        if (!colours.empty() && colours.back().colour == colour)
            ++colours.back().count;
        else
            colours.push_back({colour, 1});
    }

    std::vector<Box> boxes{measureBox(colours, 0, colours.size())};
    while (boxes.size() < 256) {
        size_t pick = boxes.size();
        // Takes the box with the widest spread among those with more than one colour; the strict
        // comparison leaves ties to the earliest box.
        for (size_t b = 0; b < boxes.size(); ++b)
            if (boxes[b].end - boxes[b].begin > 1 && (pick == boxes.size() || boxes[b].range > boxes[pick].range))
                pick = b;
        if (pick == boxes.size()) break;
        Box box = boxes[pick];
        int channel = box.widestChannel;
        // Breaking ties by the whole colour makes the order total, so an unstable sort cannot
        // change the result.
        std::sort(colours.begin() + long(box.begin), colours.begin() + long(box.end),
                  [channel](const ColourCount& a, const ColourCount& b) {
                      int va = channelOf(a.colour, channel), vb = channelOf(b.colour, channel);
                      return va != vb ? va < vb : a.colour < b.colour;
                  });
        uint64_t weight = 0;
        for (size_t i = box.begin; i < box.end; ++i) weight += colours[i].count;
        uint64_t half = 0;
        // Moves split forward while the left side holds at most half the pixels. Counts 5, 3, 2
        // split after the first, 5 against 5. With 8, 1, 1 the loop stops at once and the step
        // after it moves one colour over; stopping at end - 1 keeps one on the right, so neither
        // box is empty.
        size_t split = box.begin;
        while (split < box.end - 1 && (half + colours[split].count) * 2 <= weight) half += colours[split++].count;
        if (split == box.begin) split = box.begin + 1;
        boxes[pick] = measureBox(colours, box.begin, split);
        boxes.push_back(measureBox(colours, split, box.end));
    }

    std::unordered_map<uint32_t, uint8_t> indexOf;
    for (size_t b = 0; b < boxes.size(); ++b) {
        uint64_t sum[3] = {0, 0, 0}, weight = 0;
        for (size_t i = boxes[b].begin; i < boxes[b].end; ++i) {
            for (int c = 0; c < 3; ++c) sum[c] += uint64_t(channelOf(colours[i].colour, c)) * colours[i].count;
            weight += colours[i].count;
            indexOf[colours[i].colour] = uint8_t(b);
        }
        // Adding half the weight rounds to nearest: two pixels of 10 and one of 21 sum to 41, and
        // (41 + 1) / 3 gives 14, not 13. weight is at least 1, as no box is empty.
        for (int c = 0; c < 3; ++c) result.palette[b * 3 + size_t(c)] = uint8_t((sum[c] + weight / 2) / weight);
    }
    for (size_t i = 0; i < pixelCount; ++i) result.indices[i] = indexOf[packed[i]];
    return result;
}

std::vector<uint8_t> encodePcxPaletteFromRgb(int width, int height, const uint8_t* rgb,
                                             const PcxWriteOptions& options) {
    QuantisedImage image = quantiseToPalette(width, height, rgb);
    return encodePcxIndexed(width, height, image.indices.data(), image.palette.data(), options);
}

bool writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may fail only when the file is closed, so fclose counts too; it stands before
    // ok so that it also runs after a short write.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) error = path + ": write failed";
    return ok;
}
