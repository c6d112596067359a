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

std::atomic<int64_t> latencyUs{0};
std::atomic<bool> stopping{false};
std::thread watcher;

struct Query {
    bool done = false;
    bool found = false;
    int64_t us = 0;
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
        query.us = int64_t(info->buffer_usec) + int64_t(info->sink_usec);
    }
}

// Runs until told to stop: connects once, then asks for this process's stream twice a second. The
// figure moves as the server adjusts its buffers; the last answer stands.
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
    while (!stopping.load()) {
        Query query;
        pa_operation* operation = pa_context_get_sink_input_info_list(context, onSinkInput, &query);
        if (!operation) break;
        while (!query.done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING &&
               pa_context_get_state(context) == PA_CONTEXT_READY)
            pa_mainloop_iterate(loop, 1, nullptr);
        pa_operation_unref(operation);
        if (query.found) latencyUs.store(query.us);
        for (int i = 0; i < 10 && !stopping.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
    latencyUs.store(0);
}

int64_t soundServerLatencyUs() { return latencyUs.load(); }
