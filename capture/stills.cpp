// The stills: the demo runs offscreen as in a capture, and the first frame at or after the middle of
// each part's time is kept.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "capture/capture.h"
#include "capture/capture_session.h"
#include "capture/contact_sheet.h"
#include "capture/frame_folder.h"
#include "demo/demo.h"
#include "music/music.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/png_file.h"
#include "runtime/runtime.h"

namespace {

int64_t partMiddleMs(int part) {
    int64_t start = part == 1 ? 0 : demoPartEndMs(part - 1);
    return (start + demoPartEndMs(part)) / 2;
}

struct Stills {
    CaptureOptions options;
    std::vector<Still> taken;
    std::vector<std::string> files;
    std::string failure;
    Progress progress;
};

constexpr const char* sheetName = "contact-sheet.png";

std::string stillName(int part) {
    char name[32];
    std::snprintf(name, sizeof name, "part%02d.png", part);
    return name;
}

std::string partialName(const std::string& path) {
    size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".partial";
}

// Messages name the still, not the hidden file it is written to first.
std::string aboutStill(std::string error, const std::string& path) {
    const std::string partial = partialName(path);
    size_t at = error.find(partial);
    if (at != std::string::npos) error.replace(at, partial.size(), path);
    return error;
}

std::string keptName(const std::string& path) {
    size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".kept";
}

// The names the stills take in the folder: a part's still for each part, then the sheet.
std::vector<std::string> stillPaths(const std::string& folder) {
    std::vector<std::string> paths;
    for (int part = 1; part <= demoPartCount; ++part) paths.push_back(folder + "/" + stillName(part));
    paths.push_back(folder + "/" + sheetName);
    return paths;
}

void removePartials(const std::string& folder) {
    for (const std::string& file : stillPaths(folder)) unlink(partialName(file).c_str());
}

// The stills replace files by renaming over them, which would take the place of a device, a FIFO
// or a folder as readily as of a file: anything but a regular file (or nothing) under one of their
// names is refused before anything is rendered.
bool checkStillNames(const std::string& folder, std::string& error) {
    for (const std::string& path : stillPaths(folder)) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
        error = path + ": " + fileTypePhrase(info.st_mode) + ", not a regular file; the stills will not replace it";
        return false;
    }
    return true;
}

// The stills and the sheet replace what was there all together or not at all: the old files are
// set aside first, and when one of the new ones cannot take its place, those already moved are
// taken back out and the old ones put back.
bool putInPlace(const std::string& folder, std::string& error) {
    std::vector<std::string> all = stillPaths(folder);
    std::vector<bool> hadOld(all.size(), false);
    size_t placed = 0;
    for (; placed < all.size() && error.empty(); ++placed) {
        const std::string& file = all[placed];
        struct stat info;
        bool present = lstat(file.c_str(), &info) == 0;
        hadOld[placed] = present && S_ISREG(info.st_mode) && rename(file.c_str(), keptName(file).c_str()) == 0;
        if (present && !S_ISREG(info.st_mode))  // appeared since the names were checked
            error = file + ": " + fileTypePhrase(info.st_mode) + ", not a regular file; the stills will not replace it";
        else if (present && !hadOld[placed])
            error = file + ": cannot set the old one aside (" + std::strerror(errno) + ")";
        else if (rename(partialName(file).c_str(), file.c_str()) != 0)
            error = file + ": cannot put it in place (" + std::strerror(errno) + ")";
        else
            continue;
        if (hadOld[placed]) rename(keptName(file).c_str(), file.c_str());
        break;
    }
    for (size_t i = 0; i < placed && i < all.size(); ++i) {
        if (error.empty()) {
            if (hadOld[i]) unlink(keptName(all[i]).c_str());
        } else if (hadOld[i]) {
            rename(keptName(all[i]).c_str(), all[i].c_str());
        } else {
            unlink(all[i].c_str());
        }
    }
    return error.empty();
}

void takeStill(void* user, int64_t frame) {
    Stills& stills = *static_cast<Stills*>(user);
    int shown = partOfStep(stepIndex);
    while (stills.taken.size() < size_t(demoPartCount) && stills.failure.empty()) {
        int part = int(stills.taken.size()) + 1;
        if (frame < firstFrameFrom(stills.options.rate, partMiddleMs(part))) break;
        Still still;
        still.part = part;
        still.seconds = double(frame) / framesPerSecond(stills.options.rate);
        still.width = stills.options.width;
        still.height = stills.options.height;
        still.rgb.resize(size_t(still.width) * still.height * 3);
        readFrameRgb(still.width, still.height, still.rgb.data());
        if (shown != part)
            std::fprintf(stderr, "\nquarzel: at %.2f s the demo shows part %d, not part %d (did the music end early?)\n",
                         still.seconds, shown, part);
        // Under a name of its own until all thirteen and the sheet are done.
        std::string path = stills.options.output + "/" + stillName(part);
        std::string error;
        PngPixels pixels{still.width, still.height, 3, still.rgb.data()};
        if (!writePngFile(partialName(path), pixels, PngWrite::directly, false, error))
            stills.failure = aboutStill(error, path);
        stills.files.push_back(path);
        stills.taken.push_back(std::move(still));
    }
    showProgress(stills.progress, frame + 1, shown, demoTime);
}

bool wantsMore(void* user) {
    const Stills& stills = *static_cast<const Stills*>(user);
    return stills.taken.size() < size_t(demoPartCount) && stills.failure.empty();
}

}  // namespace

int captureStills(const CaptureOptions& options, int* stoppedBy) {
    *stoppedBy = 0;
    Stills stills;
    stills.options = options;
    std::string error;
    if (!standardOutputOpen(error) || !checkFrameFolder(options.output, error) || !checkStillNames(options.output, error)) {
        std::fprintf(stderr, "quarzel: %s\n", error.c_str());
        return 2;
    }

    OfflineJob job = offlineJob(options, &stills);
    job.run.onFrame = takeStill;
    job.progress = &stills.progress;
    job.what = "stills";
    job.totalFrames = firstFrameFrom(options.rate, partMiddleMs(demoPartCount)) + 1;
    job.more = wantsMore;
    CaptureSession session;
    OfflineEnd end = runOfflineJob(session, job);
    *stoppedBy = end.stoppedBy;
    int code = end.code;

    std::string sheet = options.output + "/" + sheetName;
    if (!stills.failure.empty()) {
        std::fprintf(stderr, "quarzel: %s\n", stills.failure.c_str());
        removePartials(options.output);
        return code ? code : 2;
    }
    if (code != 0 || *stoppedBy) {
        removePartials(options.output);
        return code ? code : 128 + *stoppedBy;
    }
    if (stills.taken.size() < size_t(demoPartCount)) {
        std::fprintf(stderr, "quarzel: the demo ended after %zu of its %d parts\n", stills.taken.size(), demoPartCount);
        removePartials(options.output);
        return 2;
    }
    std::string warning;
    if (!writeContactSheet(partialName(sheet), stills.taken, error, warning) || !putInPlace(options.output, error)) {
        std::fprintf(stderr, "quarzel: %s\n", aboutStill(error, sheet).c_str());
        removePartials(options.output);
        return 2;
    }
    if (!warning.empty()) std::fprintf(stderr, "quarzel: %s\n", warning.c_str());
    for (size_t i = 0; i < stills.files.size(); ++i)
        std::printf("%s: part %d at %.2f s\n", stills.files[i].c_str(), stills.taken[i].part, stills.taken[i].seconds);
    std::printf("%s: %s\n", sheet.c_str(), "all thirteen parts");
    return standardOutputWritten("quarzel") ? 0 : 2;
}
