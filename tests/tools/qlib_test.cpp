// qlib run as a program on libraries and pictures the tests make.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tools/library_writer/library_writer.h"
#include "tools/pcx/pcx_writer.h"
#include "tools/png/png_image.h"
#include "tools/tds/tds_writer.h"

namespace {

// Runs the built qlib program on libraries, pictures and scenes made on the spot, and judges it
// from outside by exit code, standard output, standard error and the files left behind. Pictures
// start as RGB from a generator, go through a PCX encoder into a scratch folder, and are packed by
// qlib or laid out directly by libraryBytes when qlib pack would refuse them. Extracted PNGs are
// read back and compared with a model of the demo's texture. The expected exit codes are 0 for
// success, 1 for a file or its contents refused, and 2 for a wrong command line.
ProgramResult qlib(const std::vector<std::string>& args) {
    std::vector<std::string> argv{builtProgram("qlib")};
    argv.insert(argv.end(), args.begin(), args.end());
    return runProgram(argv);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// At most 256 colours, none near black, with a marked top-left corner, so that a flipped or
// mirrored picture shows.
std::vector<uint8_t> pattern(int width, int height) {
    // The colour count follows from the divisions: a 512x256 picture has 8 steps of x / 64, 8 of y
    // / 32 and 3 of x % 3, so 192 colours, and white makes 193. That fits a 256-colour palette
    // without loss, which the exact pixel comparisons need. The largest step gives 40 + 7 * 25 =
    // 215, within a byte. Blue is at least 20, so no pixel equals the black fill of textureOf.
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x < 8 && y < 4)
                rgb.insert(rgb.end(), {255, 255, 255});
            else
                rgb.insert(rgb.end(),
                           {uint8_t(40 + x / 64 * 25), uint8_t(40 + y / 32 * 25), uint8_t(x % 3 * 100 + 20)});
        }
    }
    return rgb;
}

// What the demo makes of an RGB picture in a texture of the given size: RGBA, alpha 255, black
// where the picture does not reach.
std::vector<uint8_t> textureOf(const std::vector<uint8_t>& rgb, int width, int height, int textureWidth,
                               int textureHeight) {
    // The picture is placed at the top left and clipped or padded, not scaled. A 512x200 picture
    // in a 512x256 texture leaves rows 200 to 255 black; a 256x256 one in 128x300 loses its right
    // half and leaves rows 256 to 299 black.
    std::vector<uint8_t> out(size_t(textureWidth) * size_t(textureHeight) * 4, 0);
    // Alpha is set over the whole texture first, because the copy below writes three bytes of each
    // pixel and the padding must be opaque too.
    for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
    for (int y = 0; y < std::min(height, textureHeight); ++y)
        for (int x = 0; x < std::min(width, textureWidth); ++x)
            std::copy_n(&rgb[(size_t(y) * size_t(width) + size_t(x)) * 3], 3,
                        &out[(size_t(y) * size_t(textureWidth) + size_t(x)) * 4]);
    return out;
}

// The smallest scene the demo loads: one triangle with its material, and a camera.
std::vector<uint8_t> scene(bool withCamera = true) {
    // This local hides the function's own name until the end of the body. The references taken
    // from emplace_back stay valid because nothing more is added to the vector each one points
    // into.
    TdsScene scene;
    TdsMaterial& white = scene.materials.emplace_back();
    white.name = "WHITE FLAT";
    white.diffuse = {tdsByteColour(255, 255, 255)};
    TdsMesh& mesh = scene.meshes.emplace_back();
    mesh.name = "tri";
    mesh.vertices = {tdsFromSceneAxes(0, 0, 0), tdsFromSceneAxes(1, 0, 0), tdsFromSceneAxes(0, 1, 0)};
    mesh.faces = {{0, 1, 2}};
    // The group ties face 0 to its material by name, so this string has to match white.name
    // exactly.
    mesh.groups = {{"WHITE FLAT", {0}}};
    // Without the camera the file still has its main chunk but the demo's loader refuses it, which
    // gives the check test a scene that is well formed yet cannot be shown.
    if (withCamera) {
        TdsCamera& camera = scene.cameras.emplace_back();
        camera.name = "cam";
        camera.position = tdsFromSceneAxes(0, 0, 100);
    }
    return writeTds(scene);
}

// A newline at the end of the text adds no empty last element, so the size is the number of
// printed rows.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) out.push_back(line);
    return out;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own scratch folder
// object and the tests can reuse names such as "3d" without depending on the order they run in.
class Qlib : public ::testing::Test {
protected:
    ScratchDir scratch;
};

TEST_F(Qlib, PacksListsExtractsAndChecksALibraryOfFilesTheTestMade) {
    std::vector<uint8_t> wideRgb = pattern(512, 200), squareRgb = pattern(256, 256);
    std::vector<uint8_t> palette = encodePcxPaletteFromRgb(512, 200, wideRgb.data());
    std::vector<uint8_t> planes = encodePcxTrueColour(256, 256, squareRgb.data());
    std::string wide = scratch.write("wide.pcx", palette);
    std::string square = scratch.write("square-source.pcx", planes);
    std::string room = scratch.write("room.3ds", scene());
    std::string notes = scratch.write("notes.txt", {'h', 'i'});
    std::string library = scratch.file("3d");

    // Both ways to name an entry are used here: a bare path gives the file's name without its
    // folders, while "texture2.pcx=" before a path stores square-source.pcx under another name.
    // The entries must keep the order of the arguments, since the whole file is compared next.
    ProgramResult pack = qlib({"pack", library, wide, "texture2.pcx=" + square, room, notes});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    EXPECT_TRUE(
        readFileBytes(library) ==
        libraryBytes(
            {{"wide.pcx", palette}, {"texture2.pcx", planes}, {"room.3ds", scene()}, {"notes.txt", {'h', 'i'}}}));

    ProgramResult list = qlib({"list", library});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    std::vector<std::string> rows = lines(list.out);
    // Has to be an ASSERT: with fewer rows the indexing below would read past the end of the
    // vector.
    ASSERT_EQ(rows.size(), 4u) << list.out;
    // An entry is its name, a zero byte, a four-byte length and then the data. For "wide.pcx" that
    // is 8 + 1 + 4 = 13 bytes before the data, so the second entry starts 13 bytes after the end
    // of the first picture's size.
    const size_t squareAt = 13 + palette.size();
    EXPECT_TRUE(contains(rows[0], "0 ") && contains(rows[0], std::to_string(palette.size()) + "  wide.pcx") &&
                contains(rows[0], "pcx 512x200, 1 plane, 8 bits"))
        << rows[0];
    EXPECT_TRUE(contains(rows[1], std::to_string(squareAt) + " ") && contains(rows[1], "texture2.pcx") &&
                contains(rows[1], "pcx 256x256, 3 planes, 8 bits"))
        << rows[1];
    EXPECT_TRUE(contains(rows[2], "room.3ds") && contains(rows[2], "3ds scene")) << rows[2];
    EXPECT_TRUE(contains(rows[3], "notes.txt") && contains(rows[3], "other data")) << rows[3];

    std::string raw = scratch.file("raw");
    // Without --png the stored bytes come out undecoded, so they must equal the encoded PCX and
    // not its pixels. With no -o either, as in the next call, they go to standard output with no
    // newline added.
    ASSERT_EQ(qlib({"extract", library, "texture2.pcx", "-o", raw}).exitCode, 0);
    EXPECT_TRUE(readFileBytes(raw) == planes);
    ProgramResult toStdout = qlib({"extract", library, "notes.txt"});
    EXPECT_EQ(toStdout.exitCode, 0);
    EXPECT_EQ(toStdout.out, "hi");

    // Decoded at the demo's texture sizes unless told otherwise.
    struct Case {
        const char* name;
        std::vector<std::string> size;
        // A reference, so the pictures must outlive the table; they are locals of the test
        // declared before it.
        const std::vector<uint8_t>& rgb;
        int width, height, textureWidth, textureHeight;
    };
    // The default size depends on the entry's name: texture2.pcx gets 256x256 and wide.pcx
    // 512x256. The first case covers padding below the picture, the second an exact fit, and the
    // third clipping in x together with padding in y.
    const Case cases[] = {
        {"wide.pcx", {}, wideRgb, 512, 200, 512, 256},
        {"texture2.pcx", {}, squareRgb, 256, 256, 256, 256},
        {"texture2.pcx", {"--size", "128x300"}, squareRgb, 256, 256, 128, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string png = scratch.file("out.png");
        std::vector<std::string> args{"extract", library, c.name, "--png", png};
        args.insert(args.end(), c.size.begin(), c.size.end());
        ProgramResult extract = qlib(args);
        ASSERT_EQ(extract.exitCode, 0) << extract.err;
        PngImage image;
        std::string error;
        ASSERT_TRUE(readPng(png, image, error)) << error;
        EXPECT_EQ(image.width, c.textureWidth);
        EXPECT_EQ(image.height, c.textureHeight);
        EXPECT_TRUE(image.rgba == textureOf(c.rgb, c.width, c.height, c.textureWidth, c.textureHeight));
    }

    // Passing here also fixes what check tolerates: a picture shorter than its texture, an entry
    // that is neither picture nor scene, and a library without most of the demo's entries.
    ProgramResult check = qlib({"check", library});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(qlib({"check", library, "room.3ds", "wide.pcx"}).exitCode, 0);
}

TEST_F(Qlib, PackRefusesBadInputsNamingTheFileAndLeavesTheLibraryAsItWas) {
    // Three bytes are no PCX picture, yet the pack below must succeed: pack stores contents
    // without decoding them, and judging them is left to check.
    std::string good = scratch.write("good.pcx", {1, 2, 3});
    std::string other = scratch.write("other", {4});
    std::string library = scratch.file("3d");
    ASSERT_EQ(qlib({"pack", library, good}).exitCode, 0);
    const std::vector<uint8_t> before = readFileBytes(library);

    struct Case {
        std::vector<std::string> files;
        std::string message;
    };
    // In each case the first input is good and the second is at fault, so an implementation that
    // wrote entries as it went would already have touched the library. The long name has 20 bytes,
    // one more than the 19 an entry name may have.
    const Case cases[] = {
        {{good, "twentybytesofname.xx=" + other}, other + ": entry name \"twentybytesofname.xx\" is 20 bytes"},
        {{good, "good.pcx=" + other}, other + ": entry name \"good.pcx\" is already taken by " + good},
        {{good, scratch.file("missing.pcx")}, scratch.file("missing.pcx") + ": cannot read"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"pack", library};
        args.insert(args.end(), c.files.begin(), c.files.end());
        ProgramResult pack = qlib(args);
        EXPECT_EQ(pack.exitCode, 1) << c.message;
        EXPECT_TRUE(contains(pack.err, c.message)) << pack.err;
        EXPECT_TRUE(readFileBytes(library) == before) << c.message;
    }
    // A library that cannot be written: its folder is missing. Nothing is left behind anywhere.
    ProgramResult nowhere = qlib({"pack", scratch.file("no/such/3d"), good});
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_TRUE(contains(nowhere.err, scratch.file("no/such/3d"))) << nowhere.err;
    // Counted after all the failed packs, so a temporary left by any of them in this folder would
    // show. The iterator does not go into subfolders.
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(scratch.path)) files += entry.is_regular_file();
    EXPECT_EQ(files, 3u);  // good.pcx, other, 3d: no temporary file
}

// Each library has one fault; check stops there with the entry named.
TEST_F(Qlib, CheckReportsTheFirstBadEntryByName) {
    // The pointer into the temporary picture is good until the end of the full expression, which
    // covers the encoder call; it must not be kept beyond that.
    std::vector<uint8_t> fine = encodePcxPaletteFromRgb(512, 256, pattern(512, 256).data());
    std::vector<uint8_t> notPcx = fine;
    // Byte 1 of a PCX header is the version, which is 5 in the pictures the decoder takes.
    notPcx[1] = 3;
    std::vector<uint8_t> cut = encodePcxTrueColour(512, 256, pattern(512, 256).data());
    cut.resize(cut.size() / 2);
    // A palette picture ends in 769 bytes, a marker and 768 bytes of colours. Dropping 700 leaves
    // the header and pixel data whole and only 69 bytes of that ending.
    std::vector<uint8_t> noPalette(fine.begin(), fine.end() - 700);

    struct Case {
        const char* what;
        std::vector<LibraryEntry> entries;
        std::string message;
    };
    // Offsets are where an entry's name starts. "a.pcx" takes 5 + 1 + 4 = 10 bytes before its
    // data, so the next entry is at 10 + fine.size(); the first "x" takes 1 + 1 + 4 + 1 = 7 bytes,
    // which puts the second 7 further on. The same bytes that pass as a.pcx fail as texture2.pcx,
    // because the size limit goes by name. The cut picture has a correct entry length, so the
    // library itself is well formed and the fault lies in the picture.
    const Case cases[] = {
        {"a name given twice",
         {{"a.pcx", fine}, {"x", {1}}, {"x", {2}}},
         "entry \"x\" at offset " + std::to_string(10 + fine.size() + 7) +
             ": never found: the lookup stops at the entry of the same name at offset " +
             std::to_string(10 + fine.size())},
        {"a header the decoder refuses",
         {{"a.pcx", fine}, {"b.pcx", notPcx}},
         "entry \"b.pcx\" at offset " + std::to_string(10 + fine.size()) +
             ": the demo's decoder refuses it: This isn't a pcx file"},
        {"a picture larger than its texture",
         {{"big.pcx", encodePcxTrueColour(600, 20, pattern(600, 20).data())}},
         "entry \"big.pcx\" at offset 0: the picture is 600x20, larger than its 512x256 texture"},
        {"a wide particle picture", {{"texture2.pcx", fine}}, "larger than its 256x256 texture"},
        {"picture data cut short",
         {{"cut.pcx", cut}, {"after", {1, 2, 3}}},
         "entry \"cut.pcx\" at offset 0: picture data cut short"},
        {"a palette cut short",
         {{"pal.pcx", noPalette}},
         "entry \"pal.pcx\" at offset 0: picture data or palette cut short"},
        {"a scene without a main chunk",
         {{"room.3ds", {1, 2, 3, 4, 5, 6, 7}}},
         "entry \"room.3ds\" at offset 0: no 3ds main chunk"},
        {"a scene the demo cannot show",
         {{"room.3ds", scene(false)}},
         "entry \"room.3ds\" at offset 0: the demo's scene loader refuses it"},
    };
    std::string library = scratch.file("3d");
    for (const Case& c : cases) {
        // Written directly, since pack refuses a name given twice and could not make the first
        // case.
        scratch.write("3d", libraryBytes(c.entries));
        ProgramResult check = qlib({"check", library});
        EXPECT_EQ(check.exitCode, 1) << c.what;
        EXPECT_TRUE(contains(check.err, c.message)) << c.what << "\n" << check.err;
    }
    EXPECT_EQ(qlib({"check", library, "nothing"}).exitCode, 1);
}

TEST_F(Qlib, MalformedLibrariesAreReportedOnStandardErrorWithTheirOffset) {
    std::vector<uint8_t> start = libraryBytes({{"one", {1, 2, 3}}});  // 11 bytes
    struct Case {
        const char* what;
        std::vector<uint8_t> tail;
        std::string message;
    };
    // Each tail follows the 11 good bytes, and the offset is that of the field at fault, counted
    // from the start of the file. The name starts at 11; after 'a' and its zero byte the length is
    // at 13; after the four length bytes the data is at 17, where 2 bytes remain of the 9 claimed.
    const Case cases[] = {
        {"a name of 20 bytes", libraryBytes({{std::string(20, 'n'), {1}}}),
         "offset 11: entry name longer than 19 bytes"},
        {"a name cut short", {'a', 'b'}, "offset 11: entry name cut short by the end of the file"},
        {"a length cut short", {'a', 0, 5, 0}, "offset 13: length of entry \"a\" cut short"},
        {"data cut short",
         {'a', 0, 9, 0, 0, 0, 1, 2},
         "offset 17: entry \"a\" claims 9 bytes of data, but only 2 remain"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = start;
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        std::string library = scratch.write("3d", bytes);
        for (const char* verb : {"list", "check"}) {
            ProgramResult result = qlib({verb, library});
            EXPECT_EQ(result.exitCode, 1) << c.what << " " << verb;
            EXPECT_TRUE(contains(result.err, library + ": malformed library at " + c.message))
                << c.what << " " << verb << "\n"
                << result.err;
        }
        // The listing is expected on standard output even though the run ends with exit code 1, so
        // entries must be printed despite a later fault.
        EXPECT_TRUE(contains(qlib({"list", library}).out, "one")) << "entries before the fault are listed";
    }
}

TEST_F(Qlib, EveryVerbHasHelpAndAWrongCommandLineIsAUsageError) {
    for (const char* verb : {"list", "extract", "pack", "check"}) {
        ProgramResult help = qlib({verb, "--help"});
        EXPECT_EQ(help.exitCode, 0) << verb;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the help begins with the verb's own usage line.
        EXPECT_EQ(help.out.rfind(std::string("usage: qlib ") + verb, 0), 0u) << help.out;
    }
    EXPECT_EQ(qlib({"--help"}).exitCode, 0);
    // No library is made for these calls. Code 2 and not 1 means the command line is judged before
    // a file is needed.
    EXPECT_EQ(qlib({}).exitCode, 2);
    EXPECT_EQ(qlib({"unpack", "3d"}).exitCode, 2);
    EXPECT_EQ(qlib({"extract", "3d"}).exitCode, 2);
    EXPECT_EQ(qlib({"extract", "3d", "a", "--size", "12x"}).exitCode, 2);
    // An empty -o (an unset variable) is a slip, not a wish for standard output.
    std::string library = scratch.write("lib", libraryBytes({{"a", {1, 2, 3}}}));
    ProgramResult empty = qlib({"extract", library, "a", "-o", ""});
    EXPECT_EQ(empty.exitCode, 2);
    // Had the empty name been taken as no -o at all, the entry's three bytes would be here.
    EXPECT_EQ(empty.out, "");
    EXPECT_TRUE(contains(empty.err, "-o needs a file name")) << empty.err;
    ProgramResult missing = qlib({"list", scratch.file("none")});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(contains(missing.err, scratch.file("none") + ": cannot read")) << missing.err;
}

// Pictures from a PCX writer that nobody here wrote: ImageMagick's, from a PNG, in both forms.
TEST_F(Qlib, PicturesWrittenByImageMagickDecodeToThePixelsOfTheirPng) {
    if (!onPath("convert")) GTEST_SKIP() << "ImageMagick's convert is not installed";
    PngImage source;
    source.width = 320;
    source.height = 200;
    std::vector<uint8_t> rgb = pattern(320, 200);
    // The source gets alpha 255 because decoded textures are opaque, which lets the two RGBA
    // buffers be compared whole.
    for (size_t i = 0; i < rgb.size() / 3; ++i)
        source.rgba.insert(source.rgba.end(), {rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2], 255});
    std::string png = scratch.file("source.png");
    std::string error;
    ASSERT_TRUE(writePng(png, source, error)) << error;

    struct Form {
        const char* name;
        std::vector<std::string> options;
        int planes;
    };
    // Reducing to 256 colours changes nothing: at 320x200 the pattern has at most 5 * 7 * 3 + 1 =
    // 106 colours. Dithering is turned off so that pixels keep their own colour.
    const Form forms[] = {
        {"palette.pcx", {"+dither", "-colors", "256", "-type", "palette"}, 1},
        {"truecolour.pcx", {"-type", "truecolor"}, 3},
    };
    std::vector<std::string> files;
    for (const Form& form : forms) {
        std::vector<std::string> argv{"convert", png, "-alpha", "off"};
        argv.insert(argv.end(), form.options.begin(), form.options.end());
        argv.push_back("PCX:" + scratch.file(form.name));
        ProgramResult convert = runProgram(argv);
        ASSERT_EQ(convert.exitCode, 0) << convert.err;
        std::vector<uint8_t> pcx = readFileBytes(scratch.file(form.name));
        // Guards the header bytes read below. Those checks make sure that convert really wrote one
        // file with a palette and one with three planes, so that both decoding paths are
        // exercised.
        ASSERT_GE(pcx.size(), 128u);
        EXPECT_EQ(pcx[1], 5) << form.name << ": version";
        EXPECT_EQ(pcx[3], 8) << form.name << ": bits per pixel";
        EXPECT_EQ(pcx[65], form.planes) << form.name << ": planes";
        files.push_back(scratch.file(form.name));
    }

    std::string library = scratch.file("3d");
    std::vector<std::string> pack{"pack", library};
    pack.insert(pack.end(), files.begin(), files.end());
    ASSERT_EQ(qlib(pack).exitCode, 0);
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        std::string out = scratch.file("out.png");
        // The size equals the picture's, so there is no padding and the output can be compared
        // with the source directly. The default texture would be larger than 320x200.
        ProgramResult extract = qlib({"extract", library, form.name, "--png", out, "--size", "320x200"});
        ASSERT_EQ(extract.exitCode, 0) << extract.err;
        PngImage decoded;
        ASSERT_TRUE(readPng(out, decoded, error)) << error;
        EXPECT_TRUE(decoded.rgba == source.rgba);
    }
}

// Outputs are written beside their target and renamed over it: what is refused or fails is left
// exactly as it was, and nothing but a regular file is ever replaced.
TEST_F(Qlib, OutputsReplaceOnlyRegularFilesKeepingModeAndSymlinks) {
    std::string picture = scratch.write("wide.pcx", encodePcxPaletteFromRgb(512, 256, pattern(512, 256).data()));
    std::string library = scratch.file("3d");
    ASSERT_EQ(qlib({"pack", library, picture}).exitCode, 0);

    for (const SpecialKind& special : makeableSpecialKinds()) {
        std::string node = scratch.file(std::string("node-") + special.kind);
        ASSERT_TRUE(makeSpecialFile(node, special.kind)) << node;
        struct stat before;
        ASSERT_EQ(stat(node.c_str(), &before), 0);
        const std::vector<std::string> commands[] = {
            {"pack", node, picture},
            {"extract", library, "wide.pcx", "--png", node},
            {"extract", library, "wide.pcx", "-o", node},
        };
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0] + " " + command[command.size() - 2] + " onto " + special.phrase);
            ProgramResult run = qlib(command);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(contains(run.err, node + ": is " + special.phrase + ", not a regular file")) << run.err;
            struct stat after;
            ASSERT_EQ(stat(node.c_str(), &after), 0) << "the node is gone";
            // The mode holds the file type as well as the permissions, so a regular file renamed
            // over the node would show here; the device number tells one device from another.
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_rdev, before.st_rdev);
        }
    }

    // Through a symlink the file it leads to is replaced; the link stays, and so does the mode.
    std::string real = scratch.file("real-3d");
    ASSERT_EQ(qlib({"pack", real, picture}).exitCode, 0);
    // An unusual mode on purpose: a new file under the common umask of 022 would get 0644, so
    // finding 0604 afterwards shows that the mode was carried over.
    ASSERT_EQ(chmod(real.c_str(), 0604), 0);
    std::string link = scratch.file("linked-3d");
    // A relative target is resolved from the link's own folder, so this leads to real-3d beside it
    // whatever the working directory is.
    ASSERT_EQ(symlink("real-3d", link.c_str()), 0);
    std::string other = scratch.write("other", {1, 2, 3});
    ProgramResult pack = qlib({"pack", link, other});
    ASSERT_EQ(pack.exitCode, 0) << pack.err;
    struct stat linkInfo, realInfo;
    // lstat looks at the link itself, where stat would follow it and could not tell whether the
    // link had been replaced by a file.
    ASSERT_EQ(lstat(link.c_str(), &linkInfo), 0);
    EXPECT_TRUE(S_ISLNK(linkInfo.st_mode));
    ASSERT_EQ(stat(real.c_str(), &realInfo), 0);
    EXPECT_EQ(realInfo.st_mode & 07777, 0604u);
    EXPECT_TRUE(readFileBytes(real) == libraryBytes({{"other", {1, 2, 3}}}));

    // A picture written over an existing one that cannot be decoded leaves the old one.
    std::string png = scratch.write("kept.png", {'o', 'l', 'd'});
    // After the pack through the link, the library holds just "other", whose three bytes are no
    // picture, so decoding fails with the target already present.
    EXPECT_EQ(qlib({"extract", real, "other", "--png", png}).exitCode, 1);
    EXPECT_TRUE(readFileBytes(png) == std::vector<uint8_t>({'o', 'l', 'd'}));
    for (auto& entry : std::filesystem::directory_iterator(scratch.path))
        EXPECT_NE(entry.path().filename().string().rfind(".tmp-", 0), 0u) << entry.path();
}

// A FIFO or a device as an input would block the first read for ever: refused at once.
TEST_F(Qlib, InputsThatAreNotRegularFilesAreRefusedWithoutWaiting) {
    std::string picture = scratch.write("wide.pcx", {1});
    for (const SpecialKind& special : makeableSpecialKinds()) {
        std::string node = scratch.file(std::string("node-") + special.kind);
        ASSERT_TRUE(makeSpecialFile(node, special.kind));
        const std::vector<std::string> commands[] = {
            {"list", node}, {"check", node}, {"extract", node, "x"}, {"pack", scratch.file("lib"), node}};
        for (const std::vector<std::string>& command : commands) {
            SCOPED_TRACE(command[0] + std::string(" on ") + special.phrase);
            std::vector<std::string> argv{builtProgram("qlib")};
            argv.insert(argv.end(), command.begin(), command.end());
            // The explicit limit of 10 seconds turns a blocked open or read into a failed
            // expectation on timedOut instead of a test run that hangs.
            ProcessResult run = runProcess(argv, scratch.path, {}, 10.0);
            EXPECT_FALSE(run.timedOut);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(contains(run.err, node + ": cannot read: is " + special.phrase + ", not a regular file"))
                << run.err;
        }
    }
}

// Standard output on a full device: the lost output is an error, not a success.
TEST_F(Qlib, AFullStandardOutputIsAnError) {
    std::string library = scratch.file("3d");
    ASSERT_EQ(qlib({"pack", library, scratch.write("notes", {'h', 'i'})}).exitCode, 0);
    const char* commands[] = {"list 3d", "check 3d", "extract 3d notes", "--help"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        // The shell is there only for the redirection. The program's path arrives as $0, quoted so
        // that spaces in it survive, and exec replaces the shell, so the exit code is qlib's own.
        // The commands name the library as plain 3d, which is why they run in the scratch folder.
        ProcessResult run =
            runProcess({"sh", "-c", "exec \"$0\" " + std::string(command) + " >/dev/full", builtProgram("qlib")},
                       scratch.path);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(contains(run.err, "standard output")) << run.err;
    }
}

TEST_F(Qlib, CheckNamesTheDemosEntriesALibraryLacks) {
    std::string library = scratch.file("3d");
    // Stored as rum.3ds, a name the demo loads, so one of the 24 entries is present and 23 are
    // lacking.
    ASSERT_EQ(qlib({"pack", library, "rum.3ds=" + scratch.write("room.3ds", scene())}).exitCode, 0);
    ProgramResult check = qlib({"check", library});
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_TRUE(contains(check.err, "note: lacks 23 of the 24 entries the demo loads: test.3ds, objects.pcx, "))
        << check.err;
    EXPECT_FALSE(contains(check.err, "rum.3ds"));
    // The same library gives the same count, but --demo turns the note into a failure. Plain check
    // has to keep exit code 0, since a partial library is valid in itself.
    ProgramResult strict = qlib({"check", "--demo", library});
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_TRUE(contains(strict.err, ": lacks 23 of the 24")) << strict.err;
}

}  // namespace
