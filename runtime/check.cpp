// quarzel --check: the demo's load steps without the demo. Someone who has built a library of their
// own learns of its faults here, each with the message and exit code the demo would end with at
// that step, instead of minutes into playing it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "library/library_scan.h"
#include "library/pcx.h"
#include "platform/bytes.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

int checkedPart = 0;  // the part whose load step runs, for the line that follows a fatal report

ExitStep stepAfterReport = nullptr;  // the step the check's own one hands on to

[[noreturn]] void reportStep(const FatalReport& report) {
    std::fprintf(stderr, "quarzel --check: the load step of part %d stops the demo here\n", checkedPart);
    stepAfterReport(report);
    std::abort();
}

// Every load step loads, yet the demo would show something other than what the library was meant
// to hold: an entry cut short, or an entry whose decoder reads on into the bytes after it.
constexpr int exitMisread = 5;

bool endsWith(const std::string& text, const char* tail) {
    std::string end = tail;
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first entry of each name the load steps ask for, and where the file first holds an entry
// with no name: nothing the demo asks for, and what bytes after the last entry (zeros, above all)
// read as.
struct DemoEntriesFound {
    bool present[demoEntryCount] = {};
    ScannedEntry entries[demoEntryCount];
    bool unnamedSeen = false;
    size_t unnamedOffset = 0;
};

bool noteDemoEntry(const ScannedEntry& entry, const uint8_t*, size_t, void* context) {
    DemoEntriesFound& found = *static_cast<DemoEntriesFound*>(context);
    if (entry.name.empty() && !found.unnamedSeen) {
        found.unnamedSeen = true;
        found.unnamedOffset = entry.headerOffset;
    }
    for (int i = 0; i < demoEntryCount; ++i) {
        if (!found.present[i] && entry.name == demoEntries[i].name) {
            found.present[i] = true;
            found.entries[i] = entry;
        }
    }
    return true;
}

// What the load steps cannot see: the demo's reader stops at the entries it asks for and its
// decoders take whatever bytes follow. "" when the library holds what its entries claim.
std::string misreadEntries(const char* path) {
    const char* problem = "";
    FILE* file = openRegularStream(path, &problem);
    if (!file) return std::string("cannot be read again: ") + problem;
    DemoEntriesFound demo;
    LibraryScan scan = scanLibraryStream(file, noteDemoEntry, &demo);
    std::string found;
    if (!scan.problem.empty())
        found = "at offset " + std::to_string(scan.problemOffset) + ": " + scan.problem;
    else if (demo.unnamedSeen)
        found = "at offset " + std::to_string(demo.unnamedOffset) +
                ": an entry with an empty name, which no load step asks for: bytes after the last entry "
                "(zeros read as entries of no name and no data)";
    for (int i = 0; i < demoEntryCount && found.empty(); ++i) {
        if (!demo.present[i]) continue;
        const ScannedEntry* entry = &demo.entries[i];
        const size_t end = entry->dataOffset + entry->length;
        std::string where = std::string("entry \"") + entry->name + "\" at offset " + std::to_string(entry->headerOffset);
        if (endsWith(entry->name, ".pcx")) {
            // The decoder clips to the texture, and at its size it reads exactly what play reads.
            int width = demoEntries[i].textureWidth, height = demoEntries[i].textureHeight;
            std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
            std::fseek(file, long(entry->dataOffset), SEEK_SET);
            decodePcx(file, pixels.data(), width, height);
            long at = std::ftell(file);
            if (std::feof(file) || at < 0 || size_t(at) > end)
                found = where + ": decoding the picture reads past the end of the entry, so the demo shows it " +
                        "with the bytes that follow (or with nothing) in place of the missing data";
        } else if (endsWith(entry->name, ".3ds") && entry->length >= 6) {
            unsigned char header[6];
            std::fseek(file, long(entry->dataOffset), SEEK_SET);
            if (std::fread(header, 1, 6, file) == 6) {
                uint32_t length = readLe32(header + 2);
                if (length > entry->length)
                    found = where + ": its main chunk claims " + std::to_string(length) + " bytes in an entry of " +
                            std::to_string(entry->length) + ", so the scene reader reads on into what follows";
            }
        }
    }
    std::fclose(file);
    return found;
}

}  // namespace

void checkLibrary() {
    setNoticeDialogs(false);
    // Textures are uploaded as in play, so the check needs a context, but no window.
    if (!createOffscreenContext(640, 480)) fatalReport("GL ERROR", "no offscreen GL context for --check", 4);
    initGlState();
    stepAfterReport = setExitStep(reportStep);
    for (int part = 1; part <= demoPartCount; ++part) {
        checkedPart = part;
        installedParts().parts[part - 1].load();
    }
    setExitStep(stepAfterReport);
    // The same file the load steps read: the current folder's, else the installed one.
    const std::string library = dataFilePath("3d");
    std::string misread = misreadEntries(library.c_str());
    if (!misread.empty()) {
        std::fprintf(stderr, "quarzel --check: every load step loads, but %s %s\n", library.c_str(), misread.c_str());
        endProcess(exitMisread);
    }
    // The path read, which is the installed library's when the current folder has none.
    std::printf("%s: every load step of the %d parts loads\n", library.c_str(), demoPartCount);
    endProcess(standardOutputWritten("quarzel --check") ? 0 : 2);
}
