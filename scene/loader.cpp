/*
 * Fills a Scene from one .3ds entry and prepares its new meshes for drawing. loadScene places the
 * library's stream at the entry and passes that stream to loadSceneFrom, which reads the chunks
 * and then finishes the meshes they added. The order of those steps matters: normals need the
 * vertex pointers from linkFaceVertices, and the centre must be known before it is subtracted from
 * the positions. mainChunkProblem stands apart and judges a few leading bytes without a stream.
 */
#include "scene/loader.h"

#include <cstring>

#include "library/library.h"
#include "platform/bytes.h"
#include "scene/reader.h"

namespace {

// Must run after bindFaceMaterials, which sets the pointer tested here. A mesh without faces
// passes.
void requireFirstFaceMaterial(const Mesh& mesh) {
    // The renderer draws a whole mesh with its first face's material.
    if (mesh.faceCount > 0 && mesh.faces[0].material == nullptr) showLoadError(0x502);
}

}  // namespace

void loadScene(Scene& scene, const char* name, LibraryFile& library) {
    seekEntry(library, name);
    // Room for two names of libraryNameSize characters, the colon and the terminating zero.
    char where[2 * libraryNameSize + 2];
    std::snprintf(where, sizeof where, "%s:%s", library.fileName, name);
    loadSceneFrom(scene, library.file, library.entryLength, where, LoadOptions{});
}

void loadSceneFrom(Scene& scene, FILE* file, uint32_t length, const char* where, const LoadOptions& options) {
    // The scene may already hold meshes whose positions are centred, so the loop below starts
    // behind them: with 3 present and 2 read, it handles indices 3 and 4.
    int32_t first = scene.meshCount;
    {
        SceneReader reader;
        reader.file = file;
        reader.scene = &scene;
        reader.where = where;
        reader.meshMapped = options.meshMapped;
        readSceneChunks(reader, length);
    }

    for (int32_t i = first; i < scene.meshCount; ++i) {
        Mesh& mesh = *scene.meshes[i];
        linkFaceVertices(mesh);
        computeNormals(mesh);
        computeCentre(mesh);
        bindFaceMaterials(scene, mesh);
        if (options.requireFirstFaceMaterial) requireFirstFaceMaterial(mesh);
        // Positions become relative to the centre, which mesh.centre keeps: x = 5 with a centre at
        // 3 becomes 2. The normals stay valid because they come from differences of positions.
        for (int32_t v = 0; v < mesh.vertexCount; ++v) {
            Vector& position = mesh.vertices[v].position;
            position.x -= mesh.centre.x;
            position.y -= mesh.centre.y;
            position.z -= mesh.centre.z;
        }
    }

    if (scene.cameraCount == 0 && options.requireCamera) {
        char text[200];
        std::snprintf(text, sizeof text, "%s: the scene has no camera; every scene of the demo needs one.\n", where);
        showLoadMessage(text);
    }
    // With requireCamera off, a scene without cameras gets null here, so callers that turn it off
    // must allow for that.
    scene.camera = scene.cameraCount > 0 ? scene.cameras[0] : nullptr;
}

// The reader has checked every index against vertexCount.
void linkFaceVertices(Mesh& mesh) {
    // The pointers aim into mesh.vertices, so they must be linked again if that array is ever
    // moved.
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        Face& face = mesh.faces[i];
        face.vertexA = &mesh.vertices[face.indexA];
        face.vertexB = &mesh.vertices[face.indexB];
        face.vertexC = &mesh.vertices[face.indexC];
    }
}

void computeNormals(Mesh& mesh) {
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        Vector& n = mesh.vertices[i].normal;
        // The faces add to these sums, so a repeated call must start from zero.
        n.x = n.y = n.z = 0.0f;
    }
    // Every face adds its unit normal once to each corner, whatever its area.
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        Face& face = mesh.faces[i];
        const Vector& a = face.vertexA->position;
        const Vector& b = face.vertexB->position;
        const Vector& c = face.vertexC->position;
        Vector u{a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
        Vector v{a.x - c.x, a.y - c.y, a.z - c.z, 0.0f};
        // The cross product of two edges leaving a. For a = (0,0,0), b = (1,0,0), c = (0,1,0) it
        // is (0,0,1), so corner order decides which side the normal points to.
        face.normal = Vector{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x, 0.0f};
        normalizeVector(face.normal);
        face.vertexA->normal = addVectors(face.vertexA->normal, face.normal);
        face.vertexB->normal = addVectors(face.vertexB->normal, face.normal);
        face.vertexC->normal = addVectors(face.vertexC->normal, face.normal);
    }
    for (int32_t i = 0; i < mesh.vertexCount; ++i) normalizeVector(mesh.vertices[i].normal);
}

void computeCentre(Mesh& mesh) {
    Vector sum{0.0f, 0.0f, 0.0f, 0.0f};
    if (mesh.vertexCount == 0) {
        mesh.centre = sum;
        return;
    }
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vector& p = mesh.vertices[i].position;
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
    }
    // A mean over vertices, not the middle of the extent: x values 0, 0 and 3 give 1, not 1.5.
    float count = float(mesh.vertexCount);
    mesh.centre = Vector{sum.x / count, sum.y / count, sum.z / count, 0.0f};
}

void bindFaceMaterials(Scene& scene, Mesh& mesh) {
    // Faces of one group lie together, so a face that names what the face before it named gets the
    // same answer without another pass over the materials.
    const char* lastName = nullptr;
    Material* lastMaterial = nullptr;
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        Face& face = mesh.faces[i];
        // lastName marks whether there is an answer to reuse, since lastMaterial may be null for a
        // name that matched nothing.
        if (lastName && std::strcmp(lastName, face.materialName) == 0) {
            face.material = lastMaterial;
            continue;
        }
        Material* found = nullptr;
        for (int32_t m = 0; m < scene.materialCount; ++m)
            if (std::strcmp(scene.materials[m]->name, face.materialName) == 0) found = scene.materials[m];
        face.material = found;
        lastName = face.materialName;
        lastMaterial = found;
    }
}

std::string mainChunkProblem(const uint8_t* head, size_t headLength, uint32_t length) {
    // Six bytes are the chunk header: a 2-byte id and a 4-byte length that counts the header too.
    // A claim of 32 passes in an entry of 40 and fails in one of 20.
    if (length < 6 || headLength < 6 || head[0] != 0x4D || head[1] != 0x4D) return "no 3ds main chunk (0x4D4D) at its start";
    uint32_t chunk = readLe32(head + 2);
    if (chunk < 6 || chunk > length)
        return "its main chunk claims " + std::to_string(chunk) + " bytes in an entry of " + std::to_string(length);
    return "";
}
