// The byte loops every reader and writer of a descriptor needs: a read or write may move fewer
// bytes than asked or be interrupted by a signal, and only a loop that goes on until all are moved
// (or a real error comes) gets them all. Also the memory files that hold what a child says on its
// standard error, which must be readable even when the disk it would have gone to is full.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// All of `size` bytes to `fd`, at its position or, with `at` >= 0, at that offset (pwrite). False
// with errno set when a write fails; a write that makes no progress counts as ENOSPC.
bool writeAll(int fd, const void* data, size_t size, off_t at = -1);

// Exactly `size` bytes from `fd` at offset `at` (pread). False when fewer are there or a read fails.
bool readAllAt(int fd, void* data, size_t size, off_t at);

// Everything `fd` gives until its end (a pipe's writers gone), appended to `text`, up to `limit`
// bytes; what comes past the limit is read and dropped. False when a read fails.
bool readToEnd(int fd, std::string& text, size_t limit = size_t(-1));

// The file's first `limit` bytes; "" when it cannot be read.
std::string readFileText(const std::string& path, size_t limit = 65536);

// A file in memory (memfd), open for reading and writing at offset 0, not inherited by exec'd
// programs unless handed to them; -1 when none can be made. `name` shows in /proc only.
int memoryFile(const char* name);

// What was written into a file descriptor so far, read from its start, up to `limit` bytes.
std::string descriptorText(int fd, size_t limit = 65536);
