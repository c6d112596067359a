// Demo parts under test: an EGL context with the demo's standing GL state, a data library "3d" of
// small scenes and plain pictures in a folder of its own (the load steps open "3d" in the current
// folder), and a clock and output levels that the test sets frame by frame.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "tests/support/gl.h"
#include "tests/support/scratch.h"
#include "tools/tds/tds_writer.h"

// A scene every part can play: `meshCount` quads side by side in the z = 0 plane (scene axes),
// each with mapping coordinates and one of the materials the parts restyle by name, `lightCount`
// point lights, a camera at (0, 0, 200) looking at the origin, and a key-framed flight for it over
// frames 0 to 100 (keys at 0, 50 and 100).
TdsScene playableScene(int meshCount, int lightCount);

// The entry names of the thirteen parts' scenes, in timeline order ("test.3ds" ... "9d.3ds").
extern const char* const partSceneEntries[12];

class PartTest : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the library "3d" into the test's folder: every picture the parts load (plain white),
    // each scene entry of partSceneEntries from `scenes` or else `fallback`.
    void writeLibrary(const std::map<std::string, TdsScene>& scenes, const TdsScene& fallback);
    void writeLibrary(const TdsScene& everyScene) { writeLibrary({}, everyScene); }

    // The music clock, in demoTime units (tenths of a second), for the next sampleSync.
    static void setDemoTime(double tenths);
    // Output levels of the next sampleSync; the sum is what the beat and the level meter react to,
    // split over both channels.
    static void setLevelSum(int sum);
    static int framesPresented();

    std::unique_ptr<ScratchDir> folder;
    std::unique_ptr<EnterDir> inFolder;
};
