// What the output device asks of the channel table (audio_channels.cpp): which channel to feed it
// from, and the release of every channel when the device goes.
#pragma once

#include "sound/audio.h"

// From now on audioRender plays this channel; an unknown one plays silence.
void playChannel(AudioChannel channel);
void releaseChannels();

int64_t audioMixedFrames();
// The device starts playing from the next frame mixed: what was mixed before was never heard, and
// the levels read it as silence.
void startHeardHistory();
