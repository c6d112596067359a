/*
 * Wraps the input as the one entry of a scratch library, loads it with loadScene and walks the
 * result. Two endings are accepted: a scene that passes checkScene, or a fatal report with one
 * particular caption and code. The checks stop at the first broken rule, and its text is what
 * runSceneInput returns. Counts and pointers are tested ahead of the reads that depend on them.
 */
#include <cstring>
#include <string>

#include "fuzz/harness.h"
#include "library/library.h"
#include "platform/bytes.h"
#include "platform/platform.h"
#include "scene/loader.h"

namespace {

// The parameter is a reference to a whole array, so only fields of exactly nameLength bytes
// compile, and the search stays inside the field when it holds no NUL.
bool terminated(const char (&name)[nameLength]) { return std::memchr(name, 0, nameLength) != nullptr; }

// Touches every key, so that the sanitizers see a track shorter than its count.
std::string checkTrack(const Track& track, const std::string& owner) {
    // A track with no keys passes even with a null pointer, since the loop below then reads
    // nothing.
    if (track.keyCount > 0 && !track.keys) return owner + ": track of " + std::to_string(track.keyCount) + " keys without keys";
    volatile float sum = 0;
    for (uint32_t k = 0; k < track.keyCount; ++k) sum = sum + track.keys[k].value.x + track.keys[k].inTangent.y;
    return "";
}

// Compares addresses, not names: an equal copy of a material held elsewhere does not count.
bool isMaterialOf(const Scene& scene, const Material* material) {
    for (int32_t m = 0; m < scene.materialCount; ++m)
        if (scene.materials[m] == material) return true;
    return false;
}

// What the renderer and the demo parts take for granted of a loaded scene.
std::string checkScene(const Scene& scene) {
    if (!scene.frameRange) return "no frame range";
    if (scene.cameraCount < 1 || !scene.camera || scene.camera != scene.cameras[0])
        return "loaded without its first camera as the current one";
    for (int32_t m = 0; m < scene.materialCount; ++m)
        if (!terminated(scene.materials[m]->name)) return "material name without its NUL";
    for (int32_t c = 0; c < scene.cameraCount; ++c) {
        const Camera& camera = *scene.cameras[c];
        if (!terminated(camera.name)) return "camera name without its NUL";
        std::string problem = checkTrack(camera.eyeTrack, "camera");
        if (problem.empty()) problem = checkTrack(camera.targetTrack, "camera target");
        if (!problem.empty()) return problem;
    }
    for (int32_t l = 0; l < scene.lightCount; ++l) {
        if (!terminated(scene.lights[l]->name)) return "light name without its NUL";
        std::string problem = checkTrack(scene.lights[l]->positionTrack, "light");
        if (!problem.empty()) return problem;
    }
    for (int32_t s = 0; s < scene.spotlightCount; ++s) {
        if (!terminated(scene.spotlights[s]->name)) return "spotlight name without its NUL";
        std::string problem = checkTrack(scene.spotlights[s]->positionTrack, "spotlight");
        if (problem.empty()) problem = checkTrack(scene.spotlights[s]->targetTrack, "spotlight target");
        if (!problem.empty()) return problem;
    }
    for (int32_t m = 0; m < scene.meshCount; ++m) {
        const Mesh& mesh = *scene.meshes[m];
        const std::string which = "mesh " + std::to_string(m);
        if (!terminated(mesh.name)) return which + ": name without its NUL";
        if (mesh.vertexCount < 0 || mesh.faceCount < 0) return which + ": negative count";
        if (mesh.vertexCount > 0 && !mesh.vertices) return which + ": vertices counted but missing";
        if (mesh.faceCount > 0 && !mesh.faces) return which + ": faces counted but missing";
        volatile float sum = 0;
        for (int32_t v = 0; v < mesh.vertexCount; ++v)
            sum = sum + mesh.vertices[v].position.x + mesh.vertices[v].normal.y + mesh.vertices[v].u;
        for (int32_t f = 0; f < mesh.faceCount; ++f) {
            const Face& face = mesh.faces[f];
            // The count is known not to be negative here, so the cast keeps its value. With 4
            // vertices, index 3 passes and index 4 is refused; with none, any face is refused.
            const uint32_t count = uint32_t(mesh.vertexCount);
            if (face.indexA >= count || face.indexB >= count || face.indexC >= count)
                return which + ": face " + std::to_string(f) + " indexes past the vertex list";
            // The indexes were checked just above, so these addresses lie inside the vertex array.
            // Each link must point into this mesh's own array; an equal vertex elsewhere is not
            // enough.
            if (face.vertexA != &mesh.vertices[face.indexA] || face.vertexB != &mesh.vertices[face.indexB] ||
                face.vertexC != &mesh.vertices[face.indexC])
                return which + ": face " + std::to_string(f) + " not linked to its vertices";
            if (!terminated(face.materialName)) return which + ": face material name without its NUL";
            if (face.material && !isMaterialOf(scene, face.material))
                return which + ": face " + std::to_string(f) + " bound to a material not in the scene";
        }
        // The renderer draws a mesh with its first face's material.
        if (mesh.faceCount > 0 && !mesh.faces[0].material) return which + ": first face without a material";
        std::string problem = checkTrack(mesh.positionTrack, which);
        if (!problem.empty()) return problem;
    }
    return "";
}

}  // namespace

std::string runSceneInput(const uint8_t* data, size_t size) {
    // A library of one entry: "f.3ds", its length, the input.
    const uint32_t length = uint32_t(size);
    // Six bytes of name with its NUL, then the length, low byte first: 300 input bytes give 2C 01
    // 00 00, and the data starts at offset 10.
    uint8_t header[10] = {'f', '.', '3', 'd', 's', 0};
    writeLe32(header + 6, length);
    if (!writeScratchInput(header, sizeof header, data, size)) return std::string("cannot write ") + scratchInputPath();

    ThrowFatalReports unwinding;
    LibraryFile library{};
    try {
        openLibrary(library, scratchInputPath());
    } catch (const FatalReport& report) {
        return "cannot open the scratch library: " + report.text;
    }
    std::string problem;
    {
        // Declared outside the try but inside this block, so the scene outlives a refused load and
        // is destroyed before the library is closed.
        Scene scene;
        try {
            loadScene(scene, "f.3ds", library);
            problem = checkScene(scene);
        } catch (const FatalReport& report) {
            // This report is the loader refusing bad data, which leaves the problem empty. Any
            // other one counts as a problem, including the library's own error with code -1, since
            // the entry asked for is in the file.
            if (report.code != 1 || report.caption != "kestra openGL engine")
                problem = "error with caption \"" + report.caption + "\", code " + std::to_string(report.code) +
                          ": " + report.text;
        }
    }
    closeLibrary(library);
    return problem;
}
