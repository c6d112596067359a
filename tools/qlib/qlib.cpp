// qlib: builds, inspects and unpacks the demo's data library.
//
//   qlib list LIB
//   qlib extract LIB NAME [-o FILE]
//   qlib extract LIB NAME --png FILE.png [--size WxH]
//   qlib pack LIB [NAME=]FILE...
//   qlib check LIB [NAME...]
//
// Lookups and pictures go through the demo's own reader, decoder and colour conversion, so what
// qlib shows is what the demo will show. Their fatal reports are turned into messages here.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "library/library.h"
#include "library/pcx.h"
#include "library/texture.h"
#include "options/values.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/signals.h"
#include "platform/platform.h"
#include "scene/loader.h"
#include "tools/library_writer/library_writer.h"
#include "tools/png/png_image.h"
#include "tools/qlib/scan.h"

namespace qlib {

constexpr int exitProblem = 1;  // the library, a file or an entry is wrong
constexpr int exitUsage = 2;    // the command line is wrong

const char* const mainHelp =
    "usage: qlib VERB ARGS...\n"
    "Builds, inspects and unpacks a data library (entries of a name of at most 19 bytes, a\n"
    "length and the data, back to back).\n"
    "\n"
    "  list LIB                          one line per entry: offset, length, name, what it is\n"
    "  extract LIB NAME [-o FILE]        the raw bytes of the first entry of that name\n"
    "  extract LIB NAME --png FILE.png   a picture, decoded as the demo decodes it\n"
    "  pack LIB [NAME=]FILE...           write a library of those files\n"
    "  check [--demo] LIB [NAME...]      every entry reachable, every picture decodable\n"
    "\n"
    "'qlib VERB --help' tells more. Exit codes: 0 success, 1 a problem with the library or a\n"
    "file, 2 a wrong command line.\n";

const char* const listHelp =
    "usage: qlib list LIB\n"
    "One line per entry, in file order: the offset of its header, the length of its data, its\n"
    "name and what the data is (a PCX picture with its size, planes and bits; a .3ds scene;\n"
    "other data). A malformed library is listed up to the entry where it goes wrong, then\n"
    "reported on standard error with that offset (exit code 1).\n";

const char* const extractHelp =
    "usage: qlib extract LIB NAME [-o FILE]\n"
    "       qlib extract LIB NAME --png FILE.png [--size WxH]\n"
    "The first form writes the raw bytes of the first entry called NAME (the one the demo\n"
    "finds) to FILE, or to standard output without -o or with '-o -'.\n"
    "The second decodes a PCX entry through the demo's own decoder and colour conversion into\n"
    "a texture of WxH texels and writes it as PNG. Without --size, the texture size the demo\n"
    "loads that entry at: 256x256 for texture2.pcx, 512x256 for every other picture. Parts of\n"
    "the picture outside the texture are cut off, as in the demo.\n";

const char* const packHelp =
    "usage: qlib pack LIB [NAME=]FILE...\n"
    "Writes the library LIB holding the files in the order given. An entry is named after its\n"
    "file's base name, or NAME when given as NAME=FILE (write ./FILE for a file whose name holds\n"
    "'='). Names longer than 19 bytes, names given twice and unreadable files are refused\n"
    "(exit code 1). The library is written to a temporary file next to LIB and renamed over\n"
    "it, so a failed or interrupted pack leaves LIB as it was. LIB must be a regular file or\n"
    "new: a device, FIFO, socket or folder is refused. A symlink is written through (the file\n"
    "it leads to is replaced), and a replaced library keeps its permissions.\n";

const char* const checkHelp =
    "usage: qlib check [--demo] LIB [NAME...]\n"
    "Checks the entries called NAME, or all of them: the library is well formed; each entry is\n"
    "the one the demo's lookup finds for its name (a later entry of the same name never is);\n"
    "each PCX picture (a .pcx name, or PCX data) is accepted by the demo's decoder, fits its\n"
    "texture (256x256 for texture2.pcx, 512x256 otherwise) and holds all its data; each .3ds\n"
    "scene starts with a main chunk that fits the entry. Stops at the first problem, naming the\n"
    "entry, with exit code 1. Checking the whole library also names the entries the demo loads\n"
    "that it lacks; with --demo a library that lacks any of them fails (exit code 1).\n";

bool wantsHelp(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") return true;
    return false;
}

int usageError(const char* verb, const std::string& text, const char* help) {
    std::fprintf(stderr, "qlib %s: %s\n%s", verb, text.c_str(), help);
    return exitUsage;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Names as they are, with bytes that would upset a terminal escaped.
std::string printable(const std::string& name) {
    std::string out;
    for (unsigned char c : name) {
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
        }
    }
    return out;
}

// Walks the library at path with visit; false, with the message printed, when it cannot be read.
bool walkLibrary(const char* verb, const std::string& path, ScanVisitor visit, void* context, LibraryScan& scan) {
    std::string error;
    scan = scanLibraryFile(path, visit, context, error);
    if (!error.empty()) {
        std::fprintf(stderr, "qlib %s: %s: cannot read: %s\n", verb, path.c_str(), error.c_str());
        return false;
    }
    return true;
}

void reportMalformed(const char* verb, const std::string& path, const LibraryScan& scan) {
    std::fprintf(stderr, "qlib %s: %s: malformed library at offset %zu: %s\n", verb, path.c_str(), scan.problemOffset,
                 scan.problem.c_str());
}

// An entry as a walk met it, with the first bytes of its data.
struct FoundEntry {
    bool present = false;
    ScannedEntry entry{};
    uint8_t head[scannedHeadBytes] = {};
    size_t headLength = 0;

    void keep(const ScannedEntry& met, const uint8_t* bytes, size_t length) {
        present = true;
        entry = met;
        std::memcpy(head, bytes, length);
        headLength = length;
    }
};

// The first entry of one name, as the demo's lookup finds it; the walk stops there.
struct FirstOfName {
    std::string name;
    FoundEntry found;
};

bool keepFirstOfName(const ScannedEntry& entry, const uint8_t* head, size_t headLength, void* context) {
    FirstOfName& wanted = *static_cast<FirstOfName*>(context);
    if (entry.name != wanted.name) return true;
    wanted.found.keep(entry, head, headLength);
    return false;
}

// The demo's reader on a library anywhere. It keeps the file name for reopening in 20 bytes, so a
// longer path is opened here and handed over as /proc/self/fd/N, which reopens the same file.
struct DemoLibrary {
    LibraryFile library{};
    int descriptor = -1;
    bool open = false;

    ~DemoLibrary() {
        if (open) closeLibrary(library);
        if (descriptor >= 0) ::close(descriptor);
    }

    // Fatal reports of the reader throw their FatalReport.
    bool openPath(const std::string& path) {
        std::string name = path;
        if (name.size() >= sizeof library.fileName) {
            descriptor = openRegularFile(path.c_str());
            if (descriptor < 0) return false;
            name = "/proc/self/fd/" + std::to_string(descriptor);
        }
        openLibrary(library, name.c_str());
        open = true;
        return true;
    }
};

// ---- list ----------------------------------------------------------------------------------------

bool listEntry(const ScannedEntry& entry, const uint8_t* head, size_t headLength, void*) {
    std::string name = entry.name.empty() ? "\"\"" : printable(entry.name);
    std::printf("%10zu %10u  %-19s  %s\n", entry.headerOffset, entry.length, name.c_str(),
                describeData(head, headLength).c_str());
    return true;
}

int listLibrary(const std::vector<std::string>& args) {
    if (wantsHelp(args)) return std::fputs(listHelp, stdout), 0;
    if (args.size() != 1) return usageError("list", "expects one library", listHelp);
    LibraryScan scan;
    if (!walkLibrary("list", args[0], listEntry, nullptr, scan)) return exitProblem;
    std::fflush(stdout);
    if (!scan.problem.empty()) {
        reportMalformed("list", args[0], scan);
        return exitProblem;
    }
    return 0;
}

// ---- extract -------------------------------------------------------------------------------------

int extractPng(const std::string& libraryPath, const std::string& name, const std::string& pngPath, int width,
               int height, const uint8_t* data, size_t length) {
    PcxHeader header = parsePcxHeader(data, length);
    if (header.present && (header.width > width || header.height > height))
        std::fprintf(stderr, "qlib extract: note: %s is %dx%d, cut to the %dx%d texture\n", printable(name).c_str(),
                     header.width, header.height, width, height);

    Texture texture{};
    try {
        DemoLibrary demo;
        if (!demo.openPath(libraryPath)) {
            std::fprintf(stderr, "qlib extract: %s: cannot open: %s\n", libraryPath.c_str(), std::strerror(errno));
            return exitProblem;
        }
        allocatePixels(texture, width, height);
        loadPcx(demo.library, name.c_str(), texture.pixels.get(), width, height);
        convertPixels(texture, 0);
    } catch (const FatalReport& report) {
        std::fprintf(stderr, "qlib extract: %s: entry \"%s\": %s\n", libraryPath.c_str(), printable(name).c_str(),
                     report.text.c_str());
        return exitProblem;
    }

    PngImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(texture.pixels.get(), texture.pixels.get() + size_t(width) * size_t(height) * 4);
    std::string error;
    if (!writePng(pngPath, image, error)) {
        std::fprintf(stderr, "qlib extract: %s\n", error.c_str());
        return exitProblem;
    }
    return 0;
}

int extractEntry(const std::vector<std::string>& args) {
    if (wantsHelp(args)) return std::fputs(extractHelp, stdout), 0;
    std::vector<std::string> positional;
    std::string output, png;
    const char* size = nullptr;
    // args as an argv for the shared option reader
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    ArgumentScan options = scanArguments(int(argv.size()), argv.data(), 0);
    while (moreArguments(options)) {
        const char* value = nullptr;
        if (takeValue(options, "-o", value)) {
            output = value;
            // An empty name is a slip (an unset shell variable), not a wish for standard output.
            if (options.error.empty() && output.empty())
                return usageError("extract", "-o needs a file name (- for standard output)", extractHelp);
        } else if (takeValue(options, "--png", value)) {
            png = value;
        } else if (takeValue(options, "--size", value)) {
            size = value;
        } else if (looksLikeOption(currentArgument(options))) {
            return usageError("extract", std::string("unknown option ") + currentArgument(options), extractHelp);
        } else {
            positional.push_back(takeArgument(options));
        }
    }
    if (!options.error.empty()) return usageError("extract", options.error, extractHelp);
    if (positional.size() != 2) return usageError("extract", "expects a library and an entry name", extractHelp);
    if (!output.empty() && !png.empty()) return usageError("extract", "-o and --png exclude each other", extractHelp);
    if (size && png.empty()) return usageError("extract", "--size goes with --png", extractHelp);
    const std::string& libraryPath = positional[0];
    const std::string& name = positional[1];

    FirstOfName wanted{name, {}};
    LibraryScan scan;
    if (!walkLibrary("extract", libraryPath, keepFirstOfName, &wanted, scan)) return exitProblem;
    if (!wanted.found.present) {
        if (!scan.problem.empty())
            reportMalformed("extract", libraryPath, scan);
        else
            std::fprintf(stderr, "qlib extract: %s: no entry named \"%s\"\n", libraryPath.c_str(),
                         printable(name).c_str());
        return exitProblem;
    }
    const ScannedEntry& entry = wanted.found.entry;

    if (!png.empty()) {
        int width, height;
        demoTextureSize(name, width, height);
        if (size && !readSize(options, "--size", size, SizeRange{1, 16384}, width, height))
            return usageError("extract", options.error, extractHelp);
        return extractPng(libraryPath, name, png, width, height, wanted.found.head, entry.length);
    }

    // The entry's bytes are copied from the file a buffer at a time, so an entry of any size takes
    // the memory of one buffer.
    const char* problem = nullptr;
    int fd = openRegularFile(libraryPath.c_str(), &problem);
    if (fd < 0) {
        std::fprintf(stderr, "qlib extract: %s: cannot read: %s\n", libraryPath.c_str(), problem);
        return exitProblem;
    }
    bool toStandardOutput = output == "-" || output.empty();
    OutputFile out;
    std::string error;
    bool ok = toStandardOutput || beginOutput(out, output, error);
    std::vector<uint8_t> buffer(65536);
    for (uint64_t copied = 0; ok && copied < entry.length;) {
        size_t want = size_t(std::min<uint64_t>(buffer.size(), entry.length - copied));
        ssize_t got = ::pread(fd, buffer.data(), want, off_t(entry.dataOffset + copied));
        if (got <= 0) {
            error = libraryPath + ": cannot read: " + (got < 0 ? std::strerror(errno) : "the file became shorter");
            ok = false;
        } else if (toStandardOutput) {
            ok = std::fwrite(buffer.data(), 1, size_t(got), stdout) == size_t(got);
            if (!ok) error = std::string("standard output: write failed: ") + std::strerror(errno);
        } else {
            ok = writeOutput(out, buffer.data(), size_t(got), error);
        }
        copied += uint64_t(got > 0 ? got : 0);
    }
    ::close(fd);
    if (ok && toStandardOutput && std::fflush(stdout) != 0) {
        error = std::string("standard output: write failed: ") + std::strerror(errno);
        ok = false;
    }
    if (ok && !toStandardOutput) ok = commitOutput(out, error);
    if (!ok) {
        abandonOutput(out);
        std::fprintf(stderr, "qlib extract: %s\n", error.c_str());
        return exitProblem;
    }
    return 0;
}

// ---- pack ----------------------------------------------------------------------------------------

// One input of a pack: the entry's name and the file it is copied from.
struct PackSource {
    std::string name;
    std::string path;
};

// Copies the open file into the library behind its header. The length is the file's size when it
// was opened; a file that grows or shrinks while it is copied is refused, as its header would lie.
bool copyEntry(OutputFile& out, const PackSource& source, int fd, std::string& error) {
    struct stat info;
    if (fstat(fd, &info) != 0) return error = source.path + ": cannot read: " + std::strerror(errno), false;
    if (uint64_t(info.st_size) > 0xFFFFFFFFu)
        return error = source.path + ": larger than 4 GiB, more than an entry can hold", false;
    uint32_t length = uint32_t(info.st_size);
    std::vector<uint8_t> header = entryHeader(source.name, length);
    if (!writeOutput(out, header.data(), header.size(), error)) return false;
    std::vector<uint8_t> buffer(1 << 20);
    uint64_t copied = 0;
    for (;;) {
        ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return error = source.path + ": cannot read: " + std::strerror(errno), false;
        if (got == 0) break;
        copied += uint64_t(got);
        if (copied > length) break;
        if (!writeOutput(out, buffer.data(), size_t(got), error)) return false;
    }
    if (copied != length) return error = source.path + ": changed size while it was being packed", false;
    return true;
}

int packFiles(const std::vector<std::string>& args) {
    if (wantsHelp(args)) return std::fputs(packHelp, stdout), 0;
    if (args.size() < 2) return usageError("pack", "expects a library and at least one file", packHelp);
    const std::string& libraryPath = args[0];

    // Every name and every input is checked before the library is begun.
    std::vector<PackSource> sources;
    for (size_t i = 1; i < args.size(); ++i) {
        std::string path = args[i];
        std::string name;
        size_t equals = path.find('=');
        // NAME=FILE only when NAME is a plain name: "dir/a=b" and "./a=b" stay file names.
        if (equals != std::string::npos && equals > 0 && path.find('/') > equals) {
            name = path.substr(0, equals);
            path = path.substr(equals + 1);
        } else {
            name = baseName(path);
        }
        if (name.size() > 19) {
            std::fprintf(stderr, "qlib pack: %s: entry name \"%s\" is %zu bytes long; at most 19 fit\n", path.c_str(),
                         printable(name).c_str(), name.size());
            return exitProblem;
        }
        for (const PackSource& earlier : sources) {
            if (earlier.name == name) {
                std::fprintf(stderr, "qlib pack: %s: entry name \"%s\" is already taken by %s\n", path.c_str(),
                             printable(name).c_str(), earlier.path.c_str());
                return exitProblem;
            }
        }
        const char* problem = nullptr;
        int fd = openRegularFile(path.c_str(), &problem);
        if (fd < 0) {
            std::fprintf(stderr, "qlib pack: %s: cannot read: %s\n", path.c_str(), problem);
            return exitProblem;
        }
        ::close(fd);
        sources.push_back({name, path});
    }

    // Each input is streamed into the library in turn, so a pack needs memory for one buffer, not
    // for its inputs.
    OutputFile out;
    std::string error;
    if (!beginOutput(out, libraryPath, error)) {
        std::fprintf(stderr, "qlib pack: %s\n", error.c_str());
        return exitProblem;
    }
    for (const PackSource& source : sources) {
        const char* problem = nullptr;
        int fd = openRegularFile(source.path.c_str(), &problem);
        bool copied = fd >= 0 && copyEntry(out, source, fd, error);
        if (fd < 0) error = source.path + ": cannot read: " + problem;
        if (fd >= 0) ::close(fd);
        if (!copied) {
            abandonOutput(out);
            std::fprintf(stderr, "qlib pack: %s\n", error.c_str());
            return exitProblem;
        }
    }
    if (!commitOutput(out, error)) {
        std::fprintf(stderr, "qlib pack: %s\n", error.c_str());
        return exitProblem;
    }
    return 0;
}

// ---- check ---------------------------------------------------------------------------------------

// A problem with one entry; empty when there is none.
std::string checkPicture(DemoLibrary& demo, const ScannedEntry& entry, const uint8_t* data) {
    int width, height;
    demoTextureSize(entry.name, width, height);
    PcxHeader header = parsePcxHeader(data, entry.length);
    try {
        Texture texture{};
        allocatePixels(texture, width, height);
        loadPcx(demo.library, entry.name.c_str(), texture.pixels.get(), width, height);
        convertPixels(texture, 0);
    } catch (const FatalReport& report) {
        return "the demo's decoder refuses it: " + report.text;
    }
    // The decoder accepted the header, so it was read whole.
    if (header.width > width || header.height > height)
        return "the picture is " + std::to_string(header.width) + "x" + std::to_string(header.height) +
               ", larger than its " + std::to_string(width) + "x" + std::to_string(height) + " texture";
    // A complete picture is decoded without reading past its entry.
    FILE* file = demo.library.file;
    long end = std::ftell(file);
    if (std::feof(file) || end < 0 || size_t(end) > entry.dataOffset + entry.length)
        return header.planes == 1 ? "picture data or palette cut short: decoding reads past the end of the entry"
                                  : "picture data cut short: decoding reads past the end of the entry";
    return "";
}

std::string checkScene(DemoLibrary& demo, const ScannedEntry& entry, const uint8_t* data) {
    std::string start = mainChunkProblem(data, entry.length < scannedHeadBytes ? entry.length : scannedHeadBytes,
                                         entry.length);
    if (!start.empty()) return start;
    // The demo's own loader, with the checks it makes in play: a camera, and a material on every
    // mesh's first face.
    try {
        Scene scene;
        loadScene(scene, entry.name.c_str(), demo.library);
    } catch (const FatalReport& report) {
        std::string text = report.text;
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return "the demo's scene loader refuses it: " + text;
    }
    return "";
}

// What a check walk carries: the demo's reader on the library, which of the demo's entries it met,
// and the first problem, already printed.
struct EntryCheck {
    std::string libraryPath;
    DemoLibrary demo;
    bool demoPresent[demoEntryCount] = {};
    std::string problem;
};

// One entry through the demo's lookup and decoders; false, with the problem printed, at a fault.
bool checkEntry(const ScannedEntry& entry, const uint8_t* head, size_t, void* context) {
    EntryCheck& check = *static_cast<EntryCheck*>(context);
    for (int i = 0; i < demoEntryCount; ++i)
        if (entry.name == demoEntries[i].name) check.demoPresent[i] = true;
    std::string problem;
    try {
        seekEntry(check.demo.library, entry.name.c_str());
        long at = std::ftell(check.demo.library.file);
        if (at != long(entry.dataOffset)) {
            // The lookup scans from the start, so it stopped at the first entry of this name.
            FirstOfName first{entry.name, {}};
            std::string error;
            scanLibraryFile(check.libraryPath, keepFirstOfName, &first, error);
            problem = "never found: the lookup stops at the entry of the same name at offset " +
                      std::to_string(first.found.present ? first.found.entry.headerOffset : size_t(at));
        }
    } catch (const FatalReport& report) {
        problem = "the demo's lookup fails: " + report.text;
    }
    PcxHeader header = parsePcxHeader(head, entry.length);
    if (problem.empty() && (endsWith(entry.name, ".pcx") || header.present))
        problem = checkPicture(check.demo, entry, head);
    if (problem.empty() && endsWith(entry.name, ".3ds")) problem = checkScene(check.demo, entry, head);
    if (problem.empty()) return true;
    std::fprintf(stderr, "qlib check: %s: entry \"%s\" at offset %zu: %s\n", check.libraryPath.c_str(),
                 printable(entry.name).c_str(), entry.headerOffset, problem.c_str());
    check.problem = problem;
    return false;
}

// The first entry of each name asked for (names[1..]) into found[i - 1].
struct NamedEntries {
    const std::vector<std::string>* names;
    std::vector<FoundEntry>* found;
};

bool keepNamedEntries(const ScannedEntry& entry, const uint8_t* head, size_t headLength, void* context) {
    NamedEntries& wanted = *static_cast<NamedEntries*>(context);
    for (size_t i = 1; i < wanted.names->size(); ++i) {
        FoundEntry& slot = (*wanted.found)[i - 1];
        if (!slot.present && entry.name == (*wanted.names)[i]) slot.keep(entry, head, headLength);
    }
    return true;
}

int checkLibrary(const std::vector<std::string>& given) {
    if (wantsHelp(given)) return std::fputs(checkHelp, stdout), 0;
    std::vector<std::string> args;
    bool demoOnly = false;
    for (const std::string& arg : given) {
        if (arg == "--demo")
            demoOnly = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return usageError("check", "unknown option " + arg, checkHelp);
        else
            args.push_back(arg);
    }
    if (args.empty()) return usageError("check", "expects a library", checkHelp);
    if (demoOnly && args.size() > 1) return usageError("check", "--demo checks the whole library; give no names", checkHelp);
    const std::string& libraryPath = args[0];

    // The structure first, so that a malformed library is reported as such before any of its entries.
    LibraryScan scan;
    if (!walkLibrary("check", libraryPath, nullptr, nullptr, scan)) return exitProblem;
    if (!scan.problem.empty()) {
        reportMalformed("check", libraryPath, scan);
        return exitProblem;
    }

    EntryCheck check;
    check.libraryPath = libraryPath;
    try {
        if (!check.demo.openPath(libraryPath)) {
            std::fprintf(stderr, "qlib check: %s: cannot open: %s\n", libraryPath.c_str(), std::strerror(errno));
            return exitProblem;
        }
    } catch (const FatalReport& report) {
        std::fprintf(stderr, "qlib check: %s: %s\n", libraryPath.c_str(), report.text.c_str());
        return exitProblem;
    }

    // Each entry is checked as the walk meets it, and only the names asked for are kept, so that a
    // library of any number of entries is checked in bounded memory.
    size_t checked = 0;
    if (args.size() == 1) {
        if (!walkLibrary("check", libraryPath, checkEntry, &check, scan)) return exitProblem;
        if (!check.problem.empty()) return exitProblem;
        checked = scan.entryCount;
    } else {
        std::vector<FoundEntry> named(args.size() - 1);
        NamedEntries wanted{&args, &named};
        if (!walkLibrary("check", libraryPath, keepNamedEntries, &wanted, scan)) return exitProblem;
        for (size_t i = 1; i < args.size(); ++i) {
            const FoundEntry& found = named[i - 1];
            if (!found.present) {
                std::fprintf(stderr, "qlib check: %s: no entry named \"%s\"\n", libraryPath.c_str(),
                             printable(args[i]).c_str());
                return exitProblem;
            }
            if (!checkEntry(found.entry, found.head, found.headLength, &check)) return exitProblem;
            ++checked;
        }
    }
    // Sound on its own, but perhaps not a library the demo can play: say which of its entries are
    // not there, and at which load step the demo would stop.
    std::vector<std::string> lacking;
    if (args.size() == 1)
        for (int i = 0; i < demoEntryCount; ++i)
            if (!check.demoPresent[i]) lacking.push_back(demoEntries[i].name);
    std::printf("%s: %zu entr%s checked, no problems\n", libraryPath.c_str(), checked, checked == 1 ? "y" : "ies");
    if (!lacking.empty()) {
        std::string list;
        for (const std::string& name : lacking) list += (list.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "qlib check: %s: %s %zu of the %zu entries the demo loads: %s\n", libraryPath.c_str(),
                     demoOnly ? "lacks" : "note: lacks", lacking.size(), size_t(demoEntryCount), list.c_str());
        if (demoOnly) return exitProblem;
    }
    return 0;
}

int run(int argc, char** argv) {
    // A tool reports on standard error, never in a dialog, and carries on after the demo's fatal
    // reports to say which entry they were about.
    ThrowFatalReports throwing;
    // Ctrl+C in the middle of a pack or an extract leaves no temporary file behind.
    removeOutputsOnTermination();

    if (argc < 2) {
        std::fputs(mainHelp, stderr);
        return exitUsage;
    }
    std::string verb = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    int code = exitUsage;
    if (verb == "--help" || verb == "-h" || verb == "help") {
        std::fputs(mainHelp, stdout);
        code = 0;
    } else if (verb == "list") {
        code = listLibrary(args);
    } else if (verb == "extract") {
        code = extractEntry(args);
    } else if (verb == "pack") {
        code = packFiles(args);
    } else if (verb == "check") {
        code = checkLibrary(args);
    } else {
        std::fprintf(stderr, "qlib: unknown verb '%s'\n%s", verb.c_str(), mainHelp);
    }
    if (!standardOutputWritten("qlib")) return code == 0 ? exitProblem : code;
    return code;
}

}  // namespace qlib

int main(int argc, char** argv) { return qlib::run(argc, argv); }
