#include "render/render.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

#include "library/texture.h"

bool renderSendsGeometry = true;

namespace {

constexpr float byteScale = 0.003921569f;  // 1 / 255

struct ColourFloats {
    float rgba[4];
};

ColourFloats floatsOf(Colour colour) {
    return ColourFloats{{colour.red * byteScale, colour.green * byteScale, colour.blue * byteScale,
                         colour.alpha * byteScale}};
}

// Render-state bits of a material, tested in a fixed order so that renderSolid (last) wins over the rest.
// Nothing is reset between meshes: what a bit does not touch stays as earlier drawing left it. The
// filter bits act on whatever texture is bound now, before the mesh binds its own.
void applyRenderFlags(int32_t flags) {
    if (flags & renderLinearFilter) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
    if (flags & renderAdd) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    if (flags & renderTint) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_SRC_COLOR);
    }
    if (flags & renderSubtract) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    }
    if (flags & renderUnsorted) {
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
    }
    if (flags & renderSolid) {
        glDisable(GL_BLEND);
        glDisable(GL_ALPHA_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
}

// A textured mode on a material without a texture draws with texture object 0 rather than failing.
void bindMaterialTexture(const Material& material) {
    glBindTexture(GL_TEXTURE_2D, material.texture ? material.texture->glName : 0);
}

void sendNormal(const Vertex& vertex) {
    glNormal3d(double(vertex.normal.x), double(vertex.normal.y), double(vertex.normal.z));
}

void sendPosition(const Vertex& vertex) { glVertex3f(vertex.position.x, vertex.position.y, vertex.position.z); }

// The seam-corrected texture coordinates of a face's three corners. Copies: a vertex shared with a
// face that needs no correction keeps its value there.
struct FaceCoords {
    float u[3];
    float v[3];
};

FaceCoords textureCoordsOf(const Face& face) {
    FaceCoords coords{{face.vertexA->u, face.vertexB->u, face.vertexC->u},
                      {face.vertexA->v, face.vertexB->v, face.vertexC->v}};
    if (face.flags & faceWrapsU) correctSeam(coords.u);
    if (face.flags & faceWrapsV) correctSeam(coords.v);
    return coords;
}

// Without geometry (renderSendsGeometry off) a mesh's faces are replaced by what they leave behind:
// the current normal and texture coordinates are those of the last face's last corner. Positions
// change no state. The mesh has a face: drawScene skips those without.
void drawPolygonsWithNormals(const Mesh& mesh) {
    if (!renderSendsGeometry) {
        sendNormal(*mesh.faces[mesh.faceCount - 1].vertexC);
        return;
    }
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const Face& face = mesh.faces[i];
        glBegin(GL_POLYGON);
            sendNormal(*face.vertexA);
            sendPosition(*face.vertexA);
            sendNormal(*face.vertexB);
            sendPosition(*face.vertexB);
            sendNormal(*face.vertexC);
            sendPosition(*face.vertexC);
        glEnd();
    }
}

void drawTexturedPolygons(const Mesh& mesh) {
    if (!renderSendsGeometry) {
        const Face& last = mesh.faces[mesh.faceCount - 1];
        FaceCoords coords = textureCoordsOf(last);
        glTexCoord2f(coords.u[2], coords.v[2]);
        sendNormal(*last.vertexC);
        return;
    }
    for (int32_t i = 0; i < mesh.faceCount; ++i) {
        const Face& face = mesh.faces[i];
        FaceCoords coords = textureCoordsOf(face);
        glBegin(GL_POLYGON);
            glTexCoord2f(coords.u[0], coords.v[0]);
            sendNormal(*face.vertexA);
            sendPosition(*face.vertexA);
            glTexCoord2f(coords.u[1], coords.v[1]);
            sendNormal(*face.vertexB);
            sendPosition(*face.vertexB);
            glTexCoord2f(coords.u[2], coords.v[2]);
            sendNormal(*face.vertexC);
            sendPosition(*face.vertexC);
        glEnd();
    }
}

// One GL_LINES pair for the whole mesh. No normal is sent, so a lit wire-frame (drawLitWire) is lit
// with whatever normal is current.
void drawEdgeLines(const Mesh& mesh) {
    if (!renderSendsGeometry) return;  // lines send positions alone
    glBegin(GL_LINES);
        for (int32_t i = 0; i < mesh.faceCount; ++i) {
            const Face& face = mesh.faces[i];
            if (face.flags & faceEdgeAB) {
                sendPosition(*face.vertexA);
                sendPosition(*face.vertexB);
            }
            if (face.flags & faceEdgeBC) {
                sendPosition(*face.vertexB);
                sendPosition(*face.vertexC);
            }
            if (face.flags & faceEdgeCA) {
                sendPosition(*face.vertexC);
                sendPosition(*face.vertexA);
            }
        }
    glEnd();
}

void setTextureEnvironment(GLint mode) { glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode); }

// Sets up the drawing mode of `shading` and draws the faces with it. Only these values draw; any
// other leaves the mesh with its colours and render flags applied and nothing drawn.
void drawInMode(const Mesh& mesh, const Material& material) {
    int32_t shading = material.shading;
    if (shading == drawFlat) {
        glShadeModel(GL_FLAT);
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        drawPolygonsWithNormals(mesh);
    } else if (shading == drawSmooth) {
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        drawPolygonsWithNormals(mesh);
    } else if (shading == drawSphereMapped) {
        glShadeModel(GL_SMOOTH);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        bindMaterialTexture(material);
        setTextureEnvironment(GL_DECAL);
        drawPolygonsWithNormals(mesh);
        // Generation must not reach the next mesh, which may bring its own coordinates.
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
    } else if (shading == drawTextured) {
        glShadeModel(GL_SMOOTH);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        bindMaterialTexture(material);
        setTextureEnvironment(GL_MODULATE);
        drawTexturedPolygons(mesh);
    } else if (shading == drawTexturedSmooth) {
        glShadeModel(GL_SMOOTH);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        bindMaterialTexture(material);
        setTextureEnvironment(GL_DECAL);
        drawTexturedPolygons(mesh);
    } else if (shading == drawTexturedFlat) {
        glShadeModel(GL_FLAT);
        glEnable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        bindMaterialTexture(material);
        setTextureEnvironment(GL_DECAL);
        drawTexturedPolygons(mesh);
    } else if (shading == drawWire || shading == drawLitWire) {
        glShadeModel(GL_FLAT);
        if (shading == drawLitWire)
            glEnable(GL_LIGHTING);
        else
            glDisable(GL_LIGHTING);
        glDisable(GL_TEXTURE_2D);
        drawEdgeLines(mesh);
    }
}

void drawMesh(const Camera& camera, const Mesh& mesh) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(double(camera.eye.x), double(camera.eye.y), double(camera.eye.z), double(camera.target.x),
              double(camera.target.y), double(camera.target.z), 0.0, 1.0, double(camera.up.z));

    glScalef(mesh.scale.x, mesh.scale.y, mesh.scale.z);
    glRotatef(mesh.rotation.x, 1.0f, 0.0f, 0.0f);
    glRotatef(mesh.rotation.y, 0.0f, 1.0f, 0.0f);
    glRotatef(mesh.rotation.z, 0.0f, 0.0f, 1.0f);
    glTranslatef(mesh.translation.x, mesh.translation.y, mesh.translation.z);
    glTranslatef(mesh.centre.x, mesh.centre.y, mesh.centre.z);

    // The whole mesh takes its first face's material. The diffuse colour stays current afterwards:
    // it tints unlit drawing, the blend source of renderTint and the overlays drawn after the scene.
    const Material& material = *mesh.faces[0].material;
    ColourFloats diffuse = floatsOf(material.diffuse);
    glColor4f(diffuse.rgba[0], diffuse.rgba[1], diffuse.rgba[2], diffuse.rgba[3]);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, floatsOf(material.specular).rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, floatsOf(material.ambient).rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SHININESS, &material.shininess);

    applyRenderFlags(material.renderFlags);
    drawInMode(mesh, material);
}

}  // namespace

void correctSeam(float values[3]) {
    float largest = values[0];
    float smallest = values[0];
    for (int i = 1; i < 3; ++i) {
        if (values[i] > largest) largest = values[i];
        if (values[i] < smallest) smallest = values[i];
    }
    float difference = largest - smallest;
    if (double(difference) > 0.8) {
        double step = std::ceil(double(difference));
        for (int i = 0; i < 3; ++i) {
            if (values[i] < 0.5f) values[i] = float(values[i] + step);
        }
    }
}

void applyLight(int32_t index, float x, float y, float z, Colour colour) {
    // Runs with GL_PROJECTION current: the identity keeps the projection out of the light while the
    // model-view matrix in force places it.
    glPushMatrix();
    glLoadIdentity();
    GLenum light = GLenum(GL_LIGHT0 + index);
    glEnable(light);
    float position[4] = {x, y, z, 1.0f};
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_DIFFUSE, floatsOf(colour).rgba);
    glPopMatrix();
}

void applySpotlight(int32_t index, float x, float y, float z, float targetX, float targetY, float targetZ,
                    Colour colour) {
    glPushMatrix();
    glLoadIdentity();
    Vector direction{x - targetX, y - targetY, z - targetZ, 0.0f};  // from the target to the light
    normalizeVector(direction);
    // A spotlight sitting on its target has no direction of its own; GL's default one is used.
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f) direction = Vector{0.0f, 0.0f, -1.0f, 0.0f};
    GLenum light = GLenum(GL_LIGHT0 + index);
    glEnable(light);
    float position[4] = {x, y, z, 1.0f};
    glLightfv(light, GL_POSITION, position);
    float spotDirection[3] = {direction.x, direction.y, direction.z};
    glLightfv(light, GL_SPOT_DIRECTION, spotDirection);
    glLightfv(light, GL_DIFFUSE, floatsOf(colour).rgba);
    glLightf(light, GL_SPOT_CUTOFF, 70.0f);
    glLightf(light, GL_SPOT_EXPONENT, 20.0f);
    glPopMatrix();
}

void drawScene(Scene& scene) {
    const Camera& camera = *scene.camera;

    // Aspect 1.0 and the field of view as it is: 256, a camera's value after loading, has a negative
    // cotangent and turns the picture by 180 degrees.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(double(camera.fieldOfView), 1.0, 1.0, 6000.0);

    // Point lights and spotlights share one numbering from GL_LIGHT0. Lights are placed under the
    // model-view matrix the caller left, and are never switched off again.
    GLint lightLimit = 0;
    glGetIntegerv(GL_MAX_LIGHTS, &lightLimit);
    for (int32_t i = 0; i < scene.lightCount && i < lightLimit; ++i) {
        const Light& light = *scene.lights[i];
        applyLight(i, light.position.x, light.position.y, light.position.z, light.colour);
    }
    for (int32_t j = 0; j < scene.spotlightCount && scene.lightCount + j < lightLimit; ++j) {
        const Spotlight& spot = *scene.spotlights[j];
        applySpotlight(scene.lightCount + j, spot.position.x, spot.position.y, spot.position.z, spot.target.x,
                       spot.target.y, spot.target.z, spot.colour);
    }

    if (scene.meshCount < 1) {
        glFlush();
        return;
    }
    for (int32_t i = 0; i < scene.meshCount; ++i) {
        const Mesh& mesh = *scene.meshes[i];
        if (!(mesh.flags & meshVisible)) continue;
        // Without a first face bound to a material there is nothing to draw with; such a mesh leaves
        // the state alone.
        if (mesh.faceCount < 1 || !mesh.faces[0].material) continue;
        drawMesh(camera, mesh);
    }
    glFlush();
}
