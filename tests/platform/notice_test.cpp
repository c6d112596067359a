// The fatal notice on a real X server: it waits until it is dismissed, in each of the ways a user
// dismisses a box, and stays away when dialogs are off or there is no display.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "tests/support/x11.h"

namespace {

// Shows the notice in a child process, which ends when showNotice returns.
pid_t showInChild(const std::string& caption, bool dialogs) {
    // showNotice blocks until the box is dismissed, so it runs in a forked child while the parent
    // plays the user. The caller has to reap the child it gets back.
    pid_t pid = fork();
    if (pid == 0) {
        setNoticeDialogs(dialogs);
        showNotice(caption.c_str(), "The file \"3d\" is missing.\nA second line of text.\n");
        // _exit instead of a return: the child must neither go on with the parent's tests nor
        // flush the stdio buffers it inherited.
        _exit(0);
    }
    return pid;
}

// True when the child ended by itself within the time.
bool endsWithin(pid_t pid, double seconds) {
    // waitpid has no timeout, so the child is polled every 10 ms up to the deadline. A child that
    // died by a signal or with a nonzero status counts as false.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Out of time: the child is killed and then reaped, so that it stays neither running nor as a
    // zombie.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// waitpid with WNOHANG gives 0 only while the child is still running.
bool stillWaitingAfter(pid_t pid, double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return waitpid(pid, nullptr, WNOHANG) == 0;
}

// dismissalName uses the value as an index into its names, so both lists must keep the same order.
enum class Dismissal { returnKey, keypadEnter, escape, okButton, closeBox };

std::string dismissalName(const ::testing::TestParamInfo<Dismissal>& info) {
    const char* names[] = {"Return", "KeypadEnter", "Escape", "OkButton", "CloseBox"};
    return names[int(info.param)];
}

class NoticeDismissal : public ::testing::TestWithParam<Dismissal> {
protected:
    void SetUp() override {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    // Also runs after SetUp skipped or failed, when display is still null.
    void TearDown() override {
        if (display) XCloseDisplay(display);
    }
    Display* display = nullptr;
};

TEST_P(NoticeDismissal, WaitsUntilTheUserDismissesIt) {
    // Process id and parameter make the title unique, so a box of another test run on the same
    // display is not taken for this one.
    std::string caption = "NOTICE TEST " + std::to_string(getpid()) + "-" + std::to_string(int(GetParam()));
    pid_t child = showInChild(caption, true);
    Window box = waitForWindow(display, caption, 120.0);
    ASSERT_NE(box, 0u) << "no window titled " << caption;

    sendKey(display, box, XK_a);  // not one of the keys that dismiss
    EXPECT_TRUE(stillWaitingAfter(child, 0.3)) << "the notice went away by itself";

    switch (GetParam()) {
    case Dismissal::returnKey: sendKey(display, box, XK_Return); break;
    case Dismissal::keypadEnter: sendKey(display, box, XK_KP_Enter); break;
    case Dismissal::escape: sendKey(display, box, XK_Escape); break;
    case Dismissal::closeBox: sendClose(display, box); break;
    case Dismissal::okButton: {
        Window root;
        Window parent;
        Window* children = nullptr;
        unsigned count = 0;
        ASSERT_TRUE(XQueryTree(display, box, &root, &parent, &children, &count));
        ASSERT_EQ(count, 1u) << "the box holds one button";
        // The window id is copied out before XFree releases the list that XQueryTree allocated.
        Window button = children[0];
        XFree(children);
        sendClick(display, button, 10, 10);
        break;
    }
    }
    EXPECT_TRUE(endsWithin(child, 120.0)) << "the notice did not return";
}

INSTANTIATE_TEST_SUITE_P(Notice, NoticeDismissal,
                         ::testing::Values(Dismissal::returnKey, Dismissal::keypadEnter, Dismissal::escape,
                                           Dismissal::okButton, Dismissal::closeBox),
                         dismissalName);

TEST(Notice, ReturnsAtOnceWhenDialogsAreOffOrThereIsNoDisplay) {
    {
        pid_t child = showInChild("NOTICE OFF", false);
        EXPECT_TRUE(endsWithin(child, 120.0)) << "dialogs off";
    }
    {
        // Set before the fork, because the child takes its environment from the parent at that
        // moment.
        DisplayVariable none("");
        pid_t child = showInChild("NOTICE NO DISPLAY", true);
        EXPECT_TRUE(endsWithin(child, 120.0)) << "no display";
    }
}

}  // namespace
