// The demo parts' own behaviour: beat reveal and latches of part 1, the plasma fields of parts 2 and
// 9, part 4's camera cuts and part 12 carrying on from them, part 6's particle stream, part 7's
// level meter, the key-framed flights of parts 8 and 11, and scenes smaller than a part expects.
#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "music/music.h"
#include "parts/common.h"
#include "parts/parts.h"
#include "runtime/runtime.h"
#include "tests/parts/part_fixture.h"

namespace {

using Parts = PartTest;

bool visible(const Scene& scene, int mesh) { return scene.meshes[mesh]->flags & meshVisible; }

void expectVector(const Vector& actual, float x, float y, float z, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// ---- Part 1 --------------------------------------------------------------------------------------

TEST_F(Parts, Part1RevealsOneMeshPerBeatStartingWithMesh4) {
    struct Case {
        std::vector<int> sums;
        std::vector<bool> shown;  // meshes 3 to 6 after the frames
    };
    const Case cases[] = {
        {{35, 35, 20, 35}, {false, true, true, false}},  // falls below 30 in between: two beats
        {{35, 30, 35}, {false, true, false, false}},     // exactly 30 neither arms nor beats
        {{20, 31, 29, 31, 29, 31, 29, 31}, {false, true, true, true}},  // four beats, only 4 to 6 exist
        {{30, 30}, {false, false, false, false}},
    };
    writeLibrary(playableScene(7, 2));
    for (const Case& c : cases) {
        revealIndex = 3;
        beatArmed = 1;
        stepIndex = 0;
        double time = 10.0;
        for (int sum : c.sums) {
            setDemoTime(time += 0.5);
            setLevelSum(sum);
            drawPart1();
        }
        const Scene& scene = *part1Scene;
        for (int mesh = 0; mesh < 3; ++mesh) EXPECT_TRUE(visible(scene, mesh));
        for (int mesh = 3; mesh < 7; ++mesh) EXPECT_EQ(visible(scene, mesh), c.shown[mesh - 3]) << mesh;
        EXPECT_EQ(stepIndex, 1);
    }
}

TEST_F(Parts, Part1SlidesTheTitleFrom145AndLiftsTheMeshesFrom190) {
    writeLibrary(playableScene(3, 1));
    struct Frame {
        double time;
        float slideStart, flyStart;
        float height;  // translation y of meshes 0 to 2 after the frame
    };
    const Frame frames[] = {
        {145.0, 0.0f, 0.0f, 0.0f},      // not past 145 yet
        {145.5, 145.5f, 0.0f, 0.0f},    // latches; the title still at x1 = 170
        {155.5, 145.5f, 0.0f, 0.0f},    // one second later x1 = 210
        {190.0, 145.5f, 0.0f, 0.0f},
        {190.5, 145.5f, 190.5f, 0.0f},   // the latching frame sets height 0
        {191.5, 145.5f, 190.5f, 50.0f},  // 500 units a second
    };
    for (const Frame& f : frames) {
        setDemoTime(f.time);
        drawPart1();
        EXPECT_FLOAT_EQ(eventStart1, f.slideStart) << f.time;
        EXPECT_FLOAT_EQ(eventStart2, f.flyStart) << f.time;
        for (int mesh = 0; mesh < 3; ++mesh) expectVector(part1Scene->meshes[mesh]->translation, 0, f.height, 0);
        EXPECT_FLOAT_EQ(part1Scene->meshes[0]->rotation.y, float(f.time));  // part time is demo time
    }
    EXPECT_EQ(stepIndex, 1);
}

// Where the title's left edge lands: x1 - 320 at depth 100 through the 110-degree projection of
// aspect 1 across the 640 pixels of the window.
int titleLeftEdge(int x1) {
    double ndc = (x1 - 320) / (100.0 * std::tan(55.0 * M_PI / 180.0));
    return int(std::lround((ndc + 1.0) * 320.0));
}

TEST_F(Parts, Part1TitleStartsToSlideInTheFrameAfter145) {
    writeLibrary(playableScene(3, 1));
    auto red = [this](int x, int y = 240) { return int(pixelRgba(x, y) >> 24); };
    // The white title adds to the red clear colour. Unslid it reaches past the window's left edge;
    // row 100 lies below it.
    setDemoTime(145.5);
    drawPart1();
    EXPECT_EQ(titleLeftEdge(170), -16);
    EXPECT_GT(red(2), red(2, 100) + 60);
    for (double time : {155.5, 165.5}) {
        setDemoTime(time);
        drawPart1();
        int edge = titleLeftEdge(time == 155.5 ? 210 : 250);  // 4 units per tenth of a second
        EXPECT_GT(red(edge + 3), red(edge - 3) + 60) << time;
    }
}

// ---- Parts 2 and 9: the plasma ---------------------------------------------------------------------

struct PlasmaCase {
    const char* entry;
    void (*load)();
    void (*draw)();
    int body, shape;
    double spatial, factor;
};

TEST_F(Parts, PlasmaShapesTheBodyFromItsTemplateByTheFieldUnderEachVertex) {
    TdsScene plasma = playableScene(5, 1);
    // Meshes 0 and 3 carry mapping (0, 0), (0.5, 0.25), one past the field on both axes and one
    // below it; their templates (1 and 4) are the quads as loaded.
    for (int body : {0, 3}) plasma.meshes[body].mapping = {{0, 0}, {0.5f, 0.25f}, {1.5f, 1.0f}, {-0.2f, -3.0f}};
    writeLibrary({{"stil.3ds", plasma}, {"6d.3ds", plasma}}, playableScene(3, 1));
    const PlasmaCase cases[] = {{"stil.3ds", loadPart2, drawPart2, 0, 1, 0.13, 0.015},
                                {"6d.3ds", loadPart9, drawPart9, 3, 4, 0.2, 0.005}};
    // Part 9 needs part 1's texture and part 2's field buffer.
    setDemoTime(0);
    loadPart1();
    for (const PlasmaCase& c : cases) {
        partTime = 0.0f;
        c.load();
        for (int i = 0; i < plasmaGridBytes; ++i) plasmaGrid[i] = 0xA5;
        c.draw();  // part time 0
        // Cell (r, c) = trunc((sin(spatial c) cos(spatial r) + 1) 128); only byte 2 is written.
        for (int r : {0, 10, 63}) {
            for (int col : {0, 20, 63}) {
                const uint8_t* cell = &plasmaGrid[4 * (64 * r + col)];
                int expected = int((std::sin(c.spatial * col) * std::cos(c.spatial * r) + 1.0) * 128.0) & 0xFF;
                EXPECT_EQ(cell[2], expected) << c.entry << " cell " << r << ", " << col;
                EXPECT_EQ(cell[0], 0xA5);
                EXPECT_EQ(cell[1], 0xA5);
                EXPECT_EQ(cell[3], 0xA5);
            }
        }
        Scene& scene = c.draw == drawPart2 ? *part2Scene : *part9Scene;
        const Mesh& body = *scene.meshes[c.body];
        const Mesh& shape = *scene.meshes[c.shape];
        auto cellValue = [](int r, int col) { return plasmaGrid[4 * (64 * r + col) + 2]; };
        const struct {
            int vertex;
            int row, column;
        } reads[] = {{0, 0, 0}, {1, 16, 32}, {2, 63, 63}, {3, 0, 0}};
        for (const auto& read : reads) {
            float f = float(cellValue(read.row, read.column) * c.factor);
            const Vector& from = shape.vertices[read.vertex].position;
            expectVector(body.vertices[read.vertex].position, f * from.x, f * from.y, f * from.z);
        }
        // Mapping (0, 0) reads 128: 1.92 times the template in part 2, 0.64 in part 9.
        EXPECT_NEAR(body.vertices[0].position.x / shape.vertices[0].position.x, 128 * c.factor, 1e-5) << c.entry;
        EXPECT_FALSE(visible(scene, c.shape));
    }
    // Part 9's mesh 0 is drawn in the filled pass only and ends every frame hidden.
    EXPECT_FALSE(visible(*part9Scene, 0));
}

// ---- Parts 4 and 12 ---------------------------------------------------------------------------------

TEST_F(Parts, Part4CutsTheCameraAndPart12CarriesOnFromWherePart4Left) {
    writeLibrary(playableScene(8, 2));
    setDemoTime(0);
    loadPart1();
    loadPart3();  // the strips' picture
    loadPart4();
    stepIndex = 7;
    Camera& camera = *part4Scene->camera;
    const Vector fileTarget = camera.target;
    const float fileEyeY = camera.eye.y;

    drawPart4();  // part time 0: mesh 6 at (500 sin 6, 400 cos 6, 700 sin 6)
    expectVector(part4Scene->meshes[6]->translation, -139.708f, 384.068f, -195.591f);
    expectVector(part4Scene->meshes[5]->translation, 0, 0, 0);

    struct Stage {
        double time;
        float targetX, targetY, targetZ, eyeY;
    };
    const Stage stages[] = {
        {460.0, fileTarget.x, fileTarget.y, fileTarget.z, fileEyeY},  // exactly 460 does not cut
        {460.1, 50, fileTarget.y, fileTarget.z, 20},
        {520.0, 50, fileTarget.y, fileTarget.z, 20},
        {520.1, 40, 40, -10, 120},
    };
    for (const Stage& s : stages) {
        setDemoTime(s.time);
        drawPart4();
        expectVector(camera.target, s.targetX, s.targetY, s.targetZ);
        EXPECT_FLOAT_EQ(camera.eye.y, s.eyeY) << s.time;
        EXPECT_EQ(stepIndex, 7);
    }
    setDemoTime(534.1);
    drawPart4();
    EXPECT_EQ(stepIndex, 8);
    const Vector lastEye = camera.eye;
    const Vector lastSwarm = part4Scene->meshes[7]->translation;

    partTime = 734.0f;  // the nominal chain: part 12 runs from part time 734
    setDemoTime(1758.1);
    loadPart12();
    EXPECT_NEAR(partStart, 734.0f, 1e-3);
    drawPart12();
    // Its first frame is drawn from part 4's last eye, with light 0 there.
    expectVector(part4Scene->lights[0]->position, lastEye.x, lastEye.y, lastEye.z);
    EXPECT_FLOAT_EQ(lastEye.y, 120.0f);
    EXPECT_FALSE(part4Scene->meshes[7]->translation.x == lastSwarm.x);
    for (double time : {1760.0, 1800.0}) {
        setDemoTime(time);
        drawPart12();
        expectVector(camera.target, 40, 40, -10);
        EXPECT_FLOAT_EQ(camera.eye.y, 150.0f);
        double t = time - 734.0;  // part time
        expectVector(camera.eye, float(70 * std::sin(0.03 * t)), 150, float(135 * std::cos(0.04 * t)), 0.05f);
        expectVector(part4Scene->meshes[6]->translation, float(500 * std::sin(0.01 * t + 6)),
                     float(400 * std::cos(0.03 * t + 6)), float(700 * std::sin(0.02 * t + 6)), 0.5f);
    }
}

// ---- Part 6 ------------------------------------------------------------------------------------------

TEST(Part6, ParticleStreamKeepsItsSpacingAcrossTheWrap) {
    // Part time 300: 15000 + k modulo 5000, minus 2500.
    for (int32_t k = 0; k < 5000; k += 100) EXPECT_EQ(particleDepth(300.0f, k), k - 2500) << k;
    // Half a second later the stream has moved 250; the squares past 2499 have jumped back.
    EXPECT_EQ(particleDepth(305.0f, 0), -2250);
    EXPECT_EQ(particleDepth(305.0f, 4700), 2450);
    EXPECT_EQ(particleDepth(305.0f, 4800), -2450);
    EXPECT_EQ(particleDepth(305.0f, 4900), -2350);
}

// ---- Part 7 ------------------------------------------------------------------------------------------

TEST_F(Parts, Part7PushesOutTheMeshWhoseLevelBandHoldsTheSum) {
    writeLibrary(playableScene(3, 1));
    setDemoTime(0);
    loadPart1();
    loadPart7();
    const struct {
        int sum;
        int pushed;  // -1: none
    } cases[] = {{0, -1}, {35, -1}, {36, 0}, {69, 0}, {70, -1}, {71, 1}, {139, 2}, {140, -1}, {500, -1}};
    for (const auto& c : cases) {
        setLevelSum(c.sum);
        drawPart7();
        for (int mesh = 0; mesh < 3; ++mesh) {
            float push = mesh == c.pushed ? 30.0f : 0.0f;
            expectVector(part7Scene->meshes[mesh]->translation, push, push, push);
        }
    }
    // Each mesh half a degree ahead of the one before it: mesh 2 at (1, 1, 1) at part time 0.
    expectVector(part7Scene->meshes[2]->rotation, 1, 1, 1);
}

// ---- Parts 8 and 11 -----------------------------------------------------------------------------------

TEST_F(Parts, KeyFramedFlightsFollowTheCameraTracksAtTheirRates) {
    writeLibrary(playableScene(3, 1));
    setDemoTime(0);
    loadPart1();
    loadPart8();
    loadPart11();
    // The flight's keys: eye (0, 0, 200) at 0, (50, 20, 180) at 50, (0, 40, 160) at 100; range 0..100.
    const struct {
        void (*draw)();
        Scene* scene;
        double partTime;
        bool atMiddleKey;  // else at the last key
    } cases[] = {
        {drawPart8, part8Scene.get(), 12.5, true},   // 4 per unit: frame 50
        {drawPart8, part8Scene.get(), 12.6, true},   // 50.4 plays whole frame 50
        {drawPart8, part8Scene.get(), 25.0, false},  // 100: the end itself, not wrapped to 0
        {drawPart8, part8Scene.get(), 37.5, true},   // 150 wraps to 50
        {drawPart11, part11Scene.get(), 10.0, true},  // 5 per unit: frame 50
        {drawPart11, part11Scene.get(), 50.0, true},  // 250 wraps to 50
        {drawPart11, part11Scene.get(), 20.0, false},
    };
    for (const auto& c : cases) {
        setDemoTime(c.partTime);  // part start 0
        glEnable(GL_FOG);
        c.draw();
        const Camera& camera = *c.scene->camera;
        if (c.atMiddleKey) {
            expectVector(camera.eye, 50, 20, 180);
            expectVector(camera.target, 10, 0, 0);
        } else {
            expectVector(camera.eye, 0, 40, 160);
            expectVector(camera.target, 0, 10, 0);
        }
        EXPECT_FALSE(glIsEnabled(GL_FOG));
    }
}

// ---- Scenes that lack what a part indexes -------------------------------------------------------------

TEST_F(Parts, EveryPartPlaysAScenePoorerThanItExpects) {
    // One mesh and no light, where the parts index up to mesh 6 and light 1.
    writeLibrary(playableScene(1, 0));
    void (*const steps[][2])() = {
        {loadPart2, drawPart2},   {loadPart3, drawPart3},   {loadPart4, drawPart4},   {loadPart5, drawPart5},
        {loadPart6, drawPart6},   {loadPart7, drawPart7},   {loadPart8, drawPart8},   {loadPart9, drawPart9},
        {loadPart10, drawPart10}, {loadPart11, drawPart11}, {loadPart12, drawPart12}, {loadPart13, drawPart13},
    };
    setDemoTime(100);
    setLevelSum(40);
    drawPart1();
    for (auto& step : steps) {
        step[0]();
        step[1]();
    }
    EXPECT_EQ(framesPresented(), 13);
    EXPECT_EQ(frameCount, 13);
}

}  // namespace
