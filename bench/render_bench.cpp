// drawScene against the bare immediate-mode stream it issues: the same glBegin / glNormal3d /
// glVertex3f calls for the same 5 000 faces, at 640 x 480 in the EGL context. The gap between the
// two is what the renderer adds per mesh and per face (state set-up, pointer chasing, mode tests).
// Also 50 small subtractive overlays, as part 6 draws its particle stream, against the same 50
// quads in one stream with the state set once: each overlay ends with glFlush, and on llvmpipe a
// flush with something drawn hands the frame so far to every rasteriser thread and waits for them
// (LP_NUM_THREADS sets how many; 0 rasterises in the calling thread).
// llvmpipe's timings wander with the machine's load; compare interleaved runs:
//     render_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=20
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "library/texture.h"
#include "platform/platform.h"
#include "render/overlay.h"
#include "render/render.h"
#include "runtime/runtime.h"
#include "scene/scene.h"

namespace {

constexpr int meshCount = 10;
constexpr int facesPerMesh = 500;

template <typename Record>
void append(Record**& list, int32_t& count, Record* record) {
    Record** grown = new Record*[count + 1];
    for (int32_t i = 0; i < count; ++i) grown[i] = list[i];
    grown[count] = record;
    delete[] list;
    list = grown;
    ++count;
}

// Ten lit meshes of 500 small triangles each, spread over the view like a busy demo scene.
Scene* buildScene() {
    auto* scene = new Scene;
    auto* camera = new Camera;
    camera->fieldOfView = 110.0f;
    camera->eye = Vector{0, 0, 100, 0};
    append(scene->cameras, scene->cameraCount, camera);
    scene->camera = camera;
    auto* light = new Light;
    light->position = Vector{0, 0, 1000, 0};
    append(scene->lights, scene->lightCount, light);
    auto* material = new Material;
    material->diffuse = colourFromArgb(0xFFC86432);
    material->shading = drawSmooth;
    append(scene->materials, scene->materialCount, material);

    for (int m = 0; m < meshCount; ++m) {
        auto* mesh = new Mesh;
        mesh->vertexCount = 3 * facesPerMesh;
        mesh->faceCount = facesPerMesh;
        mesh->vertices = new Vertex[mesh->vertexCount];
        mesh->faces = new Face[mesh->faceCount];
        for (int f = 0; f < facesPerMesh; ++f) {
            float x = -130.0f + 26.0f * float(m) + 5.0f * float(f % 5);
            float y = -100.0f + 2.0f * float(f / 5);
            Vertex* v = &mesh->vertices[3 * f];
            float n = 1.0f / std::sqrt(1.0f + 0.01f * float(f % 7));
            v[0] = Vertex{{x, y, 0, 0}, {0.1f * n, 0, n, 0}, 0, 0};
            v[1] = Vertex{{x, y + 2.0f, 0, 0}, {0, 0.1f * n, n, 0}, 0, 1};
            v[2] = Vertex{{x + 5.0f, y + 2.0f, 0, 0}, {0, 0, 1, 0}, 1, 1};
            Face& face = mesh->faces[f];
            face = Face{};
            face.vertexA = &v[0];
            face.vertexB = &v[1];
            face.vertexC = &v[2];
            face.material = material;
            face.flags = faceEdgeAB | faceEdgeBC | faceEdgeCA;
        }
        append(scene->meshes, scene->meshCount, mesh);
    }
    return scene;
}

Scene* scene = nullptr;

void drawSceneBench(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(*scene);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * meshCount * facesPerMesh);
}

// The same stream with nothing around it, under the state and matrices drawScene leaves.
void bareStreamBench(benchmark::State& state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(*scene);
    glFinish();
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int m = 0; m < scene->meshCount; ++m) {
            const Mesh& mesh = *scene->meshes[m];
            for (int f = 0; f < mesh.faceCount; ++f) {
                const Face& face = mesh.faces[f];
                glBegin(GL_POLYGON);
                    glNormal3d(face.vertexA->normal.x, face.vertexA->normal.y, face.vertexA->normal.z);
                    glVertex3f(face.vertexA->position.x, face.vertexA->position.y, face.vertexA->position.z);
                    glNormal3d(face.vertexB->normal.x, face.vertexB->normal.y, face.vertexB->normal.z);
                    glVertex3f(face.vertexB->position.x, face.vertexB->position.y, face.vertexB->position.z);
                    glNormal3d(face.vertexC->normal.x, face.vertexC->normal.y, face.vertexC->normal.z);
                    glVertex3f(face.vertexC->position.x, face.vertexC->position.y, face.vertexC->position.z);
                glEnd();
            }
        }
        glFlush();
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * meshCount * facesPerMesh);
}

constexpr int overlayCount = 50;
Texture* particle = nullptr;

// A 256 x 256 grey ramp, like the particle picture.
Texture* makeParticleTexture() {
    auto* texture = new Texture{};
    glGenTextures(1, &texture->glName);
    allocatePixels(*texture, 256, 256);
    for (int i = 0; i < 256 * 256; ++i) {
        uint8_t v = uint8_t((i % 256 + i / 256) / 2);
        texture->pixels[4 * i] = texture->pixels[4 * i + 1] = texture->pixels[4 * i + 2] = v;
        texture->pixels[4 * i + 3] = 255;
    }
    uploadTexture(*texture);
    return texture;
}

// Squares of 20 x 20 eye-space units at z -110, about 30 x 30 pixels, in a row across the frame.
int32_t overlayLeft(int i) { return 60 + 10 * i; }

void overlaysBench(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(*scene);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        for (int i = 0; i < overlayCount; ++i)
            drawOverlaySubtractive(particle, overlayLeft(i), 230, overlayLeft(i) + 20, 250, -110);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * overlayCount);
}

// The same scene and quads, the overlay state set once and no flush between the quads.
void bareQuadsBench(benchmark::State& state) {
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(*scene);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_FOG);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, particle->glName);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        glBegin(GL_QUADS);
        for (int i = 0; i < overlayCount; ++i) {
            int32_t left = overlayLeft(i) - 320, right = left + 20;
            glTexCoord2i(0, 1);
            glVertex3i(left, -10, -110);
            glTexCoord2i(1, 1);
            glVertex3i(right, -10, -110);
            glTexCoord2i(1, 0);
            glVertex3i(right, 10, -110);
            glTexCoord2i(0, 0);
            glVertex3i(left, 10, -110);
        }
        glEnd();
        glEnable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glFinish();
    }
    state.SetItemsProcessed(state.iterations() * overlayCount);
}

BENCHMARK(drawSceneBench)->Name("drawScene/5000 faces")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bareStreamBench)->Name("bare stream/5000 faces")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(overlaysBench)->Name("scene + 50 overlays")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bareQuadsBench)->Name("scene + 50 bare quads")->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!createOffscreenContext(640, 480)) {
        std::fprintf(stderr, "render_bench: no offscreen GL context\n");
        return 1;
    }
    setStandingGlState();
    scene = buildScene();
    particle = makeParticleTexture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete scene;
    glDeleteTextures(1, &particle->glName);
    delete particle;
    destroyOffscreenContext();
    return 0;
}
