// Files the programs write. An output is ours only once we have finished it: everything is written
// to a temporary file beside the target and renamed over it on success, so a failed or interrupted
// write leaves whatever was there before untouched, and only the temporary is ever removed.
//
//   OutputFile out;
//   if (!beginOutput(out, path, error)) ...          // refuses devices, FIFOs, sockets, folders
//   write to out.descriptor, outputStream(out) or the file named out.temporary
//   if (!commitOutput(out, error)) ...               // flush, fsync, keep the mode, rename
//   abandonOutput(out);                               // on any failure: removes the temporary
//
// A symlink at the target is written through, as shell redirection and most tools do: the file it
// leads to is replaced (beside it, so the rename stays on its file system) and the link itself is
// kept, even when it dangles. Replacing a file keeps its permission bits and, where allowed, its
// owner and group; a new file gets 0666 less the umask. Hard links to a replaced file keep the old
// contents, as with any rename-based save.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

struct OutputFile {
    std::string path;        // the name the caller gave
    std::string finalPath;   // where the output lands: path, or the file a symlink at path leads to
    std::string temporary;   // the file being written, in finalPath's folder; empty when none
    int descriptor = -1;     // open for writing on temporary
    std::FILE* stream = nullptr;  // stdio on descriptor, once outputStream has been asked for
    bool replacing = false;  // finalPath held a regular file when the output began
    unsigned keptMode = 0;   // its permission bits, given to the new file
    int keptOwner = -1, keptGroup = -1;
    int slot = -1;           // the temporary's place in the list removed on termination
};

// Creates the temporary beside the target. False, with a message that names the path, when the
// target is anything but a regular file or nothing (a device, FIFO, socket or folder), when a
// symlink chain cannot be followed, or when the temporary cannot be created.
bool beginOutput(OutputFile& out, const std::string& path, std::string& error);

// A stdio stream on the temporary, made on first use and owned by the record.
std::FILE* outputStream(OutputFile& out);

// Writes all of bytes to the temporary (retrying short writes); false with a message on error.
bool writeOutput(OutputFile& out, const void* bytes, size_t size, std::string& error);

// Finishes the output: flushes the stream, fsyncs, gives the file the kept mode and owner and
// renames it over the target. On failure the temporary is removed and the target left as it was.
bool commitOutput(OutputFile& out, std::string& error);

// Closes and removes the temporary; does nothing when none is open. Safe to call more than once,
// and after a commit.
void abandonOutput(OutputFile& out);

// Removes every temporary still open in the process. Uses only unlink, so a signal handler may call
// it; endBySignal does, so that a program ended by SIGINT, SIGTERM or SIGHUP never leaves one behind, and
// so does the process exit (registered with atexit by the first beginOutput).
void removePendingOutputs();

// Flushes standard output and tells whether everything written to it arrived (a full disk, a
// closed descriptor). When not, says so on standard error as "PROGRAM: cannot write standard
// output: REASON", so that a program never reports success for output that was lost.
bool standardOutputWritten(const char* program);
// Writes text to standard output and then does what standardOutputWritten does. A text longer than
// stdout's buffer fails inside the write, where the cause is still known; a later flush no longer
// knows it.
bool writeStandardOutput(const char* program, const char* text);
