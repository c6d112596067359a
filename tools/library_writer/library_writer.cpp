/*
 * Packs named byte blocks into one library, either in memory or on disk. Both ways build the front
 * of each entry with entryHeader, so they lay out the same bytes. Only packLibrary runs
 * checkLibraryEntries first; libraryBytes takes the list as it comes. The file route goes through
 * begin, write and then commit or abandon, and reports problems through error.
 */
#include "tools/library_writer/library_writer.h"

#include <set>

#include "platform/output_file.h"

namespace {

constexpr size_t longestName = 19;

}  // namespace

std::vector<uint8_t> libraryBytes(const std::vector<LibraryEntry>& entries) {
    std::vector<uint8_t> out;
    for (const LibraryEntry& entry : entries) {
        std::vector<uint8_t> header = entryHeader(entry.name, uint32_t(entry.data.size()));
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

std::string checkLibraryEntries(const std::vector<LibraryEntry>& entries) {
    std::set<std::string> seen;
    for (const LibraryEntry& entry : entries) {
        if (entry.name.size() > longestName)
            return "entry name \"" + entry.name + "\" is " + std::to_string(entry.name.size()) +
                   " bytes long; at most 19 fit";
        // The zero byte after the name is what ends it, so one inside would end it early.
        if (entry.name.find('\0') != std::string::npos) return "entry name \"" + entry.name + "\" holds a zero byte";
        if (!seen.insert(entry.name).second)
            return "entry name \"" + entry.name + "\" is given twice; only the first could ever be found";
        // The length field has 32 bits, so packLibrary's cast to uint32_t is exact only up to this
        // limit.
        if (entry.data.size() > 0xFFFFFFFFu) return "entry \"" + entry.name + "\" is larger than 4 GiB";
    }
    return "";
}

std::vector<uint8_t> entryHeader(const std::string& name, uint32_t length) {
    std::vector<uint8_t> header(name.begin(), name.end());
    header.push_back(0);
    // Lowest byte first: a length of 0x1234 becomes 34 12 00 00.
    for (int i = 0; i < 4; ++i) header.push_back(uint8_t(length >> (8 * i)));
    return header;
}

bool packLibrary(const std::string& path, const std::vector<LibraryEntry>& entries, std::string& error) {
    std::string problem = checkLibraryEntries(entries);
    if (!problem.empty()) {
        error = path + ": " + problem;
        return false;
    }
    // Entry by entry, so the library is never held twice in memory.
    OutputFile out;
    if (!beginOutput(out, path, error)) return false;
    for (const LibraryEntry& entry : entries) {
        std::vector<uint8_t> header = entryHeader(entry.name, uint32_t(entry.data.size()));
        if (!writeOutput(out, header.data(), header.size(), error) ||
            !writeOutput(out, entry.data.data(), entry.data.size(), error)) {
            // After a failed write the output is dropped and commitOutput is not reached.
            abandonOutput(out);
            return false;
        }
    }
    return commitOutput(out, error);
}
