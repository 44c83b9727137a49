// Renders the sea photograph that Marivo embeds as ":/Images/Marivo.jpg" and checks the file.
//
// The picture is a rippled sea surface seen from straight above by a camera with a moderate
// field of view. The surface is a random wave field built in the frequency domain (wind
// ripples around a main wind direction, finer capillary ripples on top of them and a few
// long swell trains that make the ripples steeper on their forward faces), shaded the way water
// looks from above: a deep body colour that shifts from dark blue to turquoise, slope
// dependent sky reflection (Fresnel), darker troughs and sharp sun glints that crowd towards
// the corner where the sun's mirror image lies just outside the frame.
//
// Everything is seeded with fixed numbers and written without metadata, so the same build
// environment always produces the same bytes.
//
//   make_sea_photo render OUT.jpg [PREVIEW.png]   render and write the JPEG (and a PNG copy)
//   make_sea_photo check FILE.jpg                  verify the JPEG's structure, exit 1 if wrong

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 750;
constexpr int kGrid = 1024;         // periodic simulation grid, the picture is a crop of it
constexpr int kQuality = 94;        // the fine ripples need a bit more than the usual 90
constexpr int kDotsPerMeter = 7087; // 180 dots per inch
constexpr double kGrain = 3.0;      // sensor noise, standard deviation in 8-bit steps
constexpr double kPi = 3.14159265358979323846;

// Small deterministic generator (splitmix64) so results never depend on the library's
// distributions.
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
    double gauss()
    {
        double u1 = uniform();
        double u2 = uniform();
        if (u1 < 1e-300)
            u1 = 1e-300;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }
};

using Complex = std::complex<double>;

// In-place radix-2 FFT of length n (power of two); inverse when sign is +1.
void fft1d(Complex* a, int n, int stride, int sign)
{
    std::vector<Complex> buf(n);
    for (int i = 0; i < n; ++i)
        buf[i] = a[i * stride];
    for (int i = 1, j = 0; i < n; ++i) {
        int bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(buf[i], buf[j]);
    }
    for (int len = 2; len <= n; len <<= 1) {
        const double ang = sign * 2.0 * kPi / len;
        const Complex wl(std::cos(ang), std::sin(ang));
        for (int i = 0; i < n; i += len) {
            Complex w(1.0, 0.0);
            for (int k = 0; k < len / 2; ++k) {
                const Complex u = buf[i + k];
                const Complex v = buf[i + k + len / 2] * w;
                buf[i + k] = u + v;
                buf[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
    for (int i = 0; i < n; ++i)
        a[i * stride] = buf[i];
}

void ifft2d(std::vector<Complex>& g)
{
    for (int y = 0; y < kGrid; ++y)
        fft1d(&g[size_t(y) * kGrid], kGrid, 1, +1);
    for (int x = 0; x < kGrid; ++x)
        fft1d(&g[x], kGrid, kGrid, +1);
}

double smoothstep(double e0, double e1, double x)
{
    const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

double mix(double a, double b, double t)
{
    return a + (b - a) * t;
}

// Linear light to an 8-bit sRGB code value, with a small offset in code space for the
// sensor grain.
int toSrgbGrain(double v, double offset)
{
    v = std::clamp(v, 0.0, 1.0);
    const double s = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return std::clamp(int(std::lround((s + offset) * 255.0)), 0, 255);
}

double fromSrgb(int code)
{
    const double s = code / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

// One family of wind ripples: random phases, amplitudes that depend on wavelength and direction.
struct RippleFamily
{
    uint64_t seed;
    double windDir;   // radians, the ripples travel roughly this way
    double peak;      // dominant wavelength in pixels
    double cut;       // wavelength in pixels below which the ripples fade out
    double tail;      // power law exponent above the peak
    double spreadMax; // directional spreading exponent at the peak (higher = narrower)
    double rmsSlope;  // RMS slope the family is scaled to
};

// Adds the height and both slopes of one ripple family to the periodic grid (heights in
// pixels; slopes are dimensionless).
void addRipples(const RippleFamily& fam, std::vector<double>& h, std::vector<double>& sx,
                std::vector<double>& sy)
{
    const size_t n = size_t(kGrid) * kGrid;
    std::vector<Complex> H(n), X(n), Y(n);
    Rng rng(fam.seed);
    const double windDir = fam.windDir;
    const double kPeak = 2.0 * kPi / fam.peak;
    const double kCut = 2.0 * kPi / fam.cut;
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const int fi = i <= kGrid / 2 ? i : i - kGrid;
            const int fj = j <= kGrid / 2 ? j : j - kGrid;
            const double kx = 2.0 * kPi * fi / kGrid;
            const double ky = 2.0 * kPi * fj / kGrid;
            const double k = std::sqrt(kx * kx + ky * ky);
            // Draw the random numbers for every bin so the sequence never depends on the
            // filter shapes below.
            const double gr = rng.gauss();
            const double gi = rng.gauss();
            if (k < 1e-9 || k > 0.85 * kPi)
                continue;
            // Power peaks at one wavelength: steep fall below the peak, a power law above it, soft
            // cut-off at the short end (nothing is left near 2 px to alias).
            const double r = k / kPeak;
            double power = std::pow(r, -fam.tail) * std::exp(-1.1 * std::pow(r, -2.0));
            power *= std::exp(-(k / kCut) * (k / kCut));
            // Broad directional spreading; short ripples spread wider than long ones.
            const double theta = std::atan2(ky, kx) - windDir;
            const double c = std::cos(theta);
            const double spread = std::max(2.0, fam.spreadMax - 3.0 * std::log(std::max(r, 1.0)));
            double dir = std::pow(std::abs(c), spread) * (c > 0 ? 1.0 : 0.2) + 0.02;
            const double amp = std::sqrt(power * dir);
            const Complex z = Complex(gr, gi) * amp;
            H[size_t(j) * kGrid + i] = z;
            X[size_t(j) * kGrid + i] = Complex(0.0, kx) * z;
            Y[size_t(j) * kGrid + i] = Complex(0.0, ky) * z;
        }
    }
    ifft2d(H);
    ifft2d(X);
    ifft2d(Y);
    h.resize(n, 0.0);
    sx.resize(n, 0.0);
    sy.resize(n, 0.0);
    double ss = 0.0;
    for (size_t p = 0; p < n; ++p)
        ss += X[p].real() * X[p].real() + Y[p].real() * Y[p].real();
    const double scale = fam.rmsSlope / std::sqrt(ss / double(n));
    for (size_t p = 0; p < n; ++p) {
        h[p] += H[p].real() * scale;
        sx[p] += X[p].real() * scale;
        sy[p] += Y[p].real() * scale;
    }
}

// Smooth large-scale variation (a few octaves of low-frequency random field) in [-1, 1].
std::vector<double> lowFrequencyField(uint64_t seed, double cycles)
{
    const size_t n = size_t(kGrid) * kGrid;
    std::vector<Complex> G(n);
    Rng rng(seed);
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            const int fi = i <= kGrid / 2 ? i : i - kGrid;
            const int fj = j <= kGrid / 2 ? j : j - kGrid;
            const double f = std::sqrt(double(fi * fi + fj * fj));
            const double gr = rng.gauss();
            const double gi = rng.gauss();
            if (f < 0.5 || f > cycles * 4.0)
                continue;
            const double amp = std::exp(-(f / cycles) * (f / cycles)) / f;
            G[size_t(j) * kGrid + i] = Complex(gr, gi) * amp;
        }
    }
    ifft2d(G);
    std::vector<double> out(n);
    double mx = 1e-12;
    for (size_t p = 0; p < n; ++p) {
        out[p] = G[p].real();
        mx = std::max(mx, std::abs(out[p]));
    }
    for (double& v : out)
        v /= mx;
    return out;
}

// Bilinear lookup in a periodic grid field.
double sampleWrapped(const std::vector<double>& f, double x, double y)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const double tx = x - fx, ty = y - fy;
    const int x0 = ((int(fx) % kGrid) + kGrid) % kGrid, y0 = ((int(fy) % kGrid) + kGrid) % kGrid;
    const int x1 = (x0 + 1) % kGrid, y1 = (y0 + 1) % kGrid;
    const double a = mix(f[size_t(y0) * kGrid + x0], f[size_t(y0) * kGrid + x1], tx);
    const double b = mix(f[size_t(y1) * kGrid + x0], f[size_t(y1) * kGrid + x1], tx);
    return mix(a, b, ty);
}

struct Swell
{
    double kx, ky, amp, phase;
};

QImage render()
{
    std::vector<double> h, sx, sy;
    // Wind ripples of a light breeze, and the short capillary ripples riding on them.
    addRipples({0x4D617269766F0001ull, -0.25, 56.0, 4.5, 3.25, 10.0, 0.14}, h, sx, sy);
    addRipples({0x4D617269766F0007ull, -0.05, 11.0, 3.2, 3.0, 4.0, 0.13}, h, sx, sy);
    const std::vector<double> tint = lowFrequencyField(0x4D617269766F0002ull, 3.0);
    const std::vector<double> gust = lowFrequencyField(0x4D617269766F0003ull, 5.0);
    const std::vector<double> clouds = lowFrequencyField(0x4D617269766F0006ull, 7.0);

    // Long swell: a handful of trains from one quarter, wavelengths of several hundred px.
    const double kSwellDir = 0.15;
    std::vector<Swell> swell;
    {
        Rng rng(0x4D617269766F0004ull);
        for (int t = 0; t < 7; ++t) {
            const double lambda = 260.0 + 520.0 * rng.uniform();
            const double dir = kSwellDir + 0.5 * (rng.uniform() - 0.5);
            const double k = 2.0 * kPi / lambda;
            Swell s;
            s.kx = k * std::cos(dir);
            s.ky = k * std::sin(dir);
            s.amp = (0.018 + 0.02 * rng.uniform()) / k; // slope amplitude 0.018..0.038
            s.phase = 2.0 * kPi * rng.uniform();
            swell.push_back(s);
        }
    }

    // Camera: straight down, about 56 degrees across the long side.
    const double focal = 0.5 * kWidth / std::tan(0.5 * 56.0 * kPi / 180.0);
    // Sun: its mirror image sits a little beyond the top right corner, so glints crowd there.
    const double sunZenith = 38.0 * kPi / 180.0;
    const double sunAzimuth = -0.62; // image x to the right, y downwards
    const double sun[3] = {std::sin(sunZenith) * std::cos(sunAzimuth),
                           std::sin(sunZenith) * std::sin(sunAzimuth), std::cos(sunZenith)};

    // Water body colours (linear light): deep ultramarine to clear turquoise.
    const double deep[3] = {fromSrgb(8), fromSrgb(38), fromSrgb(84)};
    const double mid[3] = {fromSrgb(14), fromSrgb(74), fromSrgb(122)};
    const double turq[3] = {fromSrgb(24), fromSrgb(116), fromSrgb(138)};
    // Sky colours reflected by the facets: zenith blue to pale horizon haze.
    const double skyZen[3] = {fromSrgb(86), fromSrgb(142), fromSrgb(214)};
    const double skyHor[3] = {fromSrgb(175), fromSrgb(214), fromSrgb(242)};
    const double cloudCol[3] = {fromSrgb(205), fromSrgb(230), fromSrgb(246)};

    const int offX = 12, offY = 137; // where the picture sits in the grid
    // Scene light after the tone curve, three values per pixel.
    std::vector<double> scene(size_t(kWidth) * kHeight * 3);

    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t p = size_t(y + offY) * kGrid + size_t(x + offX);
            const double gx = x + offX, gy = y + offY;

            // Swell height and slope; the ripples ride steeper on the swell's forward faces.
            double swH = 0.0, swX = 0.0, swY = 0.0;
            for (const Swell& s : swell) {
                const double ph = s.kx * gx + s.ky * gy + s.phase;
                swH += s.amp * std::cos(ph);
                const double d = -s.amp * std::sin(ph);
                swX += d * s.kx;
                swY += d * s.ky;
            }
            const double gustF = 1.0 + 0.28 * gust[p];
            const double modul =
                gustF * (1.0 + 4.0 * (swX * std::cos(kSwellDir) + swY * std::sin(kSwellDir)));
            const double slopeX = sx[p] * modul + swX;
            const double slopeY = sy[p] * modul + swY;

            // Surface normal and viewing ray of this pixel.
            double n[3] = {-slopeX, -slopeY, 1.0};
            const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + 1.0);
            for (double& c : n)
                c /= nl;
            double v[3] = {-(x - kWidth * 0.5) / focal, -(y - kHeight * 0.5) / focal, 1.0};
            const double vl = std::sqrt(v[0] * v[0] + v[1] * v[1] + 1.0);
            for (double& c : v)
                c /= vl;
            const double nv = std::max(1e-4, n[0] * v[0] + n[1] * v[1] + n[2] * v[2]);
            const double r[3] = {2.0 * nv * n[0] - v[0], 2.0 * nv * n[1] - v[1],
                                 2.0 * nv * n[2] - v[2]};

            // Fresnel reflectance (Schlick). Water's 0.02 at normal incidence is raised to
            // stand in for the haze between the camera and the surface.
            const double f0 = 0.06;
            const double fres = f0 + (1.0 - f0) * std::pow(1.0 - nv, 5.0);

            // Sky seen in the mirror direction: brighter towards the horizon and the sun,
            // with soft clouds. The ripples bend the mirror direction a lot, which breaks the
            // cloud reflections up into the typical wobbly pattern.
            const double elev = std::clamp(r[2], 0.0, 1.0);
            const double horizon = std::pow(1.0 - elev, 1.6);
            const double rs = r[0] * sun[0] + r[1] * sun[1] + r[2] * sun[2];
            const double aureole = 0.8 * std::pow(std::max(0.0, rs), 16.0);
            // The sky is lighter on the sun's side, so facets tilted that way mirror more light.
            const double towardsSun = std::max(0.0, 1.0 + 4.0 * (r[0] * sun[0] + r[1] * sun[1]));
            const double cloud = smoothstep(
                0.05, 0.75,
                sampleWrapped(clouds, kGrid * 0.5 + r[0] * 900.0, kGrid * 0.5 + r[1] * 900.0));
            double sky[3];
            for (int c = 0; c < 3; ++c)
                sky[c] = mix(mix(skyZen[c], skyHor[c], horizon), cloudCol[c], 0.55 * cloud) *
                         (1.0 + aureole) * towardsSun;
            // Sun glint: a narrow lobe around the mirror direction of the sun.
            const double ang = std::acos(std::clamp(rs, -1.0, 1.0));
            const double glint = 260.0 * std::exp(-(ang * ang) / (2.0 * 0.016 * 0.016)) +
                                 2.2 * std::exp(-(ang * ang) / (2.0 * 0.07 * 0.07));

            // Body colour: a large-scale tint between deep blue and turquoise (depth, plankton,
            // cloud shadow), a little darker in the troughs.
            const double t = std::clamp(0.42 + 0.45 * tint[p] + 0.05 * gust[p], 0.0, 1.0);
            double body[3];
            for (int c = 0; c < 3; ++c) {
                const double a =
                    t < 0.5 ? mix(deep[c], mid[c], t * 2.0) : mix(mid[c], turq[c], (t - 0.5) * 2.0);
                body[c] = a;
            }
            const double trough = std::clamp(1.0 + 0.14 * h[p] * modul + 0.02 * swH, 0.55, 1.45);
            // Facets turned towards the sun let more light into the water below them.
            const double subsurface =
                std::max(0.2, 1.0 + 5.0 * (slopeX * sun[0] + slopeY * sun[1]));

            // Gentle lens fall-off towards the corners.
            const double rr = ((x - kWidth * 0.5) * (x - kWidth * 0.5) +
                               (y - kHeight * 0.5) * (y - kHeight * 0.5)) /
                              (0.25 * (kWidth * kWidth + kHeight * kHeight));
            const double vignette = 1.0 - 0.16 * rr;

            double rgb[3];
            for (int c = 0; c < 3; ++c) {
                const double lin = (1.0 - fres) * body[c] * trough * subsurface +
                                   fres * (sky[c] + glint * (c == 2 ? 0.96 : 1.0));
                // Soft shoulder so glints bloom to white instead of clipping to a hue.
                const double expo = lin * vignette;
                rgb[c] = expo / (1.0 + 0.25 * expo) * 1.25;
            }
            // Let the brightest glints bleed into all channels.
            const double peak = std::max({rgb[0], rgb[1], rgb[2]});
            if (peak > 0.8) {
                const double w = smoothstep(0.8, 1.6, peak);
                for (double& c : rgb)
                    c = mix(c, 1.0, w);
            }
            for (int c = 0; c < 3; ++c)
                scene[(size_t(y) * kWidth + x) * 3 + c] = rgb[c];
        }
    }

    // Real lenses are never perfectly sharp: a light 3x3 blur softens the aliasing of the
    // smallest ripples and of the glint cores. The sensor then adds its grain.
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    Rng grain(0x4D617269766F0005ull);
    static const double kernel[3][3] = {{1, 2, 1}, {2, 36, 2}, {1, 2, 1}};
    for (int y = 0; y < kHeight; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            double acc[3] = {0, 0, 0};
            double wsum = 0.0;
            for (int dy = -1; dy <= 1; ++dy) {
                const int yy = std::clamp(y + dy, 0, kHeight - 1);
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = std::clamp(x + dx, 0, kWidth - 1);
                    const double k = kernel[dy + 1][dx + 1];
                    const double* px = &scene[(size_t(yy) * kWidth + xx) * 3];
                    for (int c = 0; c < 3; ++c)
                        acc[c] += px[c] * k;
                    wsum += k;
                }
            }
            const double g = grain.gauss() * kGrain / 255.0;
            line[x] = qRgb(toSrgbGrain(acc[0] / wsum, g), toSrgbGrain(acc[1] / wsum, g * 0.8),
                           toSrgbGrain(acc[2] / wsum, g * 0.9));
        }
    }
    img.setDotsPerMeterX(kDotsPerMeter);
    img.setDotsPerMeterY(kDotsPerMeter);
    return img;
}

// ---- structural check of the written file ------------------------------------------------

int fail(const char* what)
{
    std::fprintf(stderr, "check failed: %s\n", what);
    return 1;
}

int check(const char* path)
{
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::ReadOnly))
        return fail("cannot open file");
    const QByteArray data = f.readAll();
    const auto* b = reinterpret_cast<const unsigned char*>(data.constData());
    const size_t len = size_t(data.size());
    if (len < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return fail("no JPEG start-of-image marker");
    if (b[len - 2] != 0xFF || b[len - 1] != 0xD9)
        return fail("no JPEG end-of-image marker");

    bool jfif = false, sof0 = false, otherSof = false;
    int units = -1, xd = -1, yd = -1, w = -1, hgt = -1, comps = -1, precision = -1;
    int sampling[3] = {0, 0, 0};
    size_t pos = 2;
    bool firstSegment = true;
    while (pos + 4 <= len) {
        if (b[pos] != 0xFF)
            return fail("marker expected");
        const int m = b[pos + 1];
        if (m == 0xDA)
            break; // start of scan: the headers are done
        const size_t seg = size_t(b[pos + 2]) << 8 | b[pos + 3];
        if (pos + 2 + seg > len)
            return fail("truncated segment");
        const unsigned char* s = b + pos + 4;
        if (m == 0xE0 && seg >= 16 && std::memcmp(s, "JFIF\0", 5) == 0) {
            if (!firstSegment)
                return fail("JFIF APP0 is not the first segment");
            jfif = true;
            units = s[7];
            xd = s[8] << 8 | s[9];
            yd = s[10] << 8 | s[11];
        } else if (m == 0xC0) {
            sof0 = true;
            precision = s[0];
            hgt = s[1] << 8 | s[2];
            w = s[3] << 8 | s[4];
            comps = s[5];
            for (int c = 0; c < comps && c < 3; ++c)
                sampling[c] = s[6 + 3 * c + 1];
        } else if ((m >= 0xC1 && m <= 0xCF) && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            otherSof = true;
        }
        firstSegment = false;
        pos += 2 + seg;
    }
    std::printf("  file size        %zu bytes\n", len);
    std::printf("  JFIF APP0        %s, density %d x %d, units %d (1 = dots per inch)\n",
                jfif ? "yes" : "no", xd, yd, units);
    std::printf("  frame            %s, %d x %d, %d components, %d bit\n",
                sof0 ? "baseline (SOF0)" : "not baseline", w, hgt, comps, precision);
    if (comps == 3)
        std::printf("  sampling         Y %dx%d, Cb %dx%d, Cr %dx%d\n", sampling[0] >> 4,
                    sampling[0] & 15, sampling[1] >> 4, sampling[1] & 15, sampling[2] >> 4,
                    sampling[2] & 15);
    if (!jfif)
        return fail("no JFIF APP0 segment");
    if (units != 1 || xd != 180 || yd != 180)
        return fail("density is not 180 x 180 dots per inch");
    if (!sof0 || otherSof)
        return fail("not a baseline JPEG");
    if (w != kWidth || hgt != kHeight)
        return fail("wrong size");
    if (comps != 3 || precision != 8)
        return fail("not three 8-bit components");

    // Decode it as well, to be sure the image data is readable and in colour.
    QImage img;
    if (!img.loadFromData(data, "JPEG"))
        return fail("Qt cannot decode the file");
    if (img.isGrayscale())
        return fail("decoded image is grey");
    double sum[3] = {0, 0, 0};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            sum[0] += qRed(c);
            sum[1] += qGreen(c);
            sum[2] += qBlue(c);
        }
    const double np = double(img.width()) * img.height();
    std::printf("  mean colour      R %.1f  G %.1f  B %.1f\n", sum[0] / np, sum[1] / np,
                sum[2] / np);
    if (!(sum[2] > sum[0] * 1.5))
        return fail("picture is not blue");
    std::printf("  all checks passed\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "check") == 0)
        return check(argv[2]);
    if (argc < 3 || std::strcmp(argv[1], "render") != 0) {
        std::fprintf(stderr, "usage: %s render OUT.jpg [PREVIEW.png] | check FILE.jpg\n", argv[0]);
        return 2;
    }
    const QImage img = render();
    QImageWriter writer(QString::fromLocal8Bit(argv[2]), "jpeg");
    writer.setQuality(kQuality);
    writer.setOptimizedWrite(false);
    writer.setProgressiveScanWrite(false);
    if (!writer.write(img)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], qPrintable(writer.errorString()));
        return 1;
    }
    if (argc >= 4 && !img.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
