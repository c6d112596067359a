// What the sound server adds to the output latency, where a server can be asked (PulseAudio, or
// PipeWire's PulseAudio service): the stream buffer and the sink latency of this process's own
// stream, as `pactl list sink-inputs` shows them, polled on a thread of its own and averaged.
#pragma once

#include <cstdint>

// Starts the polling (once; later calls do nothing). Quietly does nothing without a server.
void watchSoundServerLatency();
void stopWatchingSoundServer();
// The latest figures in microseconds (the mean of the last answers): what the server holds of this
// stream, and the sink's own latency; 0 before the first answer or without a server.
int64_t soundServerBufferUs();
// Why the server stopped answering, in PulseAudio's words ("Connection terminated"); null while
// it answers or when it was never reached.
const char* soundServerProblem();
// Whether the server has given a figure for this process's stream since the watch began.
bool soundServerAnswered();
int64_t soundServerSinkUs();
