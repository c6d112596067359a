// The scene inspector, run as the program its users run.
#include <gtest/gtest.h>

#include <sstream>

#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tools/library_writer/library_writer.h"
#include "tools/tds/tds_writer.h"

namespace {

// qscene with the scratch folder as its working directory; arguments split at spaces.
ProgramResult qscene(const ScratchDir& folder, const std::string& arguments) {
    std::vector<std::string> argv = {builtProgram("qscene")};
    std::stringstream words(arguments);
    std::string word;
    while (words >> word) argv.push_back(word);
    // The EnterDir has a name, so it lasts until the return and runProgram runs inside the folder;
    // an unnamed temporary would be gone before the program started.
    EnterDir enter(folder.path);
    return runProgram(argv);
}

// Builds the scene whose report the tests below spell out in full. Its values are picked so that
// rounding, defaults and absent parts show up in the output, so a change here must be matched in
// both the JSON and the text expectations.
TdsScene sampleScene() {
    TdsScene scene;
    TdsMaterial& red = scene.materials.emplace_back();
    red.name = "red";
    red.diffuse = {tdsByteColour(255, 0, 0)};
    // A float colour is reported as bytes with the fraction dropped: 0.5 * 255 = 127.5 is expected
    // as 127.
    red.ambient = {tdsFloatColour(0.5f, 0.5f, 0.5f)};
    red.specular = {tdsByteColour(1, 2, 3)};
    red.shading = 3;
    red.twoSided = true;
    TdsMaterial& wire = scene.materials.emplace_back();
    wire.name = "wire";
    // No colours are set here, and the report is expected to show all three as 0, 0, 0, with
    // shading 8.
    wire.wireFrame = true;

    TdsMesh& box = scene.meshes.emplace_back();
    box.name = "tri";
    // The expected centre is the mean of the vertices, not the middle of the bounding box: x is (0
    // + 3 + 0) / 3 = 1 and z is -1.5 / 3 = -0.5, where the box would give 1.5 and -0.75.
    box.vertices = {tdsFromSceneAxes(0, 0, 0), tdsFromSceneAxes(3, 0, 0), tdsFromSceneAxes(0, 3, -1.5f)};
    box.faces = {{0, 1, 2}};
    box.groups = {{"red", {0}}};
    box.mapping = {{0, 0}, {1, 0}, {0, 1}};
    // A mesh without vertices has no bounds, so min and max are expected as null in JSON and
    // "none" in text, while the centre falls back to 0, 0, 0.
    TdsMesh& empty = scene.meshes.emplace_back();
    empty.name = "empty";

    scene.lights.push_back(TdsLight{"lamp", tdsFromSceneAxes(10, 20, -30), {tdsByteColour(9, 8, 7)}, {}, {}});
    TdsSpotlight& spot = scene.spotlights.emplace_back();
    spot.name = "spot";
    // Fractions show that light positions are cut toward zero: 1.9 becomes 1 and -2.5 becomes -2,
    // where rounding down would give -3. The colour is left unset and is expected as full white.
    spot.position = tdsFromSceneAxes(1.9f, -2.5f, 3);
    TdsCamera& cam = scene.cameras.emplace_back();
    cam.name = "cam";
    cam.position = tdsFromSceneAxes(0, 5, 100);
    cam.target = tdsFromSceneAxes(1, 2, 3);

    scene.keyframes.present = true;
    scene.keyframes.start = 10;
    scene.keyframes.end = 300;
    TdsNode& eye = scene.keyframes.nodes.emplace_back();
    eye.kind = TdsNodeKind::camera;
    eye.name = "cam";
    // Only the number of keys reaches the report, as eyeKeys 3. The reported eye stays the
    // camera's own position (0, 5, 100), not the first key's. Both nodes are tied to the camera by
    // the name "cam".
    eye.position.keys = {{0, tdsFromSceneAxes(0, 0, 0)}, {100, tdsFromSceneAxes(1, 0, 0)}, {300, tdsFromSceneAxes(2, 0, 0)}};
    TdsNode& target = scene.keyframes.nodes.emplace_back();
    target.kind = TdsNodeKind::cameraTarget;
    target.name = "cam";
    target.position.keys = {{0, tdsFromSceneAxes(0, 0, 0)}};
    return scene;
}

}  // namespace

TEST(Qscene, JsonDescribesAWrittenSceneExactly) {
    ScratchDir folder;
    folder.write("s.3ds", writeTds(sampleScene()));
    ProgramResult run = qscene(folder, "info --json s.3ds");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // With --json, findings go to standard error, so an empty one also proves that the sample
    // raises none, not even for its mesh without faces or material.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "{\"meshes\":["
              "{\"name\":\"tri\",\"vertices\":3,\"faces\":1,\"centre\":[1,1,-0.5],\"min\":[0,0,-1.5],\"max\":[3,3,0],"
              "\"material\":\"red\",\"mapped\":true},"
              "{\"name\":\"empty\",\"vertices\":0,\"faces\":0,\"centre\":[0,0,0],\"min\":null,\"max\":null,"
              "\"material\":null,\"mapped\":false}],"
              "\"materials\":["
              "{\"name\":\"red\",\"shading\":4,\"diffuse\":[255,0,0],\"ambient\":[127,127,127],\"specular\":[1,2,3],"
              "\"twoSided\":true},"
              "{\"name\":\"wire\",\"shading\":8,\"diffuse\":[0,0,0],\"ambient\":[0,0,0],\"specular\":[0,0,0],"
              "\"twoSided\":false}],"
              "\"lights\":[{\"name\":\"lamp\",\"position\":[10,20,-30],\"colour\":[9,8,7]}],"
              "\"spotlights\":[{\"name\":\"spot\",\"position\":[1,-2,3],\"colour\":[255,255,255]}],"
              "\"cameras\":[{\"name\":\"cam\",\"eye\":[0,5,100],\"target\":[1,2,3],\"eyeKeys\":3,\"targetKeys\":1}],"
              "\"frameRange\":{\"start\":10,\"end\":300}}\n");
}

TEST(Qscene, TextNamesTheSameThingsAndReadsLibraryEntries) {
    ScratchDir folder;
    // The library lies in a folder whose path is longer than the reader's 19-character file name.
    folder.write("3d", libraryBytes({{"other", {1, 2, 3}}, {"s.3ds", writeTds(sampleScene())}}));
    ProgramResult run = qscene(folder, folder.path + "/3d:s.3ds");
    EXPECT_EQ(run.exitCode, 1);  // no "info"
    // The arguments are split at spaces, so this holds only while the scratch path contains none.
    run = qscene(folder, "info " + folder.path + "/3d:s.3ds");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, folder.path + "/3d:s.3ds\n"
              "meshes: 2\n"
              "  tri: 3 vertices, 1 faces, centre (1, 1, -0.5), min (0, 0, -1.5), max (3, 3, 0), material red, mapped\n"
              "  empty: 0 vertices, 0 faces, centre (0, 0, 0), min none, max none, material (none), not mapped\n"
              "materials: 2\n"
              "  red: shading 4, diffuse (255, 0, 0), ambient (127, 127, 127), specular (1, 2, 3), two-sided\n"
              "  wire: shading 8, diffuse (0, 0, 0), ambient (0, 0, 0), specular (0, 0, 0), one-sided\n"
              "lights: 1\n"
              "  lamp: position (10, 20, -30), colour (9, 8, 7)\n"
              "spotlights: 1\n"
              "  spot: position (1, -2, 3), colour (255, 255, 255)\n"
              "cameras: 1\n"
              "  cam: eye (0, 5, 100), target (1, 2, 3), eye keys 3, target keys 1\n"
              "frame range: 10 to 300\n");
}

TEST(Qscene, ReportsWhatTheDemoWouldRefuseAsFindings) {
    TdsScene scene = sampleScene();
    scene.cameras.clear();
    // These nodes refer to the camera by name, so they go together with it.
    scene.keyframes.nodes.clear();
    // No material is called "nothing", so the mesh's first face resolves to none: a finding in the
    // text and a null material in the JSON.
    scene.meshes[0].groups = {{"nothing", {0}}};
    ScratchDir folder;
    folder.write("s.3ds", writeTds(scene));
    ProgramResult text = qscene(folder, "info s.3ds");
    // Findings are part of a successful report and leave the exit code at 0; only input that
    // cannot be read, or bad arguments, give 1.
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("findings:\n  mesh \"tri\": its first face has no material"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("  the scene has no camera"), std::string::npos) << text.out;
    ProgramResult json = qscene(folder, "info --json s.3ds");
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_NE(json.out.find("\"material\":null"), std::string::npos);
    EXPECT_NE(json.out.find("\"cameras\":[]"), std::string::npos);
    // In JSON mode the finding moves to standard error with its own prefix, which keeps standard
    // output parseable.
    EXPECT_NE(json.err.find("finding: the scene has no camera"), std::string::npos) << json.err;
}

TEST(Qscene, MalformedInputAndBadArgumentsExitWithOne) {
    ScratchDir folder;
    std::vector<uint8_t> bytes = writeTds(sampleScene());
    // The first 60 bytes keep the main chunk's header, whose length still counts the whole scene,
    // so the data ends inside a chunk.
    bytes.resize(60);
    folder.write("cut.3ds", bytes);
    folder.write("3d", libraryBytes({{"a", {}}, {"claim.3ds", {0x4D, 0x4D, 0xFF, 0xFF, 0xFF, 0xFF}}}));
    // A main chunk that claims 4 GB in 6 bytes: the reader reads it as empty, qlib check refuses it.
    folder.write("claim.3ds", {0x4D, 0x4D, 0xFF, 0xFF, 0xFF, 0xFF});
    struct Case {
        std::string arguments;
        // Looked for anywhere in standard error, so a case may give only the telling part.
        std::string message;
    };
    const Case cases[] = {
        {"info cut.3ds", "kestra openGL engine: cut.3ds: chunk 0x"},
        {"info --json cut.3ds", "the entry ends inside"},
        {"info 3d:missing.3ds", "TORVEL LIBRARY ERROR: File not found : missing.3ds"},
        {"info 3d:a", "the entry of 0 bytes is too short"},
        {"info claim.3ds", "qscene: claim.3ds: its main chunk claims 4294967295 bytes in an entry of 6"},
        {"info 3d:claim.3ds", "qscene: 3d:claim.3ds: its main chunk claims 4294967295 bytes in an entry of 6"},
        {"info nothing.3ds", "qscene: nothing.3ds: no such file"},
        {"info --frobnicate cut.3ds", "unknown option --frobnicate"},
        {"info", "usage: qscene info"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ProgramResult run = qscene(folder, c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        // A refused run prints no partial report, with --json or without.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    // Help that was asked for goes to standard output with exit code 0, while the usage shown for
    // a bare "info" goes to standard error with 1.
    ProgramResult help = qscene(folder, "--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: qscene info [--json] FILE.3ds"), std::string::npos);
}

// A folder or a device is named for what it is, not as a file that is missing; a FIFO is never
// opened for a read that would wait for ever; a lost standard output is an error.
TEST(Qscene, NamesWhatItCannotReadAndChecksItsOutput) {
    ScratchDir folder;
    for (const SpecialKind& special : makeableSpecialKinds()) {
        std::string name = std::string("node-") + special.kind;
        ASSERT_TRUE(makeSpecialFile(folder.file(name), special.kind));
        // Opening a FIFO that has no writer blocks, so the limit of 10 seconds turns a hang into a
        // failure through timedOut.
        ProcessResult run = runProcess({builtProgram("qscene"), "info", name}, folder.path, {}, 10.0);
        EXPECT_FALSE(run.timedOut) << name;
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_EQ(run.err, "qscene: " + name + ": is " + special.phrase + ", not a .3ds file or a library\n");
    }
    folder.write("scene.3ds", writeTds(sampleScene()));
    for (const char* arguments : {"info scene.3ds", "info --json scene.3ds", "--help"}) {
        // The argument after the script becomes $0, so the program's path needs no quoting inside
        // it, and exec makes the exit code qscene's own. Every write to /dev/full fails for lack
        // of space.
        ProcessResult full = runProcess(
            {"sh", "-c", std::string("exec \"$0\" ") + arguments + " >/dev/full", builtProgram("qscene")}, folder.path);
        // A short report can sit in the output buffer until the last flush, so an error there has
        // to reach the exit code too.
        EXPECT_EQ(full.exitCode, 1) << arguments;
        EXPECT_NE(full.err.find("qscene: cannot write standard output"), std::string::npos) << full.err;
    }
}
