// The in-memory form of one .3ds scene: plain records that refer to each other by pointer. The
// reader fills them, loadScene prepares the meshes, the renderer and the demo parts read and change
// them every frame. Records are allocated one by one and never move, so pointers into them (a
// face's material, the current camera) stay valid while lists grow.
#pragma once

#include <cstdint>

#include "scene/vector.h"

struct Texture;

constexpr int nameLength = 16;  // names in scene files: at most 15 characters and a NUL

struct Key {
    Vector value;        // keyed position, scene axes
    uint32_t frame;      // as read; computations take its low 16 bits as a signed number
    Vector inTangent;    // arriving at this key: used at the end of the segment that ends here
    Vector outTangent;   // leaving this key: used at the start of the segment that starts here
    float tension, continuity, bias, easeTo, easeFrom;  // 0 after loading
    uint16_t splineFlags;  // as read: which optional spline values the file carried
};

// A key's frame number: the low 16 bits of its frame word, signed, in every computation (above
// 32767 a frame counts as negative).
inline int32_t keyFrameNumber(const Key& key) { return int16_t(uint16_t(key.frame)); }

struct Track {
    uint32_t keyCount = 0;
    Key* keys = nullptr;  // keyCount keys, owned
    uint16_t flags = 0;   // the track header's flags word, as read

    Track() = default;
    Track(const Track&) = delete;
    Track& operator=(const Track&) = delete;
    ~Track();
};

struct Vertex {
    Vector position;  // scene axes; relative to the mesh centre after loading
    Vector normal;    // unit length, from computeNormals
    float u, v;       // mapping coordinates as read
};

// Face::flags: which edges a wire-frame draws, and which mapping coordinates wrap across the face
// (the renderer moves the far ones round by one before drawing).
constexpr uint16_t faceEdgeCA = 0x01;
constexpr uint16_t faceEdgeBC = 0x02;
constexpr uint16_t faceEdgeAB = 0x04;
constexpr uint16_t faceWrapsU = 0x08;
constexpr uint16_t faceWrapsV = 0x10;

struct Material;

struct Face {
    uint32_t indexA, indexB, indexC;
    Vertex* vertexA;
    Vertex* vertexB;
    Vertex* vertexC;
    Material* material;  // from bindFaceMaterials; a mesh is drawn with its first face's material
    Vector normal;
    uint16_t flags;  // faceEdge* and faceWraps* bits, as read
    char materialName[nameLength];
};

// Material::shading, the drawing mode of the meshes that take the material. Any other value draws
// nothing (the colours and render flags are still applied).
constexpr int32_t drawFlat = 1;             // lit polygons, flat shaded
constexpr int32_t drawSmooth = 2;           // lit polygons, smooth shaded
constexpr int32_t drawSphereMapped = 4;     // unlit, the texture by sphere-map generation, decal
constexpr int32_t drawWire = 8;             // unlit edge lines
constexpr int32_t drawLitWire = 10;         // lit edge lines, with whatever normal is current
constexpr int32_t drawTextured = 16;        // unlit textured polygons, the texture modulated
constexpr int32_t drawTexturedFlat = 17;    // lit, flat, the texture as decal
constexpr int32_t drawTexturedSmooth = 18;  // lit, smooth, the texture as decal

// Material::renderFlags, applied before each mesh in the order the renderer tests them
// (renderLinearFilter, renderAdd, renderTint, renderSubtract, renderUnsorted, renderSolid), so that
// renderSolid, tested last, wins.
constexpr int32_t renderSolid = 0x01;         // no blending or alpha test; culled, depth-tested, nearest filter
constexpr int32_t renderAdd = 0x02;           // blended: one + one
constexpr int32_t renderSubtract = 0x04;      // blended: zero, one minus source colour
constexpr int32_t renderTint = 0x08;          // blended: source alpha, source colour
constexpr int32_t renderLinearFilter = 0x20;  // the bound texture filtered linearly
constexpr int32_t renderUnsorted = 0x40;      // neither culled nor depth-tested

struct Material {
    Texture* texture = nullptr;  // set only by setMaterial
    Colour diffuse{0, 0, 0, 255};
    Colour ambient{0, 0, 0, 255};
    Colour specular{0, 0, 0, 255};
    float shininess = 110.0f;
    int32_t shading = drawSmooth;      // unless the file says otherwise
    int32_t renderFlags = renderSolid;  // render* bits
    uint8_t twoSided = 0;
    char name[nameLength] = {};
};

struct Light {
    Vector position{0, 0, 0, 0};  // whole-number coordinates
    Colour colour{255, 255, 255, 255};
    char name[nameLength] = {};
    Track positionTrack;
};

struct Spotlight {
    Vector position{0, 0, 0, 0};
    Vector target{0, 0, 0, 0};
    Colour colour{255, 255, 255, 255};
    Track targetTrack;
    Track positionTrack;
    float hotspot = 0.0f;
    float falloff = 0.0f;
    char name[nameLength] = {};
};

struct Camera {
    float fieldOfView = 256.0f;  // degrees, handed to the projection as it is
    char name[nameLength] = {};
    Vector eye{0, 0, 0, 0};
    Vector target{0, 0, 0, 0};
    Track eyeTrack;
    Track targetTrack;
    Vector up{0, 0, 0, 0};  // never written; the view's up is (0, 1, up.z)
};

struct FrameRange {
    int32_t start = 0;
    int32_t end = 0;
    uint8_t loopMode = 1;  // 1 wraps past the end, 0 holds the end
};

// Mesh::flags: only drawn while this bit is set.
constexpr uint8_t meshVisible = 0x01;

struct Mesh {
    Vertex* vertices = nullptr;  // vertexCount of them, owned
    Face* faces = nullptr;       // faceCount of them, owned
    int32_t vertexCount = 0;
    int32_t faceCount = 0;
    char name[nameLength] = {};
    uint8_t flags = meshVisible;
    Vector rotation{0, 0, 0, 0};     // degrees about x, y, z
    Vector scale{1, 1, 1, 0};
    Vector translation{0, 0, 0, 0};  // added to every vertex before rotation and scale
    Vector centre{0, 0, 0, 0};       // mean vertex position as loaded; the renderer adds it back
    Track positionTrack;

    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh();
};

// Each list is an array of pointers that grows by exactly one entry per addition.
struct Scene {
    Mesh** meshes = nullptr;
    int32_t meshCount = 0;
    Camera* camera = nullptr;  // the current camera: the first of the file after loadScene
    Camera** cameras = nullptr;
    int32_t cameraCount = 0;
    Light** lights = nullptr;
    int32_t lightCount = 0;
    Spotlight** spotlights = nullptr;
    int32_t spotlightCount = 0;
    Material** materials = nullptr;
    int32_t materialCount = 0;
    FrameRange* frameRange;  // owned
    float frame = 0.0f;      // current key-frame position

    Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();  // releases every record, list and the frame range
};

// ---- Additions ------------------------------------------------------------------------------------
// Each appends one record to its list (the pointer array grows by exactly one; earlier records stay
// where they are) and returns it. Names are copied, cut to 15 characters.

// Colours stay black and shading 2 until the material chunk's other sub-chunks fill them.
Material& addMaterial(Scene& scene, const char* name);
// Whole-number coordinates, stored as floats; tracks empty, up (0, 0, 0).
Camera& addCamera(Scene& scene, const char* name, int32_t eyeX, int32_t eyeY, int32_t eyeZ, int32_t targetX,
                  int32_t targetY, int32_t targetZ, int32_t fieldOfView);
// Whole-number coordinates stored as floats; the bytes go to red, green and blue, alpha stays 255.
Light& addLight(Scene& scene, const char* name, int32_t x, int32_t y, int32_t z, uint8_t red, uint8_t green,
                uint8_t blue);
Spotlight& addSpotlight(Scene& scene, const char* name, int32_t x, int32_t y, int32_t z, int32_t targetX,
                        int32_t targetY, int32_t targetZ, uint8_t red, uint8_t green, uint8_t blue, float hotspot,
                        float falloff);
// The mesh the reader has finished building: the scene takes it over and counts it. While a triangle
// mesh chunk is being read its mesh is owned by the reader, so that an error part-way through
// releases it with everything else.
void appendMesh(Scene& scene, Mesh* mesh);
