// Writes the seed corpora of the fuzz targets: small pictures and libraries made with the project's
// own writers, in the forms the readers must handle (palette and three planes, padded lines, runs
// across lines, offset windows, pictures larger than the texture, files cut short), and, when given
// data libraries (the generated "3d"), their entries.
//
//     fuzz_seeds OUT [LIBRARY...]
//
// writes OUT/library, OUT/pcx and OUT/scene.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "platform/bytes.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"
#include "tools/tds/tds_writer.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

bool failed = false;

void save(const fs::path& folder, const std::string& name, const Bytes& bytes) {
    std::string error;
    if (!writeFileBytes((folder / name).string(), bytes, error)) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());
        failed = true;
    }
}

Bytes cut(Bytes bytes, size_t length) {
    bytes.resize(length < bytes.size() ? length : bytes.size());
    return bytes;
}

// A picture of four by four flat blocks with a dotted line every 8 rows: long runs, single bytes
// and bytes that must go as runs of one (0xC5), in a file small enough to mutate quickly.
Bytes rgbPattern(int width, int height) {
    const int blockWidth = width < 4 ? 1 : width / 4;
    const int blockHeight = height < 4 ? 1 : height / 4;
    Bytes rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = uint8_t((x / blockWidth) * 60);
            p[1] = uint8_t((y / blockHeight) * 60);
            p[2] = uint8_t((y % 8 == 0 && x % 6 == 0) ? 0xC5 : 0x20);
        }
    return rgb;
}

void pictureSeeds(const fs::path& folder) {
    struct Picture {
        const char* name;
        int width, height;
        bool trueColour;
        PcxWriteOptions options;
    };
    PcxWriteOptions acrossLines;
    acrossLines.runsAcrossLines = true;
    PcxWriteOptions offset;
    offset.xMin = 3;
    offset.yMin = 7;
    PcxWriteOptions wideLines;
    wideLines.bytesPerLine = 24;
    const Picture pictures[] = {
        {"texture-512x256-palette.pcx", 512, 256, false, {}},
        {"texture-256x256-planes.pcx", 256, 256, true, {}},
        {"small-palette.pcx", 16, 8, false, {}},
        {"small-planes.pcx", 16, 8, true, {}},
        {"odd-width-palette.pcx", 17, 9, false, {}},
        {"odd-width-planes.pcx", 17, 9, true, {}},
        {"runs-across-lines-palette.pcx", 20, 6, false, acrossLines},
        {"runs-across-lines-planes.pcx", 20, 6, true, acrossLines},
        {"offset-window.pcx", 12, 5, false, offset},
        {"wide-lines.pcx", 10, 4, true, wideLines},
        {"larger-than-texture.pcx", 600, 300, false, {}},
        {"one-pixel.pcx", 1, 1, false, {}},
    };
    for (const Picture& picture : pictures) {
        Bytes rgb = rgbPattern(picture.width, picture.height);
        Bytes pcx = picture.trueColour
                        ? encodePcxTrueColour(picture.width, picture.height, rgb.data(), picture.options)
                        : encodePcxPaletteFromRgb(picture.width, picture.height, rgb.data(), picture.options);
        save(folder, picture.name, pcx);
        if (std::strcmp(picture.name, "small-palette.pcx") == 0) {
            save(folder, "cut-in-data.pcx", cut(pcx, 128 + 20));
            save(folder, "cut-in-palette.pcx", cut(pcx, pcx.size() - 300));
            Bytes old = pcx;
            old[1] = 3;  // a version the decoder refuses
            save(folder, "version-3.pcx", old);
            Bytes planes = pcx;
            planes[65] = 4;
            save(folder, "four-planes.pcx", planes);
        }
    }
}

Bytes text(const char* bytes) { return Bytes(bytes, bytes + std::strlen(bytes)); }

// A library seed: byte 0 picks the name the target looks up (see libraryLookupName).
Bytes lookingUp(const char* name, const Bytes& library) {
    for (int i = 0; i < libraryLookupNameCount(); ++i)
        if (std::strcmp(libraryLookupName(uint8_t(i)), name) == 0) {
            Bytes seed{uint8_t(i)};
            seed.insert(seed.end(), library.begin(), library.end());
            return seed;
        }
    std::fprintf(stderr, "fuzz_seeds: \"%s\" is not a lookup name of the library target\n", name);
    failed = true;
    return {};
}

void librarySeeds(const fs::path& folder) {
    const Bytes demo = libraryBytes({{"test.3ds", text("MM scene")},
                                     {"objects.pcx", text("picture")},
                                     {"", {}},
                                     {"rum.3ds", {}},
                                     {"rum2.3ds", text("22")},
                                     {"rum.3ds", text("second")},
                                     {"nineteen.characters", text("x")},
                                     {"outside.pcx", text("last")}});
    save(folder, "first.lib", lookingUp("test.3ds", demo));
    save(folder, "last.lib", lookingUp("outside.pcx", demo));
    save(folder, "duplicate.lib", lookingUp("rum.3ds", demo));
    save(folder, "prefix.lib", lookingUp("rum", demo));
    save(folder, "empty-name.lib", lookingUp("", demo));
    save(folder, "longest-name.lib", lookingUp("nineteen.characters", demo));
    save(folder, "missing.lib", lookingUp("greet.pcx", demo));
    save(folder, "cut-in-entry.lib", lookingUp("outside.pcx", cut(demo, demo.size() - 2)));
    save(folder, "cut-in-length.lib", lookingUp("outside.pcx", cut(demo, demo.size() - 7)));
    save(folder, "long-request.lib", lookingUp(libraryLookupName(uint8_t(libraryLookupNameCount() - 1)), demo));
    save(folder, "name-too-long.lib", lookingUp("9d.3ds", libraryBytes({{"a-name-of-twenty-chr", text("x")}})));
    save(folder, "empty.lib", lookingUp("test.3ds", {}));
}

TdsTrack track(int keys, uint16_t splineFlags) {
    TdsTrack result;
    for (int k = 0; k < keys; ++k) {
        TdsKey& key = result.keys.emplace_back();
        key.frame = uint32_t(k * 10);
        key.value = {float(k), float(2 * k), float(-k)};
        key.splineFlags = splineFlags;
        key.tension = 0.5f;
    }
    return result;
}

// Every chunk the reader knows, in one scene: both colour forms, wire frame before shading,
// mapping, face groups with smoothing groups, unknown chunks at several levels, a light, a
// spotlight, and a key-frame section with a node of every kind.
TdsScene fullScene() {
    TdsScene scene = minimalTdsScene();
    TdsMaterial& glass = scene.materials.emplace_back();
    glass.name = "glass";
    glass.ambient = {tdsByteColour(10, 20, 30)};
    glass.diffuse = {tdsFloatColour(1.0f, 0.5f, 0.0f), tdsByteColour(1, 2, 3)};
    glass.specular = {tdsFloatColour(0.2f, 0.2f, 0.2f)};
    glass.twoSided = true;
    glass.wireFrame = true;
    glass.wireFrameFirst = true;
    glass.shading = 3;
    glass.after = {TdsChunk{0xA040, {0x30, 0x00, 0x06, 0x00, 0x00, 0x00}, {}}};
    TdsMesh& box = scene.meshes.emplace_back();
    box.name = "box";
    box.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}};
    box.faces = {{0, 1, 2}, {0, 2, 3, 3}, {1, 2, 4}};
    box.groups = {{"glass", {0, 2}}, {"paint", {1}}};
    box.smoothingGroups = true;
    box.mapping = {{0, 0}, {1, 0}, {1, 1}};
    box.after = {TdsChunk{0x4160, std::vector<uint8_t>(48, 0), {}}};
    TdsLight& lamp = scene.lights.emplace_back();
    lamp.name = "lamp";
    lamp.position = {1.7f, -2.9f, 3.2f};
    lamp.colour = {tdsByteColour(200, 100, 50)};
    TdsSpotlight& spot = scene.spotlights.emplace_back();
    spot.name = "spot";
    spot.position = {10, 10, 10};
    spot.target = {0, 0, 0};
    spot.colour = {tdsFloatColour(1, 1, 1)};
    spot.spotAfter = {TdsChunk{0x4627, {}, {}}};
    scene.keyframes.present = true;
    scene.keyframes.end = 40000;
    const struct {
        TdsNodeKind kind;
        const char* name;
        int keys;
    } nodes[] = {{TdsNodeKind::object, "box", 4},       {TdsNodeKind::camera, "cam", 2},
                 {TdsNodeKind::cameraTarget, "cam", 1}, {TdsNodeKind::light, "lamp", 3},
                 {TdsNodeKind::lightTarget, "spot", 0}, {TdsNodeKind::spotlight, "spot", 5}};
    for (const auto& node : nodes) {
        TdsNode& written = scene.keyframes.nodes.emplace_back();
        written.kind = node.kind;
        written.name = node.name;
        written.position = track(node.keys, uint16_t(node.keys & 0x1F));
    }
    scene.keyframes.nodes[0].after = {TdsChunk{0xB021, std::vector<uint8_t>(20, 0), {}}};
    scene.editorAfter = {TdsChunk{0x0100, {0, 0, 0x80, 0x3F}, {}}};
    return scene;
}

void sceneSeeds(const fs::path& folder) {
    save(folder, "minimal.3ds", writeTds(minimalTdsScene()));
    const Bytes full = writeTds(fullScene());
    save(folder, "full.3ds", full);
    save(folder, "cut-short.3ds", cut(full, full.size() / 2));

    TdsScene odd = minimalTdsScene();
    odd.meshes[0].name = "a-name-longer-than-fifteen";
    odd.meshes[0].mapping = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}};  // more pairs than vertices
    odd.keyframes.present = true;
    TdsNode& dummy = odd.keyframes.nodes.emplace_back();
    dummy.name = "$$$DUMMY";  // names no record
    dummy.position = track(2, 0);
    TdsNode& early = odd.keyframes.nodes.emplace_back();
    early.name = "a-name-longer-t";
    early.trackFirst = true;  // the track before its node's header
    early.position = track(3, 0x1F);
    save(folder, "odd.3ds", writeTds(odd));

    TdsScene empty = minimalTdsScene();
    empty.meshes[0].faces.clear();
    empty.meshes[0].groups.clear();
    empty.meshes.emplace_back().name = "nothing";
    save(folder, "empty-meshes.3ds", writeTds(empty));
}

// Entries of a data library, as the library writer lays them out. Stops at the first header that
// does not fit.
std::vector<LibraryEntry> entriesOf(const Bytes& bytes) {
    std::vector<LibraryEntry> entries;
    size_t position = 0;
    while (position < bytes.size()) {
        const void* end = std::memchr(&bytes[position], 0, bytes.size() - position);
        if (!end) break;
        size_t nameEnd = size_t(static_cast<const uint8_t*>(end) - bytes.data());
        if (nameEnd + 5 > bytes.size()) break;
        uint32_t length = readLe32(&bytes[nameEnd + 1]);
        size_t data = nameEnd + 5;
        if (length > bytes.size() - data) break;
        entries.push_back({std::string(reinterpret_cast<const char*>(&bytes[position]), nameEnd - position),
                           Bytes(bytes.begin() + long(data), bytes.begin() + long(data + length))});
        position = data + length;
    }
    return entries;
}

bool endsWith(const std::string& text, const char* suffix) {
    size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// The entries of a real library: every picture and scene as a seed of its reader, and the
// library's own layout, with each entry's data cut to a few bytes, for every lookup.
void librarySource(const fs::path& out, const std::string& path, size_t maxEntrySize) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        std::fprintf(stderr, "fuzz_seeds: cannot open %s\n", path.c_str());
        failed = true;
        return;
    }
    Bytes bytes;
    uint8_t buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);

    const std::string source = fs::path(path).filename().string();
    std::vector<LibraryEntry> entries = entriesOf(bytes);
    std::vector<LibraryEntry> layout;
    for (const LibraryEntry& entry : entries) {
        if (entry.data.size() <= maxEntrySize) {
            if (endsWith(entry.name, ".pcx")) save(out / "pcx", source + "-" + entry.name, entry.data);
            if (endsWith(entry.name, ".3ds")) save(out / "scene", source + "-" + entry.name, entry.data);
        }
        layout.push_back({entry.name, cut(entry.data, 8)});
    }
    const Bytes small = libraryBytes(layout);
    for (const LibraryEntry& entry : layout)
        for (int i = 0; i < libraryLookupNameCount(); ++i)
            if (entry.name == libraryLookupName(uint8_t(i)))
                save(out / "library", source + "-" + entry.name + ".lib", lookingUp(entry.name.c_str(), small));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: fuzz_seeds OUT [LIBRARY...]\n"
                   "Writes the seed corpora of the fuzz targets into OUT/library, OUT/pcx and OUT/scene;\n"
                   "the entries of each LIBRARY join them.\n",
                   argc < 2 ? stderr : stdout);
        return argc < 2 ? 2 : 0;
    }
    const fs::path out = argv[1];
    for (const char* kind : {"library", "pcx", "scene"}) fs::create_directories(out / kind);
    pictureSeeds(out / "pcx");
    librarySeeds(out / "library");
    sceneSeeds(out / "scene");
    // Entries larger than this would slow every mutation of the target down for little gain.
    const size_t maxEntrySize = 256 * 1024;
    for (int i = 2; i < argc; ++i) librarySource(out, argv[i], maxEntrySize);
    return failed ? 1 : 0;
}
