// What the output device asks of the channel table (audio_channels.cpp): which channel to feed it
// from, and the release of every channel when the device goes.
#pragma once

#include "platform/audio.h"

// From now on audioRender plays this channel; an unknown one plays silence.
void playChannel(AudioChannel channel);
void releaseChannels();

// Frames audioRender has mixed since the process started, and the one it is mixing now (during
// an end callback: the first frame of the new pass; otherwise the next one to mix).
int64_t audioMixedFrames();
int64_t audioMixingFrame();
// The frame leaving the output now, by the device's clock and its latency; -1 with no device.
int64_t audioHeardFrame();
