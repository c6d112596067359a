/*
 * Converts generated scenes and pictures into library entries. contentEntries walks the library
 * order and sends each .3ds name through buildScene, tdsScene and writeTds, and every other name
 * through buildPicture and pictureBytes. tdsScene copies a scene field by field into the writer's
 * structures, turning every position into the file's axes on the way. pictureImage gives the same
 * canvas bytes as an RGBA image instead of an encoded PCX.
 */
#include "tools/content/write.h"

#include "tools/pcx/pcx_writer.h"

namespace content {

namespace {

// Vertices, lights, cameras and camera keys all go through this one conversion; a position that
// skipped it would no longer line up with the rest of the scene.
TdsPoint fileAxes(Point p) {
    Point f = toFileAxes(p);
    return {f.x, f.y, f.z};
}

TdsColour colour(ContentColour c) { return tdsByteColour(c.red, c.green, c.blue); }

// Keys are written in the order given, without sorting. Frames become unsigned, so a negative one
// would turn into a huge number.
TdsTrack track(const std::vector<ContentKey>& keys) {
    TdsTrack t;
    for (const ContentKey& key : keys) {
        TdsKey k;
        k.frame = uint32_t(key.frame);
        k.value = fileAxes(key.value);
        t.keys.push_back(k);
    }
    return t;
}

}  // namespace

TdsScene tdsScene(const ContentScene& scene) {
    TdsScene out;
    for (const ContentMaterial& m : scene.materials) {
        TdsMaterial& t = out.materials.emplace_back();
        t.name = m.name;
        t.diffuse = {colour(m.diffuse)};
        t.ambient = {colour(m.ambient)};
        t.specular = {colour(m.specular)};
        t.shading = m.shading;
        t.wireFrame = m.wire;
    }
    for (const ContentMesh& mesh : scene.meshes) {
        TdsMesh& t = out.meshes.emplace_back();
        t.name = mesh.name;
        for (Point p : mesh.positions) t.vertices.push_back(fileAxes(p));
        // One group takes in all the mesh's faces, since a ContentMesh has a single material. Face
        // numbers are stored in 16 bits, so a mesh can have at most 65536 faces before they wrap.
        TdsFaceGroup group;
        group.material = mesh.material;
        for (size_t i = 0; i < mesh.faces.size(); ++i) {
            const ContentFace& f = mesh.faces[i];
            t.faces.push_back({f.a, f.b, f.c, f.flags});
            group.faces.push_back(uint16_t(i));
        }
        t.groups.push_back(group);
        // With mapping on, u and v must each hold a value for every position, as they are read by
        // the position's index.
        if (mesh.hasMapping)
            for (size_t i = 0; i < mesh.positions.size(); ++i) t.mapping.push_back({mesh.u[i], mesh.v[i]});
    }
    for (const ContentLight& light : scene.lights) {
        TdsLight& t = out.lights.emplace_back();
        t.name = light.name;
        t.position = fileAxes(light.position);
        t.colour = {colour(light.colour)};
    }
    for (const ContentCamera& camera : scene.cameras) {
        TdsCamera& t = out.cameras.emplace_back();
        t.name = camera.name;
        t.position = fileAxes(camera.eye);
        t.target = fileAxes(camera.target);
        // A camera without eye keys is still, and its position and target above are all it needs.
        // Only a moving camera switches on the keyframe section and sets its frame range.
        if (camera.eyeKeys.empty()) continue;
        out.keyframes.present = true;
        out.keyframes.start = uint32_t(scene.frameStart);
        out.keyframes.end = uint32_t(scene.frameEnd);
        TdsNode& eye = out.keyframes.nodes.emplace_back();
        eye.kind = TdsNodeKind::camera;
        eye.name = camera.name;
        eye.position = track(camera.eyeKeys);
        // The eye node is filled in completely before this, because adding another node can move
        // the list and leave the eye reference dangling. Both nodes carry the camera's name, and
        // their kind tells them apart.
        TdsNode& target = out.keyframes.nodes.emplace_back();
        target.kind = TdsNodeKind::cameraTarget;
        target.name = camera.name;
        target.position = track(camera.targetKeys);
    }
    return out;
}

std::vector<uint8_t> pictureBytes(const ContentPicture& picture) {
    // true colour: the glows and soft edges would band in a 256-colour palette
    std::vector<uint8_t> rgb = canvasBytes(picture.canvas);
    return encodePcxTrueColour(picture.canvas.width, picture.canvas.height, rgb.data());
}

PngImage pictureImage(const ContentPicture& picture) {
    std::vector<uint8_t> rgb = canvasBytes(picture.canvas);
    PngImage image;
    image.width = picture.canvas.width;
    image.height = picture.canvas.height;
    // Three bytes in, four out: the canvas has no alpha, so every pixel is made opaque.
    for (size_t i = 0; i < rgb.size(); i += 3) image.rgba.insert(image.rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
    return image;
}

std::vector<LibraryEntry> contentEntries() {
    std::vector<LibraryEntry> entries;
    for (const std::string& name : libraryOrder()) {
        // Names need at least four characters here; on a shorter one the start position wraps and
        // compare throws.
        if (name.compare(name.size() - 4, 4, ".3ds") == 0)
            entries.push_back({name, writeTds(tdsScene(buildScene(name)))});
        else
            entries.push_back({name, pictureBytes(buildPicture(name))});
    }
    return entries;
}

}  // namespace content
