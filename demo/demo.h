// The demo's numbers, written once: when each part ends, when the demo ends, the rate of its sound.
// Header-only and free of any other include of the project, so that every layer and every tool
// can use it without linking anything.
#pragma once

#include <cstdint>

constexpr int demoPartCount = 13;

// The timeline's steps: part n loads at step 2n - 2 and draws at step 2n - 1; at this step the
// demo ends.
constexpr int32_t demoExitStep = 2 * demoPartCount;

// The demo time (tenths of a second of music) past which part k ends: demoPartEndTenths[k - 1].
// A part's draw step moves the timeline on at its first frame whose demo time is past it.
constexpr int32_t demoPartEndTenths[demoPartCount] = {210, 335, 395, 534, 658, 770, 960,
                                                      1127, 1307, 1498, 1758, 1925, 2269};

// Part k's end in milliseconds of music.
constexpr int64_t demoPartEndMs(int part) { return int64_t(demoPartEndTenths[part - 1]) * 100; }

// The demo's end: its last part ends at the first frame whose demo time is past 2269 tenths, so
// the whole demo is the frames that start before this.
constexpr int64_t demoEndMs = demoPartEndMs(demoPartCount) + 1;

// Every sound of the demo, decoded and played: stereo, 16-bit, at this rate.
constexpr int demoSampleRate = 44100;

// One entry of the data library as the demo's load steps ask for it: a scene, or a picture that
// becomes a texture of this size (the decoder clips the picture to it).
struct DemoEntry {
    const char* name;
    int textureWidth;  // 0 for a scene
    int textureHeight;
};

// The entries in the order the load steps ask for them. A library packed in this order lets every
// lookup, which scans from the start, find its entry as early as it can.
constexpr int demoEntryCount = 24;
constexpr DemoEntry demoEntries[demoEntryCount] = {
    {"test.3ds", 0, 0},       {"objects.pcx", 512, 256}, {"rel29.pcx", 512, 256},  {"stil.3ds", 0, 0},
    {"cred.pcx", 512, 256},   {"xxx.pcx", 512, 256},     {"rum.3ds", 0, 0},        {"ooo.pcx", 512, 256},
    {"rum2.3ds", 0, 0},       {"2d.3ds", 0, 0},          {"3d.3ds", 0, 0},         {"part.pcx", 512, 256},
    {"texture2.pcx", 256, 256}, {"4d.3ds", 0, 0},        {"greet.pcx", 512, 256},  {"5d.3ds", 0, 0},
    {"6d.3ds", 0, 0},         {"ever.pcx", 512, 256},    {"7d.3ds", 0, 0},         {"forget.pcx", 512, 256},
    {"8d.3ds", 0, 0},         {"invert.pcx", 512, 256},  {"9d.3ds", 0, 0},         {"outside.pcx", 512, 256}};

constexpr bool demoNamesEqual(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

// The entry of that name; nullptr for a name the demo never asks for.
constexpr const DemoEntry* findDemoEntry(const char* name) {
    for (const DemoEntry& entry : demoEntries)
        if (demoNamesEqual(entry.name, name)) return &entry;
    return nullptr;
}
