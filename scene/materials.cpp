/*
 * Overwrites the look of loaded materials, found by name, and the placement of meshes, by plain
 * assignment.
 */
#include "scene/materials.h"

#include <cstring>

void setMaterial(Scene& scene, const char* name, int32_t shading, Texture* texture, uint32_t diffuse,
                 uint32_t specular, uint32_t ambient, float shininess, uint8_t twoSided, int32_t renderFlags) {
    // No early exit: a file may hold several materials of one name, and every one is restyled.
    for (int32_t i = 0; i < scene.materialCount; ++i) {
        Material& material = *scene.materials[i];
        // A name that matches no material changes nothing and reports nothing.
        if (std::strcmp(material.name, name) != 0) continue;
        // Only the pointer is stored, so the texture must outlive its use by the material.
        material.texture = texture;
        material.shading = shading;
        material.diffuse = colourFromArgb(diffuse);
        material.specular = colourFromArgb(specular);
        material.ambient = colourFromArgb(ambient);
        material.shininess = shininess;
        material.twoSided = twoSided;
        material.renderFlags = renderFlags;
    }
}

// Replaces the angles rather than adding to them: passing y = 90 twice leaves 90. The same holds
// for scale and translation below.
void setMeshRotation(Mesh& mesh, float x, float y, float z) {
    mesh.rotation.x = x;
    mesh.rotation.y = y;
    mesh.rotation.z = z;
}

void setMeshScale(Mesh& mesh, float x, float y, float z) {
    mesh.scale.x = x;
    mesh.scale.y = y;
    mesh.scale.z = z;
}

void setMeshTranslation(Mesh& mesh, float x, float y, float z) {
    mesh.translation.x = x;
    mesh.translation.y = y;
    mesh.translation.z = z;
}
