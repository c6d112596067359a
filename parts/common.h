// What the thirteen demo parts share: the part-time clock, the scenes and pictures each load step
// leaves for later frames and later parts, and the handful of steps that every part repeats (the
// load-step body, the frame's clear and present, the material call with the demo's fixed specular
// values, the outline scale, the three "ooo.pcx" strips).
#pragma once

#include <cstdint>
#include <memory>

#include "demo/demo.h"
#include "library/texture.h"
#include "parts/timeline_state.h"
#include "scene/scene.h"

// ---- Time (tenths of a second, the unit of demoTime) --------------------------------------------

// Base of the current part: each load step sets it from partTime, the part-local time of the
// previous part's last frame, not from demoTime. So the parts after the first two run with part
// times that continue the chain (part 3 starts near 210, part 5 near 270, and so on).
extern float partStart;
// demoTime - partStart, taken at the start of every frame: the input of every motion formula.
extern float partTime;
// Part 1's latches: 0 until the event, then the demoTime of the frame that first saw it. Every
// later load step clears them.
extern float eventStart1;
extern float eventStart2;

// ---- What the load steps leave behind -----------------------------------------------------------
// Each part owns its scene for the rest of the run; part 12 draws part 4's scene again, in the state
// part 4 left it. A load step that runs again (tests) replaces the old objects.

extern std::unique_ptr<Scene> part1Scene;   // "test.3ds"
extern std::unique_ptr<Scene> part2Scene;   // "stil.3ds"
extern std::unique_ptr<Scene> part3Scene;   // "rum.3ds"
extern std::unique_ptr<Scene> part4Scene;   // "rum2.3ds", drawn by parts 4 and 12
extern std::unique_ptr<Scene> part5Scene;   // "2d.3ds"
extern std::unique_ptr<Scene> part6Scene;   // "3d.3ds"
extern std::unique_ptr<Scene> part7Scene;   // "4d.3ds"
extern std::unique_ptr<Scene> part8Scene;   // "5d.3ds"
extern std::unique_ptr<Scene> part9Scene;   // "6d.3ds"
extern std::unique_ptr<Scene> part10Scene;  // "7d.3ds"
extern std::unique_ptr<Scene> part11Scene;  // "8d.3ds"
extern std::unique_ptr<Scene> part13Scene;  // "9d.3ds"

extern std::unique_ptr<Texture> objectsTexture;   // "objects.pcx": part 5's overlay, materials of 5 to 11
extern std::unique_ptr<Texture> relTexture;       // "rel29.pcx"
extern std::unique_ptr<Texture> credTexture;      // "cred.pcx"
extern std::unique_ptr<Texture> xxxTexture;       // "xxx.pcx"
extern std::unique_ptr<Texture> oooTexture;       // "ooo.pcx": the strips of parts 3, 4 and 12
extern std::unique_ptr<Texture> particleTexture;  // "texture2.pcx", 256 x 256
extern std::unique_ptr<Texture> partTexture;      // "part.pcx"
extern std::unique_ptr<Texture> greetTexture;     // "greet.pcx"
extern std::unique_ptr<Texture> everTexture;      // "ever.pcx"
extern std::unique_ptr<Texture> forgetTexture;    // "forget.pcx"
extern std::unique_ptr<Texture> invertTexture;    // "invert.pcx"
extern std::unique_ptr<Texture> outsideTexture;   // "outside.pcx"

// The plasma field of parts 2 and 9: 64 x 64 cells of 4 bytes, row-major; only byte 2 of a cell is
// used (the field value 0..255). Made by part 2's load step, rewritten in full before every read.
constexpr int plasmaSize = 64;
constexpr int plasmaGridBytes = plasmaSize * plasmaSize * 4;
extern std::unique_ptr<uint8_t[]> plasmaGrid;

// Part 1's beat reveal: the last mesh shown (starts at 3, so the first beat shows mesh 4) and
// whether the level sum has fallen below the beat line since the last beat. Never reset.
extern int32_t revealIndex;
extern int32_t beatArmed;

// ---- Scene access ---------------------------------------------------------------------------------
// The parts address meshes and lights by position. A library built by hand may hold fewer than a
// part expects; these return null then and the caller skips the access.

Mesh* meshAt(Scene& scene, int index);
Light* lightAt(Scene& scene, int index);

// ---- Load steps -----------------------------------------------------------------------------------

struct LibraryFile;
extern LibraryFile dataLibrary;  // the one library reader; each load step opens and closes it

void openPartLibrary();  // openLibrary(dataLibrary, "3d")
// Makes a new Texture in `slot` and fills it from the entry at its size in demoEntries, colour key
// off.
void loadPartTexture(std::unique_ptr<Texture>& slot, const char* entry);
// Makes a new Scene in `slot`, fills it from the entry and gives its camera the demo's 110 degrees.
Scene& loadPartScene(std::unique_ptr<Scene>& slot, const char* entry);
// The common end of a load step: close the library, sample the clock, continue the part-time chain
// and clear part 1's latches.
void finishPartLoad();

// ---- Frames ---------------------------------------------------------------------------------------

// Clear to the demo's one clear colour, sample the clock, take the part time.
void beginPartFrame();
// stepIndex + 1 once demoTime is past the end of this part (1..13) in demo/demo.h, strictly.
void testPartEnd(int part);
// glMatrixMode(GL_MODELVIEW), glLoadIdentity(): overlays are given in eye space.
void resetModelView();
// Count the frame and present it.
void finishPartFrame();

// Exponential fog at `density`; the colour is RGBA 0..1.
void enableExpFog(float density, const float colour[4]);
extern const float warmFog[4];  // the clear colour, for parts 6, 10 and 13

// ---- Materials, lights, meshes --------------------------------------------------------------------

// (R, G, B, A), each 0..255, as setMaterial takes colours: 0xAARRGGBB.
constexpr uint32_t rgba(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return (alpha & 0xFFu) << 24 | (red & 0xFFu) << 16 | (green & 0xFFu) << 8 | (blue & 0xFFu);
}

// setMaterial with the demo's fixed specular (100, 100, 100, 0), ambient (0, 0, 0, 0), shininess
// 110 and one-sided faces; only these five values differ between the parts' calls.
void setPartMaterial(Scene& scene, const char* name, int32_t shading, Texture* texture, uint32_t diffuse,
                     int32_t renderFlags);

// The same scale on every mesh: 1 for a filled pass, 1.1 for its enlarged wire outline.
void scaleAllMeshes(Scene& scene, float scale);

// Light 0 stands at the camera's current eye.
void lightFollowsCamera(Scene& scene);
// Light 1 follows the camera sideways: its x := the eye's x, its y and z stay.
void secondLightFollowsCameraX(Scene& scene);

// The plasma field value under mapping (u, v): the cell row trunc(64 v), column trunc(64 u).
// Coordinates outside [0, 1) take the nearest cell.
uint8_t plasmaValueAt(float u, float v);
// Every cell's value := low 8 bits of trunc((sin(spatial c + 0.1 t) cos(0.12 t + spatial r) + 1) 128).
void fillPlasmaGrid(float time, double spatial);
// Each vertex of `target` := (field value under it) x factor x the same vertex of `shape`.
void deformByPlasma(Mesh& target, const Mesh& shape, double factor);

// Parts 8 and 11: the scene's key-frame position := `position` (brought into its range), and the
// camera's eye and target onto their tracks at the whole key frame below it.
void flyCamera(Scene& scene, float position);

// Parts 4 and 12: every mesh from mesh 6 on flies on three sine waves phased by its index.
void flySwarm(Scene& scene);

// Part 6's particle stream: the depth of the square at offset k (0, 100, ..., 4900) along the
// stream, -2500..2499, moving 500 units a second and wrapping every 5000.
int32_t particleDepth(float time, int32_t k);

// The three strips of parts 3, 4 and 12: a darkening one in the middle, brightening ones above and
// below it.
void drawOooStrips();
