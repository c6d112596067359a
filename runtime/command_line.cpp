#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "runtime/runtime.h"

namespace {

const char usage[] =
    "usage: quarzel [-w] [--no-dialog] [--check] [--help]\n"
    "Plays the demo full screen at 640 x 480 from the current folder, which must hold the data\n"
    "library \"3d\" and the music \"tidemoss.mp3\". Any argument plays it in a 640 x 480 window.\n"
    "  -w           play in a window (any argument does)\n"
    "  --no-dialog  play in a window and report errors on standard error only, with no message box\n"
    "  --check      read every scene and picture the demo loads from \"3d\", in the order its load\n"
    "               steps read them, without a window or music; report the first problem as the\n"
    "               demo would, with its exit code, or say that all of them load\n"
    "  --help       print this help and exit\n"
    "Escape or a mouse button ends the demo; r prints the demo time in tenths of a second.\n"
    "Exit codes: 0 success, 1 scene (.3ds) error, 2 usage error, 3 sound error, 4 no window,\n"
    "255 data library or picture (.pcx) error.\n";

}  // namespace

CommandLine readCommandLine(int argc, char** argv) {
    CommandLine options;
    options.windowed = argc > 1;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0) {
            std::fputs(usage, stdout);
            endProcess(0);
        }
        if (std::strcmp(argument, "--no-dialog") == 0) {
            options.noDialog = true;
        } else if (std::strcmp(argument, "--check") == 0) {
            options.check = true;
        } else if (std::strncmp(argument, "--", 2) == 0) {
            // A mistyped option must not quietly start the demo.
            std::fprintf(stderr, "quarzel: unknown option %s\n%s", argument, usage);
            endProcess(2);
        }
    }
    return options;
}
