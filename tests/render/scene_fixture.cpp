/*
 * Builds small scenes by hand and reads the frames drawn from them. The addTest functions allocate
 * a record, fill it in and append it to the scene's list, returning the pointer so that a test can
 * still change it before drawing. A material has to exist before the mesh whose faces point to it.
 * After drawing, windowOf turns a scene point into a pixel position, and pixelOf, litNear and
 * colourDistance judge the colours in a frame from readPixels, all as red, green, blue, alpha from
 * the top byte down.
 */
#include "tests/render/scene_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/runtime.h"

Material* addTestMaterial(Scene& scene, const char* name, int32_t shading, uint32_t diffuse, int32_t renderFlags) {
    auto* material = new Material;
    std::snprintf(material->name, nameLength, "%s", name);
    material->shading = shading;
    material->diffuse = colourFromArgb(diffuse);
    material->ambient = material->diffuse;
    material->specular = Colour{0, 0, 0, 255};
    material->renderFlags = renderFlags;
    return appendRecord(scene.materials, scene.materialCount, material);
}

Camera* addTestCamera(Scene& scene, Vector eye, Vector target, float fieldOfView) {
    auto* camera = new Camera;
    camera->eye = eye;
    camera->target = target;
    camera->fieldOfView = fieldOfView;
    appendRecord(scene.cameras, scene.cameraCount, camera);
    // The camera added last becomes the scene's current one; earlier ones only stay in the list.
    scene.camera = camera;
    return camera;
}

Light* addTestLight(Scene& scene, Vector position, uint32_t rgb) {
    auto* light = new Light;
    light->position = position;
    // Callers pass just 0xRRGGBB, so the alpha byte is filled in as opaque here.
    light->colour = colourFromArgb(0xFF000000u | rgb);
    return appendRecord(scene.lights, scene.lightCount, light);
}

Spotlight* addTestSpotlight(Scene& scene, Vector position, Vector target, uint32_t rgb) {
    auto* spot = new Spotlight;
    spot->position = position;
    spot->target = target;
    spot->colour = colourFromArgb(0xFF000000u | rgb);
    return appendRecord(scene.spotlights, scene.spotlightCount, spot);
}

// Each three corners make one face with vertices of its own, so neighbouring faces share none and
// a test can alter one corner alone. Six corners give two faces, and an empty list gives a mesh
// with no faces.
Mesh* addTestMesh(Scene& scene, Material* material, const std::vector<Corner>& corners, uint16_t faceFlags,
                  Vector centre) {
    auto* mesh = new Mesh;
    mesh->vertexCount = int32_t(corners.size());
    mesh->faceCount = int32_t(corners.size() / 3);
    mesh->vertices = new Vertex[corners.size()];
    mesh->faces = new Face[corners.size() / 3];
    mesh->centre = centre;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Corner& c = corners[i];
        mesh->vertices[i] = Vertex{{c.x, c.y, c.z, 0}, {0, 0, 1, 0}, c.u, c.v};
    }
    for (int32_t f = 0; f < mesh->faceCount; ++f) {
        Face& face = mesh->faces[f];
        face = Face{};
        face.indexA = uint32_t(3 * f);
        face.indexB = uint32_t(3 * f + 1);
        face.indexC = uint32_t(3 * f + 2);
        // These point into the mesh's own vertex array, so replacing that array would leave them
        // dangling.
        face.vertexA = &mesh->vertices[face.indexA];
        face.vertexB = &mesh->vertices[face.indexB];
        face.vertexC = &mesh->vertices[face.indexC];
        face.material = material;
        face.normal = Vector{0, 0, 1, 0};
        face.flags = faceFlags;
    }
    return appendRecord(scene.meshes, scene.meshCount, mesh);
}

// Both triangles run clockwise seen from +z. The diagonal is edge CA of the first and AB of the
// second, so flagging the other edges outlines the rectangle.
std::vector<Corner> rectangle(float left, float bottom, float right, float top, float z) {
    Corner bottomLeft{left, bottom, z, 0, 0}, topLeft{left, top, z, 0, 1};
    Corner topRight{right, top, z, 1, 1}, bottomRight{right, bottom, z, 1, 0};
    return {bottomLeft, topLeft, topRight, bottomLeft, topRight, bottomRight};
}

// Texels are 0xRRGGBBAA, starting with the row at v = 0. The new texture stays bound on return.
Texture makeTexture(int32_t width, int32_t height, std::initializer_list<uint32_t> texels) {
    std::vector<uint8_t> bytes;
    for (uint32_t texel : texels) {
        bytes.push_back(uint8_t(texel >> 24));
        bytes.push_back(uint8_t(texel >> 16));
        bytes.push_back(uint8_t(texel >> 8));
        bytes.push_back(uint8_t(texel));
    }
    Texture texture{width, height, 0, nullptr};
    glGenTextures(1, &texture.glName);
    glBindTexture(GL_TEXTURE_2D, texture.glName);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // GL's default minifying filter needs mipmaps; with only level 0 loaded, the texture would be
    // incomplete and not applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    return texture;
}

void SceneTest::SetUp() {
    GlTest::SetUp();
    setStandingGlState();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Holds for points 100 units in front of an eye on the view axis. At 110 degrees the cotangent is
// about 0.70, so x = -35 lands at 242; at 256 degrees it is about -0.78, which mirrors the point
// to 408.
WindowPoint SceneTest::windowOf(float x, float y, float fieldOfView) {
    double radians = double(fieldOfView) / 2.0 * M_PI / 180.0;
    double cotangent = std::cos(radians) / std::sin(radians);
    return WindowPoint{int(std::lround(320.0 + 320.0 * cotangent * x / 100.0)),
                       int(std::lround(240.0 + 240.0 * cotangent * y / 100.0))};
}

// Row 0 is the bottom one, as GL reads it; p must lie inside the frame.
uint32_t SceneTest::pixelOf(const std::vector<uint8_t>& frame, WindowPoint p) const {
    const uint8_t* q = &frame[(size_t(p.y) * width + p.x) * 4];
    return uint32_t(q[0]) << 24 | uint32_t(q[1]) << 16 | uint32_t(q[2]) << 8 | q[3];
}

// Alpha is ignored, and positions beyond the frame's border are skipped.
bool SceneTest::litNear(const std::vector<uint8_t>& frame, WindowPoint p, int radius) const {
    for (int y = p.y - radius; y <= p.y + radius; ++y)
        for (int x = p.x - radius; x <= p.x + radius; ++x)
            if (x >= 0 && y >= 0 && x < width && y < height && (pixelOf(frame, {x, y}) & 0xFFFFFF00u)) return true;
    return false;
}

void SceneTest::saveFrame(const char* name) const {
    const char* folder = std::getenv("QUARZEL_FRAME_DIR");
    if (!folder) return;
    std::vector<uint8_t> frame = readPixels();
    std::string path = std::string(folder) + "/" + name + ".ppm";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    // PPM stores the top row first and has no alpha, hence the reversed rows and three bytes out
    // of four.
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) std::fwrite(&frame[(size_t(y) * width + x) * 4], 1, 3, file);
    std::fclose(file);
}

// The largest difference in any one channel, not their sum; starting at bit 8 leaves alpha out.
// 0x8C4623FF against 0x8B4625FF gives 2.
int colourDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 8; shift < 32; shift += 8) {
        int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        if (d > worst) worst = d;
    }
    return worst;
}
