// The demo's data files: the current folder first, as the demo has always read them (so that a
// user's own "3d" wins), then the data folder of an installed quarzel, found from the program's own
// place, so that one installed with any prefix finds what was installed with it.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>

#include "platform/editing.h"
#include "platform/platform.h"

namespace {

// Whether anything at all is at path: a file, a folder, a FIFO, a symlink even when it dangles.
bool present(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// <prefix>/share/quarzel beside <prefix>/bin/quarzel; empty when the program's path is unknown.
std::string installedFolder() {
    char exe[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return "";
    exe[length] = '\0';
    std::string path(exe);
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    std::string bin = path.substr(0, slash);
    slash = bin.rfind('/');
    if (slash == std::string::npos) return "";
    return bin.substr(0, slash) + "/share/quarzel";
}

// --edit reads private copies in place of the files it watches.
std::map<std::string, std::string>& overrides() {
    static std::map<std::string, std::string> table;
    return table;
}

}  // namespace

void setDataFileOverride(const char* name, const std::string& path) {
    if (path.empty())
        overrides().erase(name);
    else
        overrides()[name] = path;
}

// Whatever is in the current folder under the name is the user's, and wins: a folder, a FIFO or a
// dangling symlink there is then refused by name when it is opened, rather than passed over in
// silence for the installed file, which would play (or pass --check) with data the user did not
// mean. Only where nothing is there does the installed data folder answer.
std::string dataFilePath(const char* name) {
    if (!overrides().empty()) {
        auto found = overrides().find(name);
        if (found != overrides().end()) return found->second;
    }
    if (std::strchr(name, '/') || present(name)) return name;
    static const std::string folder = installedFolder();
    if (folder.empty()) return name;
    std::string installed = folder + "/" + name;
    return present(installed) ? installed : std::string(name);
}
