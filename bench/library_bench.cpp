// What a load step pays for one picture: the lookup in a library of 30 entries, the decode and
// the colour conversion of a 512 x 256 picture; no upload.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/library.h"
#include "library/pcx.h"
#include "library/texture.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"

namespace {

// A picture like the demo's overlays: soft shapes and text-like strokes, many colours.
std::vector<uint8_t> picture() {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 512; ++x) {
            double d = std::hypot(x - 256.0, (y - 128.0) * 2.0);
            bool stroke = (x / 6 + y / 9) % 7 == 0 && y > 90 && y < 170;
            uint8_t v = stroke ? 255 : uint8_t(std::max(0.0, 200.0 - d * 0.8));
            rgb.insert(rgb.end(), {v, uint8_t(v * 3 / 4), uint8_t(v / 2 + (x & 3))});
        }
    }
    return rgb;
}

// A library of 29 entries of 60 KB, then the two pictures at the end: the lookup scans them all.
struct Fixture {
    Fixture() {
        // The reader keeps library names of up to 19 characters: "/tmp/qbXXXXXX/3d" fits.
        char pattern[] = "/tmp/qbXXXXXX";
        folder = mkdtemp(pattern);
        path = folder + "/3d";
        std::vector<uint8_t> rgb = picture();
        std::vector<LibraryEntry> entries;
        for (int i = 0; i < 28; ++i)
            entries.push_back({"filler" + std::to_string(i) + ".3ds", std::vector<uint8_t>(60000, uint8_t(i))});
        entries.push_back({"palette.pcx", encodePcxPaletteFromRgb(512, 256, rgb.data())});
        entries.push_back({"planes.pcx", encodePcxTrueColour(512, 256, rgb.data())});
        std::string error;
        if (!packLibrary(path, entries, error)) std::fprintf(stderr, "library_bench: %s\n", error.c_str());
    }
    ~Fixture() {
        std::remove(path.c_str());
        rmdir(folder.c_str());
    }
    std::string folder, path;
};

void lookUpDecodeConvert(benchmark::State& state, const char* name) {
    static Fixture fixture;
    LibraryFile library{};
    openLibrary(library, fixture.path.c_str());
    Texture texture{};
    allocatePixels(texture, 512, 256);
    for (auto _ : state) {
        loadPcx(library, name, texture.pixels.get(), 512, 256);
        convertPixels(texture, 0);
        benchmark::DoNotOptimize(texture.pixels[1000]);
    }
    closeLibrary(library);
}

void paletteTexture(benchmark::State& state) { lookUpDecodeConvert(state, "palette.pcx"); }
void threePlaneTexture(benchmark::State& state) { lookUpDecodeConvert(state, "planes.pcx"); }

BENCHMARK(paletteTexture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(threePlaneTexture)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
