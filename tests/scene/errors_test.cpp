// Malformed input: every case ends in the 3D loader's box with a message that says what is wrong
// and where, never in a crash or a read outside the entry.
#include <gtest/gtest.h>

#include "library/library.h"
#include "scene/reader.h"
#include "tests/scene/fixtures.h"
#include "tests/support/scratch.h"
#include "tools/library_writer/library_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value so that it can be extended and returned, which lets fragments
// be chained as a + b + c.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name takes one byte more than its letters for the terminator: "obj" fills 4 bytes. The
// offsets in the expected messages count on that.
Bytes name(const char* text) {
    Bytes out;
    tdsPutName(out, text);
    return out;
}

Bytes u16s(std::initializer_list<uint16_t> values) {
    Bytes out;
    for (uint16_t v : values) tdsPutU16(out, v);
    return out;
}

Bytes f32s(std::initializer_list<float> values) {
    Bytes out;
    for (float v : values) tdsPutF32(out, v);
    return out;
}

// Both wrappers add a 6-byte header, so the first child starts at offset 12. Outer lengths are
// computed from the finished children, so a wrong count or length stays confined to the chunk
// under test.
Bytes inEditor(const Bytes& children) { return tdsChunk(0x4D4D, tdsChunk(0x3D3D, children)); }

// Inside inEditor the object starts at 12, its name at 18, the mesh chunk at 22 and the first mesh
// child at 28.
Bytes meshObject(const Bytes& meshChildren) { return tdsChunk(0x4000, name("obj") + tdsChunk(0x4100, meshChildren)); }

// This chunk takes 6 + 2 + 12 = 20 bytes, so a sibling placed after it in a mesh starts at 28 + 20
// = 48. A face list with one face adds 6 + 2 + 8 = 16, which puts a third sibling at 64.
Bytes oneVertex() { return tdsChunk(0x4110, u16s({1}) + f32s({0, 0, 0})); }

// The node header carries the same name as the camera object, so the track has an object to refer
// to. The camera object takes 48 bytes from offset 12, the two keyframe headers start at 60 and
// 66, and the 16-byte node header at 72, so nodeChildren start at 88.
Bytes keyframes(const Bytes& nodeChildren) {
    Bytes header = tdsChunk(0xB010, name("cam") + u16s({0, 0, 0xFFFF}));
    Bytes cameraObject = tdsChunk(0x4000, name("cam") + tdsChunk(0x4700, f32s({0, 0, 0, 0, 0, 0, 0, 35})));
    return tdsChunk(0x4D4D, tdsChunk(0x3D3D, cameraObject) + tdsChunk(0xB000, tdsChunk(0xB003, header + nodeChildren)));
}

// The key count is passed separately from the key bytes so that a case can make the two disagree.
Bytes track(uint32_t keyCount, const Bytes& keys) {
    Bytes out = u16s({0}) + Bytes(8, 0);
    tdsPutU32(out, keyCount);
    return tdsChunk(0xB020, out + keys);
}

// A camera object that claims 8 bytes fewer than it holds: its camera chunk overruns it.
Bytes shortObject() {
    Bytes object = tdsChunk(0x4000, name("c") + tdsChunk(0x4700, f32s({0, 0, 0, 0, 0, 0, 0, 35})));
    // Only the low byte of the length changes. The object is 6 + 2 + 38 = 46 bytes long, so the
    // subtraction gives 38 without a borrow. The enclosing chunks are built afterwards from the
    // real 46 bytes, which leaves the camera chunk overrunning just its direct parent.
    object[2] -= 8;
    return object;
}

// The message is a part that the report must contain, not the whole text, so a case can leave out
// the wording it does not depend on.
struct Case {
    const char* what;
    Bytes bytes;
    std::string message;
};

}  // namespace

// Offsets in the messages count from the start of the entry and name the chunk being read. A face
// with a bad vertex is reported against the mesh chunk at 22 rather than the face list at 48,
// since its index is compared with the mesh's vertex count.
TEST(SceneErrors, MalformedChunksEndInTheirMessage) {
    // A key without spline values takes 4 + 2 + 12 = 18 bytes, hence the 36 bytes needed when a
    // track claims two keys and holds this one.
    Bytes oneKey = Bytes{0, 0, 0, 0} + u16s({0}) + f32s({1, 2, 3});
    // The flags announce spline values after the fixed 18 bytes. The case supplies just 4 more
    // bytes, so the key count passes its minimum size check and the read fails later, inside the
    // key.
    Bytes splineKey = Bytes{0, 0, 0, 0} + u16s({0x1F}) + f32s({1, 2, 3});
    const std::vector<Case> cases = {
        {"first chunk is not the main chunk", tdsChunk(0x3D3D, {}), "This doesn't seems to be a .3ds file.\n"},
        {"entry shorter than a header", Bytes{0x4D, 0x4D, 6}, "3d:t.3ds: the entry of 3 bytes is too short"},
        {"main chunk length below 6", Bytes{0x4D, 0x4D, 5, 0, 0, 0}, "chunk 0x4D4D at offset 0: its length 5 is below"},
        {"child length 0", tdsChunk(0x4D4D, tdsChunk(0x3D3D, Bytes{0x34, 0x12, 0, 0, 0, 0})),
         "chunk 0x1234 at offset 12: its length 0 is below the 6 bytes"},
        {"header across the end of the entry", Bytes{0x4D, 0x4D, 12, 0, 0, 0, 0x3D, 0x3D, 9, 0},
         "chunk 0x4D4D at offset 0: the entry ends inside the chunk header at offset 6"},
        {"vertex count beyond its chunk", inEditor(meshObject(tdsChunk(0x4110, u16s({100}) + f32s({0, 0, 0})))),
         "chunk 0x4110 at offset 28: 100 vertices need 1200 bytes, the chunk holds 12 more"},
        {"face count beyond its chunk", inEditor(meshObject(oneVertex() + tdsChunk(0x4120, u16s({3, 0, 0, 0, 0})))),
         "chunk 0x4120 at offset 48: 3 faces need 24 bytes"},
        {"group count beyond its chunk",
         inEditor(meshObject(oneVertex() + tdsChunk(0x4120, u16s({1, 0, 0, 0, 0})) +
                             tdsChunk(0x4130, name("m") + u16s({9, 0})))),
         "chunk 0x4130 at offset 64: 9 face indices need 18 bytes"},
        {"mapping count beyond its chunk", inEditor(meshObject(oneVertex() + tdsChunk(0x4140, u16s({2}) + f32s({0, 0})))),
         "chunk 0x4140 at offset 48: 2 mapping pairs need 16 bytes"},
        {"face uses a vertex that does not exist",
         inEditor(meshObject(oneVertex() + tdsChunk(0x4120, u16s({1, 0, 1, 0, 0})))),
         "chunk 0x4100 at offset 22: face 0 of object \"obj\" uses vertex 1, the mesh has 1 vertices"},
        {"faces without a vertex list", inEditor(meshObject(tdsChunk(0x4120, u16s({1, 0, 0, 0, 0})))),
         "uses vertex 0, the mesh has 0 vertices"},
        {"group lists a face that does not exist",
         inEditor(meshObject(oneVertex() + tdsChunk(0x4120, u16s({1, 0, 0, 0, 0})) +
                             tdsChunk(0x4130, name("m") + u16s({1, 1})))),
         "material group \"m\" lists face 1, the mesh has 1 faces"},
        {"group before any face list", inEditor(meshObject(tdsChunk(0x4130, name("m") + u16s({1, 0})))),
         "lists face 0, the mesh has 0 faces"},
        {"camera chunk shorter than its data", inEditor(tdsChunk(0x4000, name("c") + tdsChunk(0x4700, f32s({1, 2, 3})))),
         "chunk 0x4700 at offset 20: its data runs past the end of the chunk"},
        {"child overrunning its parent by more than its slack", inEditor(shortObject()),
         "chunk 0x4700 at offset 20: its data runs past the end of the chunk that holds it"},
        {"name without terminator", inEditor(tdsChunk(0x4000, Bytes{'a', 'b', 'c'})),
         "chunk 0x4000 at offset 12: its data runs past the end of the chunk"},
        {"material property before the material's name",
         inEditor(tdsChunk(0xAFFF, tdsChunk(0xA081, {}) + tdsChunk(0xA000, name("m")))),
         "chunk 0xA081 at offset 18: a material property comes before the material's name"},
        {"key count beyond its chunk", keyframes(track(2, oneKey)), "chunk 0xB020 at offset 88: 2 keys need at least 36 bytes"},
        {"spline values beyond the end of the track", keyframes(track(1, splineKey + Bytes(4, 0))),
         "chunk 0xB020 at offset 88: its data runs past the end of the chunk"},
    };
    // Each case gets a new scene, so nothing left by an interrupted load reaches the next one. The
    // trace names the case in a failure, because all of them share the same assertions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        FatalExit report = expectFatal([&] { loadSceneBytes(scene, c.bytes); });
        expectLoadError(report, c.message);
    }
}

TEST(SceneErrors, AnEntryCutShortEndsInsideTheChunkItCuts) {
    Bytes whole = writeTds(minimalScene());
    // The cuts drop the last byte, drop the last 20, and keep just the first 45. The chunk lengths
    // still describe the whole scene, so they promise more than the entry holds. The cast gives
    // the list a single element type.
    for (size_t cut : {whole.size() - 1, whole.size() - 20, size_t(45)}) {
        SCOPED_TRACE(cut);
        Scene scene;
        FatalExit report = expectFatal([&] { loadSceneBytes(scene, Bytes(whole.begin(), whole.begin() + long(cut))); });
        EXPECT_EQ(report.caption, "kestra openGL engine");
        EXPECT_EQ(report.code, 1);
        // Which chunk is cut depends on the scene's layout, so just the wording common to the
        // three cuts is checked.
        EXPECT_NE(report.text.find(": the entry ends inside"), std::string::npos) << report.text;
    }
}

// A library whose last entry claims more data than the file holds: the stream itself ends.
TEST(SceneErrors, ALibraryFileCutShortCannotBeReadFrom) {
    Bytes data = writeTds(minimalScene());
    Bytes library = libraryBytes({{"t.3ds", data}});
    // The bytes are removed after the library is built, so the size recorded for the entry stays
    // at its full value.
    library.resize(library.size() - 10);
    ScratchDir folder;
    folder.write("3d", library);
    // The library is opened by the bare name "3d", so the scratch folder has to be current before
    // openLibrary runs.
    EnterDir enter(folder.path);
    LibraryFile file{};
    openLibrary(file, "3d");
    Scene scene;
    FatalExit report = expectFatal([&] { loadScene(scene, "t.3ds", file); });
    // The load ends in the fatal report, so the test closes the library itself, once expectFatal
    // has returned.
    closeLibrary(file);
    // This is the plain text of code 0x102, compared whole, unlike the chunk messages that carry
    // an offset.
    EXPECT_EQ(report.text, "Could not read from file.\n");
    EXPECT_EQ(report.code, 1);
}

TEST(SceneErrors, EveryCodeHasItsMessage) {
    // The texts are compared in full, so their exact spelling and the final newline count. The
    // last two rows show that an unlisted code and zero share one fallback text.
    const std::pair<int, const char*> table[] = {
        {0x101, "Could not open file.\n"},
        {0x102, "Could not read from file.\n"},
        {0x103, "Could not write to file.\n"},
        {0x104, "Could not seek in file.\n"},
        {0x201, "This doesn't seems to be a .3ds file.\n"},
        {0x502, "A 3d object doesn't seem to have a material.\n"},
        {0x602, "This is not a pcx file.\n"},
        {0x603, "Error amount of bitplanes.\n"},
        {0x999, "Unkown error type.\n"},
        {0, "Unkown error type.\n"},
    };
    for (const auto& [code, text] : table) {
        // A lambda cannot portably capture a structured binding in C++17, so the code is copied
        // through an init capture.
        FatalExit report = expectFatal([code = code] { showLoadError(code); });
        EXPECT_EQ(report.caption, "kestra openGL engine");
        EXPECT_EQ(report.code, 1);
        EXPECT_EQ(report.text, text);
    }
}
