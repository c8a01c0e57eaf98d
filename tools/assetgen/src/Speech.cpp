#include "Speech.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Measure.h"

namespace assetgen {
namespace {

constexpr int kVoiceRate = 16000;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "assetgen: %s\n", why.c_str());
    std::abort();
}

// One utterance from the speaker program, run with an empty environment.
std::vector<int16_t> utter(const std::string& text, double stretch, Speaker speaker) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) fail("no pipe for the speaker");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    char stretchArg[32];
    std::snprintf(stretchArg, sizeof stretchArg, "%.4f", stretch);
    const std::string program = ASSETGEN_SPEAKER;
    char voice[] = "rms", awb[] = "awb";
    char* argv[] = {const_cast<char*>(program.c_str()), speaker == Speaker::Awb ? awb : voice, stretchArg,
                    const_cast<char*>(text.c_str()), nullptr};
    char* envp[] = {nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        fail("cannot run " + program);
    }
    std::string raw;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0)
            raw.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || raw.size() % 2 != 0)
        fail("the speaker failed on \"" + text + "\"");
    std::vector<int16_t> pcm(raw.size() / 2);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(uint16_t(uint8_t(raw[2 * i])) | uint16_t(uint8_t(raw[2 * i + 1]) << 8));
    return pcm;
}

// 16 kHz to 44.1 kHz by windowed-sinc interpolation (the voice has nothing above 8 kHz).
Pcm resample(const std::vector<int16_t>& in) {
    constexpr int half = 24;
    const long n = long(in.size());
    const long m = long(double(n) * kRate / kVoiceRate);
    Pcm out(size_t(std::max(0L, m)));
    for (long j = 0; j < m; ++j) {
        const double t = double(j) * kVoiceRate / kRate;
        const long c = long(std::floor(t));
        double s = 0;
        for (long i = c - half + 1; i <= c + half; ++i) {
            if (i < 0 || i >= n) continue;
            const double x = t - double(i);
            const double sinc = x == 0 ? 1.0 : std::sin(M_PI * x) / (M_PI * x);
            const double win = 0.5 + 0.5 * std::cos(M_PI * x / half);
            s += in[size_t(i)] / 32768.0 * sinc * win;
        }
        out[size_t(j)] = float(s);
    }
    return out;
}

Pcm reading(const std::string& text, double stretch, Speaker speaker) {
    Pcm p = resample(utter(text, stretch, speaker));
    trimSilence(p, 0.01f, 0.03);
    return p;
}

}  // namespace

double speechLevelDb(const Pcm& p, int rate) {
    const std::vector<double> energy = frameEnergies(p, size_t(rate / 50));
    if (energy.empty()) return -INFINITY;
    const double loudest = *std::max_element(energy.begin(), energy.end());
    double sum = 0;
    size_t count = 0;
    for (double e : energy)
        if (e >= loudest * 1e-3) sum += e, ++count;  // within 30 dB
    return sum > 0 ? 10 * std::log10(sum / double(count)) : -INFINITY;
}

Pcm speak(const std::string& text, double maxSeconds, SpeechStyle style) {
    // The slowest pace that fits, in small steps down to the voice's own.
    Pcm p;
    double stretch = std::max(1.0, style.slowest);
    for (;;) {
        p = reading(text, stretch, style.speaker);
        if (maxSeconds <= 0 || seconds(p) <= maxSeconds || stretch <= 1.0) break;
        stretch = std::max(1.0, stretch - 0.05);
    }
    // Still too long: read faster, only as much as it takes. (A pitch-keeping
    // time stretch of the unhurried reading was heard no better.)
    for (int attempt = 0; attempt < 8 && maxSeconds > 0 && seconds(p) > maxSeconds; ++attempt) {
        stretch *= maxSeconds / seconds(p) * 0.99;
        p = reading(text, stretch, style.speaker);
    }
    if (maxSeconds > 0 && seconds(p) > maxSeconds) fail("\"" + text + "\" does not fit its slot");
    setLoudness(p, kSpeechLoudnessDb, 0.89f);
    return p;
}

}  // namespace assetgen
