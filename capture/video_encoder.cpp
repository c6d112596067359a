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
#include <cstring>

#include "platform/child_process.h"

namespace {

struct Codecs {
    const char* video;
    const char* audio;
};

// H.264 and AAC play everywhere; VP9 and Opus are what WebM allows. Lossless keeps RGB as it is:
// FFV1 in Matroska, H.264's RGB profile in MP4, VP9's RGB profile in WebM, with lossless audio
// where the container has one.
Codecs codecsFor(const VideoEncoder& encoder) {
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

void feedPipe(PipeWriter* writer) {
    std::unique_lock<std::mutex> guard(writer->lock);
    for (;;) {
        writer->changed.wait(guard, [&] { return writer->closing || !writer->queue.empty(); });
        if (writer->queue.empty()) break;  // closing, and everything written
        std::vector<uint8_t> block = std::move(writer->queue.front());
        writer->queue.pop_front();
        writer->changed.notify_all();
        guard.unlock();
        const uint8_t* next = block.data();
        size_t bytes = block.size();
        int failure = 0;
        while (bytes > 0) {
            ssize_t done = write(writer->fd, next, bytes);
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) {
                failure = done < 0 ? errno : EPIPE;
                break;
            }
            next += done;
            bytes -= size_t(done);
        }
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

bool queueBlock(PipeWriter& writer, const void* data, size_t bytes, const VideoEncoder& encoder, std::string& error) {
    std::unique_lock<std::mutex> guard(writer.lock);
    writer.changed.wait(guard, [&] { return writer.queue.size() < writer.limit || writer.failure; });
    if (writer.failure) {
        error = encoder.path + ": ffmpeg stopped taking data (" + std::strerror(writer.failure) + ")";
        return false;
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
    return true;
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

// Runs `arguments` with standard output into a pipe and returns what it printed; false when it
// could not run or did not exit with 0.
bool runForOutput(const std::vector<std::string>& arguments, std::string& output) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return false;
    ChildSpec spec;
    spec.argv = arguments;
    spec.descriptors = {{0, -1}, {1, out[1]}, {2, -1}};
    std::string error;
    pid_t pid = spawnChild(spec, error);
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return false;
    }
    char block[4096];
    for (;;) {
        ssize_t got = read(out[0], block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        output.append(block, size_t(got));
    }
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

}  // namespace

std::string videoContainerOf(const std::string& path) {
    std::string extension = lowerCase(extensionOf(path));
    if (extension == "mp4" || extension == "mkv" || extension == "webm") return extension;
    return "";
}

bool hasExtension(const std::string& path) { return !extensionOf(path).empty(); }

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

std::vector<std::string> encoderArguments(const VideoEncoder& encoder) {
    Codecs codecs = codecsFor(encoder);
    std::string size = std::to_string(encoder.width) + "x" + std::to_string(encoder.height);
    std::vector<std::string> arguments = {
        "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error", "-y",
        // The frames: raw RGB rows, top first, at the capture's exact rate. Both inputs say all
        // there is to know about them, so ffmpeg need not read ahead to find out (the smallest
        // probe is one packet).
        "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size, "-framerate", rateText(encoder.rate),
        "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "64", "-i", "pipe:0",
        // The music, in step with the frames. Its queue is long: while the video encoder fills its
        // look-ahead, ffmpeg reads audio well ahead of what it muxes.
        "-f", "s16le", "-ar", std::to_string(demoSampleRate), "-ac", "2",
        "-probesize", "32", "-analyzeduration", "0", "-thread_queue_size", "8192", "-i", "pipe:3",
        "-map", "0:v", "-map", "1:a", "-c:v", codecs.video};
    auto add = [&](std::initializer_list<const char*> more) { arguments.insert(arguments.end(), more.begin(), more.end()); };
    std::string video = codecs.video;
    if (video == "libx264") {
        // 4:2:0 for players, converted and tagged as BT.709 so that colours do not shift with size.
        // x264's "fast": beside a 640 x 480 demo the slower presets only cost time (the file is
        // hardly smaller at this quality), and the encoder would fall behind the renderer.
        add({"-preset", "fast", "-crf", "18", "-pix_fmt", "yuv420p", "-vf", "scale=out_color_matrix=bt709",
             "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709"});
    } else if (video == "libx264rgb") {
        add({"-preset", "medium", "-qp", "0", "-pix_fmt", "rgb24"});
    } else if (video == "ffv1") {
        add({"-level", "3", "-pix_fmt", "bgr0", "-g", "1"});
    } else if (encoder.lossless) {  // VP9
        add({"-lossless", "1", "-pix_fmt", "gbrp", "-row-mt", "1", "-deadline", "good", "-cpu-used", "4"});
    } else {
        add({"-crf", "30", "-b:v", "0", "-pix_fmt", "yuv420p", "-row-mt", "1", "-deadline", "good", "-cpu-used", "4",
             "-vf", "scale=out_color_matrix=bt709", "-colorspace", "bt709", "-color_primaries", "bt709",
             "-color_trc", "bt709"});
    }
    arguments.insert(arguments.end(), {"-c:a", codecs.audio});
    std::string audio = codecs.audio;
    if (audio == "aac") add({"-b:a", "192k"});
    if (audio == "libopus") add({"-b:a", "160k"});
    // Until every stream has its first packet, ffmpeg holds the others back; the video encoder's
    // look-ahead is several seconds of audio at low frame rates.
    add({"-max_muxing_queue_size", "65536"});
    if (encoder.container == "mp4") add({"-movflags", "+faststart", "-f", "mp4"});
    if (encoder.container == "mkv") add({"-f", "matroska"});
    if (encoder.container == "webm") add({"-f", "webm"});
    arguments.push_back(encoder.path);
    return arguments;
}

bool checkVideoEncoder(VideoEncoder& encoder, std::string& error) {
    encoder.container = videoContainerOf(encoder.path);
    if (encoder.container.empty()) {
        error = encoder.path + ": unknown container \"." + extensionOf(encoder.path) +
                "\"; a video is .mp4, .mkv or .webm, a name without extension is a folder of frames";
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
    bool subsampled = std::string(codecs.video) == "libx264" || (!encoder.lossless && encoder.container == "webm");
    if (subsampled && (encoder.width % 2 || encoder.height % 2)) {
        error = "--size " + std::to_string(encoder.width) + "x" + std::to_string(encoder.height) +
                ": a 4:2:0 video needs an even width and height (--lossless takes any)";
        return false;
    }
    // ffmpeg would only find out after the first frame; the demo can tell before rendering any.
    int fd = open(encoder.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    encoder.madeFile = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open(encoder.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        error = encoder.path + ": cannot write it (" + std::strerror(errno) + ")";
        return false;
    }
    close(fd);
    return true;
}

bool startVideoEncoder(VideoEncoder& encoder, std::string& error) {
    int video[2];
    int audio[2];
    if (pipe2(video, O_CLOEXEC) != 0) {
        error = std::string("no pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(audio, O_CLOEXEC) != 0) {
        error = std::string("no pipe for ffmpeg: ") + std::strerror(errno);
        close(video[0]);
        close(video[1]);
        return false;
    }
    // A whole frame or more per write, rather than 64 KiB at a time.
    fcntl(video[1], F_SETPIPE_SZ, 1 << 20);

    ChildSpec spec;
    spec.argv = encoderArguments(encoder);
    spec.argv.insert(spec.argv.begin(), encoder.ffmpeg);
    spec.descriptors = {{0, video[0]}, {3, audio[0]}, {1, -1}};
    // Its own process group: Ctrl+C on the terminal goes to the demo only, which ends the streams.
    // The demo ignores SIGPIPE; the child starts with every signal at its default.
    spec.ownProcessGroup = true;
    encoder.child = spawnChild(spec, error);
    close(video[0]);
    close(audio[0]);
    if (encoder.child < 0) {
        close(video[1]);
        close(audio[1]);
        encoder.child = -1;
        return false;
    }
    startPipe(encoder.video, video[1], 4);
    startPipe(encoder.audio, audio[1], 1 << 20);
    encoder.frames = 0;
    return true;
}

bool encodeFrame(VideoEncoder& encoder, const uint8_t* rgb, std::string& error) {
    if (!queueBlock(encoder.video, rgb, size_t(encoder.width) * encoder.height * 3, encoder, error)) return false;
    ++encoder.frames;
    return true;
}

bool encodeAudio(VideoEncoder& encoder, const int16_t* interleaved, size_t frames, std::string& error) {
    return queueBlock(encoder.audio, interleaved, frames * 2 * sizeof(int16_t), encoder, error);
}

bool finishVideoEncoder(VideoEncoder& encoder, std::string& error) {
    closePipe(encoder.video);
    closePipe(encoder.audio);
    if (encoder.child < 0) return true;
    int status = waitChild(encoder.child);
    encoder.child = -1;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status))
        error = encoder.path + ": ffmpeg failed with exit code " + std::to_string(WEXITSTATUS(status));
    else
        error = encoder.path + ": ffmpeg ended by signal " + std::to_string(WTERMSIG(status));
    return false;
}

void abandonVideoEncoder(VideoEncoder& encoder) {
    // Once ffmpeg has started, the file that was there is gone anyway.
    bool remove = encoder.madeFile || encoder.child >= 0;
    if (encoder.child >= 0) kill(encoder.child, SIGTERM);
    dropPipe(encoder.video);
    dropPipe(encoder.audio);
    if (encoder.child >= 0) {
        waitChild(encoder.child);
        encoder.child = -1;
    }
    if (remove) unlink(encoder.path.c_str());
}
