// The channels: decoders opened by the music code, one of which plays. Everything here is
// independent of the output device, which only calls audioRender.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "sound/audio_channels.h"
#include "sound/decoders.h"
#include "sound/level.h"

namespace {

struct Channel {
    AudioChannel handle = 0;
    bool isModule = false;
    Mp3Decoder stream;
    ModuleDecoder module;
    size_t framesThisPass = 0;  // a stream that gives nothing after a rewind is not looped again
    AudioEndCallback onEnd = nullptr;

    // The last 20 ms handed to the output, as a ring, and its peak level.
    int16_t recent[2 * levelWindowFrames] = {};
    size_t recentNext = 0;
    size_t recentCount = 0;
    std::atomic<uint32_t> level{0};
};

// Guards the table and `playing` against the output thread. The table itself changes only on the
// thread that opens and frees channels, so that thread may read it without the lock.
std::mutex channelLock;
// Never destroyed: a fatal report ends the process with the device still open, and the output
// thread goes on mixing `playing` while exit runs the static destructors.
std::vector<std::unique_ptr<Channel>>& channels = *new std::vector<std::unique_ptr<Channel>>;  // handle = index + 1
Channel* playing = nullptr;

// Every frame audioRender has mixed, and the frame it is mixing now (at an end callback: the first
// frame of the new pass).
std::atomic<int64_t> mixedFrames{0};
std::atomic<int64_t> mixingFrame{0};

// The levels of what was mixed, block by block, for an output heard later than it is mixed: the
// level the demo reads is that of the 20 ms before the frame being heard. 882 frames are exactly
// 14 blocks of 63; the history covers 2.9 s (latency, the longest --av-offset, the window).
constexpr int64_t levelBlockFrames = 63;
constexpr int64_t windowBlocks = levelWindowFrames / levelBlockFrames;
constexpr int64_t historyBlocks = 2048;
std::atomic<uint32_t> blockPeaks[historyBlocks];
std::atomic<int64_t> heardFrom{0};
uint32_t openBlockLeft = 0;
uint32_t openBlockRight = 0;

void rememberBlocks(const int16_t* out, size_t frames, int64_t first) {
    for (size_t i = 0; i < frames; ++i) {
        openBlockLeft = std::max(openBlockLeft, levelOfSample(out[2 * i]));
        openBlockRight = std::max(openBlockRight, levelOfSample(out[2 * i + 1]));
        int64_t frame = first + int64_t(i);
        if ((frame + 1) % levelBlockFrames == 0) {
            blockPeaks[(frame / levelBlockFrames) % historyBlocks].store(packLevels(openBlockLeft, openBlockRight),
                                                                         std::memory_order_relaxed);
            openBlockLeft = openBlockRight = 0;
        }
    }
}

Channel* findChannel(AudioChannel handle) {
    if (handle == 0 || handle > channels.size()) return nullptr;
    return channels[handle - 1].get();
}

AudioChannel addChannel(std::unique_ptr<Channel> channel) {
    std::lock_guard<std::mutex> lock(channelLock);
    channel->handle = AudioChannel(channels.size() + 1);
    channels.push_back(std::move(channel));
    return channels.back()->handle;
}

void reachEnd(Channel& channel) {
    if (channel.onEnd) channel.onEnd(0, channel.handle, 0);
}

void renderStream(Channel& channel, int16_t* out, size_t frames, int64_t first) {
    size_t done = 0;
    while (done < frames) {
        size_t got = decodeMp3(channel.stream, out + 2 * done, frames - done);
        done += got;
        channel.framesThisPass += got;
        if (done == frames) break;
        // End of the file: the loop starts the decoder over, and the music clock with it.
        if (channel.framesThisPass == 0 || !rewindMp3(channel.stream)) {
            std::memset(out + 2 * done, 0, (frames - done) * 2 * sizeof(int16_t));
            break;
        }
        channel.framesThisPass = 0;
        mixingFrame.store(first + int64_t(done));
        reachEnd(channel);
    }
}

void rememberRecent(Channel& channel, const int16_t* out, size_t frames) {
    size_t skip = frames > size_t(levelWindowFrames) ? frames - levelWindowFrames : 0;
    for (size_t i = skip; i < frames; ++i) {
        channel.recent[2 * channel.recentNext] = out[2 * i];
        channel.recent[2 * channel.recentNext + 1] = out[2 * i + 1];
        channel.recentNext = (channel.recentNext + 1) % levelWindowFrames;
    }
    channel.recentCount = std::min(channel.recentCount + (frames - skip), size_t(levelWindowFrames));
    // The ring's order does not matter for a peak; only which frames are in it.
    channel.level.store(peakLevel(channel.recent, channel.recentCount), std::memory_order_relaxed);
}

}  // namespace

AudioChannel audioOpenStream(const char* path) {
    auto channel = std::make_unique<Channel>();
    if (!openMp3(channel->stream, path)) return 0;
    return addChannel(std::move(channel));
}

AudioChannel audioOpenModule(const char* path) {
    auto channel = std::make_unique<Channel>();
    channel->isModule = true;
    if (!openModule(channel->module, path)) return 0;
    return addChannel(std::move(channel));
}

void audioSetEndSync(AudioChannel handle, AudioEndCallback callback) {
    std::lock_guard<std::mutex> lock(channelLock);
    if (Channel* channel = findChannel(handle)) channel->onEnd = callback;
}

namespace {

uint32_t (*levelSource)() = nullptr;

}  // namespace

void setAudioLevelSource(uint32_t (*source)()) { levelSource = source; }

uint32_t audioLevel(AudioChannel handle) {
    if (levelSource) return levelSource();
    Channel* channel = findChannel(handle);
    return channel ? channel->level.load(std::memory_order_relaxed) : 0;
}

uint32_t audioLevelHeard(AudioChannel handle, int64_t heard) {
    if (levelSource) return levelSource();
    Channel* channel = findChannel(handle);
    if (!channel) return 0;
    int64_t mixed = mixedFrames.load();
    if (heard < 0 || heard >= mixed - levelBlockFrames) return channel->level.load(std::memory_order_relaxed);
    int64_t endBlock = heard / levelBlockFrames;
    int64_t oldest = (mixed - 1) / levelBlockFrames - historyBlocks + 1;
    oldest = std::max(oldest, (heardFrom.load() + levelBlockFrames - 1) / levelBlockFrames);
    uint32_t left = 0;
    uint32_t right = 0;
    for (int64_t block = std::max(endBlock - windowBlocks, std::max<int64_t>(oldest, 0)); block < endBlock; ++block) {
        uint32_t peak = blockPeaks[block % historyBlocks].load(std::memory_order_relaxed);
        left = std::max(left, peak & 0xFFFFu);
        right = std::max(right, peak >> 16);
    }
    return packLevels(left, right);
}

int64_t audioMixedFrames() { return mixedFrames.load(); }
void startHeardHistory() { heardFrom.store(mixedFrames.load()); }
int64_t audioMixingFrame() { return mixingFrame.load(); }

void playChannel(AudioChannel handle) {
    std::lock_guard<std::mutex> lock(channelLock);
    playing = findChannel(handle);
}

void releaseChannels() {
    std::lock_guard<std::mutex> lock(channelLock);
    playing = nullptr;
    channels.clear();
}

void audioRender(int16_t* interleaved, size_t frames) {
    std::lock_guard<std::mutex> lock(channelLock);
    int64_t first = mixedFrames.load();
    mixingFrame.store(first);
    if (!playing) {
        std::memset(interleaved, 0, frames * 2 * sizeof(int16_t));
    } else if (playing->isModule) {
        // libopenmpt tells only how often the song wrapped in the block; its end counts from the block's end.
        int wraps = decodeModule(playing->module, interleaved, frames);
        mixingFrame.store(first + int64_t(frames));
        for (; wraps > 0; --wraps) reachEnd(*playing);
    } else {
        renderStream(*playing, interleaved, frames, first);
    }
    if (playing) rememberRecent(*playing, interleaved, frames);
    rememberBlocks(interleaved, frames, first);
    mixedFrames.store(first + int64_t(frames));
    mixingFrame.store(first + int64_t(frames));
}
