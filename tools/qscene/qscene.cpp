// qscene info [--json] FILE.3ds | LIB:ENTRY
//
// Reads a scene exactly as the demo does and prints what the reader keeps, in scene axes: meshes,
// materials, lights, spotlights, cameras and the frame range. The two checks the demo makes at
// load time (every mesh's first face has a material, the scene has a camera) are reported as
// findings instead of ending the read. A malformed file: its message on standard error, exit 1.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "library/library.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "scene/loader.h"

namespace qscene {

// One text for both uses: --help sends it to standard output, while wrong arguments send it to
// standard error so that piped output stays free of it.
const char* const usage =
    "usage: qscene info [--json] FILE.3ds\n"
    "       qscene info [--json] LIBRARY:ENTRY\n"
    "\n"
    "Prints what the demo's scene reader keeps of a .3ds scene, in scene axes: per mesh its\n"
    "vertex and face counts, centre, bounding box, first face's material and whether it is\n"
    "mapped; materials; lights; spotlights; cameras with their key counts; the frame range.\n"
    "LIBRARY:ENTRY reads the named entry of a data library file.\n"
    "\n"
    "  --json   one JSON object with the keys meshes, materials, lights, spotlights,\n"
    "           cameras and frameRange\n"
    "\n"
    "Exit status: 0 when the scene was read (findings such as a missing camera are\n"
    "printed, not fatal), 1 when it could not be read or the arguments are wrong.\n";

// Fatal reports have already printed "CAPTION: text" on standard error; their FatalReport only has
// to get us out of the reader. qscene's own failures, told the same way, throw one too.
[[noreturn]] void readFailed() { throw FatalReport{1, "", ""}; }

// True just for a regular file. stat follows symbolic links, so a link to a file counts, while a
// folder, a device or a path that cannot be examined gives false.
bool isFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// ---- Output -------------------------------------------------------------------------------------

// JSON numbers carry every digit of a float; text is for reading.
std::string number(double value, bool exact = true) {
    // JSON has no notation for NaN or infinity, so the exact form writes null and the output still
    // parses; the text form names the value instead.
    if (!std::isfinite(value)) return exact ? "null" : (std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf");
    char text[32];
    // Nine significant digits are enough to get the same 32-bit float back, so 0.1f comes out as
    // 0.100000001 in JSON and as 0.1 in text. Both formats take the one double, so they can be
    // chosen at run time.
    std::snprintf(text, sizeof text, exact ? "%.9g" : "%g", value + 0.0);  // + 0.0: no "-0"
    return text;
}

// Returns the text with its surrounding quotes. The text has to end in a zero byte, and empty text
// gives a pair of quotes.
std::string jsonString(const char* text) {
    std::string out = "\"";
    // Read as unsigned char so that bytes from 0x80 up compare as 128 to 255. As negative chars
    // they would pass the test below 0x20 and print as more hex digits than escape can hold.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
            out += char(*p);
        } else if (*p < 0x20 || *p >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(*p));
            out += escape;
        } else {
            out += char(*p);
        }
    }
    return out + "\"";
}

// Common form for positions and colours, so that a single pair of formatters serves both outputs.
struct Triple {
    double x, y, z;
};

std::string jsonTriple(const Triple& t) { return "[" + number(t.x) + "," + number(t.y) + "," + number(t.z) + "]"; }
std::string textTriple(const Triple& t) {
    return "(" + number(t.x, false) + ", " + number(t.y, false) + ", " + number(t.z, false) + ")";
}
Triple triple(const Vector& v) { return Triple{v.x, v.y, v.z}; }
// The components are widened to double as they are, with no scaling, so the output shows the
// numbers the reader kept.
Triple rgb(Colour c) { return Triple{double(c.red), double(c.green), double(c.blue)}; }

// An axis-aligned box. min and max mean something only when any is true; a mesh without vertices
// leaves it false, and the printers then write null or "none" instead of a box at the origin.
struct Bounds {
    bool any = false;
    Triple min{0, 0, 0}, max{0, 0, 0};
};

// In scene axes, as loaded: stored positions are relative to the centre.
Bounds boundsOf(const Mesh& mesh) {
    Bounds b;
    for (int32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vector& p = mesh.vertices[i].position;
        double x = double(p.x + mesh.centre.x), y = double(p.y + mesh.centre.y), z = double(p.z + mesh.centre.z);
        if (!b.any) {
            // The first vertex sets both corners. Growing the box from the zero defaults instead
            // would pull the origin into it: a mesh spanning 5 to 9 on x would be reported as 0 to
            // 9.
            b.min = b.max = Triple{x, y, z};
            b.any = true;
            continue;
        }
        // fmin and fmax return the other operand when one is NaN, so a single NaN coordinate does
        // not wipe out the limits gathered from the other vertices.
        b.min = Triple{std::fmin(b.min.x, x), std::fmin(b.min.y, y), std::fmin(b.min.z, z)};
        b.max = Triple{std::fmax(b.max.x, x), std::fmax(b.max.y, y), std::fmax(b.max.z, z)};
    }
    return b;
}

// Null has two causes here, a mesh without faces and a first face without material. Both print as
// no material, but only the second is a finding.
const Material* firstFaceMaterial(const Mesh& mesh) { return mesh.faceCount > 0 ? mesh.faces[0].material : nullptr; }

// Repeats on the finished scene the two checks that inspectorOptions switches off in the loader,
// so a scene that fails them is still described in full. An empty result means neither check
// failed.
std::vector<std::string> findingsOf(const Scene& scene) {
    std::vector<std::string> findings;
    for (int32_t i = 0; i < scene.meshCount; ++i) {
        const Mesh& mesh = *scene.meshes[i];
        if (mesh.faceCount > 0 && !mesh.faces[0].material)
            findings.push_back(std::string("mesh \"") + mesh.name + "\": its first face has no material (the demo stops with \"A 3d object doesn't seem to have a material.\")");
    }
    if (scene.cameraCount == 0) findings.push_back("the scene has no camera (the demo needs one)");
    return findings;
}

// Builds the whole object in one string and writes it with a single call. mapped is indexed by
// mesh number, so it must be the vector the loader filled for this same scene, with an element for
// each mesh.
void printJson(const Scene& scene, const std::vector<bool>& mapped) {
    std::string out = "{\"meshes\":[";
    for (int32_t i = 0; i < scene.meshCount; ++i) {
        const Mesh& mesh = *scene.meshes[i];
        Bounds b = boundsOf(mesh);
        const Material* material = firstFaceMaterial(mesh);
        // The comma goes before each element but the first, so an empty list comes out as [] and
        // no list ends in a comma, which JSON does not allow.
        if (i) out += ",";
        out += "{\"name\":" + jsonString(mesh.name) + ",\"vertices\":" + std::to_string(mesh.vertexCount) +
               ",\"faces\":" + std::to_string(mesh.faceCount) + ",\"centre\":" + jsonTriple(triple(mesh.centre)) +
               ",\"min\":" + (b.any ? jsonTriple(b.min) : "null") + ",\"max\":" + (b.any ? jsonTriple(b.max) : "null") +
               ",\"material\":" + (material ? jsonString(material->name) : "null") +
               ",\"mapped\":" + (mapped[size_t(i)] ? "true" : "false") + "}";
    }
    out += "],\"materials\":[";
    for (int32_t i = 0; i < scene.materialCount; ++i) {
        const Material& m = *scene.materials[i];
        if (i) out += ",";
        out += "{\"name\":" + jsonString(m.name) + ",\"shading\":" + std::to_string(m.shading) +
               ",\"diffuse\":" + jsonTriple(rgb(m.diffuse)) + ",\"ambient\":" + jsonTriple(rgb(m.ambient)) +
               ",\"specular\":" + jsonTriple(rgb(m.specular)) + ",\"twoSided\":" + (m.twoSided ? "true" : "false") + "}";
    }
    out += "],\"lights\":[";
    for (int32_t i = 0; i < scene.lightCount; ++i) {
        const Light& l = *scene.lights[i];
        if (i) out += ",";
        out += "{\"name\":" + jsonString(l.name) + ",\"position\":" + jsonTriple(triple(l.position)) +
               ",\"colour\":" + jsonTriple(rgb(l.colour)) + "}";
    }
    out += "],\"spotlights\":[";
    for (int32_t i = 0; i < scene.spotlightCount; ++i) {
        const Spotlight& s = *scene.spotlights[i];
        if (i) out += ",";
        out += "{\"name\":" + jsonString(s.name) + ",\"position\":" + jsonTriple(triple(s.position)) +
               ",\"colour\":" + jsonTriple(rgb(s.colour)) + "}";
    }
    out += "],\"cameras\":[";
    for (int32_t i = 0; i < scene.cameraCount; ++i) {
        const Camera& c = *scene.cameras[i];
        if (i) out += ",";
        out += "{\"name\":" + jsonString(c.name) + ",\"eye\":" + jsonTriple(triple(c.eye)) +
               ",\"target\":" + jsonTriple(triple(c.target)) + ",\"eyeKeys\":" + std::to_string(c.eyeTrack.keyCount) +
               ",\"targetKeys\":" + std::to_string(c.targetTrack.keyCount) + "}";
    }
    // Both ends are read through a pointer, so the scene must hold a frame range by the time it is
    // printed.
    out += "],\"frameRange\":{\"start\":" + std::to_string(scene.frameRange->start) +
           ",\"end\":" + std::to_string(scene.frameRange->end) + "}}\n";
    std::fputs(out.c_str(), stdout);
    // Findings go to standard error, which leaves standard output as exactly one JSON object for a
    // program that reads it. printText puts them in its own output instead.
    for (const std::string& finding : findingsOf(scene)) std::fprintf(stderr, "qscene: finding: %s\n", finding.c_str());
}

// Text counterpart of printJson, with the same needs: a loaded scene and the mapped vector that
// belongs to it. Numbers are shortened for reading, so use the JSON form where exact values
// matter.
void printText(const Scene& scene, const std::vector<bool>& mapped, const std::string& where) {
    std::printf("%s\n", where.c_str());
    std::printf("meshes: %d\n", int(scene.meshCount));
    for (int32_t i = 0; i < scene.meshCount; ++i) {
        const Mesh& mesh = *scene.meshes[i];
        Bounds b = boundsOf(mesh);
        const Material* material = firstFaceMaterial(mesh);
        // The strings made by textTriple are temporaries that last until the end of the full
        // expression, here the whole printf call. Keeping one of these c_str() pointers in a
        // variable for a later statement would leave it dangling.
        std::printf("  %s: %d vertices, %d faces, centre %s, min %s, max %s, material %s, %s\n", mesh.name,
                    int(mesh.vertexCount), int(mesh.faceCount), textTriple(triple(mesh.centre)).c_str(),
                    b.any ? textTriple(b.min).c_str() : "none", b.any ? textTriple(b.max).c_str() : "none",
                    material ? material->name : "(none)", mapped[size_t(i)] ? "mapped" : "not mapped");
    }
    std::printf("materials: %d\n", int(scene.materialCount));
    for (int32_t i = 0; i < scene.materialCount; ++i) {
        const Material& m = *scene.materials[i];
        std::printf("  %s: shading %d, diffuse %s, ambient %s, specular %s, %s\n", m.name, int(m.shading),
                    textTriple(rgb(m.diffuse)).c_str(), textTriple(rgb(m.ambient)).c_str(),
                    textTriple(rgb(m.specular)).c_str(), m.twoSided ? "two-sided" : "one-sided");
    }
    std::printf("lights: %d\n", int(scene.lightCount));
    for (int32_t i = 0; i < scene.lightCount; ++i) {
        const Light& l = *scene.lights[i];
        std::printf("  %s: position %s, colour %s\n", l.name, textTriple(triple(l.position)).c_str(),
                    textTriple(rgb(l.colour)).c_str());
    }
    std::printf("spotlights: %d\n", int(scene.spotlightCount));
    for (int32_t i = 0; i < scene.spotlightCount; ++i) {
        const Spotlight& s = *scene.spotlights[i];
        std::printf("  %s: position %s, colour %s\n", s.name, textTriple(triple(s.position)).c_str(),
                    textTriple(rgb(s.colour)).c_str());
    }
    std::printf("cameras: %d\n", int(scene.cameraCount));
    for (int32_t i = 0; i < scene.cameraCount; ++i) {
        const Camera& c = *scene.cameras[i];
        std::printf("  %s: eye %s, target %s, eye keys %u, target keys %u\n", c.name, textTriple(triple(c.eye)).c_str(),
                    textTriple(triple(c.target)).c_str(), unsigned(c.eyeTrack.keyCount), unsigned(c.targetTrack.keyCount));
    }
    std::printf("frame range: %d to %d\n", int(scene.frameRange->start), int(scene.frameRange->end));
    std::vector<std::string> findings = findingsOf(scene);
    if (!findings.empty()) {
        std::printf("findings:\n");
        for (const std::string& finding : findings) std::printf("  %s\n", finding.c_str());
    }
}

// ---- Reading ------------------------------------------------------------------------------------

LoadOptions inspectorOptions(std::vector<bool>& mapped) {
    LoadOptions options;
    options.requireCamera = false;
    options.requireFirstFaceMaterial = false;
    // The loader gets a pointer to the caller's vector, not a copy, so mapped has to outlive the
    // load that uses these options.
    options.meshMapped = &mapped;
    return options;
}

// Returns false with a message when the file cannot be opened.
// The reader takes any main chunk's claim and reads on to the end of the data it has; a scene it
// read so, qscene refuses as qlib check does, rather than describe what the claim makes of it. at is
// where the scene's data starts.
bool startsLikeAScene(FILE* file, long at, uint32_t length, const std::string& where) {
    uint8_t head[6] = {};
    std::fseek(file, at, SEEK_SET);
    // Data shorter than six bytes is not an error at this point: got carries the real count to
    // mainChunkProblem, and the rest of head stays zero.
    size_t got = std::fread(head, 1, sizeof head, file);
    std::string problem = mainChunkProblem(head, got, length);
    if (problem.empty()) return true;
    std::fprintf(stderr, "qscene: %s: %s\n", where.c_str(), problem.c_str());
    return false;
}

bool readPlainFile(Scene& scene, const std::string& path, std::vector<bool>& mapped) {
    const char* problem = nullptr;
    FILE* file = openRegularStream(path.c_str(), &problem);
    if (!file) {
        std::fprintf(stderr, "qscene: cannot open %s: %s\n", path.c_str(), problem);
        return false;
    }
    // Closes the stream on each way out, including a FatalReport thrown from inside the loader,
    // which would skip a plain fclose at the end.
    struct Close {
        FILE* file;
        ~Close() { std::fclose(file); }
    } close{file};
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    // ftell gives -1 on failure, and the loader takes a 32-bit length. Without the upper limit a
    // file of 4294967296 bytes would be cast to a length of 0; 4294967295 is the largest size let
    // through.
    if (size < 0 || uint64_t(size) > UINT32_MAX) {
        std::fprintf(stderr, "qscene: %s: not a file of a size a .3ds scene can have\n", path.c_str());
        return false;
    }
    // Loading comes before the check of the main chunk, so a fatal report from the reader leaves
    // by exception and its message is the one the user sees. The scene may therefore be filled
    // even when this function returns false, and the caller must not print it then.
    loadSceneFrom(scene, file, uint32_t(size), path.c_str(), inspectorOptions(mapped));
    return startsLikeAScene(file, 0, uint32_t(size), path);
}

// The library reader keeps its file name in 20 bytes and reopens it for every lookup, so it is
// opened from its own folder by its bare name, as the demo opens "3d".
void readLibraryEntry(Scene& scene, const std::string& libraryPath, const std::string& entry, const std::string& where,
                      std::vector<bool>& mapped) {
    size_t slash = libraryPath.rfind('/');
    // The slash stays in the folder part so that a library in the root works: "/3d" gives "/" and
    // "3d", where cutting before the slash would give an empty folder. "data/3d" gives "data/" and
    // "3d", and a bare "3d" uses the current folder.
    std::string folder = slash == std::string::npos ? "." : libraryPath.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? libraryPath : libraryPath.substr(slash + 1);
    // This moves the whole process and is not undone, so a relative path used afterwards would
    // resolve against the library's folder. The caller only prints the target after this point.
    if (chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "qscene: cannot change into %s: %s\n", folder.c_str(), std::strerror(errno));
        readFailed();
    }
    LibraryFile library{};
    openLibrary(library, base.c_str());
    // Holds a reference, so library must be declared before it: locals are destroyed in reverse
    // order, and the library is then still there when closeLibrary runs, also when a FatalReport
    // passes through.
    struct Close {
        LibraryFile& library;
        ~Close() { closeLibrary(library); }
    } close{library};
    seekEntry(library, entry.c_str());
    // Taken right after the seek, because loading moves the position and startsLikeAScene has to
    // return to the entry's first byte. The entry usually does not start at offset 0 as a plain
    // file does.
    long start = std::ftell(library.file);
    loadSceneFrom(scene, library.file, library.entryLength, where.c_str(), inspectorOptions(mapped));
    // This function has no result to return, so a refusal leaves by exception and run turns it
    // into exit status 1, the same as a false from readPlainFile.
    if (!startsLikeAScene(library.file, start, library.entryLength, where)) readFailed();
}

int run(int argc, char** argv) {
    bool json = false;
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            return standardOutputWritten("qscene") ? 0 : 1;
        }
        // A lone "-" is one character long, so it passes the option test below and is kept as a
        // word. Options may stand before or after the words.
        if (arg == "--json")
            json = true;
        else if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "qscene: unknown option %s\n%s", arg.c_str(), usage);
            return 1;
        } else
            words.push_back(arg);
    }
    if (words.size() != 2 || words[0] != "info") {
        std::fputs(usage, stderr);
        return 1;
    }
    const std::string& target = words[1];

    // Has to be in place before the first read: the catch below relies on fatal reports arriving
    // as a FatalReport exception.
    ThrowFatalReports throwing;
    // Scene and mapped are declared outside the try block because they are printed after it, once
    // the reading has succeeded.
    Scene scene;
    std::vector<bool> mapped;
    try {
        const char* kind = "";
        PathKind targetKind = pathKind(target, &kind);
        // A missing path is let through here, since LIBRARY:ENTRY as a whole is normally not the
        // name of anything on disk.
        if (targetKind == PathKind::directory || targetKind == PathKind::other) {
            std::fprintf(stderr, "qscene: %s: is %s, not a .3ds file or a library\n", target.c_str(), kind);
            return 1;
        }
        // The whole argument is tried as a file first, so a scene whose own name contains a colon
        // is still read as a plain file.
        if (isFile(target)) {
            if (!readPlainFile(scene, target, mapped)) return 1;
        } else {
            // LIB:ENTRY: the library is the longest prefix before a colon that names a file.
            size_t colon = target.rfind(':');
            // Tries the colons from right to left. With a library "data/3d", the target
            // "data/3d:a:b" first tests "data/3d:a", which is no file, then "data/3d", leaving
            // "a:b" as the entry. A colon at position 0 ends the search, because colon - 1 would
            // wrap round to npos and rfind would start again from the end, looping forever.
            while (colon != std::string::npos && !isFile(target.substr(0, colon)))
                colon = colon == 0 ? std::string::npos : target.rfind(':', colon - 1);
            if (colon == std::string::npos) {
                std::fprintf(stderr, "qscene: %s: no such file, and no LIBRARY:ENTRY with an existing library\n",
                             target.c_str());
                return 1;
            }
            readLibraryEntry(scene, target.substr(0, colon), target.substr(colon + 1), target, mapped);
        }
    } catch (const FatalReport&) {
        // Nothing is printed here, as whoever threw has already written the message.
        return 1;
    }
    if (json)
        printJson(scene, mapped);
    else
        printText(scene, mapped, target);
    // Success also depends on the output having been written, so a failed write to standard output
    // gives exit status 1 even though the scene was read.
    return standardOutputWritten("qscene") ? 0 : 1;
}

}  // namespace qscene

int main(int argc, char** argv) { return qscene::run(argc, argv); }
