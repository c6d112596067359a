// What each fuzz target does with one input. The libFuzzer entry points call these, and so do the
// tests that replay the inputs a fuzzer once failed on, so that a replayed input runs exactly the
// code that failed. Each returns an empty string when the reader behaved (it took the input, or
// refused it with its own error report), otherwise what went wrong; memory faults are left to the
// sanitizers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Byte 0 picks the name to look up (libraryLookupName); the rest is the library file. The lookup's
// result is compared with an in-memory scan of the same bytes, and repeated.
std::string runLibraryInput(const uint8_t* data, size_t size);
const char* libraryLookupName(uint8_t selector);
int libraryLookupNameCount();

// The input is one PCX file, decoded into a zeroed width x height texture buffer. Byte 3 of every
// pixel, and every pixel outside the picture's window, must stay zero.
std::string runPcxInput(const uint8_t* data, size_t size, int32_t width, int32_t height);

// The input is the data of one .3ds entry, loaded with loadScene from a library that holds only
// that entry. A scene that loads must hold what the renderer relies on.
std::string runSceneInput(const uint8_t* data, size_t size);

// The name of this process's scratch file for inputs the readers open by name: under /dev/shm
// when it is there (no disk writes at fuzzing speed), else /tmp. Short enough for the library's
// 19-character file names. Removed at exit.
const char* scratchInputPath();
// Writes the bytes to scratchInputPath(); false when it cannot.
bool writeScratchInput(const uint8_t* prefix, size_t prefixSize, const uint8_t* data, size_t size);
