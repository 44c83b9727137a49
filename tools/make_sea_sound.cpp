// Synthesises the surf that Marivo plays (":/media/Marivo.mp3") and checks the encoded file.
//
// The sound is built from noise only: every wave is an event with a low rumble while it rolls
// in, a boom and a crash whose brightness falls off as the lip collapses, a hissing wash with
// fizzing bubbles as the water runs up the beach, and a duller backwash as it drains away. The
// crash travels along the shore from one side to the other, and the two channels get partly
// independent noise, so the stereo image is wide but stable. A quiet distant roar runs
// underneath. All event times are taken modulo the length of the clip and the roar is
// cross-faded at the seam, so the clip loops without a click.
//
// Everything uses fixed seeds and its own random generator: the same build environment always
// writes the same samples.
//
//   make_sea_sound render OUT.wav SAMPLES   write a 48 kHz 16-bit stereo WAV of SAMPLES frames
//   make_sea_sound tag IN.mp3 OUT.mp3 SIZE  prepend an ID3v2.4 tag of exactly SIZE bytes
//   make_sea_sound check FILE.mp3 FRAMES    verify tag and MPEG stream, exit 1 if wrong
//   make_sea_sound envelope FILE.wav        print the loudness per second of a decoded copy

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;

struct Rng
{
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double white() { return 2.0 * uniform() - 1.0; }
};

// Pink noise (about -3 dB per octave) from white noise, a sum of first-order low-passes.
struct Pink
{
    double b[7] = {0, 0, 0, 0, 0, 0, 0};
    double operator()(double w)
    {
        b[0] = 0.99886 * b[0] + w * 0.0555179;
        b[1] = 0.99332 * b[1] + w * 0.0750759;
        b[2] = 0.96900 * b[2] + w * 0.1538520;
        b[3] = 0.86650 * b[3] + w * 0.3104856;
        b[4] = 0.55000 * b[4] + w * 0.5329522;
        b[5] = -0.7616 * b[5] - w * 0.0168980;
        const double out = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
        b[6] = w * 0.115926;
        return out * 0.2;
    }
};

// Brown (red) noise: leaky integration of white noise.
struct Brown
{
    double y = 0.0;
    double operator()(double w)
    {
        y = 0.996 * y + 0.06 * w;
        return y;
    }
};

// Trapezoidal state-variable filter; stays well-behaved while its cut-off is swept.
struct Svf
{
    double ic1 = 0.0, ic2 = 0.0;
    double a1 = 0.0, a2 = 0.0, a3 = 0.0, k = 1.0;
    void tune(double cutoff, double q)
    {
        cutoff = std::clamp(cutoff, 10.0, 0.45 * kRate);
        const double g = std::tan(kPi * cutoff / kRate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    // Returns the low-pass output; band- and high-pass are left in the arguments.
    double run(double x, double* band = nullptr, double* high = nullptr)
    {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        if (band)
            *band = v1;
        if (high)
            *high = x - k * v1 - v2;
        return v2;
    }
};

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// One breaking wave.
struct Wave
{
    double time;    // seconds into the clip when the lip hits the water
    double size;    // overall strength
    double panFrom; // -1 left .. +1 right, where the break starts
    double panTo;   // where it ends up as it runs along the shore
    double length;  // how long the wash runs up the beach, seconds
};

// Waves roll in every six to nine seconds with a small one in between now and then.
const Wave kWaves[] = {
    {1.9, 1.00, -0.45, 0.30, 4.2},  {8.9, 0.78, 0.40, -0.20, 3.6},  {15.3, 0.95, -0.15, 0.50, 4.5},
    {22.4, 0.72, 0.30, -0.45, 3.8}, {26.9, 0.36, -0.30, 0.10, 2.6},
};

constexpr int kTune = 32; // filters are retuned every kTune samples

// Noise for one part of a wave: a share common to both channels plus a share of each
// channel's own, so the two sides are related but not identical.
struct StereoNoise
{
    Rng common, own[2];
    double mix;
    StereoNoise(uint64_t seed, double commonShare)
        : common(seed), own{Rng(seed + 1), Rng(seed + 2)}, mix(commonShare)
    {}
    // One sample for each channel.
    void next(double out[2])
    {
        const double shared = common.white();
        const double ownShare = std::sqrt(1.0 - mix * mix);
        out[0] = mix * shared + ownShare * own[0].white();
        out[1] = mix * shared + ownShare * own[1].white();
    }
};

// Adds one wave to both channels; positions wrap around the clip so it loops.
void renderWave(const Wave& w, int index, std::vector<double>& left, std::vector<double>& right)
{
    const size_t n = left.size();
    const double start = -4.0; // the rumble starts this long before the break
    const double end = w.length + 6.5;
    const long first = std::lround((w.time + start) * kRate);
    const long count = std::lround((end - start) * kRate);

    const uint64_t seed = 0x5375726600000000ull + uint64_t(index) * 0x100;
    StereoNoise rumbleNoise(seed + 0x00, 0.8), boomNoise(seed + 0x10, 0.85);
    StereoNoise crashNoise(seed + 0x20, 0.6), washNoise(seed + 0x30, 0.45);
    StereoNoise backNoise(seed + 0x40, 0.55), stirNoise(seed + 0x50, 0.3);
    Rng pops(seed + 0x60);
    Pink crashPink[2], backPink[2];
    Brown rumbleBrown[2], boomBrown[2];
    Svf rumbleLp[2], boomLp[2], crashLp[2], crashHp[2], washLp[2], washHp[2], backLp[2], backHp[2],
        stirLp[2];

    struct Pop
    {
        double amp, phase, step, decay;
        int channel;
    };
    std::vector<Pop> active;

    for (long i = 0; i < count; ++i) {
        const double tau = start + double(i) / kRate; // seconds relative to the break

        // Envelopes of the parts: the rumble of the wave rolling in, the boom and the crash
        // of the break, the wash running up the sand and the backwash draining off it.
        const double rumbleEnv =
            tau < 0.0 ? std::pow(smoothstep(start, 0.0, tau), 2.0) : std::exp(-tau / 1.4);
        const double boomEnv =
            smoothstep(0.0, 0.25, tau) * std::exp(-std::max(0.0, tau - 0.25) / 0.45);
        const double crashEnv = smoothstep(-0.9, 0.4, tau) * smoothstep(-0.9, 0.4, tau) *
                                std::exp(-std::max(0.0, tau - 0.4) / 1.1);
        const double washEnv =
            smoothstep(0.3, 1.4, tau) * std::exp(-std::max(0.0, tau - 1.4) / (0.45 * w.length));
        const double backStart = 0.55 * w.length + 1.0;
        const double backEnv = smoothstep(backStart, backStart + 1.5, tau) *
                               (1.0 - smoothstep(backStart + 1.5, backStart + 4.5, tau));
        const double fizzEnv = washEnv * (1.0 - 0.5 * smoothstep(0.5, 2.5, tau));

        if (i % kTune == 0) {
            // The crash gets brighter as the lip curls over, then duller as the foam spreads.
            const double crashCut = tau < 0.4 ? 1800.0 + 7800.0 * smoothstep(-0.9, 0.4, tau)
                                              : 1100.0 + 8500.0 * std::exp(-(tau - 0.4) / 0.7);
            const double backCut = 2400.0 * std::exp(-std::max(0.0, tau - backStart) / 1.6) + 350.0;
            for (int c = 0; c < 2; ++c) {
                rumbleLp[c].tune(260.0, 0.7);
                boomLp[c].tune(140.0, 0.8);
                crashLp[c].tune(crashCut, 0.6);
                crashHp[c].tune(90.0, 0.7);
                washLp[c].tune(7500.0, 0.6);
                washHp[c].tune(1300.0, 0.6);
                backLp[c].tune(backCut, 0.8);
                backHp[c].tune(120.0, 0.7);
                stirLp[c].tune(9.0, 0.7);
            }
        }

        // The crash travels along the shore; equal-power panning.
        const double pan = w.panFrom + (w.panTo - w.panFrom) * smoothstep(-0.5, 3.0, tau);
        const double angle = (pan + 1.0) * 0.25 * kPi;
        const double gain[2] = {std::cos(angle) * std::sqrt(2.0), std::sin(angle) * std::sqrt(2.0)};

        double rn[2], bn[2], cn[2], wn[2], kn[2], sn[2];
        rumbleNoise.next(rn);
        boomNoise.next(bn);
        crashNoise.next(cn);
        washNoise.next(wn);
        backNoise.next(kn);
        stirNoise.next(sn);
        double out[2];
        for (int c = 0; c < 2; ++c) {
            const double rumble = rumbleLp[c].run(rumbleBrown[c](rn[c])) * 1.4;
            const double boom = boomLp[c].run(boomBrown[c](bn[c])) * 2.0;
            double crash = 0.0;
            crashHp[c].run(crashLp[c].run(crashPink[c](cn[c])), nullptr, &crash);
            double wash = 0.0;
            washHp[c].run(washLp[c].run(wn[c]), nullptr, &wash);
            // Turbulence: the wash swells and thins a few times a second.
            const double stir = std::max(0.15, 1.0 + 6.0 * stirLp[c].run(sn[c]));
            double back = 0.0;
            backHp[c].run(backLp[c].run(backPink[c](kn[c])), nullptr, &back);

            const double sum =
                w.size * (0.55 * rumbleEnv * rumble + 0.6 * boomEnv * boom + crashEnv * crash +
                          0.32 * washEnv * stir * wash + 0.5 * backEnv * back);
            out[c] = sum * gain[c];
        }

        // Bursting bubbles in the foam: short decaying clicks of a few kilohertz, each
        // mostly in one channel.
        if (pops.uniform() < fizzEnv * 1800.0 / kRate) {
            Pop pop;
            pop.amp = 0.05 * w.size * (0.3 + pops.uniform()) * fizzEnv;
            pop.phase = 0.0;
            pop.step = 2.0 * kPi * (2200.0 + 6500.0 * pops.uniform()) / kRate;
            pop.decay = std::exp(-1.0 / ((0.0012 + 0.003 * pops.uniform()) * kRate));
            pop.channel = pops.uniform() < 0.5 ? 0 : 1;
            active.push_back(pop);
        }
        for (Pop& pop : active) {
            out[pop.channel] += pop.amp * std::sin(pop.phase);
            out[1 - pop.channel] += 0.35 * pop.amp * std::sin(pop.phase);
            pop.phase += pop.step;
            pop.amp *= pop.decay;
        }
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [](const Pop& pop) { return pop.amp < 1e-5; }),
                     active.end());

        const size_t at = size_t(((first + i) % long(n) + long(n)) % long(n));
        left[at] += out[0];
        right[at] += out[1];
    }
}

// A quiet, distant roar from further along the coast: low noise that swells slowly.
// It is rendered a little longer than the clip and cross-faded at the seam.
void renderRoar(std::vector<double>& left, std::vector<double>& right)
{
    const size_t n = left.size();
    const size_t fade = size_t(1.5 * kRate);
    const double period = double(n) / kRate;
    Rng common(0x526F617200000000ull);
    Rng own[2] = {Rng(0x526F617200000001ull), Rng(0x526F617200000002ull)};
    Brown brown[2];
    Pink pink[2];
    Svf lp[2], mid[2];
    for (int c = 0; c < 2; ++c) {
        lp[c].tune(420.0, 0.7);
        mid[c].tune(1600.0, 0.7);
    }
    std::vector<double> roar[2] = {std::vector<double>(n + fade), std::vector<double>(n + fade)};
    // Run the filters for a second first so the roar does not fade in from silence.
    const size_t warm = size_t(kRate);
    for (size_t i = 0; i < warm + n + fade; ++i) {
        const double t = double(i >= warm ? i - warm : 0) / kRate;
        const double swell = 1.0 + 0.35 * std::sin(2.0 * kPi * 3.0 * t / period) +
                             0.15 * std::sin(2.0 * kPi * 7.0 * t / period + 1.3);
        const double shared = common.white();
        for (int c = 0; c < 2; ++c) {
            const double white = 0.5 * shared + 0.866 * own[c].white();
            const double v = lp[c].run(brown[c](white)) * 1.2 + mid[c].run(pink[c](white)) * 0.35;
            if (i >= warm)
                roar[c][i - warm] = 0.09 * swell * v;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        double l = roar[0][i], r = roar[1][i];
        if (i < fade) {
            // Equal-power cross-fade from the tail past the end into the start.
            const double x = 0.5 * kPi * double(i) / double(fade);
            l = roar[0][i] * std::sin(x) + roar[0][n + i] * std::cos(x);
            r = roar[1][i] * std::sin(x) + roar[1][n + i] * std::cos(x);
        }
        left[i] += l;
        right[i] += r;
    }
}

void put16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

void put32(std::string& s, unsigned long v)
{
    put16(s, unsigned(v & 0xFFFF));
    put16(s, unsigned((v >> 16) & 0xFFFF));
}

bool readFile(const char* path, std::string& data)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return false;
    data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

bool writeFile(const char* path, const std::string& data)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(data.data(), std::streamsize(data.size()));
    return bool(f);
}

int render(const char* path, long samples)
{
    if (samples < kRate || samples > 600L * kRate) {
        std::fprintf(stderr, "unreasonable length: %ld samples\n", samples);
        return 2;
    }
    const size_t n = size_t(samples);
    std::vector<double> left(n, 0.0), right(n, 0.0);
    int index = 0;
    for (const Wave& w : kWaves)
        renderWave(w, index++, left, right);
    renderRoar(left, right);

    // Normalise, then round off the loudest crashes with a gentle saturation so the quieter
    // wash comes up a few dB; the peaks end at about -1.4 dBFS and the encoder never clips.
    double peak = 1e-9;
    for (size_t i = 0; i < n; ++i)
        peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
    const double drive = 1.8;
    auto shape = [&](double v) { return 0.85 * std::tanh(drive * v / peak) / std::tanh(drive); };

    std::string wav;
    const unsigned long bytes = (unsigned long)(n)*4;
    wav += "RIFF";
    put32(wav, 36 + bytes);
    wav += "WAVEfmt ";
    put32(wav, 16);
    put16(wav, 1); // PCM
    put16(wav, 2); // stereo
    put32(wav, kRate);
    put32(wav, (unsigned long)kRate * 4);
    put16(wav, 4);
    put16(wav, 16);
    wav += "data";
    put32(wav, bytes);
    // Triangular dither from a fixed seed keeps the quiet tail free of distortion.
    Rng dither(0x4469746865720000ull);
    for (size_t i = 0; i < n; ++i) {
        for (double v : {left[i], right[i]}) {
            const double d = dither.uniform() - dither.uniform();
            const long q = std::lround(shape(v) * 32767.0 + d);
            put16(wav, unsigned(std::clamp(q, -32768L, 32767L)) & 0xFFFF);
        }
    }
    if (!writeFile(path, wav)) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

// ---- ID3v2.4 tag ---------------------------------------------------------------------------

void putSyncsafe(std::string& s, unsigned long v)
{
    s += char((v >> 21) & 0x7F);
    s += char((v >> 14) & 0x7F);
    s += char((v >> 7) & 0x7F);
    s += char(v & 0x7F);
}

// A text frame in UTF-8 (encoding byte 3).
std::string textFrame(const char* id, const std::string& text)
{
    std::string f(id);
    putSyncsafe(f, text.size() + 1);
    f += '\0';
    f += '\0';
    f += '\x03';
    f += text;
    return f;
}

int tag(const char* in, const char* outPath, long size)
{
    std::string mp3;
    if (!readFile(in, mp3)) {
        std::fprintf(stderr, "cannot read %s\n", in);
        return 1;
    }
    std::string body = textFrame("TIT2", "Surf") + textFrame("TALB", "Marivo") +
                       textFrame("TSSE", "LAME 128 kbit/s CBR, 48 kHz joint stereo");
    if (long(body.size()) + 10 > size) {
        std::fprintf(stderr, "tag frames do not fit in %ld bytes\n", size);
        return 1;
    }
    body.append(size_t(size - 10) - body.size(), '\0'); // padding
    std::string out = "ID3";
    out += '\x04'; // version 2.4.0
    out += '\0';
    out += '\0'; // no flags
    putSyncsafe(out, body.size());
    out += body;
    out += mp3;
    if (!writeFile(outPath, out)) {
        std::fprintf(stderr, "cannot write %s\n", outPath);
        return 1;
    }
    return 0;
}

// ---- checks ------------------------------------------------------------------------------

int fail(const char* what)
{
    std::fprintf(stderr, "check failed: %s\n", what);
    return 1;
}

// Frame length of an MPEG audio header at p, or 0 when it is not MPEG-1 Layer III at
// 128 kbit/s and 48 kHz (the only kind this file may contain).
size_t frameLength(const unsigned char* p, int* mode)
{
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return 0;
    const int version = (p[1] >> 3) & 3; // 3 = MPEG-1
    const int layer = (p[1] >> 1) & 3;   // 1 = Layer III
    const int bitrate = p[2] >> 4;       // 9 = 128 kbit/s for MPEG-1 Layer III
    const int rate = (p[2] >> 2) & 3;    // 1 = 48 kHz for MPEG-1
    const int padding = (p[2] >> 1) & 1;
    if (version != 3 || layer != 1 || bitrate != 9 || rate != 1)
        return 0;
    if (mode)
        *mode = p[3] >> 6;
    return size_t(144 * 128000 / 48000 + padding);
}

int check(const char* path, long expectedFrames)
{
    std::string data;
    if (!readFile(path, data))
        return fail("cannot read file");
    const auto* b = reinterpret_cast<const unsigned char*>(data.data());
    const size_t len = data.size();
    if (len < 10 || std::memcmp(b, "ID3", 3) != 0)
        return fail("file does not start with an ID3v2 tag");
    const unsigned tagSize =
        10 + ((b[6] & 0x7F) << 21 | (b[7] & 0x7F) << 14 | (b[8] & 0x7F) << 7 | (b[9] & 0x7F));
    std::printf("  file size        %zu bytes\n", len);
    std::printf("  ID3 tag          version 2.%d.%d, %u bytes\n", b[3], b[4], tagSize);
    if (b[3] != 4 || b[4] != 0)
        return fail("tag is not ID3v2.4.0");
    if (b[5] & 0x10)
        return fail("tag has a footer");
    if (tagSize >= len)
        return fail("tag runs past the end of the file");

    const unsigned char* f = b + tagSize;
    int mode = -1;
    const size_t first = len - tagSize >= 4 ? frameLength(f, &mode) : 0;
    if (first == 0)
        return fail("first frame is not MPEG-1 Layer III, 128 kbit/s, 48 kHz");
    static const char* modes[] = {"stereo", "joint stereo", "dual channel", "mono"};
    std::printf("  first frame      MPEG-1 Layer III, 128 kbit/s, 48000 Hz, %s, %zu bytes\n",
                modes[mode], first);
    if (mode != 0 && mode != 1)
        return fail("not stereo or joint stereo");
    // The information frame carries its tag right after the side information, which is
    // 32 bytes long for two-channel MPEG-1.
    const bool crc = (f[1] & 1) == 0;
    const size_t infoAt = 4 + (crc ? 2 : 0) + 32;
    std::string infoId(reinterpret_cast<const char*>(f + infoAt), 4);
    if (infoId != "Info" && infoId != "Xing")
        return fail("first frame is not an Info/Xing frame");
    const unsigned flags = unsigned(f[infoAt + 4]) << 24 | unsigned(f[infoAt + 5]) << 16 |
                           unsigned(f[infoAt + 6]) << 8 | f[infoAt + 7];
    long infoFrames = -1;
    if (flags & 1)
        infoFrames = long(f[infoAt + 8]) << 24 | long(f[infoAt + 9]) << 16 |
                     long(f[infoAt + 10]) << 8 | long(f[infoAt + 11]);
    std::printf("  information      \"%s\" frame, says %ld audio frames\n", infoId.c_str(),
                infoFrames);

    long frames = 0;
    size_t pos = tagSize;
    while (pos < len) {
        if (len - pos < 4)
            return fail("trailing bytes after the last frame");
        int m = -1;
        const size_t fl = frameLength(b + pos, &m);
        if (fl == 0) {
            std::fprintf(stderr, "  bad frame header at byte %zu (frame %ld)\n", pos, frames + 1);
            return fail("stream contains something other than 128 kbit/s 48 kHz frames");
        }
        if (fl != 384)
            return fail("frame is not 384 bytes");
        if (m != 0 && m != 1)
            return fail("a frame is not stereo or joint stereo");
        if (pos + fl > len)
            return fail("last frame is truncated");
        pos += fl;
        ++frames;
    }
    std::printf("  frames           %ld, all 384 bytes (%ld audio frames = %.3f s)\n", frames,
                frames - 1, (frames - 1) * 1152.0 / 48000.0);
    if (frames != expectedFrames)
        return fail("wrong number of frames");
    if (infoFrames >= 0 && infoFrames != frames - 1 && infoFrames != frames)
        return fail("Info frame count does not match the stream");
    std::printf("  all checks passed\n");
    return 0;
}

// Loudness per second of a decoded 16-bit stereo WAV, to show the surf coming and going.
int envelope(const char* path)
{
    std::string data;
    if (!readFile(path, data))
        return fail("cannot read decoded file");
    size_t pos = 12;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(data.data());
    unsigned channels = 0, bits = 0, rate = 0;
    while (pos + 8 <= data.size()) {
        const std::string id = data.substr(pos, 4);
        const size_t sz =
            b[pos + 4] | b[pos + 5] << 8 | b[pos + 6] << 16 | size_t(b[pos + 7]) << 24;
        if (id == "fmt ") {
            channels = b[pos + 10] | b[pos + 11] << 8;
            rate = b[pos + 12] | b[pos + 13] << 8 | b[pos + 14] << 16 | unsigned(b[pos + 15]) << 24;
            bits = b[pos + 22] | b[pos + 23] << 8;
        } else if (id == "data") {
            pos += 8;
            break;
        }
        pos += 8 + sz + (sz & 1);
    }
    if (channels != 2 || bits != 16 || rate == 0)
        return fail("decoded file is not 16-bit stereo");
    const size_t frames = (data.size() - pos) / 4;
    const auto* s = reinterpret_cast<const unsigned char*>(data.data() + pos);
    auto sample = [&](size_t i, int c) {
        return double(int16_t(uint16_t(s[i * 4 + c * 2] | s[i * 4 + c * 2 + 1] << 8))) / 32768.0;
    };
    std::printf("  second   left dBFS  right dBFS\n");
    double lo = 1e9, hi = -1e9;
    double sll = 0, srr = 0, slr = 0;
    for (size_t start = 0; start + rate / 2 <= frames; start += rate) {
        const size_t end = std::min(frames, start + rate);
        double l2 = 0, r2 = 0;
        for (size_t i = start; i < end; ++i) {
            const double l = sample(i, 0), r = sample(i, 1);
            l2 += l * l;
            r2 += r * r;
            sll += l * l;
            srr += r * r;
            slr += l * r;
        }
        const double dl = 10.0 * std::log10(l2 / double(end - start) + 1e-12);
        const double dr = 10.0 * std::log10(r2 / double(end - start) + 1e-12);
        const double mean = 0.5 * (dl + dr);
        lo = std::min(lo, mean);
        hi = std::max(hi, mean);
        const int bar = std::clamp(int((mean + 45.0) * 1.2), 0, 60);
        std::printf("  %5zu   %8.1f  %9.1f  %s\n", start / rate, dl, dr,
                    std::string(bar, '#').c_str());
    }
    const double corr = slr / std::sqrt(sll * srr + 1e-30);
    std::printf("  loudest second %.1f dB above the quietest; left/right correlation %.2f\n",
                hi - lo, corr);
    if (hi - lo < 6.0)
        return fail("surf does not rise and fall (less than 6 dB between seconds)");
    if (corr > 0.95)
        return fail("channels are nearly identical");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "render") == 0)
        return render(argv[2], std::atol(argv[3]));
    if (argc == 5 && std::strcmp(argv[1], "tag") == 0)
        return tag(argv[2], argv[3], std::atol(argv[4]));
    if (argc == 4 && std::strcmp(argv[1], "check") == 0)
        return check(argv[2], std::atol(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "envelope") == 0)
        return envelope(argv[2]);
    std::fprintf(stderr,
                 "usage: %s render OUT.wav SAMPLES | tag IN.mp3 OUT.mp3 SIZE |\n"
                 "       check FILE.mp3 FRAMES | envelope FILE.wav\n",
                 argv[0]);
    return 2;
}
