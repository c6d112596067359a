// qcontent: generates the demo's data library "3d": twelve .3ds scenes and twelve PCX pictures,
// packed in the order the demo's load steps ask for them. Run by the build.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "options/values.h"
#include "platform/output_file.h"
#include "tools/content/content.h"
#include "tools/content/pixel_font.h"
#include "tools/content/write.h"
#include "tools/library_writer/library_writer.h"
#include "tools/png/png_image.h"

using namespace content;

namespace {

// The stream is a parameter because --help is a normal answer and goes to standard output, while a
// wrong command line is answered on standard error.
void usage(FILE* out) {
    std::fprintf(out,
                 "usage: qcontent [--png FOLDER] [--stats] [--swarm-ids | --mesh-ids [--without-dark]] LIBRARY\n"
                 "Writes the demo's data library (scenes and pictures) to LIBRARY.\n"
                 "  --png FOLDER  also write every picture as FOLDER/<entry>.png to look at\n"
                 "  --stats       print each scene's meshes, vertices and faces\n"
                 "  --swarm-ids   a library to measure the swarm of parts 4 and 12 with, not to watch: every\n"
                 "                flyer opaque in a colour of its own (flyer k: red 6 + 19 (k mod 8),\n"
                 "                green 6 + 19 (k div 8), blue 160, before lighting) and blank strips\n"
                 "  --mesh-ids    a library to measure every scene with: every mesh of every scene opaque in\n"
                 "                the colour of its index k as above, lights neutral, every picture blank;\n"
                 "                prints one line per mesh: entry, index, name, role (subject, dark, other)\n"
                 "  --without-dark  with --mesh-ids: every dark mesh drawn as nothing, to capture beside\n"
                 "                the whole one and see what each dark mesh hides (qcoverage --revealed)\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::string output, pngFolder;
    bool stats = false, swarmIds = false, meshIds = false, withoutDark = false;
    ArgumentScan scan = scanArguments(argc, argv);
    // The known flags are tried first, so whatever still looks like an option further down is
    // unknown, and only what is left can be the library's path.
    while (moreArguments(scan)) {
        const char* value = nullptr;
        if (takeFlag(scan, "--help") || takeFlag(scan, "-h")) {
            usage(stdout);
            // Help ends the run before the test for a library path, so it works on its own.
            return standardOutputWritten("qcontent") ? 0 : 1;
        }
        if (takeFlag(scan, "--stats")) {
            stats = true;
        } else if (takeFlag(scan, "--swarm-ids")) {
            swarmIds = true;
        } else if (takeFlag(scan, "--mesh-ids")) {
            meshIds = true;
        } else if (takeFlag(scan, "--without-dark")) {
            withoutDark = true;
        } else if (takeValue(scan, "--png", value)) {
            pngFolder = value;
        } else if (looksLikeOption(currentArgument(scan)) || !output.empty()) {
            std::fprintf(stderr, "qcontent: %s %s\n",
                         looksLikeOption(currentArgument(scan)) ? "unknown option" : "a second library given:",
                         currentArgument(scan));
            usage(stderr);
            // Exit code 2 means the command line was wrong, 1 that the work itself failed.
            return 2;
        } else {
            output = takeArgument(scan);
        }
    }
    // Reported before the empty-path test, which would answer with the usage text alone.
    if (!scan.error.empty()) {
        std::fprintf(stderr, "qcontent: %s\n", scan.error.c_str());
        return 2;
    }
    // Only the mesh-ids pass reads withoutDark, so without that mode the flag is refused rather
    // than ignored.
    if (output.empty() || (withoutDark && !meshIds)) {
        usage(stderr);
        return 2;
    }
    std::vector<LibraryEntry> entries = contentEntries();
    if (!pixelFaceProblem().empty()) {
        std::fprintf(stderr, "qcontent: %s\n", pixelFaceProblem().c_str());
        closeFonts();
        return 1;
    }
    // Text in a missing font draws nothing and only leaves a note, so this test has to follow the
    // building of the entries. Stopping here keeps pictures without their lettering out of the
    // library.
    if (!fontProblem().empty()) {
        std::fprintf(stderr, "qcontent: %s\n", fontProblem().c_str());
        closeFonts();
        return 1;
    }
    // Both measuring modes keep the entries' names and order and replace only their bytes. If both
    // flags are given, the mesh-ids pass runs second and its data stands.
    if (swarmIds) {
        for (LibraryEntry& entry : entries) {
            if (entry.name == "rum2.3ds") entry.data = writeTds(tdsScene(swarmIdentityScene()));
            if (entry.name == "ooo.pcx") {
                // A new canvas is black, and black adds nothing to the frame, so the strips vanish
                // while their entry stays in place.
                ContentPicture blank{"ooo.pcx", makeCanvas(512, 256)};
                entry.data = pictureBytes(blank);
            }
        }
    }
    if (meshIds) {
        for (LibraryEntry& entry : entries) {
            // The length test comes first because size() - 4 is unsigned and would wrap for a
            // shorter name. For "rum2.3ds" the comparison starts at character 4.
            if (entry.name.size() > 4 && entry.name.compare(entry.name.size() - 4, 4, ".3ds") == 0) {
                ContentScene scene = buildScene(entry.name);
                for (size_t k = 0; k < scene.meshes.size(); ++k) {
                    MeshRole role = meshRole(scene, k);
                    // A mesh that is both subject and dark is listed as subject.
                    std::printf("%s %zu %s %s\n", entry.name.c_str(), k, role.subject ? "subject" : role.dark ? "dark" : "other",
                                scene.meshes[k].name.c_str());
                }
                // The dark meshes are taken out only after the listing, so the printed lines are
                // the same with and without --without-dark.
                entry.data = writeTds(tdsScene(meshIdentityScene(withoutDark ? withoutDarkMeshes(scene) : scene)));
            } else {
                // Whatever is not a scene is taken for a picture and must be named in the demo's
                // table, which gives the blank its size.
                const DemoEntry* demo = findDemoEntry(entry.name.c_str());
                ContentPicture blank{entry.name, makeCanvas(demo->textureWidth, demo->textureHeight)};
                entry.data = pictureBytes(blank);
            }
        }
    }
    // The scenes are built afresh, so the counts describe the normal ones even when the entries
    // hold identity colours.
    if (stats) {
        // faces include the culled copies: every one is sent to GL each pass
        for (const ContentScene& scene : buildScenes()) {
            size_t vertices = 0, faces = 0;
            for (const ContentMesh& mesh : scene.meshes) vertices += mesh.positions.size(), faces += mesh.faces.size();
            std::printf("%-10s %3zu meshes %6zu vertices %6zu faces\n", scene.entry.c_str(), scene.meshes.size(),
                        vertices, faces);
        }
    }
    if (!pngFolder.empty()) {
        for (const ContentPicture& picture : buildPictures()) {
            PngImage image = pictureImage(picture);
            std::string error;
            // The suffix goes after the whole entry name: rel29.pcx becomes rel29.pcx.png. These
            // are the normal pictures, even when the library gets blanks.
            if (!writePng(pngFolder + "/" + picture.entry + ".png", image, error)) {
                std::fprintf(stderr, "qcontent: %s\n", error.c_str());
                // Packing comes last, so a failure here leaves the library unwritten.
                return 1;
            }
        }
    }
    std::string error;
    if (!packLibrary(output, entries, error)) {
        std::fprintf(stderr, "qcontent: %s\n", error.c_str());
        return 1;
    }
    closeFonts();
    return standardOutputWritten("qcontent") ? 0 : 1;
}
