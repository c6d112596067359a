// qcoverage: how much of the frame each mesh covers, part by part, over a capture of the library
// that `qcontent --mesh-ids` writes (every mesh opaque in a colour of its own, lights neutral,
// pictures blank). It answers the questions a composition is judged by: does the subject fill a
// sensible share of the frame, does a dark mesh cover the lens, how much bare rust shows.
//
// A pixel is matched against the colours of the meshes of the part's scene: lighting scales a
// mesh's colour by one factor, and the fog of parts 1, 6, 10 and 13 mixes it with the fog colour,
// so each pixel is taken as f * L * colour + (1 - f) * fog for the mesh, light L and fog share f
// that fit it best. Pixels at the clear colour, and fogged so far that no mesh shows through, are
// background; pixels too dark to tell (faces turned from every light) count for no mesh.
//
// Coverage alone cannot tell a dark backdrop behind the subject from a stone across the lens. With
// a second capture of the library without its dark meshes (--revealed), a dark mesh's pixel counts
// only where that capture shows another mesh in its place: what the dark mesh hides.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "options/frame_rate.h"
#include "options/values.h"
#include "platform/output_file.h"
#include "tools/png/png_image.h"

namespace {

void usage(FILE* out) {
    std::fprintf(out,
                 "usage: qcoverage MESHES FRAMES [--revealed FRAMES] [--fps RATE] [--from SECONDS] [--step N] [--each]\n"
                 "Reports per part how much of each frame the subject, the largest dark mesh and the bare\n"
                 "background cover, over a capture of the library qcontent --mesh-ids writes.\n"
                 "  MESHES      the mesh table qcontent --mesh-ids printed\n"
                 "  FRAMES      the capture's frames folder (frame-000000.png, ...)\n"
                 "  --revealed FRAMES\n"
                 "              the same capture of the library qcontent --mesh-ids --without-dark writes:\n"
                 "              a dark mesh then counts only where it hides another mesh (a stone across\n"
                 "              the lens), not where nothing lies behind it (a backdrop)\n"
                 "  --fps RATE  the capture's frame rate (default 10)\n"
                 "  --from SECONDS\n"
                 "              the --from the capture was made with (default 0): its first frame is the\n"
                 "              first that starts at or after that time, and each frame counts for its part\n"
                 "  --step N    look at every Nth pixel across and down (default 2)\n"
                 "  --each      first a line per frame: its time, part and the three shares, to find\n"
                 "              the moments a part's figures come from\n");
}

struct MeshInfo {
    int index;
    std::string role, name;
};

// The scene each part draws.
const char* partScene(int part) {
    static const char* scenes[demoPartCount] = {"test.3ds", "stil.3ds", "rum.3ds", "rum2.3ds", "2d.3ds", "3d.3ds", "4d.3ds",
                                                "5d.3ds",   "6d.3ds",   "7d.3ds",  "8d.3ds",   "rum2.3ds", "9d.3ds"};
    return scenes[part - 1];
}

// The fog each part draws with, as 0..255, and whether it has any.
bool partFog(int part, float fog[3]) {
    if (part == 1) {
        fog[0] = fog[1] = fog[2] = 255;
        return true;
    }
    if (part == 6 || part == 10 || part == 13) {
        fog[0] = 153, fog[1] = 51, fog[2] = 25.5f;
        return true;
    }
    return false;
}

// The colour of mesh k in the library (qcontent's meshIdColour).
void idColour(int k, float c[3]) {
    c[0] = float(6 + 19 * (k % 8));
    c[1] = float(6 + 19 * (k / 8));
    c[2] = 160;
}

const float clearColour[3] = {153, 51, 25.5f};

struct Match {
    int mesh = -1;  // -1: background, -2: too dark to tell
};

Match matchPixel(const uint8_t* p, const std::vector<MeshInfo>& meshes, bool fogged, const float fog[3]) {
    float px[3] = {float(p[0]), float(p[1]), float(p[2])};
    float dc = std::fabs(px[0] - clearColour[0]) + std::fabs(px[1] - clearColour[1]) + std::fabs(px[2] - clearColour[2]);
    if (dc < 9) return {-1};
    float best = 1e30f, bestShare = 1;
    int bestMesh = -2;
    const int shares = fogged ? 20 : 1;
    for (int s = 0; s < shares; ++s) {
        float f = fogged ? 1.0f - float(s) / float(shares) : 1.0f;
        float r[3] = {px[0] - (1 - f) * (fogged ? fog[0] : 0), px[1] - (1 - f) * (fogged ? fog[1] : 0),
                      px[2] - (1 - f) * (fogged ? fog[2] : 0)};
        for (const MeshInfo& m : meshes) {
            float c[3];
            idColour(m.index, c);
            float light = std::max(0.0f, (r[0] * c[0] + r[1] * c[1] + r[2] * c[2]) / (c[0] * c[0] + c[1] * c[1] + c[2] * c[2]));
            float e = 0;
            for (int i = 0; i < 3; ++i) e += (r[i] - light * c[i]) * (r[i] - light * c[i]);
            // The residual is already the fogged mesh's part of the pixel, so `light` is the fog
            // share times the lighting: the mesh's share of what the pixel shows.
            if (e < best) best = e, bestMesh = m.index, bestShare = light;
        }
    }
    if (bestShare * 160 < 12) return {fogged ? -1 : -2};
    return {bestMesh};
}

struct PartFigures {
    int frames = 0;
    int subjectInRange = 0, backgroundUnder = 0;
    std::vector<double> subject, background;
    std::map<int, double> darkPeak;                          // per dark mesh: its largest share
    std::map<int, int> darkRun, darkLongest;                 // frames in a row over 35 %
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> paths;
    std::string revealed;
    FrameRate rate{10, 1};
    int64_t step = 2;
    int64_t fromMs = 0;
    bool each = false;
    ArgumentScan scan = scanArguments(argc, argv);
    while (moreArguments(scan)) {
        const char* value = nullptr;
        if (takeFlag(scan, "--help") || takeFlag(scan, "-h")) {
            usage(stdout);
            return standardOutputWritten("qcoverage") ? 0 : 1;
        }
        if (takeFlag(scan, "--each")) {
            each = true;
        } else if (takeValue(scan, "--revealed", value)) {
            revealed = value;
        } else if (takeValue(scan, "--fps", value)) {
            readRate(scan, "--fps", value, rate);
        } else if (takeValue(scan, "--from", value)) {
            readTime(scan, "--from", value, demoEndMs / 1000.0, fromMs);
        } else if (takeValue(scan, "--step", value)) {
            readInteger(scan, "--step", value, 1, 16, step);
        } else if (looksLikeOption(currentArgument(scan))) {
            usage(stderr);
            return 2;
        } else {
            paths.push_back(takeArgument(scan));
        }
    }
    if (!scan.error.empty()) {
        std::fprintf(stderr, "qcoverage: %s\n", scan.error.c_str());
        return 2;
    }
    if (paths.size() != 2) {
        usage(stderr);
        return 2;
    }
    std::map<std::string, std::vector<MeshInfo>> scenes;
    {
        std::ifstream in(paths[0]);
        if (!in) {
            std::fprintf(stderr, "qcoverage: %s: cannot be read\n", paths[0].c_str());
            return 1;
        }
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            std::istringstream fields(line);
            std::string entry, role, name;
            int index = -1;
            if (!(fields >> entry >> index >> role) || index < 0 || index > 71 ||
                (role != "subject" && role != "dark" && role != "other")) {
                std::fprintf(stderr, "qcoverage: %s, line %d: not \"ENTRY INDEX ROLE NAME\"\n", paths[0].c_str(), number);
                return 1;
            }
            std::getline(fields >> std::ws, name);
            scenes[entry].push_back({index, role, name});
        }
    }
    PartFigures figures[demoPartCount];
    // The capture numbers its frames from its own first one, the first whose start is at or
    // after --from: frame n of the demo starts at n / rate.
    // the capture's first frame is the demo's first that starts at or after --from
    const int64_t firstFrame = firstFrameFrom(rate, fromMs);
    if (each) std::printf("    time  part   subject   darkest   background\n");
    for (int64_t frame = 0;; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%06lld.png", static_cast<long long>(frame));
        PngImage image;
        std::string error;
        if (!readPng(paths[1] + name, image, error)) {
            if (frame == 0) {
                std::fprintf(stderr, "qcoverage: %s\n", error.c_str());
                return 1;
            }
            break;
        }
        PngImage behind;
        if (!revealed.empty() && (!readPng(revealed + name, behind, error) || behind.width != image.width ||
                                  behind.height != image.height)) {
            std::fprintf(stderr, "qcoverage: %s\n",
                         error.empty() ? (revealed + name + ": not the size of " + paths[1] + name).c_str() : error.c_str());
            return 1;
        }
        int64_t ms = frameStartMs(rate, firstFrame + frame);
        int part = 1;
        while (part < demoPartCount && ms > demoPartEndMs(part)) ++part;
        const std::vector<MeshInfo>& meshes = scenes[partScene(part)];
        float fog[3] = {0, 0, 0};
        bool fogged = partFog(part, fog);
        std::map<int, long> counts, hiding;  // hiding: pixels of a dark mesh with another mesh behind
        long total = 0;
        for (int y = 0; y < image.height; y += int(step))
            for (int x = 0; x < image.width; x += int(step)) {
                size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
                int mesh = matchPixel(&image.rgba[at], meshes, fogged, fog).mesh;
                ++counts[mesh];
                ++total;
                if (!revealed.empty() && mesh >= 0 && matchPixel(&behind.rgba[at], meshes, fogged, fog).mesh >= 0)
                    ++hiding[mesh];
            }
        PartFigures& f = figures[part - 1];
        ++f.frames;
        double subject = 0, darkest = 0;
        for (const MeshInfo& m : meshes) {
            double share = double(counts[m.index]) / double(total);
            if (m.role == "subject") subject += share;
            if (m.role == "dark") {
                if (!revealed.empty()) share = double(hiding[m.index]) / double(total);
                darkest = std::max(darkest, share);
                f.darkPeak[m.index] = std::max(f.darkPeak[m.index], share);
                int& run = f.darkRun[m.index];
                run = share > 0.35 ? run + 1 : 0;
                f.darkLongest[m.index] = std::max(f.darkLongest[m.index], run);
            }
        }
        double background = double(counts[-1]) / double(total);
        if (each)
            std::printf("%8.2f  %4d  %6.1f %%  %6.1f %%  %6.1f %%\n", double(ms) / 1000.0, part, 100 * subject, 100 * darkest,
                        100 * background);
        f.subject.push_back(subject);
        f.background.push_back(background);
        if (subject >= 0.10 && subject <= 0.60) ++f.subjectInRange;
        if (background < 0.40) ++f.backgroundUnder;
    }
    const double secondsPerFrame = double(rate.denominator) / double(rate.numerator);
    std::printf("part  frames  subject 10-60%%  median  | largest dark mesh %s peak  >35%% for | background <40%%  median\n",
                revealed.empty() ? "       " : "hiding ");
    for (int part = 1; part <= demoPartCount; ++part) {
        PartFigures& f = figures[part - 1];
        if (f.frames == 0) continue;
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        int dark = -1;
        for (auto [mesh, peak] : f.darkPeak)
            if (dark < 0 || peak > f.darkPeak[dark]) dark = mesh;
        std::string darkName = "-";
        for (const MeshInfo& m : scenes[partScene(part)])
            if (m.index == dark) darkName = m.name;
        double longest = dark >= 0 ? f.darkLongest[dark] * secondsPerFrame : 0;
        std::printf("%4d  %6d  %6.0f %% %s  %5.1f %%  | %-20s %5.1f %%  %5.1f s %s | %7.0f %% %s  %5.1f %%\n", part, f.frames,
                    100.0 * f.subjectInRange / f.frames, f.subjectInRange >= 0.9 * f.frames ? "ok  " : "FAIL",
                    100 * median(f.subject), darkName.c_str(), dark >= 0 ? 100 * f.darkPeak[dark] : 0.0, longest,
                    longest <= 0.5 ? "ok  " : "FAIL", 100.0 * f.backgroundUnder / f.frames,
                    f.backgroundUnder >= 0.9 * f.frames ? "ok  " : "FAIL", 100 * median(f.background));
    }
    return standardOutputWritten("qcoverage") ? 0 : 1;
}
