// What the demo's editing mode (--edit) asks of the machine beyond play: the keys that have no
// character, private copies of the data files so that a file half rewritten on disk never reaches
// a load step, a stamp that tells when a file has changed, and a readout drawn over the picture at
// presentation, after the parts have drawn and outside their GL stream.
#pragma once

#include <cstdint>
#include <string>

// ---- Keys without a character ------------------------------------------------------------------

enum class WindowKey { other, left, right, pageUp, pageDown, home };

// Called for keys such as the arrows, which the window's character callback never sees.
void setWindowSpecialKeys(void (*special)(WindowKey key));

// ---- Data files --------------------------------------------------------------------------------

// From now on dataFilePath(name) is `path`; an empty path puts the ordinary search back.
void setDataFileOverride(const char* name, const std::string& path);

// What a file is on disk now, to tell a change from none: its identity, size and modification
// time. A file written in place changes its size or time, one renamed over it its identity.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
};
FileStamp fileStamp(const std::string& path);
bool operator==(const FileStamp& a, const FileStamp& b);
inline bool operator!=(const FileStamp& a, const FileStamp& b) { return !(a == b); }

// A private copy of a regular file in memory (a memfd), named by a path that every reader of the
// program can open ("/proc/self/fd/N"); empty with `problem` set when the file cannot be read. The
// copy stays until releaseFileCopy, so a reader may open it again as often as it likes.
std::string copyFileToMemory(const std::string& path, std::string& problem);
void releaseFileCopy(const std::string& copy);

// ---- Readout -----------------------------------------------------------------------------------

// Draws the readout over the picture of every presented window frame from now on: a line or more
// at the picture's top left corner. Nothing of it reaches the parts' drawing or a capture.
void installReadout();
void setReadoutText(const std::string& text);  // lines split at '\n'
void setReadoutShown(bool shown);
bool readoutShown();
// While on, each presented picture is kept, so that representPicture can show it again (a paused
// demo draws no frames, yet its window must show the picture and a readout that changes).
void keepPictures(bool keep);
void representPicture();
