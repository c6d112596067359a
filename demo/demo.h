// The demo's numbers, written once: when each part ends, when the demo ends, the rate of its sound.
// Header-only and free of any other include of the project, so that every layer and every tool
// can use it without linking anything.
#pragma once

#include <cstdint>

constexpr int demoPartCount = 13;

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
