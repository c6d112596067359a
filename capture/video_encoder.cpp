#include "capture/video_encoder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>

#include "capture/capture_session.h"
#include "platform/child_process.h"
#include "platform/file_bytes.h"

namespace {

struct Codecs {
    const char* video;
    const char* audio;
};

// H.264 and AAC play everywhere; VP9 and Opus are what WebM allows. Lossless keeps RGB as it is:
// FFV1 in Matroska, H.264's RGB profile in MP4, VP9's RGB profile in WebM, with lossless audio
// where the container has one.
Codecs codecsFor(const VideoSettings& encoder) {
    if (encoder.container == "webm") return {"libvpx-vp9", "libopus"};
    if (!encoder.lossless) return {"libx264", "aac"};
    if (encoder.container == "mkv") return {"ffv1", "flac"};
    return {"libx264rgb", "alac"};
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string extensionOf(const std::string& path) {
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    if (dot == 0 || (slash != std::string::npos && dot == slash + 1)) return "";  // ".hidden" has none
    return path.substr(dot + 1);
}

std::string rateText(const FrameRate& rate) {
    return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}

// The encoder's quality factor: --quality, else the codec's default.
int qualityOf(const VideoSettings& encoder, bool vp9) {
    if (encoder.quality >= 0) return encoder.quality;
    return vp9 ? defaultVp9Quality : defaultH264Quality;
}

// ffmpeg with `arguments`, standard input from `input` (or /dev/null when -1) and its error
// output kept in `errors`, a memory file made here: a full disk, the likeliest reason for ffmpeg to
// fail, must not take its words with it. -1 with the reason when it does not start.
pid_t spawnFfmpeg(const VideoSettings& encoder, const std::vector<std::string>& arguments, int input, int& errors,
                  std::string& error) {
    errors = memoryFile("ffmpeg-errors");
    ChildSpec launch;
    launch.argv = arguments;
    launch.argv.insert(launch.argv.begin(), encoder.ffmpeg);
    launch.descriptors = {{0, input}, {1, -1}, {2, errors}};
    // Its own process group: Ctrl+C on the terminal goes to the demo only, which ends the streams.
    // The demo ignores SIGPIPE; the child starts with every signal at its default.
    launch.ownProcessGroup = true;
    if (errors < 0) launch.descriptors.back() = {2, -1};
    pid_t child = spawnChild(launch, error);
    if (child < 0 && errors >= 0) {
        close(errors);
        errors = -1;
    }
    return child;
}

// What an ffmpeg said on its standard error; the memory file is closed.
std::string takeErrors(int& errors) {
    if (errors < 0) return "";
    std::string said = descriptorText(errors);
    close(errors);
    errors = -1;
    while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
    return said;
}

// ffmpeg ran well only when it exited with 0 and reported no error: at -loglevel error it is
// silent on success, and some of its muxers exit with 0 after failing to write the file's end
// ("Error writing trailer ... No space left on device"), and it must have written `file`: an
// ffmpeg that exits with 0 and writes nothing has not made the video. Its messages go into `error`
// otherwise.
bool ffmpegSucceeded(const VideoSettings& encoder, int status, int& errors, const std::string& file, std::string& error) {
    std::string said = takeErrors(errors);
    bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    struct stat info;
    bool wrote = stat(file.c_str(), &info) == 0 && info.st_size > 0;
    if (exited && said.empty() && wrote) return true;
    if (exited && said.empty()) {
        error = encoder.path + ": ffmpeg exited without writing " + file;
        return false;
    }
    if (!exited && WIFEXITED(status))
        error = encoder.path + ": ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status));
    else if (!exited)
        error = encoder.path + ": ffmpeg ended by signal " + std::to_string(WTERMSIG(status));
    else
        error = encoder.path + ": ffmpeg reported an error";
    if (!said.empty()) error += ":\n" + said;
    return false;
}

void feedPipe(PipeWriter* writer) {
    std::unique_lock<std::mutex> guard(writer->lock);
    for (;;) {
        writer->changed.wait(guard, [&] { return writer->closing || !writer->queue.empty(); });
        if (writer->queue.empty()) break;  // closing, and everything written
        std::vector<uint8_t> block = std::move(writer->queue.front());
        writer->queue.pop_front();
        writer->changed.notify_all();
        guard.unlock();
        int failure = writeAll(writer->fd, block.data(), block.size()) ? 0 : errno;
        guard.lock();
        writer->spare.push_back(std::move(block));
        if (failure) {
            writer->failure = failure;
            writer->queue.clear();
            writer->changed.notify_all();
            break;
        }
    }
    close(writer->fd);  // ffmpeg sees the end of this input
    writer->fd = -1;
}

void startPipe(PipeWriter& writer, int fd, size_t limit) {
    writer.fd = fd;
    writer.limit = limit;
    writer.closing = false;
    writer.failure = 0;
    writer.queue.clear();
    writer.thread = std::thread(feedPipe, &writer);
}

// Queues a block for the pipe. With `wait`, until there is room: a second Ctrl+C must end even a
// capture whose ffmpeg stopped reading. Without it a full queue is Queued::full at once.
enum class Queued { yes, full, failed };
Queued queueBlock(PipeWriter& writer, const void* data, size_t bytes, bool wait, const VideoSettings& encoder,
                  std::string& error) {
    std::unique_lock<std::mutex> guard(writer.lock);
    auto room = [&] { return writer.queue.size() < writer.limit || writer.failure; };
    if (!wait && !room()) return Queued::full;
    while (!writer.changed.wait_for(guard, std::chrono::milliseconds(50), room)) {
        if (terminationAbandoned()) {
            error = encoder.path + ": stopped while ffmpeg took no frames";
            return Queued::failed;
        }
    }
    if (writer.failure) {
        error = encoder.path + ": ffmpeg stopped taking data (" + std::strerror(writer.failure) + ")";
        return Queued::failed;
    }
    std::vector<uint8_t> block;
    if (!writer.spare.empty()) {
        block = std::move(writer.spare.back());
        writer.spare.pop_back();
    }
    const uint8_t* bytesIn = static_cast<const uint8_t*>(data);
    block.assign(bytesIn, bytesIn + bytes);
    writer.queue.push_back(std::move(block));
    writer.changed.notify_all();
    return Queued::yes;
}

// Writes what is queued, then closes the pipe.
void closePipe(PipeWriter& writer) {
    if (!writer.thread.joinable()) return;
    {
        std::lock_guard<std::mutex> guard(writer.lock);
        writer.closing = true;
    }
    writer.changed.notify_all();
    writer.thread.join();
}

// Closes the pipe at once, dropping what is queued: for an ffmpeg that is being stopped.
void dropPipe(PipeWriter& writer) {
    {
        std::lock_guard<std::mutex> guard(writer.lock);
        writer.queue.clear();
    }
    closePipe(writer);
}

// closePipe for a reader that may have stalled: waits for the pipe's thread to write what is queued
// only while the reader takes something at least every `stall`, and until `stop` says so. The
// thread is still joinable when it gave up; killing the reader then ends its write.
template <typename Stop>
void closePipeUnless(PipeWriter& writer, std::chrono::milliseconds stall, Stop stop) {
    if (!writer.thread.joinable()) return;
    std::unique_lock<std::mutex> guard(writer.lock);
    writer.closing = true;
    writer.changed.notify_all();
    size_t left = writer.queue.size();
    auto lastTaken = std::chrono::steady_clock::now();
    while (writer.fd >= 0) {
        writer.changed.wait_for(guard, std::chrono::milliseconds(20));
        auto now = std::chrono::steady_clock::now();
        if (writer.queue.size() < left) {
            left = writer.queue.size();
            lastTaken = now;
        }
        if (writer.fd >= 0 && (stop() || now - lastTaken > stall)) return;
    }
    guard.unlock();
    writer.thread.join();
}

// Runs `arguments` with standard output into a pipe and returns what it printed; false when it
// could not run or did not exit with 0.
bool runForOutput(const std::vector<std::string>& arguments, std::string& output) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    ChildSpec launch;
    launch.argv = arguments;
    launch.descriptors = {{0, -1}, {1, out[1]}, {2, -1}};
    std::string error;
    pid_t pid = spawnChild(launch, error);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return false;
    }
    readToEnd(out[0], output);
    close(out[0]);
    int status = waitChild(pid);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The encoders ffmpeg lists: lines of "<flags> <name> <description>" after a line of dashes.
bool ffmpegHasEncoder(const std::string& listing, const std::string& name) {
    size_t at = 0;
    while ((at = listing.find(name, at)) != std::string::npos) {
        bool startsWord = at > 0 && listing[at - 1] == ' ';
        size_t after = at + name.size();
        bool endsWord = after < listing.size() && listing[after] == ' ';
        if (startsWord && endsWord) return true;
        at = after;
    }
    return false;
}

// Ends an ffmpeg at once: killed with whatever it started in its process group (which would
// otherwise hold the pipe open), what its pipe still queues dropped, the process reaped.
void killFfmpeg(pid_t& child, PipeWriter& pipe, int& errors) {
    if (child >= 0) {
        kill(child, SIGKILL);
        kill(-child, SIGKILL);
    }
    takeErrors(errors);
    dropPipe(pipe);
    if (child < 0) return;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    child = -1;
}

}  // namespace

std::string videoContainerOf(const std::string& path) {
    std::string extension = lowerCase(extensionOf(path));
    if (extension == "mp4" || extension == "mkv" || extension == "webm") return extension;
    return "";
}

bool hasExtension(const std::string& path) { return !extensionOf(path).empty(); }

VideoSettings videoSettingsFor(const CaptureOptions& options, int jobs, long cores) {
    VideoSettings settings;
    settings.path = options.output;
    settings.width = options.width;
    settings.height = options.height;
    settings.rate = options.rate;
    settings.lossless = options.lossless;
    settings.quality = options.quality;
    settings.chroma444 = options.chroma444;
    // Each of x264's frame threads holds frames of its own. Up to about a megapixel two of them keep
    // pace with a job's renderer; one alone in a capture of one job (what a machine short of memory
    // asks for), which then stays within 200 MB at 640 x 480 (the second thread holds another 9 MB).
    // Above a megapixel the jobs share the cores, and x264's "fast" would spend two thirds of the
    // capture's processor time (at 2880 x 2160, 0.27 s a frame against the renderer's 0.1);
    // "superfast" takes 0.11 s for the same quality factor, at the same or higher fidelity (luma
    // SSIM 0.9995 against 0.9990) in about twice the bytes. Below a megapixel "fast" keeps pace,
    // and the slower presets cost time and hardly shrink the file at this quality.
    bool small = int64_t(options.width) * options.height <= 1000000;
    cores = std::max(1L, cores);
    settings.threads = small ? (jobs == 1 ? 1 : 2) : int(std::clamp<long>((cores + jobs - 1) / jobs, 1, 8));
    settings.lookahead = small ? 10 : 20;
    settings.preset = small ? "fast" : "superfast";
    return settings;
}

std::string findOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return "";
    std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + name;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return "";
}

std::vector<std::string> segmentArguments(const VideoSettings& encoder, const std::string& segment) {
    Codecs codecs = codecsFor(encoder);
    std::string size = std::to_string(encoder.width) + "x" + std::to_string(encoder.height);
    std::vector<std::string> arguments = {
        "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-y",
        // The frames: raw RGB rows, top first, at the capture's exact rate. The input says all
        // there is to know about it, so ffmpeg need not read ahead to find out.
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", rateText(encoder.rate),
        "-probesize", "32", "-analyzeduration", "0", "-i", "pipe:0", "-map", "0:v", "-c:v", codecs.video};
    auto add = [&](std::initializer_list<std::string> more) { arguments.insert(arguments.end(), more.begin(), more.end()); };
    // Converted and tagged as BT.709, so that colours do not shift with the size a player assumes.
    const std::initializer_list<std::string> bt709 = {"-vf", "scale=out_color_matrix=bt709", "-colorspace", "bt709",
                                                      "-color_primaries", "bt709", "-color_trc", "bt709"};
    std::string video = codecs.video;
    std::string chroma = encoder.chroma444 ? "yuv444p" : "yuv420p";
    if (video == "libx264") {
        // Its look-ahead is what holds most of its memory (frames at full size), beside its threads.
        add({"-preset", encoder.preset, "-crf", std::to_string(qualityOf(encoder, false)), "-pix_fmt", chroma,
             "-rc-lookahead", std::to_string(encoder.lookahead)});
        arguments.insert(arguments.end(), bt709);
    } else if (video == "libx264rgb") {
        add({"-preset", "medium", "-qp", "0", "-pix_fmt", "rgb24"});
    } else if (video == "ffv1") {
        add({"-level", "3", "-pix_fmt", "bgr0", "-g", "1"});
    } else if (encoder.lossless) {  // VP9
        add({"-lossless", "1", "-pix_fmt", "gbrp", "-row-mt", "1", "-deadline", "good", "-cpu-used", "4"});
    } else {
        add({"-crf", std::to_string(qualityOf(encoder, true)), "-b:v", "0", "-pix_fmt", chroma, "-row-mt", "1",
             "-deadline", "good", "-cpu-used", "4"});
        arguments.insert(arguments.end(), bt709);
    }
    if (encoder.threads > 0) add({"-threads", std::to_string(encoder.threads)});
    add({"-f", "nut", segment});
    return arguments;
}

// The music's encoder settings, at the join or beside the frames alike.
void addMusicCodec(std::vector<std::string>& arguments, const std::string& codec) {
    arguments.insert(arguments.end(), {"-c:a", codec});
    if (codec == "aac") arguments.insert(arguments.end(), {"-b:a", "192k"});
    if (codec == "libopus") arguments.insert(arguments.end(), {"-b:a", "160k"});
}

std::vector<std::string> joinArguments(const VideoSettings& encoder, const std::string& list, const std::string& audio,
                                       bool audioEncoded, const std::string& output) {
    Codecs codecs = codecsFor(encoder);
    std::vector<std::string> arguments = {"-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-y",
                                          "-f", "concat", "-i", list};
    auto add = [&](std::initializer_list<const char*> more) { arguments.insert(arguments.end(), more.begin(), more.end()); };
    if (audioEncoded) {
        arguments.insert(arguments.end(), {"-i", audio, "-map", "0:v", "-map", "1:a", "-c:v", "copy", "-c:a", "copy"});
    } else {
        arguments.insert(arguments.end(), {"-f", "s16le", "-ar", std::to_string(demoSampleRate), "-ac", "2", "-i", audio,
                                           "-map", "0:v", "-map", "1:a", "-c:v", "copy"});
        addMusicCodec(arguments, codecs.audio);
    }
    if (encoder.container == "mp4") add({"-movflags", "+faststart", "-f", "mp4"});
    if (encoder.container == "mkv") add({"-f", "matroska"});
    if (encoder.container == "webm") add({"-f", "webm"});
    arguments.push_back(output);
    return arguments;
}

bool checkVideoSettings(VideoSettings& encoder, std::string& error) {
    encoder.container = videoContainerOf(encoder.path);
    if (encoder.container.empty()) {
        error = encoder.path + ": unknown container \"." + extensionOf(encoder.path) +
                "\"; a video is .mp4, .mkv or .webm, a name without extension is a folder of frames";
        return false;
    }
    bool vp9 = encoder.container == "webm";
    if (encoder.lossless && (encoder.quality >= 0 || encoder.chroma444)) {
        error = std::string(encoder.quality >= 0 ? "--quality" : "--chroma") +
                " has no meaning with --lossless, which keeps every pixel in RGB";
        return false;
    }
    int highest = vp9 ? highestVp9Quality : highestH264Quality;
    if (encoder.quality > highest) {
        error = "--quality " + std::to_string(encoder.quality) + ": " + (vp9 ? "VP9 (.webm)" : "H.264") +
                " takes 0 to " + std::to_string(highest);
        return false;
    }
    encoder.ffmpeg = findOnPath("ffmpeg");
    if (encoder.ffmpeg.empty()) {
        error = "ffmpeg not found on PATH; it encodes the video (Debian package ffmpeg), or capture to a folder of frames instead";
        return false;
    }
    std::string listing;
    if (!runForOutput({encoder.ffmpeg, "-hide_banner", "-encoders"}, listing)) {
        error = encoder.ffmpeg + " does not run (ffmpeg -encoders failed)";
        return false;
    }
    Codecs codecs = codecsFor(encoder);
    for (const char* name : {codecs.video, codecs.audio}) {
        if (!ffmpegHasEncoder(listing, name)) {
            error = encoder.ffmpeg + " has no encoder " + name + ", which " + encoder.container + " output needs";
            return false;
        }
    }
    bool subsampled = !encoder.lossless && !encoder.chroma444;
    if (subsampled && (encoder.width % 2 || encoder.height % 2)) {
        error = "--size " + std::to_string(encoder.width) + "x" + std::to_string(encoder.height) +
                ": a 4:2:0 video needs an even width and height (--chroma 444 and --lossless take any)";
        return false;
    }
    return true;
}

bool startSegment(VideoEncoder& encoder, const VideoSettings& settings, const std::string& segment, std::string& error) {
    encoder.settings = settings;
    encoder.segment = segment;
    int video[2];
    if (pipe2(video, O_CLOEXEC) != 0) {
        error = std::string("no pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    // A whole frame or more per write, rather than 64 KiB at a time.
    fcntl(video[1], F_SETPIPE_SZ, 1 << 20);
    encoder.child = spawnFfmpeg(settings, segmentArguments(settings, segment), video[0], encoder.errors, error);
    close(video[0]);
    if (encoder.child < 0) {
        close(video[1]);
        return false;
    }
    // Two frames waiting: the renderer never waits while ffmpeg has work, and at the largest sizes
    // the queue stays a small part of the capture's memory.
    startPipe(encoder.video, video[1], 2);
    encoder.frames = 0;
    return true;
}

bool encodeFrame(VideoEncoder& encoder, const uint8_t* rgb, std::string& error) {
    size_t bytes = size_t(encoder.settings.width) * encoder.settings.height * 3;
    if (queueBlock(encoder.video, rgb, bytes, true, encoder.settings, error) == Queued::yes) {
        ++encoder.frames;
        return true;
    }
    // An ffmpeg that stopped reading has usually ended, and says why itself ("Protocol not found",
    // a full disk); the broken pipe is only how the capture noticed.
    closePipe(encoder.video);
    int status = 0;
    if (encoder.child < 0 || terminationAbandoned()) return false;
    bool waited = waitForChild(encoder.child, status, terminationAbandoned);
    encoder.child = -1;  // reaped either way
    if (!waited) return false;
    std::string own;
    if (!ffmpegSucceeded(encoder.settings, status, encoder.errors, encoder.segment, own))
        error = own;
    else
        error = encoder.settings.path + ": ffmpeg ended before it took every frame";
    return false;
}

bool finishSegment(VideoEncoder& encoder, std::string& error) {
    closePipe(encoder.video);
    if (encoder.child < 0) return true;
    int status = 0;
    bool waited = waitForChild(encoder.child, status, terminationAbandoned);
    encoder.child = -1;
    if (!waited) {
        takeErrors(encoder.errors);
        error = encoder.settings.path + ": stopped while ffmpeg finished the video";
        return false;
    }
    return ffmpegSucceeded(encoder.settings, status, encoder.errors, encoder.segment, error);
}

void abandonSegment(VideoEncoder& encoder) {
    killFfmpeg(encoder.child, encoder.video, encoder.errors);
    if (!encoder.segment.empty()) unlink(encoder.segment.c_str());
}

bool encodesMusicEarly(const VideoSettings& settings) { return std::string(codecsFor(settings).audio) == "aac"; }

bool startMusicEncoder(AudioEncoder& encoder, const VideoSettings& settings, const std::string& path) {
    encoder.settings = settings;
    encoder.path = path;
    encoder.fed = 0;
    encoder.failed = true;
    int samples[2];
    if (pipe2(samples, O_CLOEXEC) != 0) return false;
    fcntl(samples[1], F_SETPIPE_SZ, 1 << 20);
    // Into an MP4 file of its own, whose edit list keeps the encoder's priming samples out of the
    // music: copied into the output, the music decodes to the very samples the join would have made.
    std::vector<std::string> arguments = {"-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-y",
                                          "-f", "s16le", "-ar", std::to_string(demoSampleRate), "-ac", "2",
                                          "-i", "pipe:0"};
    addMusicCodec(arguments, codecsFor(settings).audio);
    arguments.insert(arguments.end(), {"-f", "mp4", path});
    std::string error;
    encoder.child = spawnFfmpeg(settings, arguments, samples[0], encoder.errors, error);
    close(samples[0]);
    if (encoder.child < 0) {
        close(samples[1]);
        return false;
    }
    startPipe(encoder.samples, samples[1], 8);
    encoder.failed = false;
    return true;
}

MusicFed feedMusic(AudioEncoder& encoder, const int16_t* interleaved, size_t frames, bool wait) {
    if (encoder.failed) return MusicFed::failed;
    std::string error;
    Queued queued = queueBlock(encoder.samples, interleaved, frames * 4, wait, encoder.settings, error);
    if (queued == Queued::full) return MusicFed::full;
    if (queued == Queued::failed) {
        encoder.failed = true;
        return MusicFed::failed;
    }
    encoder.fed += int64_t(frames);
    return MusicFed::taken;
}

bool finishMusic(AudioEncoder& encoder) {
    // Once its last block is queued the encoder has a few seconds of work; one that stalls here,
    // or a Ctrl+C, leaves the music to the join.
    closePipeUnless(encoder.samples, musicStallLimit, [] { return terminationStop() != 0; });
    if (encoder.samples.thread.joinable() || encoder.child < 0) {
        abandonMusic(encoder);
        return false;
    }
    // With its input ended it has a second or less of work; it gets the same time as a stall.
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + musicStallLimit;
    for (;;) {
        pid_t done = waitpid(encoder.child, &status, WNOHANG);
        if (done == encoder.child || (done < 0 && errno != EINTR)) break;
        if (terminationStop() || std::chrono::steady_clock::now() > deadline) {
            abandonMusic(encoder);
            return false;
        }
        usleep(5000);
    }
    encoder.child = -1;
    std::string error;
    if (!ffmpegSucceeded(encoder.settings, status, encoder.errors, encoder.path, error)) encoder.failed = true;
    return !encoder.failed;
}

void abandonMusic(AudioEncoder& encoder) {
    killFfmpeg(encoder.child, encoder.samples, encoder.errors);
    encoder.failed = true;
    if (!encoder.path.empty()) unlink(encoder.path.c_str());
}

bool joinSegments(const VideoSettings& encoder, const std::vector<Segment>& segments, const std::string& list,
                  const std::string& audio, bool audioEncoded, const std::string& output, std::string& error) {
    // Each segment's length is given rather than measured by ffmpeg: a segment's own timestamps
    // start after its encoder's delay, and the join would leave a frame's gap there. The ends are
    // rounded to microseconds from the exact start of each segment, so the errors never add up.
    std::string text = "ffconcat version 1.0\n";
    int64_t frames = 0;
    for (const Segment& segment : segments) {
        size_t slash = segment.file.rfind('/');
        auto microseconds = [&](int64_t frame) {
            return (frame * 1000000 * encoder.rate.denominator + encoder.rate.numerator / 2) / encoder.rate.numerator;
        };
        int64_t length = microseconds(frames + segment.frames) - microseconds(frames);
        frames += segment.frames;
        text += "file '" + segment.file.substr(slash + 1) + "'\nduration " + std::to_string(length) + "us\n";
    }
    FILE* file = std::fopen(list.c_str(), "w");
    bool written = file && std::fputs(text.c_str(), file) >= 0;
    if (file && std::fclose(file) != 0) written = false;
    if (!written) {
        error = list + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    int errors = -1;
    pid_t child = spawnFfmpeg(encoder, joinArguments(encoder, list, audio, audioEncoded, output), -1, errors, error);
    if (child < 0) return false;
    int status = 0;
    if (!waitForChild(child, status, terminationAbandoned)) {
        takeErrors(errors);
        error = encoder.path + ": stopped while ffmpeg joined the video";
        return false;
    }
    return ffmpegSucceeded(encoder, status, errors, output, error);
}

bool waitForChild(pid_t child, int& status, bool (*abandon)()) {
    for (;;) {
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return true;
        if (done < 0 && errno != EINTR) {
            status = 0;
            return true;
        }
        if (abandon && abandon()) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            return false;
        }
        usleep(5000);
    }
}
