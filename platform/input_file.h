// Opening the files the programs read (the data library, the music, a tool's inputs). Only a
// regular file is read: a FIFO or a device could block the first read for ever or never end, and a
// folder reads as an error at some later offset, so each is refused at open with a message that
// says what the path is. The open itself never blocks: it is non-blocking until the type is known.
#pragma once

#include <cstdio>
#include <string>

// A descriptor open for reading, O_CLOEXEC, in blocking mode; -1 when the path cannot be opened or
// is not a regular file. *problem (may be null) then gets what is wrong: the system's text for the
// error ("No such file or directory") or "is a FIFO, not a regular file" and the like. The text is
// static or thread-local: copy it before the next call.
int openRegularFile(const char* path, const char** problem = nullptr);

// The same as a stdio stream opened "rb"; nullptr as above.
std::FILE* openRegularStream(const char* path, const char** problem = nullptr);

// What is at a path, following symlinks. describe (may be null) gets a phrase for messages such as
// "a character device"; "" for a regular file or nothing.
enum class PathKind { missing, regularFile, directory, other };
PathKind pathKind(const std::string& path, const char** describe = nullptr);
// The phrase for a file type taken from st_mode ("a FIFO", "a folder", ...).
const char* fileTypePhrase(unsigned mode);
