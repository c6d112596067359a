// The capture's video file: written under a temporary name beside its target and renamed over it
// once it is finished, so that a capture that fails or is stopped leaves what was there as it was.
// The target must be a regular file or nothing; a symlink is written through, and a replaced file
// keeps its permission bits.
#pragma once

#include <string>

struct CaptureOutput {
    std::string path;       // as given
    std::string finalPath;  // path, or the file a symlink at path leads to
    std::string temporary;  // beside finalPath; empty when none
    bool replacing = false;
    unsigned keptMode = 0;
};

bool beginCaptureOutput(CaptureOutput& out, const std::string& path, std::string& error);
// Flushes the temporary to the disk and renames it over the target.
bool commitCaptureOutput(CaptureOutput& out, std::string& error);
// Removes the temporary, if any; safe after a commit.
void abandonCaptureOutput(CaptureOutput& out);
