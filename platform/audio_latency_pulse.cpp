#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/audio_latency.h"

namespace {

std::atomic<int64_t> bufferUs{0};
std::atomic<int64_t> sinkUs{0};
std::atomic<bool> stopping{false};
std::atomic<const char*> problem{nullptr};  // pa_strerror's static text
std::atomic<bool> answered{false};
// Never destroyed: a stop that waits on a stopped server is left behind by the device's close,
// and the exit that follows must not find a joinable thread to terminate the process over.
std::thread& watcher = *new std::thread;

struct Query {
    bool done = false;
    bool found = false;
    int64_t bufferUs = 0;
    int64_t sinkUs = 0;
};

void onSinkInput(pa_context*, const pa_sink_input_info* info, int last, void* data) {
    Query& query = *static_cast<Query*>(data);
    if (last || !info) {
        query.done = true;
        return;
    }
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (pid && std::atol(pid) == long(getpid())) {
        query.found = true;
        query.bufferUs = int64_t(info->buffer_usec);
        query.sinkUs = int64_t(info->sink_usec);
    }
}

// Runs until told to stop: connects once, then asks for this process's stream ten times a second.
// The stream buffer's fill swings by up to a device buffer with the phase of SDL's writes against
// the question, so the figure kept is the mean of the answers since the last real change, at most
// the last 16.
void watch() {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "quarzel latency");
    if (!context || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        if (context) pa_context_unref(context);
        pa_mainloop_free(loop);
        return;
    }
    for (;;) {
        pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(state) || stopping.load()) {
            pa_context_unref(context);
            pa_mainloop_free(loop);
            return;
        }
        pa_mainloop_iterate(loop, 1, nullptr);
    }
    int64_t buffers[16];
    int64_t sinks[16];
    int count = 0;
    while (!stopping.load()) {
        Query query;
        pa_operation* operation = pa_context_get_sink_input_info_list(context, onSinkInput, &query);
        if (!operation) break;
        while (!query.done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
               pa_context_get_state(context) == PA_CONTEXT_READY)
            pa_mainloop_iterate(loop, 1, nullptr);
        pa_operation_unref(operation);
        if (pa_context_get_state(context) != PA_CONTEXT_READY) break;
        if (query.found) {
            // An answer 100 ms from the mean (four device buffers) is the server settling or
            // changing its buffers, not the phase of a write: the mean starts over from it rather
            // than drift there over 16 answers, which would move the heard position faster than
            // the timer. Nearer answers are phase, and starting over on them would let the
            // outliers set the figure.
            if (count > 0) {
                int64_t change = query.bufferUs + query.sinkUs - bufferUs.load() - sinkUs.load();
                if (change > 100000 || change < -100000) count = 0;
            }
            buffers[count % 16] = query.bufferUs;
            sinks[count % 16] = query.sinkUs;
            ++count;
            answered.store(true);
            int64_t buffer = 0;
            int64_t sink = 0;
            int kept = count < 16 ? count : 16;
            for (int i = 0; i < kept; ++i) {
                buffer += buffers[i];
                sink += sinks[i];
            }
            bufferUs.store(buffer / kept);
            sinkUs.store(sink / kept);
        }
        for (int i = 0; i < 2 && !stopping.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!stopping.load()) problem.store(pa_strerror(pa_context_errno(context)));
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
}

}  // namespace

void watchSoundServerLatency() {
    if (watcher.joinable()) return;
    stopping.store(false);
    watcher = std::thread(watch);
}

void stopWatchingSoundServer() {
    if (!watcher.joinable()) return;
    stopping.store(true);
    watcher.join();
    bufferUs.store(0);
    sinkUs.store(0);
    answered.store(false);
}

const char* soundServerProblem() { return problem.load(); }
bool soundServerAnswered() { return answered.load(); }

int64_t soundServerBufferUs() { return bufferUs.load(); }
int64_t soundServerSinkUs() { return sinkUs.load(); }
