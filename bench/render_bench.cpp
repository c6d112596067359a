// drawScene against the bare immediate-mode stream it issues: the same glBegin / glNormal3d /
// glVertex3f calls for the same 5 000 faces, at 640 x 480 in the EGL context. The gap between the
// two is what the renderer adds per mesh and per face (state set-up, pointer chasing, mode tests).
// llvmpipe's timings wander with the machine's load; compare interleaved runs:
//     render_bench --benchmark_enable_random_interleaving=true --benchmark_repetitions=20
#include <GL/gl.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "platform/platform.h"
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
    material->shading = 2;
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
            face.flags = 7;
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

BENCHMARK(drawSceneBench)->Name("drawScene/5000 faces")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(bareStreamBench)->Name("bare stream/5000 faces")->UseRealTime()->Unit(benchmark::kMicrosecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete scene;
    destroyOffscreenContext();
    return 0;
}
