/*
 * Draws overlays on a cleared frame and reads the pixels back, to pin down how a picture is added
 * or subtracted, tinted, placed and mirrored, and which GL state a call leaves. The fixture first
 * draws a scene that holds just a camera, and the overlays are then projected with the perspective
 * this leaves. Expected colours are written as red, green, blue, alpha from the highest byte down,
 * and most are compared with a small tolerance for rounding.
 */
#include "render/overlay.h"

#include <GL/gl.h>

#include <vector>

#include "render/render.h"
#include "tests/render/scene_fixture.h"

namespace {

// The perspective of a scene's camera (field of view 110, aspect 1) and an identity model-view, as a
// draw step has them when it lays its overlays over the frame.
class Overlay : public SceneTest {
protected:
    void SetUp() override {
        // The base class goes first, since the drawing below needs a current GL context.
        SceneTest::SetUp();
        Scene scene;
        addTestCamera(scene, Vector{0, 0, 100, 0}, Vector{0, 0, 0, 0});
        // The scene is drawn only for the projection it leaves in GL, so it may go out of scope
        // afterwards.
        drawScene(scene);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // Depth is cleared along with colour, so that what an earlier overlay left there has no say in
    // what the next one shows.
    void clearTo(float r, float g, float b) {
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

// (220, 190)-(420, 290) at depth 100 covers x 96 to 544 and y 156 to 324 of the window; these are
// the centres of its quarters, where a 2 x 2 picture shows its texels unblended.
constexpr WindowPoint topLeft{208, 282}, topRight{432, 282}, bottomLeft{208, 198}, bottomRight{432, 198};

TEST_F(Overlay, AddsOrTakesAwayThePictureTintedByTheCurrentColour) {
    Texture black = makeTexture(1, 1, {0x000000FF});
    Texture grey = makeTexture(1, 1, {0x808080FF});
    Texture white = makeTexture(1, 1, {0xFFFFFFFF});
    clearTo(0.2f, 0.4f, 0.6f);  // 51, 102, 153

    glColor4f(1, 1, 1, 1);
    // Adding black must leave no trace: a picture drawn opaquely would darken the left half and
    // fail the sums below.
    drawOverlayAdditive(&black, 220, 190, 420, 290, -100);
    glColor4f(1, 0, 0, 0.5f);
    drawOverlayAdditive(&grey, 220, 190, 320, 290, -100);  // left half: red only
    glColor4f(1, 1, 1, 1);
    // White takes 255 from each channel, more than the 51, 102 and 153 there, so all of them stop
    // at 0.
    drawOverlaySubtractive(&white, 320, 190, 420, 290, -100);  // right half: black
    saveFrame("overlays");
    std::vector<uint8_t> frame = readPixels();

    // Red is 51 + 128 = 179, or B3; the tint takes green and blue out of the grey, so 102 and 153
    // stay as 66 and 99. The alpha of 0.5 must not count: it would add only 64 to the red.
    EXPECT_LE(colourDistance(pixelOf(frame, topLeft), 0xB36699FF), 1);
    EXPECT_LE(colourDistance(pixelOf(frame, bottomLeft), 0xB36699FF), 1);
    EXPECT_EQ(pixelOf(frame, topRight) & 0xFFFFFF00u, 0u);
    EXPECT_EQ(pixelOf(frame, bottomRight) & 0xFFFFFF00u, 0u);
    // One point on each side of the covered area, where the cleared colour 51, 102, 153 (336699)
    // must remain.
    for (WindowPoint outside : {WindowPoint{50, 240}, WindowPoint{590, 240}, WindowPoint{320, 100}, WindowPoint{320, 380}})
        EXPECT_LE(colourDistance(pixelOf(frame, outside), 0x336699FF), 1) << outside.x << ", " << outside.y;
}

TEST_F(Overlay, CornersGivenInReverseOrderMirrorThePicture) {
    // The first row of a picture is its top: red, green over blue, white.
    Texture picture = makeTexture(2, 2, {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF});
    // The colour members share their names with the window points above: c.topLeft is the colour
    // expected at topLeft.
    struct Case {
        int32_t x1, y1, x2, y2;
        uint32_t topLeft, topRight, bottomLeft;
    };
    // The picture's own top left goes to x1, y1. In the second case x1 = 420 puts the red corner
    // on the right, so green shows at the top left. Reversing one axis also reverses the winding,
    // so the second and third quads would vanish if back faces were culled.
    const Case cases[] = {
        {220, 190, 420, 290, 0xFF0000FF, 0x00FF00FF, 0x0000FFFF},
        {420, 190, 220, 290, 0x00FF00FF, 0xFF0000FF, 0xFFFFFFFF},
        {220, 290, 420, 190, 0x0000FFFF, 0xFFFFFFFF, 0xFF0000FF},
        {420, 290, 220, 190, 0xFFFFFFFF, 0x0000FFFF, 0x00FF00FF},
    };
    glColor4f(1, 1, 1, 1);
    for (const Case& c : cases) {
        clearTo(0, 0, 0);
        drawOverlayAdditive(&picture, c.x1, c.y1, c.x2, c.y2, -100);
        std::vector<uint8_t> frame = readPixels();
        SCOPED_TRACE(::testing::Message() << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2);
        EXPECT_LE(colourDistance(pixelOf(frame, topLeft), c.topLeft), 3);
        EXPECT_LE(colourDistance(pixelOf(frame, topRight), c.topRight), 3);
        EXPECT_LE(colourDistance(pixelOf(frame, bottomLeft), c.bottomLeft), 3);
    }

    // Zero width, then zero height: neither quad has an area, so nothing may light up around the
    // centre, where both would lie.
    clearTo(0, 0, 0);
    drawOverlayAdditive(&picture, 320, 190, 320, 290, -100);
    drawOverlayAdditive(&picture, 220, 240, 420, 240, -100);
    std::vector<uint8_t> frame = readPixels();
    EXPECT_FALSE(litNear(frame, {320, 240}, 60));
}

// Whatever the scene left, an overlay leaves texturing on with its picture bound and linear,
// blending, fog and alpha test off, and depth test, lighting, culling and colour material on. The
// current colour and the matrices stay as they were, even when the quad is clipped away (z = 0).
TEST_F(Overlay, LeavesTheSceneStateItsCallersRelyOn) {
    Texture picture = makeTexture(1, 1, {0xFFFFFFFF});
    // Bound just before each draw, so the binding check can tell that the overlay bound its own
    // picture.
    Texture other = makeTexture(1, 1, {0xFFFFFFFF});
    using Draw = void (*)(Texture*, int32_t, int32_t, int32_t, int32_t, int32_t);
    // The casts bring both functions to one pointer type, so that a single loop can run and
    // compare them.
    for (Draw draw : {Draw(drawOverlayAdditive), Draw(drawOverlaySubtractive)}) {
        for (int32_t z : {-100, 0}) {
            // Each state that the overlay must set starts out as the opposite of what is expected
            // afterwards, so a call that leaves one untouched fails.
            glEnable(GL_FOG);
            glEnable(GL_ALPHA_TEST);
            glEnable(GL_BLEND);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_LIGHTING);
            glDisable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            glFrontFace(GL_CCW);
            glDisable(GL_COLOR_MATERIAL);
            glDisable(GL_TEXTURE_2D);
            // Filters belong to the texture object, so picture has to be bound while its own are
            // set to nearest.
            glBindTexture(GL_TEXTURE_2D, picture.glName);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glBindTexture(GL_TEXTURE_2D, other.glName);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
            glColor4f(0.2f, 0.4f, 0.6f, 0.8f);
            // The projection is made the current matrix mode, so an overlay that switches to the
            // model-view and does not switch back is noticed.
            glMatrixMode(GL_PROJECTION);
            float projectionBefore[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);

            draw(&picture, 220, 190, 420, 290, z);

            SCOPED_TRACE(::testing::Message() << (draw == Draw(drawOverlayAdditive) ? "additive" : "subtractive")
                                              << " at z " << z);
            EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
            GLint value = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
            EXPECT_EQ(value, GLint(picture.glName));
            // The filter queries answer for the bound texture, which the check above has shown to
            // be picture.
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
            EXPECT_EQ(value, GL_LINEAR);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
            EXPECT_EQ(value, GL_LINEAR);
            glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
            EXPECT_EQ(value, GL_MODULATE);
            EXPECT_FALSE(glIsEnabled(GL_FOG));
            EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
            EXPECT_FALSE(glIsEnabled(GL_BLEND));
            EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
            EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
            EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
            EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
            glGetIntegerv(GL_CULL_FACE_MODE, &value);
            EXPECT_EQ(value, GL_BACK);
            glGetIntegerv(GL_FRONT_FACE, &value);
            EXPECT_EQ(value, GL_CW);
            glGetIntegerv(GL_MATRIX_MODE, &value);
            EXPECT_EQ(value, GL_PROJECTION);
            float projectionAfter[16];
            glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
            // Compared exactly, not within a tolerance: the matrix has to be the same one, not a
            // close recomputation.
            EXPECT_EQ(std::vector<float>(projectionAfter, projectionAfter + 16),
                      std::vector<float>(projectionBefore, projectionBefore + 16));
            float colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.2f, 0.4f, 0.6f, 0.8f}));
            // GL keeps an error until it is asked for, so this covers the setup, the draw and the
            // queries alike.
            EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        }
    }
}

}  // namespace
