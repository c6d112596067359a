#include "tools/library_writer/library_writer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

constexpr size_t longestName = 19;

}  // namespace

std::vector<uint8_t> libraryBytes(const std::vector<LibraryEntry>& entries) {
    std::vector<uint8_t> out;
    for (const LibraryEntry& entry : entries) {
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        uint32_t length = uint32_t(entry.data.size());
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(length >> (8 * i)));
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
        if (entry.name.find('\0') != std::string::npos) return "entry name \"" + entry.name + "\" holds a zero byte";
        if (!seen.insert(entry.name).second)
            return "entry name \"" + entry.name + "\" is given twice; only the first could ever be found";
        if (entry.data.size() > 0xFFFFFFFFu) return "entry \"" + entry.name + "\" is larger than 4 GiB";
    }
    return "";
}

bool packLibrary(const std::string& path, const std::vector<LibraryEntry>& entries, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error) *error = text;
        return false;
    };
    std::string problem = checkLibraryEntries(entries);
    if (!problem.empty()) return fail(path + ": " + problem);

    // The temporary file sits next to the target, so the rename stays on one file system.
    std::string temporary = path + ".XXXXXX";
    int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return fail(temporary + ": cannot create: " + std::strerror(errno));
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        ::close(descriptor);
        std::remove(temporary.c_str());
        return fail(temporary + ": cannot open: " + std::strerror(errno));
    }

    std::vector<uint8_t> bytes = libraryBytes(entries);
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written) {
        std::remove(temporary.c_str());
        return fail(temporary + ": write failed");
    }
    // mkstemp makes the file readable by its owner only; a library is ordinary data.
    mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.c_str(), 0666 & ~mask);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::string reason = std::strerror(errno);
        std::remove(temporary.c_str());
        return fail(path + ": cannot replace: " + reason);
    }
    return true;
}
