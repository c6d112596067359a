// The generated data library as the demo reads it: every scene through the real loader, checked
// against what its demo part indexes, restyles and moves; every picture decoded at the size its
// texture is loaded with.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/library.h"
#include "library/pcx.h"
#include "platform/bytes.h"
#include "scene/keyframes.h"
#include "scene/loader.h"
#include "tests/support/fatal.h"
#include "tests/support/scratch.h"
#include "tools/content/content.h"
#include "tools/content/pixel_font.h"

using namespace content;

namespace {

// The library the build made, opened from its folder under the demo's own short name.
class GeneratedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        std::FILE* f = std::fopen(QUARZEL_BUILD_DIR "/3d", "rb");
        ASSERT_NE(f, nullptr) << "the build has not generated " QUARZEL_BUILD_DIR "/3d";
        std::fclose(f);
        enter = std::make_unique<EnterDir>(QUARZEL_BUILD_DIR);
        openLibrary(library, "3d");
    }
    void TearDown() override {
        closeLibrary(library);
        enter.reset();
    }
    std::unique_ptr<Scene> load(const char* entry) {
        auto scene = std::make_unique<Scene>();
        loadScene(*scene, entry, library);
        return scene;
    }

    CatchFatal fatal;
    std::unique_ptr<EnterDir> enter;
    LibraryFile library{};
};

Material* materialNamed(Scene& scene, const char* name) {
    for (int i = 0; i < scene.materialCount; ++i)
        if (std::strcmp(scene.materials[i]->name, name) == 0) return scene.materials[i];
    return nullptr;
}

const char* materialOf(const Mesh& mesh) { return mesh.faceCount ? mesh.faces[0].material->name : ""; }

float distanceXY(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float distance3(const Vector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// What a part needs of its scene that every scene shares, and the counts of its table row.
struct PartNeeds {
    const char* entry;
    int minMeshes;
    int minLights;
    std::vector<const char*> materials;  // the names the part restyles
    int hidden = -1;                     // a template mesh the part never draws
};

const PartNeeds partNeeds[] = {
    {"test.3ds", 24, 0, {"GREEN FLAT", "BLACK WIRE", "WHITE WIRE"}},
    {"stil.3ds", 2, 1, {"ORANGE FLAT"}, 1},
    {"rum.3ds", 1, 2, {"WHITE WIRE", "GREEN FLAT"}},
    {"rum2.3ds", 7, 2, {"GREEN FLAT", "BLUE FLAT", "WHITE WIRE"}},
    {"2d.3ds", 5, 2, {"BLUE FLAT", "GREEN FLAT", "ORANGE FLAT"}},
    {"3d.3ds", 1, 1, {"GREEN FLAT", "ORANGE FLAT"}},
    {"4d.3ds", 6, 0, {"RED FLAT", "BLUE FLAT", "GREEN FLAT", "ORANGE FLAT"}},
    {"5d.3ds", 1, 0, {"BLUE FLAT", "GREEN FLAT", "ORANGE FLAT"}},
    {"6d.3ds", 5, 1, {"ORANGE FLAT", "GREEN FLAT", "BLACK WIRE"}, 4},
    {"7d.3ds", 2, 0, {"WHITE FLAT", "ORANGE FLAT"}},
    {"8d.3ds", 1, 0, {"BLUE FLAT"}},
    {"9d.3ds", 1, 0, {}},
};

}  // namespace

TEST_F(GeneratedLibrary, EntriesComeInTheOrderOfTheLoadSteps) {
    std::vector<uint8_t> bytes = readFileBytes("3d");
    std::vector<std::string> names;
    size_t at = 0;
    while (at < bytes.size()) {
        std::string name(reinterpret_cast<const char*>(bytes.data() + at));
        at += name.size() + 1;
        ASSERT_LE(at + 4, bytes.size());
        uint32_t length = readLe32(&bytes[at]);
        at += 4 + length;
        names.push_back(name);
    }
    EXPECT_EQ(at, bytes.size());
    EXPECT_EQ(names, libraryOrder());
    EXPECT_EQ(names.size(), 24u);
}

TEST_F(GeneratedLibrary, EveryScenePassesThroughTheLoaderWithWhatItsPartNeeds) {
    for (const PartNeeds& needs : partNeeds) {
        SCOPED_TRACE(needs.entry);
        auto scene = load(needs.entry);
        ASSERT_NE(scene->camera, nullptr);
        EXPECT_GE(scene->meshCount, needs.minMeshes);
        EXPECT_GE(scene->lightCount, needs.minLights);
        for (const char* name : needs.materials) EXPECT_NE(materialNamed(*scene, name), nullptr) << name;
        int faces = 0;
        for (int i = 0; i < scene->meshCount; ++i) {
            const Mesh& mesh = *scene->meshes[i];
            SCOPED_TRACE(mesh.name);
            // the renderer draws a mesh with its first face's material, unchecked
            ASSERT_GT(mesh.faceCount, 0);
            ASSERT_NE(mesh.faces[0].material, nullptr);
            if (i != needs.hidden) faces += mesh.faceCount;
        }
        // immediate mode on a software renderer, twice a frame in most parts; culled faces count
        EXPECT_LT(faces, 8000);
    }
}

TEST(ContentScenes, NamesFitTheReadersFifteenCharacters) {
    // the reader cuts longer names, and a cut material name no longer matches its faces' groups
    for (const ContentScene& scene : buildScenes()) {
        for (const ContentMesh& mesh : scene.meshes) EXPECT_LE(mesh.name.size(), 15u) << scene.entry;
        for (const ContentMaterial& material : scene.materials) EXPECT_LE(material.name.size(), 15u) << scene.entry;
        for (const ContentLight& light : scene.lights) EXPECT_LE(light.name.size(), 15u) << scene.entry;
        for (const ContentCamera& camera : scene.cameras) EXPECT_LE(camera.name.size(), 15u) << scene.entry;
    }
}

TEST(ContentScenes, WithoutDarkMeshesOnlyTheDarkDrawNothingAndEveryMeshKeepsItsPlace) {
    // The capture beside which a dark mesh's hiding is measured must differ from the whole scene
    // in nothing but the dark meshes' faces: the parts place, turn and rebuild meshes by their
    // vertices (part 6's stream follows the last mesh's centre), so those stay as they are.
    int darkMeshes = 0;
    for (const ContentScene& scene : buildScenes()) {
        ContentScene bare = withoutDarkMeshes(scene);
        ASSERT_EQ(bare.meshes.size(), scene.meshes.size()) << scene.entry;
        for (size_t k = 0; k < scene.meshes.size(); ++k) {
            const ContentMesh& mesh = scene.meshes[k];
            const ContentMesh& kept = bare.meshes[k];
            bool dark = meshRole(scene, k).dark;
            darkMeshes += dark;
            ASSERT_EQ(kept.positions.size(), mesh.positions.size()) << scene.entry << " " << mesh.name;
            for (size_t v = 0; v < mesh.positions.size(); ++v)
                EXPECT_TRUE(kept.positions[v].x == mesh.positions[v].x && kept.positions[v].y == mesh.positions[v].y &&
                            kept.positions[v].z == mesh.positions[v].z);
            ASSERT_EQ(kept.faces.size(), mesh.faces.size()) << scene.entry << " " << mesh.name;
            for (size_t f = 0; f < mesh.faces.size(); ++f) {
                const ContentFace& a = mesh.faces[f];
                const ContentFace& b = kept.faces[f];
                if (dark)
                    EXPECT_TRUE(b.a == a.a && b.b == a.a && b.c == a.a && b.flags == 0) << scene.entry << " " << mesh.name;
                else
                    EXPECT_TRUE(b.a == a.a && b.b == a.b && b.c == a.c && b.flags == a.flags) << scene.entry << " " << mesh.name;
            }
        }
    }
    EXPECT_GT(darkMeshes, 0) << "no scene has a dark mesh to leave out";
}

TEST_F(GeneratedLibrary, PlasmaBodiesMatchTheirTemplatesAndNeverTear) {
    struct Case {
        const char* entry;
        int body, shape;
    };
    for (Case c : {Case{"stil.3ds", 0, 1}, Case{"6d.3ds", 3, 4}}) {
        SCOPED_TRACE(c.entry);
        auto scene = load(c.entry);
        const Mesh& body = *scene->meshes[c.body];
        const Mesh& shape = *scene->meshes[c.shape];
        ASSERT_LE(body.vertexCount, shape.vertexCount);
        EXPECT_STREQ(materialOf(body), "ORANGE FLAT");
        // Every vertex is scaled about the body's centre by the field under its mapping, so two
        // vertices at one place must read one cell, or the surface opens there.
        std::set<std::tuple<float, float, float>> seen;
        for (int i = 0; i < body.vertexCount; ++i) {
            const Vertex& v = body.vertices[i];
            ASSERT_GE(v.u, 0.0f);
            ASSERT_LT(v.u, 1.0f);
            ASSERT_GE(v.v, 0.0f);
            ASSERT_LT(v.v, 1.0f);
            for (int j = i + 1; j < body.vertexCount; ++j) {
                const Vertex& w = body.vertices[j];
                if (v.position.x == w.position.x && v.position.y == w.position.y && v.position.z == w.position.z) {
                    EXPECT_EQ(int(64 * v.u), int(64 * w.u));
                    EXPECT_EQ(int(64 * v.v), int(64 * w.v));
                }
            }
        }
        // the template is centred, so the factor scales it about the body's own centre
        Vector sum{0, 0, 0, 0};
        for (int i = 0; i < shape.vertexCount; ++i) sum = addVectors(sum, shape.vertices[i].position);
        EXPECT_LT(distance3(sum) / float(shape.vertexCount), 0.01f);
    }
}

TEST_F(GeneratedLibrary, PartOneRevealsTwentyMeshesAndTheTitleNeverTurnsBlack) {
    auto scene = load("test.3ds");
    // twenty beats in the part: meshes 4 to 23, mesh 3 never shown
    EXPECT_EQ(scene->meshCount, 24);
    // the overlay is tinted by the last mesh drawn: mesh 2 before the first beat, then the
    // latest revealed; a black one would hide the title
    for (int i : {2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23}) {
        EXPECT_STRNE(materialOf(*scene->meshes[i]), "BLACK WIRE") << i;
        // the logo is drawn for a near-white tint: a coloured one (the part's lime glass) turns
        // its chrome yellow, and a dim one sinks it into the sky
        const Colour& tint = scene->meshes[i]->faces[0].material->diffuse;
        EXPECT_GE(std::min({tint.red, tint.green, tint.blue}), 220) << i;
    }
    // the turning meshes turn about the y axis through the origin
    for (int i = 0; i < 3; ++i) EXPECT_LT(std::hypot(scene->meshes[i]->centre.x, scene->meshes[i]->centre.z), 5.0f);
}

TEST_F(GeneratedLibrary, TurningAndFlyingMeshesAreCentredOnTheirAxes) {
    {
        // part 5 turns meshes 0 to 4 about the z axis through the origin
        auto scene = load("2d.3ds");
        for (int i = 0; i < 5; ++i) EXPECT_LT(distanceXY(scene->meshes[i]->centre), 5.0f) << i;
    }
    {
        // part 7 tumbles every mesh about the origin; the first six take every level band the
        // music reaches, the rest (the sky, the sun) are never pushed
        auto scene = load("4d.3ds");
        EXPECT_GE(scene->meshCount, 6);
        for (int i = 0; i < scene->meshCount; ++i) EXPECT_LT(distance3(scene->meshes[i]->centre), 5.0f) << i;
    }
    {
        // Parts 4 and 12 fly meshes 6 and up on sines of 500, 400 and 700 about their file
        // places while the eye stays within 70 and 135 of the y axis, at the file's height (500)
        // until part 4's first cut and at 20 to 150 after it: each flyer's path must keep well
        // below the lowest of them, so none ever passes through the eye.
        // Their places are picked to keep them in view, so nothing else holds a loop off the
        // walls, which narrow to 0.94 of the mouth's width at the floor: every flyer must stay
        // inside them at every part time the two parts play (part 4: 125 to 264, part 12: 734 to
        // 901).
        auto scene = load("rum2.3ds");
        EXPECT_GE(scene->meshCount - 6, 40);
        const Mesh& walls = *scene->meshes[0];
        float wallX = 0, wallZ = 0;
        for (int v = 0; v < walls.vertexCount; ++v) {
            wallX = std::max(wallX, std::fabs(walls.centre.x + walls.vertices[v].position.x));
            wallZ = std::max(wallZ, std::fabs(walls.centre.z + walls.vertices[v].position.z));
        }
        for (int i = 6; i < scene->meshCount; ++i) {
            const Mesh& m = *scene->meshes[i];
            EXPECT_STREQ(materialOf(m), "BLUE FLAT") << i;
            float reach = 0;
            for (int v = 0; v < m.vertexCount; ++v) reach = std::max(reach, distance3(m.vertices[v].position));
            EXPECT_LT(m.centre.y + 400 + reach, 20.0f - 250.0f) << i;
            for (auto span : {std::pair<int, int>{125, 264}, std::pair<int, int>{734, 901}})
                for (int t = span.first; t <= span.second; ++t) {
                    float x = m.centre.x + 500 * std::sin(0.01f * float(t) + float(i)) - walls.centre.x;
                    float z = m.centre.z + 700 * std::sin(0.02f * float(t) + float(i)) - walls.centre.z;
                    float ex = x / (0.94f * wallX - reach), ez = z / (0.94f * wallZ - reach);
                    ASSERT_LE(ex * ex + ez * ez, 1.0f) << "flyer mesh " << i << " meets the wall at part time " << t;
                }
        }
    }
}

TEST_F(GeneratedLibrary, PartSixStreamRunsThroughTheGates) {
    auto scene = load("3d.3ds");
    // the particles are drawn in the last mesh's space at its outline scale: their squares span
    // x -80..40 and y 0..120 about that mesh's centre, so the stream's middle is at
    // 1.1 x (centre + (-20, 60)); it must pass inside the gates (radius 170, tube 16) with its
    // squares clear of the rims
    const Vector& c = scene->meshes[scene->meshCount - 1]->centre;
    float x = 1.1f * (c.x - 20), y = 1.1f * (c.y + 60);
    EXPECT_LT(std::hypot(x, y) + 1.1f * 60 * std::sqrt(2.0f), 170.0f - 16.0f);
}

TEST_F(GeneratedLibrary, KeyFramedFlightsCoverEveryFrameTheirPartsPlay) {
    struct Case {
        const char* entry;
        float rate, from, to;  // key frames per unit of part time, over these part times
    };
    for (Case c : {Case{"5d.3ds", 4.0f, 376, 543}, Case{"8d.3ds", 5.0f, 764, 1024}}) {
        SCOPED_TRACE(c.entry);
        auto scene = load(c.entry);
        Camera& camera = *scene->camera;
        ASSERT_GT(scene->frameRange->end, 0);
        ASSERT_GE(camera.eyeTrack.keyCount, 3u);
        ASSERT_GE(camera.targetTrack.keyCount, 3u);
        for (const Track* track : {&camera.eyeTrack, &camera.targetTrack}) {
            int16_t first = int16_t(track->keys[0].frame), last = int16_t(track->keys[track->keyCount - 1].frame);
            EXPECT_LE(first, scene->frameRange->start);
            EXPECT_GE(last, scene->frameRange->end);
            // a closed loop: the wrap back to the start shows no jump
            const Vector& a = track->keys[0].value;
            const Vector& b = track->keys[track->keyCount - 1].value;
            EXPECT_EQ(a.x, b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(a.z, b.z);
        }
        // every frame the part plays lands on the curves, and the eye keeps moving
        Vector previous{0, 0, 0, 0};
        int stills = 0;
        for (float t = c.from; t <= c.to; t += 1.0f) {
            setSceneFrame(*scene, t * c.rate);
            animateCamera(camera, int32_t(scene->frame));
            ASSERT_TRUE(std::isfinite(camera.eye.x) && std::isfinite(camera.target.z)) << t;
            Vector step{camera.eye.x - previous.x, camera.eye.y - previous.y, camera.eye.z - previous.z, 0};
            if (distance3(step) < 0.5f) ++stills;
            previous = camera.eye;
            Vector look{camera.target.x - camera.eye.x, camera.target.y - camera.eye.y,
                        camera.target.z - camera.eye.z, 0};
            EXPECT_GT(distance3(look), 20.0f) << t;
        }
        EXPECT_LT(stills, 3);
    }
}

TEST_F(GeneratedLibrary, TheClosingSceneUsesOnlyShadingsThatNeedNoTexture) {
    auto scene = load("9d.3ds");
    for (int i = 0; i < scene->materialCount; ++i) {
        int shading = scene->materials[i]->shading;
        EXPECT_TRUE(shading == 1 || shading == 2 || shading == 8) << scene->materials[i]->name << " " << shading;
    }
}

TEST_F(GeneratedLibrary, EveryPictureDecodesAtItsTextureSizeAsAnOverlay) {
    struct Case {
        const char* entry;
        int width, height;
    };
    const Case pictures[] = {{"objects.pcx", 512, 256}, {"rel29.pcx", 512, 256},   {"cred.pcx", 512, 256},
                             {"xxx.pcx", 512, 256},     {"ooo.pcx", 512, 256},     {"part.pcx", 512, 256},
                             {"texture2.pcx", 256, 256}, {"greet.pcx", 512, 256},  {"ever.pcx", 512, 256},
                             {"forget.pcx", 512, 256},  {"invert.pcx", 512, 256},  {"outside.pcx", 512, 256}};
    for (const Case& c : pictures) {
        SCOPED_TRACE(c.entry);
        // exactly the texture's size, one pixel per byte of a line, so nothing is cut or padded
        seekEntry(library, c.entry);
        uint8_t header[128];
        ASSERT_EQ(std::fread(header, 1, sizeof header, library.file), sizeof header);
        auto u16 = [&](int at) { return int(readLe16(header + at)); };
        EXPECT_EQ(u16(8) - u16(4) + 1, c.width);
        EXPECT_EQ(u16(10) - u16(6) + 1, c.height);
        EXPECT_EQ(u16(66), c.width);
        std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height) * 4, 0);
        loadPcx(library, c.entry, pixels.data(), c.width, c.height);
        double sum = 0;
        int bright = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            int luma = (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3;
            sum += luma;
            if (luma > 160) ++bright;
        }
        double mean = sum / (double(c.width) * c.height);
        // overlays are added to the frame: mostly black, with bright content that shows (the
        // strips are a soft light, checked below)
        if (std::strcmp(c.entry, "ooo.pcx") != 0) {
            EXPECT_GT(bright, 400);
        }
        EXPECT_LT(mean, c.width == 256 ? 120.0 : 60.0);
    }
    // The particle and the strips are soft light: black along every edge, so the rectangles they
    // are laid on never show, no step between neighbouring pixels that would draw a line or a
    // shape's rim, and light in the middle.
    struct Soft {
        const char* entry;
        int width, leastAtCentre;
    };
    for (const Soft& soft : {Soft{"texture2.pcx", 256, 200}, Soft{"ooo.pcx", 512, 60}}) {
        SCOPED_TRACE(soft.entry);
        const int w = soft.width, h = 256;
        std::vector<uint8_t> pixels(size_t(w) * h * 4, 0);
        loadPcx(library, soft.entry, pixels.data(), w, h);
        auto at = [&](int x, int y, int channel) { return int(pixels[(size_t(y) * w + size_t(x)) * 4 + size_t(channel)]); };
        int edge = 0, step = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int channel = 0; channel < 3; ++channel) {
                    if (x < 4 || y < 4 || x >= w - 4 || y >= h - 4) edge = std::max(edge, at(x, y, channel));
                    if (x > 0) step = std::max(step, std::abs(at(x, y, channel) - at(x - 1, y, channel)));
                    if (y > 0) step = std::max(step, std::abs(at(x, y, channel) - at(x, y - 1, channel)));
                }
        EXPECT_LE(edge, 1);
        EXPECT_LE(step, 6);
        EXPECT_GE(at(w / 2, h / 2, 0), soft.leastAtCentre);
    }
}

TEST(ContentPictures, AMissingFontDrawsNothingAndIsReportedToTheCaller) {
    // qcontent reports it and fails; the drawing code itself carries on
    TextStyle missing;
    missing.font = "NoSuchFont-Bold.ttf";
    Mask mask = makeMask(64, 32);
    EXPECT_EQ(maskText(mask, missing, "quarzel", 0, 24, Align::left), 0.0f);
    for (float v : mask.value) ASSERT_EQ(v, 0.0f);
    EXPECT_NE(fontProblem().find("NoSuchFont-Bold.ttf"), std::string::npos) << fontProblem();
    EXPECT_NE(fontProblem().find("fonts-dejavu"), std::string::npos) << fontProblem();
}

TEST(ContentPictures, ThePixelFaceSpacesLettersByCellsAndReportsAMissingGlyph) {
    // widths in cells: letters 5, narrow punctuation 1, a space 3, one cell of tracking between
    PixelStyle style;
    style.cell = 4;
    style.xScale = 0.5f;
    const std::pair<const char*, float> cases[] = {{"A", 5}, {"AB", 11}, {"A.B", 13}, {"A B", 15}, {"ab", 11}};
    for (auto [text, cells] : cases) EXPECT_FLOAT_EQ(measurePixelText(style, text), cells * 2) << text;

    // a character the face lacks leaves a gap where it would be and is named, with its text
    Mask face = makeMask(64, 32), edge = makeMask(64, 32);
    maskPixelText(face, edge, style, "A~", 0, 0, Align::left);
    float lit = 0;
    for (float v : face.value) lit += v;
    EXPECT_GT(lit, 0.0f);  // the A is drawn
    for (int y = 0; y < 32; ++y)
        for (int x = 12; x < 64; ++x) ASSERT_EQ(face.value[size_t(y * 64 + x)], 0.0f) << x << ", " << y;
    EXPECT_NE(pixelFaceProblem().find("'~'"), std::string::npos) << pixelFaceProblem();
    EXPECT_NE(pixelFaceProblem().find("A~"), std::string::npos) << pixelFaceProblem();
}
