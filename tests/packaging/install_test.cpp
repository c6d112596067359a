// quarzel installed like a program: `cmake --install` to a prefix of the test's own, and the Debian
// package cpack makes. The installed program, run from a folder without data, plays (checks) its
// installed data; a library in the current folder still wins over it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "tests/support/process.h"
#include "tests/support/scratch.h"

namespace {

const EnvChange noLeakCheck = {"ASAN_OPTIONS", "detect_leaks=0"};

TEST(Installed, FindsItsDataFromAnyFolderButTheCurrentFolderWins) {
    ScratchDir prefix;
    ProcessResult install = runProcess({"cmake", "--install", QUARZEL_BUILD_DIR, "--prefix", prefix.path}, "/", {}, 120);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    ScratchDir elsewhere;
    std::string program = prefix.file("bin/quarzel");
    ProcessResult check = runProcess({program, "--check"}, elsewhere.path, {noLeakCheck}, 60);
    EXPECT_EQ(check.exitCode, 0) << check.err;
    // It says which library it read.
    EXPECT_EQ(check.out, prefix.file("share/quarzel/3d") + ": every load step of the 13 parts loads\n");

    std::ofstream(elsewhere.file("3d")) << "not a library";
    ProcessResult own = runProcess({program, "--check"}, elsewhere.path, {noLeakCheck}, 60);
    EXPECT_EQ(own.exitCode, 255) << "the current folder's 3d was not the one read: " << own.out << own.err;
}

// Whatever is in the current folder under a data file's name is the user's: a dangling symlink, a
// folder or a FIFO there is refused by name, never passed over in silence for the installed file.
TEST(Installed, ADataFileInTheCurrentFolderThatCannotBeReadIsRefusedByName) {
    ScratchDir prefix;
    ProcessResult install = runProcess({"cmake", "--install", QUARZEL_BUILD_DIR, "--prefix", prefix.path}, "/", {}, 120);
    ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    std::string program = prefix.file("bin/quarzel");
    struct Kind {
        const char* what;
        char special;  // for makeSpecialFile; 0 for a dangling symlink
        const char* cause;
    };
    const Kind kinds[] = {{"a dangling symlink", 0, ": No such file or directory"},
                          {"a folder", 'd', " is a folder, not a regular file"},
                          {"a FIFO", 'p', " is a FIFO, not a regular file"}};
    for (const Kind& kind : kinds) {
        for (const char* name : {"3d", "tidemoss.mp3"}) {
            SCOPED_TRACE(std::string(name) + " as " + kind.what);
            ScratchDir here;
            std::string path = here.file(name);
            ASSERT_TRUE(kind.special ? makeSpecialFile(path, kind.special)
                                     : symlink(here.file("gone").c_str(), path.c_str()) == 0);
            bool library = std::string(name) == "3d";
            // The music is opened before any window, so playing without a display reaches it.
            ProcessResult run = library ? runProcess({program, "--check"}, here.path, {noLeakCheck}, 60)
                                        : runProcess({program, "-w", "--no-dialog"}, here.path,
                                                     {unsetEnv("DISPLAY"), noLeakCheck}, 60);
            EXPECT_EQ(run.exitCode, library ? 255 : 3) << run.out << run.err;
            std::string expected = library ? std::string("TORVEL LIBRARY ERROR: cannot open library: 3d") + kind.cause
                                           : std::string("BASS ERROR: Can't play the file: tidemoss.mp3") + kind.cause;
            EXPECT_EQ(run.err.substr(0, run.err.find('\n')), expected) << run.err;
            EXPECT_EQ(run.out.find("every load step"), std::string::npos) << run.out;
        }
    }
}

TEST(Installed, ThePackageDependsOnExactlyWhatItLinksAndFindsItsData) {
    if (runProcess({"sh", "-c", "command -v cpack && command -v dpkg-shlibdeps"}, "/").exitCode != 0)
        GTEST_SKIP() << "no cpack or dpkg-shlibdeps (dpkg-dev)";
    ScratchDir out;
    ProcessResult pack = runProcess({"cpack", "-B", out.path, "--config", std::string(QUARZEL_BUILD_DIR) + "/CPackConfig.cmake"},
                                    out.path, {}, 240);
    ASSERT_EQ(pack.exitCode, 0) << pack.out << pack.err;
    ProcessResult deb = runProcess({"sh", "-c", "ls quarzel_*_amd64.deb"}, out.path);
    ASSERT_EQ(deb.exitCode, 0) << "no quarzel_VERSION_amd64.deb: " << pack.out;
    std::string name = deb.out.substr(0, deb.out.find('\n'));
    ProcessResult check = runProcess({QUARZEL_SOURCE_DIR "/packaging/check-package", out.file(name)}, out.path,
                                     {noLeakCheck}, 120);
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_NE(check.out.find("Depends match the linked libraries"), std::string::npos) << check.out << check.err;
}

}  // namespace
