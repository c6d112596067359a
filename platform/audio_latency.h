// What the sound server adds to the output latency, where a server can be asked (PulseAudio, or
// PipeWire's PulseAudio service): the stream buffer and the sink latency of this process's own
// stream, as `pactl list sink-inputs` shows them, polled on a thread of its own.
#pragma once

#include <cstdint>

// Starts the polling (once; later calls do nothing). Quietly does nothing without a server.
void watchSoundServerLatency();
void stopWatchingSoundServer();
// The latest figure in microseconds; 0 before the first answer or without a server.
int64_t soundServerLatencyUs();
