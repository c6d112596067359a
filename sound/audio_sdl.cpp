// The output device: SDL2 plays what audioRender mixes. SDL converts nothing: it is asked for the
// format the decoders produce.
#include <SDL.h>

#include "sound/audio.h"
#include "sound/audio_channels.h"
#include "sound/level.h"

namespace {

SDL_AudioDeviceID device = 0;

void SDLCALL feedDevice(void*, Uint8* stream, int bytes) {
    audioRender(reinterpret_cast<int16_t*>(stream), size_t(bytes) / (2 * sizeof(int16_t)));
}

}  // namespace

bool audioInit() {
    if (device) return true;
    // SDL would otherwise turn SIGINT and SIGTERM into quit events that nobody reads; the demo
    // handles them itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "quarzel");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;

    SDL_AudioSpec wanted = {};
    wanted.freq = demoSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = 1024;  // 23 ms: the level runs at most this far ahead of what is heard
    wanted.callback = feedDevice;
    SDL_AudioSpec obtained;
    device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;  // paused until audioPlay
}

void audioPlay(AudioChannel channel) {
    playChannel(channel);
    if (device) SDL_PauseAudioDevice(device, 0);
}

void audioFree() {
    if (device) {
        SDL_CloseAudioDevice(device);  // returns once the callback is no longer running
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    releaseChannels();
}
