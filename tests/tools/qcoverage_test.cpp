// qcoverage as a program: which part each captured frame counts for, from the capture's start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch.h"
#include "tools/png/png_image.h"

namespace {

ProcessResult qcoverage(const ScratchDir& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), builtProgram("qcoverage"));
    return runProcess(arguments, dir.path, {}, 30.0);
}

// The report's row of a part, or "" when the part has no frames.
std::string rowOf(const std::string& report, int part) {
    char start[16];
    std::snprintf(start, sizeof start, "%4d  ", part);
    size_t at = report.find(std::string("\n") + start);
    return at == std::string::npos ? "" : report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

// Three frames wholly of mesh 0's colour: every part's subject, so a row says which part counted them.
class Qcoverage : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream table(dir.file("meshes.txt"));
        for (const char* entry : {"test.3ds", "stil.3ds", "5d.3ds", "6d.3ds"}) table << entry << " 0 subject body\n";
        ASSERT_EQ(mkdir(dir.file("frames").c_str(), 0755), 0);
        PngImage image{16, 12, {}};
        for (int i = 0; i < 16 * 12; ++i) image.rgba.insert(image.rgba.end(), {6, 6, 160, 255});
        for (const char* name : {"frame-000000.png", "frame-000001.png", "frame-000002.png"}) {
            std::string error;
            ASSERT_TRUE(writePng(dir.file("frames/") + name, image, error)) << error;
        }
    }
    ScratchDir dir;
};

TEST_F(Qcoverage, CountsEachFrameForThePartAtItsTime) {
    struct Case {
        std::vector<std::string> options;
        int part, frames;  // the one part that counts frames, and how many
        int otherPart;     // a part that must count none
    };
    const Case cases[] = {
        {{}, 1, 3, 8},
        // At 1 fps from 112: frames at 112, 113 and 114 s, across the change from the city to the poster.
        {{"--fps", "1", "--from", "112"}, 9, 2, 1},
        {{"--fps", "1", "--from", "1:51.5"}, 8, 1, 1},  // 111.5 s: its first frame starts at 112 s
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"meshes.txt", "frames"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        ProcessResult run = qcoverage(dir, arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::string row = rowOf(run.out, c.part);
        ASSERT_FALSE(row.empty()) << run.out;
        EXPECT_EQ(std::stoi(row.substr(6)), c.frames) << run.out;
        EXPECT_EQ(rowOf(run.out, c.otherPart), "") << run.out;
    }
}

// --each lists every frame before the summary: its start time, its part and the subject's share.
TEST_F(Qcoverage, ListsEachFrameWithItsTimeAndPart) {
    ProcessResult run = qcoverage(dir, {"meshes.txt", "frames", "--fps", "1", "--from", "112", "--each"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);  // the heading
    const struct {
        double time;
        int part;
    } expected[] = {{112, 8}, {113, 9}, {114, 9}};
    for (const auto& e : expected) {
        ASSERT_TRUE(std::getline(lines, line)) << run.out;
        double time = 0, subject = 0;
        int part = 0;
        std::istringstream(line) >> time >> part >> subject;
        EXPECT_DOUBLE_EQ(time, e.time) << line;
        EXPECT_EQ(part, e.part) << line;
        EXPECT_DOUBLE_EQ(subject, 100.0) << line;
    }
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.compare(0, 4, "part"), 0) << "the summary follows the frames\n" << run.out;
}

// In part 10's fog a mesh a fifth of whose colour shows through is still seen, not background.
TEST_F(Qcoverage, AMeshSeenThroughFogCountsForItself) {
    std::ofstream(dir.file("meshes.txt"), std::ios::app) << "7d.3ds 0 subject stone\n";
    const float fog[3] = {153, 51, 25.5f}, mesh[3] = {6, 6, 160};
    PngImage image{16, 12, {}};
    for (int i = 0; i < 16 * 12; ++i) {
        for (int c = 0; c < 3; ++c) image.rgba.push_back(uint8_t(0.2f * mesh[c] + 0.8f * fog[c] + 0.5f));
        image.rgba.push_back(255);
    }
    std::string error;
    ASSERT_TRUE(writePng(dir.file("frames/frame-000000.png"), image, error)) << error;
    std::remove(dir.file("frames/frame-000001.png").c_str());  // the one frame alone
    ProcessResult run = qcoverage(dir, {"meshes.txt", "frames", "--fps", "1", "--from", "140"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string row = rowOf(run.out, 10);
    ASSERT_FALSE(row.empty()) << run.out;
    int part = 0, frames = 0;
    double inRange = 0, median = 0;
    char percent = 0;
    std::string verdict;
    std::istringstream(row) >> part >> frames >> inRange >> percent >> verdict >> median;
    EXPECT_DOUBLE_EQ(median, 100.0) << "the subject's median share\n" << run.out;
}

TEST_F(Qcoverage, RefusesATimeOutsideTheDemo) {
    for (const char* from : {"-1", "nan", "300", "1:75"}) {
        ProcessResult run = qcoverage(dir, {"meshes.txt", "frames", "--from", from});
        EXPECT_EQ(run.exitCode, 2) << from;
        EXPECT_NE(run.err.find(std::string("--from ") + from), std::string::npos) << run.err;
    }
}

}  // namespace
