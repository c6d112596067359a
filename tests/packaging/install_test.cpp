// quarzel installed like a program: `cmake --install` to a prefix of the test's own, and the Debian
// package cpack makes. The installed program, run from a folder without data, plays (checks) its
// installed data; a library in the current folder still wins over it.
#include <gtest/gtest.h>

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
    EXPECT_NE(check.out.find("every load step of the 13 parts loads"), std::string::npos) << check.out;

    std::ofstream(elsewhere.file("3d")) << "not a library";
    ProcessResult own = runProcess({program, "--check"}, elsewhere.path, {noLeakCheck}, 60);
    EXPECT_EQ(own.exitCode, 255) << "the current folder's 3d was not the one read: " << own.out << own.err;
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
