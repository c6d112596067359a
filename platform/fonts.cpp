#include "platform/fonts.h"

#include <sys/stat.h>
#include <unistd.h>

std::string findDejaVuFont(const std::string& file) {
    for (const char* folder : {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/", "/usr/share/fonts/dejavu/",
                               "/usr/local/share/fonts/"}) {
        std::string path = folder + file;
        struct stat info;
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), R_OK) == 0) return path;
    }
    return "";
}
