/*
 * Exercises writing a file by way of a temporary: begin, write, then commit or abandon, with
 * failures returned as text. The tests compare the folder's names and the file's mode and contents
 * before and after, so a leftover temporary or a replaced link or node shows. Ways of ending a
 * process run in forked children, whose wait status tells how they ended. The PNG writer is
 * checked for the messages it gives, both when it writes directly and when it writes safely.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/signals.h"
#include "platform/platform.h"
#include "platform/png_file.h"
#include "tests/support/scratch.h"

namespace {

// Sorted, because directory_iterator promises no order and callers compare whole lists. Names that
// begin with a dot are included, so a leftover temporary is seen.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string text(const std::string& path) {
    std::vector<uint8_t> bytes = readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// lstat does not follow a symlink, so the link's own mode comes back, as the S_ISLNK checks need.
// The file type bits are included; callers mask with 07777 to get the permissions alone.
unsigned modeOf(const std::string& path) {
    struct stat info;
    EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
    return unsigned(info.st_mode);
}

// Begins, writes and commits; the message of whichever step failed goes to error.
bool writeWhole(const std::string& path, const std::string& contents, std::string& error) {
    OutputFile out;
    if (!beginOutput(out, path, error)) return false;
    // After a failed write the output is given up here, so callers of writeWhole have nothing to
    // clean up.
    if (!writeOutput(out, contents.data(), contents.size(), error)) {
        abandonOutput(out);
        return false;
    }
    return commitOutput(out, error);
}

}  // namespace

TEST(OutputFile, ANewFileAppearsOnlyAtCommitWithTheUmasksMode) {
    ScratchDir dir;
    std::string path = dir.file("out.png");
    OutputFile out;
    std::string error;
    ASSERT_TRUE(beginOutput(out, path, error)) << error;
    // The stream and writeOutput are used in turn on the same output; the bytes must land in call
    // order, which the "hello world" below proves.
    std::fputs("hello ", outputStream(out));
    ASSERT_TRUE(writeOutput(out, "world", 5, error)) << error;
    EXPECT_EQ(pathKind(path), PathKind::missing) << "visible before it was finished";
    // The temporary keeps the target's extension, for tools that choose a format by it.
    EXPECT_EQ(out.temporary.substr(out.temporary.size() - 8), "-out.png");
    ASSERT_TRUE(commitOutput(out, error)) << error;

    EXPECT_EQ(text(path), "hello world");
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"out.png"});
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 the expected mode is 0666 & ~022 = 0644.
    mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(modeOf(path) & 07777, 0666u & ~unsigned(mask));
}

TEST(OutputFile, ReplacingKeepsTheOldModeAndAbandoningKeepsTheOldFile) {
    ScratchDir dir;
    std::string path = dir.write("lib", {'o', 'l', 'd'});
    // A new file under the common mask 022 would get 0644, so finding 0640 after the replacement
    // shows that the old mode was carried over.
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);

    OutputFile out;
    std::string error;
    ASSERT_TRUE(beginOutput(out, path, error)) << error;
    // Four bytes are already written when the output is abandoned; none of them may reach the old
    // file.
    ASSERT_TRUE(writeOutput(out, "half", 4, error));
    abandonOutput(out);
    abandonOutput(out);  // twice is harmless
    EXPECT_EQ(text(path), "old");
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"lib"});

    ASSERT_TRUE(writeWhole(path, "new", error)) << error;
    EXPECT_EQ(text(path), "new");
    EXPECT_EQ(modeOf(path) & 07777, 0640u);
    EXPECT_EQ(namesIn(dir.path), std::vector<std::string>{"lib"});
}

TEST(OutputFile, SymlinksAreWrittenThroughAndStayLinks) {
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("real"));
    dir.write("real/target", {'o', 'l', 'd'});
    // 0600 is narrower than what a new file usually gets, so the check below can tell that the
    // mode was kept through two links.
    ASSERT_EQ(chmod(dir.file("real/target").c_str(), 0600), 0);
    // A relative link in another folder, a link to that link, and a dangling one.
    ASSERT_EQ(symlink("real/target", dir.file("link").c_str()), 0);
    // link2 leads to link, which leads to real/target. A relative link is resolved from the folder
    // that holds it, not from the process's current folder.
    ASSERT_EQ(symlink("link", dir.file("link2").c_str()), 0);
    ASSERT_EQ(symlink("real/new", dir.file("dangling").c_str()), 0);

    std::string error;
    ASSERT_TRUE(writeWhole(dir.file("link2"), "new", error)) << error;
    EXPECT_TRUE(S_ISLNK(modeOf(dir.file("link"))));
    EXPECT_TRUE(S_ISLNK(modeOf(dir.file("link2"))));
    EXPECT_EQ(text(dir.file("real/target")), "new");
    EXPECT_EQ(modeOf(dir.file("real/target")) & 07777, 0600u);

    // Nothing exists at real/new yet: writing through the link has to create the file there and
    // leave the link as it is.
    ASSERT_TRUE(writeWhole(dir.file("dangling"), "made", error)) << error;
    EXPECT_TRUE(S_ISLNK(modeOf(dir.file("dangling"))));
    EXPECT_EQ(text(dir.file("real/new")), "made");
    // The target's folder is checked as well, since a temporary could be left there instead of
    // beside the link.
    EXPECT_EQ(namesIn(dir.file("real")), (std::vector<std::string>{"new", "target"}));

    // A link that names itself leads nowhere, so the write must fail with a message instead of
    // following it for ever.
    ASSERT_EQ(symlink("loop", dir.file("loop").c_str()), 0);
    EXPECT_FALSE(writeWhole(dir.file("loop"), "x", error));
    EXPECT_NE(error.find("symlinks"), std::string::npos) << error;
}

TEST(OutputFile, RefusesToReplaceAnythingButARegularFile) {
    ScratchDir dir;
    // name serves as file name and trace label. phrase is the wording expected from pathKind and
    // inside the error, as in "is a FIFO, not a regular file".
    struct Case {
        const char* name;
        const char* phrase;
        std::function<bool(const std::string&)> make;  // false: cannot be made here
    };
    const Case cases[] = {
        {"fifo", "a FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0600) == 0; }},
        {"folder", "a folder", [](const std::string& p) { return mkdir(p.c_str(), 0700) == 0; }},
        {"socket", "a socket",
         [](const std::string& p) {
             int fd = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address = {};
             address.sun_family = AF_UNIX;
             if (p.size() >= sizeof address.sun_path) return false;
             // The copy fits with its terminator, as the length was found smaller than the array.
             std::strcpy(address.sun_path, p.c_str());
             // bind is what creates the node in the folder, and the node stays there after the
             // descriptor is closed.
             bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             close(fd);
             return bound;
         }},
        // Device nodes need root; /dev/null's numbers, so that a mistake could do no harm.
        {"null-device", "a character device",
         [](const std::string& p) { return mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; }},
        {"block-device", "a block device",
         [](const std::string& p) { return mknod(p.c_str(), S_IFBLK | 0600, makedev(7, 200)) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(c.name);
        // A node that this user or system cannot make is noted and passed over, so the other kinds
        // are still checked without root.
        if (!c.make(path)) {
            std::printf("[ note ] %s cannot be made here (%s); not checked\n", c.name, std::strerror(errno));
            continue;
        }
        // Taken with its type bits, so a regular file put in the node's place would show even with
        // equal permissions.
        unsigned before = modeOf(path);
        const char* phrase = nullptr;
        // The folder has a kind of its own; the other nodes share PathKind::other and are told
        // apart by the phrase alone.
        EXPECT_EQ(pathKind(path, &phrase),
                  std::string(c.name) == "folder" ? PathKind::directory : PathKind::other);
        EXPECT_STREQ(phrase, c.phrase);

        std::string error;
        EXPECT_FALSE(writeWhole(path, "x", error));
        EXPECT_EQ(error, path + ": is " + c.phrase + ", not a regular file; refusing to replace it");
        EXPECT_EQ(modeOf(path), before) << "the node was replaced";

        // Through a symlink it is the same node, and refused the same way.
        std::string link = path + "-link";
        ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
        EXPECT_FALSE(writeWhole(link, "x", error));
        EXPECT_NE(error.find(c.phrase), std::string::npos) << error;
    }
    // Nothing but what the cases made.
    for (const std::string& name : namesIn(dir.path)) EXPECT_NE(name.rfind(".tmp-", 0), 0u) << name;
}

TEST(OutputFile, AMissingFolderIsReportedWithThePath) {
    ScratchDir dir;
    std::string path = dir.file("no/such/out.png");
    std::string error;
    EXPECT_FALSE(writeWhole(path, "x", error));
    // rfind from position 0 can match only at the start, so this tests the beginning of the
    // message and leaves the rest open.
    EXPECT_EQ(error.rfind(path + ": cannot create a file in ", 0), 0u) << error;
}

// However a process ends with an output unfinished, the temporary goes: a termination signal, with
// or without the demo's own signal flag, or an exit (as after a fatal report).
TEST(OutputFile, EveryWayOfEndingRemovesThePendingTemporary) {
    ScratchDir dir;
    struct Ending {
        const char* what;
        void (*end)();
        int signal;  // 0: ends by exit
    };
    // The lambdas capture nothing, so they convert to plain function pointers. In the flag case
    // raise returns with the signal noted, and endIfTerminationPending does the ending.
    const Ending endings[] = {
        {"SIGTERM, removed by its handler", [] { removeOutputsOnTermination(), raise(SIGTERM); }, SIGTERM},
        {"SIGINT, removed by its handler", [] { removeOutputsOnTermination(), raise(SIGINT); }, SIGINT},
        {"SIGTERM, noted as a flag", [] { watchTerminationSignals(), raise(SIGTERM), endIfTerminationPending(); }, SIGTERM},
        {"exit", [] { std::exit(3); }, 0},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            OutputFile out;
            std::string error;
            // Status 5 means the output could not be set up and 4 that the ending returned, so a
            // failure in the parent tells which it was.
            if (!beginOutput(out, dir.file("out"), error) || !writeOutput(out, "x", 1, error)) _exit(5);
            // Neither a signal nor std::exit unwinds the stack, so the destructors of out and dir
            // do not run in the child. The temporary has to be removed by a signal or exit
            // handler, and the folder is still there for the parent to inspect.
            ending.end();
            _exit(4);  // the ending should have ended it
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die of the signal itself, not exit with a code, so that whoever waits for
        // it sees the true cause.
        if (ending.signal) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), ending.signal);
        } else {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 3);
        }
        // The message is evaluated only if the check fails, so front is never called on an empty
        // list.
        EXPECT_TRUE(namesIn(dir.path).empty()) << namesIn(dir.path).front();
    }
}

// Root replaces a file of another owner as that owner's; others cannot give files away and keep
// the group where they can.
TEST(OutputFile, AReplacedFileKeepsItsOwnerWhenRootReplacesIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    ScratchDir dir;
    std::string path = dir.write("owned", {'o'});
    // chown takes bare numbers, so no such accounts need exist; they differ from root's 0, which a
    // file newly made by root would have.
    ASSERT_EQ(chown(path.c_str(), 4321, 8765), 0);
    // The mode is set after the owner, because chown clears the set-id bit.
    ASSERT_EQ(chmod(path.c_str(), 04755), 0);
    std::string error;
    ASSERT_TRUE(writeWhole(path, "new", error)) << error;
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 8765u);
    EXPECT_EQ(info.st_mode & 07777, 04755u) << "the set-id bit goes with chown unless it is set after it";
}

namespace {

// A PNG that cannot be written says which file and why, not libpng's bare "Write Error". A device
// with /dev/full's numbers, made in the scratch folder, fails every write with ENOSPC.
TEST(PngFile, AWriteThatFailsNamesTheFileAndTheCause) {
    ScratchDir dir;
    std::string full = dir.file("full.png");
    if (mknod(full.c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) GTEST_SKIP() << "device nodes need root";
    const uint8_t rgb[2 * 2 * 3] = {};
    std::string error;
    EXPECT_FALSE(writePngFile(full, PngPixels{2, 2, 3, rgb}, PngWrite::directly, false, error));
    EXPECT_EQ(error, full + ": cannot write: No space left on device");
    // Written safely, the device is refused rather than written, and left in place.
    error.clear();
    EXPECT_FALSE(writePngFile(full, PngPixels{2, 2, 3, rgb}, PngWrite::safely, false, error));
    EXPECT_NE(error.find(full + ": is a character device"), std::string::npos) << error;
    EXPECT_TRUE(S_ISCHR(modeOf(full)));
    error.clear();
    // Here the folder is missing, so the cause in the message must be that of the failed open and
    // not of a failed write.
    std::string gone = dir.file("no-folder/x.png");
    EXPECT_FALSE(writePngFile(gone, PngPixels{2, 2, 3, rgb}, PngWrite::directly, false, error));
    EXPECT_EQ(error, gone + ": cannot write: No such file or directory");
}

}  // namespace
