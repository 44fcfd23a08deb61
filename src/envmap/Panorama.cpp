#include "envmap/Panorama.h"

#include "envmap/CubeMapLayout.h"
#include "envmap/Parallel.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfRgbaFile.h>
#include <OpenEXR/ImfVersion.h>
#include <OpenEXR/Iex.h>

// Radiance RGBE only: stb_image's other decoders are not wanted for untrusted environment files.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_HDR
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

namespace envmap {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Widest OpenEXR panorama read: with the pixel limit it bounds a band of rows (below).
constexpr std::int64_t kMaxExrWidth = 32768;
// OpenEXR is read in bands of rows, the panorama growing only by what was decoded: a short file
// that claims a large image fails at its first band, not after allocating all of it. 256 rows: the
// largest chunk any compression uses, so no chunk is decoded twice.
constexpr std::int64_t kExrBandRows = 256;

bool startsWith(const void *data, std::size_t size, const char *prefix)
{
    const std::size_t n = std::strlen(prefix);
    return size >= n && std::memcmp(data, prefix, n) == 0;
}

bool isExr(const void *data, std::size_t size)
{
    return size >= 4 && Imf::isImfMagic(static_cast<const char *>(data));
}

// OpenEXR's input stream over bytes in memory; reads past the end throw, as the library expects.
class MemoryStream : public Imf::IStream {
public:
    MemoryStream(const char *bytes, std::size_t length) : Imf::IStream("memory"), bytes(bytes), length(length) {}

    bool read(char c[], int n) override
    {
        if (n < 0 || std::size_t(n) > length - position)
            throw Iex::InputExc("the file ends early");
        std::memcpy(c, bytes + position, std::size_t(n));
        position += std::size_t(n);
        return position < length;
    }
    uint64_t tellg() override { return position; }
    void seekg(uint64_t pos) override
    {
        if (pos > length)
            throw Iex::InputExc("a seek past the end of the file");
        position = std::size_t(pos);
    }

private:
    const char *bytes;
    std::size_t length;
    std::size_t position = 0;
};

// stb_image reads a missing byte as 0, so a truncated Radiance file would decode as if complete,
// and a zero run length in the run-length decoder never advances. Bytes are fed through
// callbacks instead: past the end they read as '\n' (which ends a header line, and is a literal
// run of ten in a scan line, so every loop of the decoder moves on), and the file is marked as
// cut short.
struct HdrSource {
    const stbi_uc *bytes;
    std::size_t size;
    std::size_t position = 0;
    bool pastEnd = false;

    static int read(void *user, char *out, int wanted)
    {
        auto *source = static_cast<HdrSource *>(user);
        const std::size_t n = std::min(std::size_t(std::max(wanted, 0)), source->size - source->position);
        if (n == 0 && wanted > 0) {
            source->pastEnd = true;
            std::memset(out, '\n', std::size_t(wanted));
            return wanted;
        }
        std::memcpy(out, source->bytes + source->position, n);
        source->position += n;
        return int(n);
    }
    static void skip(void *user, int n)
    {
        auto *source = static_cast<HdrSource *>(user);
        if (n < 0 || std::size_t(n) > source->size - source->position) {
            source->pastEnd = true;
            source->position = source->size;
        } else {
            source->position += std::size_t(n);
        }
    }
    static int eof(void *user)
    {
        auto *source = static_cast<HdrSource *>(user);
        return source->position >= source->size;
    }
};

constexpr stbi_io_callbacks kHdrCallbacks = {HdrSource::read, HdrSource::skip, HdrSource::eof};

// The fewest bytes a Radiance image of this size takes, so that a header claiming more pixels than
// its file can hold is refused before they are allocated (a 50-byte file took 1.5 GB and 4 s). A
// run-length scan line (widths 8 to 32767) is 4 bytes and, for each of its four channels, at least
// 2 per run of up to 127 pixels; other widths are stored flat, 4 bytes a pixel.
std::uint64_t minimumHdrBytes(int width, int height)
{
    const std::uint64_t w = std::uint64_t(width), h = std::uint64_t(height);
    if (width < 8 || width >= 32768)
        return 4 * w * h;
    return h * (4 + 4 * 2 * ((w + 126) / 127));
}

} // namespace

std::string Panorama::shapeProblem(std::int64_t width, std::int64_t height)
{
    const std::string shape = "panorama of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    if (width < 0 || height < 0)
        return shape + " has a negative " + (width < 0 ? "width" : "height");
    if (width == 0 || height == 0)
        return shape + " has no pixels";
    if (std::uint64_t(width) * std::uint64_t(height) > kMaxPixels)
        return shape + " is too large (at most " + std::to_string(kMaxPixels) + " pixels)";
    if (width < kMinAspect * height || width > kMaxAspect * height)
        return shape + " is not read: its width must be " + std::to_string(kMinAspect) + " to "
            + std::to_string(kMaxAspect) + " times its height (an equirectangular panorama's is 2)";
    return {};
}

namespace {

Result<Panorama> decodeHdr(const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const stbi_uc *>(data);
    int width = 0, height = 0, channels = 0;
    HdrSource header{bytes, size};
    if (!stbi_info_from_callbacks(&kHdrCallbacks, &header, &width, &height, &channels)) {
        return Failure{std::string("not a readable Radiance file: ") + stbi_failure_reason()};
    }
    if (std::string problem = Panorama::shapeProblem(width, height); !problem.empty()) {
        return Failure{std::move(problem)};
    }
    if (size < minimumHdrBytes(width, height)) {
        return Failure{"the Radiance header declares " + std::to_string(width) + " x " + std::to_string(height)
                       + " pixels, more than the file's " + std::to_string(size) + " bytes can hold"};
    }
    HdrSource source{bytes, size};
    std::unique_ptr<float, void (*)(void *)> pixels(
        stbi_loadf_from_callbacks(&kHdrCallbacks, &source, &width, &height, &channels, 3), stbi_image_free);
    if (source.pastEnd) {
        return Failure{"the Radiance file ends before its last pixel"};
    }
    if (!pixels) {
        return Failure{std::string("not a readable Radiance file: ") + stbi_failure_reason()};
    }
    if (width < 1 || height < 1) {
        return Failure{"a Radiance file without pixels"};
    }
    Panorama panorama{width, height};
    std::memcpy(panorama.rgb.data(), pixels.get(), panorama.rgb.size() * sizeof(float));
    return panorama;
}

// Luminance and subsampled chroma (Y, RY, BY), which the library's RGBA interface turns into RGB;
// half floats, as the layout stores them. In the same bands as decodeExr.
Panorama decodeExrLuminanceChroma(const void *data, std::size_t size, const Imath::Box2i &window)
{
    MemoryStream stream(static_cast<const char *>(data), size);
    Imf::RgbaInputFile file(stream);
    const std::int64_t width = std::int64_t(window.max.x) - window.min.x + 1;
    const std::int64_t height = std::int64_t(window.max.y) - window.min.y + 1;
    Panorama panorama;
    std::vector<Imf::Rgba> band;
    for (std::int64_t y0 = 0; y0 < height; y0 += kExrBandRows) {
        const std::int64_t rows = std::min(kExrBandRows, height - y0);
        band.resize(std::size_t(rows) * std::size_t(width));
        const std::int64_t firstRow = window.min.y + y0;
        const auto base = reinterpret_cast<std::intptr_t>(band.data())
            - std::intptr_t(window.min.x) * std::intptr_t(sizeof(Imf::Rgba))
            - std::intptr_t(firstRow) * std::intptr_t(width) * std::intptr_t(sizeof(Imf::Rgba));
        file.setFrameBuffer(reinterpret_cast<Imf::Rgba *>(base), 1, std::size_t(width));
        file.readPixels(int(firstRow), int(firstRow + rows - 1));
        for (const Imf::Rgba &pixel : band)
            panorama.rgb.insert(panorama.rgb.end(), {float(pixel.r), float(pixel.g), float(pixel.b)});
    }
    panorama.width = int(width);
    panorama.height = int(height);
    return panorama;
}

Result<Panorama> decodeExr(const void *data, std::size_t size)
{
    try {
        MemoryStream stream(static_cast<const char *>(data), size);
        Imf::InputFile file(stream);
        const Imath::Box2i window = file.header().dataWindow();
        const std::int64_t width = std::int64_t(window.max.x) - window.min.x + 1;
        const std::int64_t height = std::int64_t(window.max.y) - window.min.y + 1;
        if (std::string problem = Panorama::shapeProblem(width, height); !problem.empty()) {
            return Failure{std::move(problem)};
        }
        if (width > kMaxExrWidth) {
            return Failure{"OpenEXR panorama " + std::to_string(width) + " pixels wide, wider than the "
                           + std::to_string(kMaxExrWidth) + " read"};
        }
        const Imf::ChannelList &channels = file.header().channels();
        const auto has = [&](const char *name) { return channels.findChannel(name) != nullptr; };
        const bool rgb = has("R") && has("G") && has("B");
        if (!rgb && has("Y") && (has("RY") || has("BY"))) {
            if (!has("RY") || !has("BY")) {
                return Failure{"OpenEXR luminance-chroma file without both RY and BY"};
            }
            return decodeExrLuminanceChroma(data, size, window);
        }
        if (!rgb && !has("Y")) {
            std::string names;
            for (auto channel = channels.begin(); channel != channels.end(); ++channel)
                names += std::string(names.empty() ? "" : ", ") + channel.name();
            return Failure{"OpenEXR channels " + (names.empty() ? std::string("(none)") : names)
                           + ": neither R, G and B, nor Y, nor Y, RY and BY"};
        }

        const std::size_t xStride = 3 * sizeof(float), yStride = xStride * std::size_t(width);
        Panorama panorama;
        const char *names[3] = {"R", "G", "B"};
        for (std::int64_t y0 = 0; y0 < height; y0 += kExrBandRows) {
            const std::int64_t rows = std::min(kExrBandRows, height - y0);
            const std::size_t done = panorama.rgb.size();
            panorama.rgb.resize(done + std::size_t(rows) * std::size_t(width) * 3);
            // The slices address the data window's origin; the base pointer is offset back from
            // the band's first row, computed in integers so no out-of-range pointer is formed
            // before the library adds it back.
            const std::int64_t firstRow = window.min.y + y0;
            const auto base = reinterpret_cast<std::intptr_t>(panorama.rgb.data() + done)
                - std::intptr_t(window.min.x) * std::intptr_t(xStride)
                - std::intptr_t(firstRow) * std::intptr_t(yStride);
            // A frame buffer holds one slice per name: luminance alone is read into red and copied.
            Imf::FrameBuffer frame;
            for (int c = 0; c < (rgb ? 3 : 1); ++c)
                frame.insert(rgb ? names[c] : "Y",
                             Imf::Slice(Imf::FLOAT, reinterpret_cast<char *>(base + std::intptr_t(c * sizeof(float))),
                                        xStride, yStride, 1, 1, 0.0));
            file.setFrameBuffer(frame);
            file.readPixels(int(firstRow), int(firstRow + rows - 1));
            if (!rgb)
                for (std::size_t i = done; i < panorama.rgb.size(); i += 3)
                    panorama.rgb[i + 1] = panorama.rgb[i + 2] = panorama.rgb[i];
        }
        panorama.width = int(width);
        panorama.height = int(height);
        return panorama;
    } catch (const std::exception &e) {
        return Failure{std::string("not a readable OpenEXR file: ") + e.what()};
    }
}

} // namespace

Panorama::Panorama(int w, int h) : width(w), height(h), rgb(std::size_t(w) * std::size_t(h) * 3, 0.0f) {}

bool Panorama::isPanorama(const void *data, std::size_t size)
{
    return startsWith(data, size, "#?RADIANCE") || startsWith(data, size, "#?RGBE") || isExr(data, size);
}

bool Panorama::isPanoramaName(const std::string &path)
{
    if (path.size() < 4)
        return false;
    std::string suffix = path.substr(path.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return suffix == ".hdr" || suffix == ".exr";
}

Result<Panorama> Panorama::decode(const void *data, std::size_t size)
{
    Result<Panorama> panorama = isExr(data, size) ? decodeExr(data, size)
        : isPanorama(data, size)                  ? decodeHdr(data, size)
                                                  : Failure{kNoSignature};
    // Radiance is never negative; NaN and infinities carry no energy that could be filtered.
    if (panorama)
        for (float &v : panorama->rgb)
            if (!(v >= 0.0f) || std::isinf(v))
                v = 0.0f;
    return panorama;
}

glm::vec3 Panorama::direction(int x, int y) const
{
    const double theta = (y + 0.5) * kPi / height;
    const double azimuth = ((x + 0.5) / width - 0.5) * 2.0 * kPi;
    return glm::vec3(float(std::sin(theta) * std::sin(azimuth)), float(std::cos(theta)),
                     float(-std::sin(theta) * std::cos(azimuth)));
}

double Panorama::solidAngle(int y) const
{
    return 2.0 * kPi / width * (std::cos(y * kPi / height) - std::cos((y + 1) * kPi / height));
}

PanoramaFilter::PanoramaFilter(int height) : height(height), middle(height / 2)
{
    // Per unit of azimuth, the solid angle of [a, b] in polar angle, and of the same interval
    // weighted by t or 1 - t, t running from 0 at a to 1 at b (closed forms of the sine integrals).
    const double step = kPi / height;
    const auto area = [](double a, double b) { return std::cos(a) - std::cos(b); };
    // integral of (theta - a) / (b - a) * sin(theta) over [a, b]
    const auto rising = [](double a, double b) { return (std::sin(b) - std::sin(a)) / (b - a) - std::cos(b); };
    const int intervals = std::max(0, height - 1);
    const auto count = static_cast<std::size_t>(intervals);
    std::vector<double> falling(count), risingArea(count), whole(count);
    for (int j = 0; j < intervals; ++j) {
        const double a = (j + 0.5) * step, b = (j + 1.5) * step;
        whole[std::size_t(j)] = area(a, b);
        risingArea[std::size_t(j)] = rising(a, b);
        falling[std::size_t(j)] = whole[std::size_t(j)] - risingArea[std::size_t(j)];
    }
    const auto rowArea = [&](int i) { return area(i * step, (i + 1) * step); };
    factors.assign(std::size_t(intervals), 1.0);
    // From the top: row i's share is the rest of interval i - 1 plus factor_i times the falling
    // part of interval i, solved so that it equals the row's area.
    double previous = area(0.0, 0.5 * step); // the cap above row 0's centre, all row 0's
    for (int i = 0; i < middle && i < intervals; ++i) {
        factors[std::size_t(i)] = (rowArea(i) - previous) / falling[std::size_t(i)];
        previous = whole[std::size_t(i)] - factors[std::size_t(i)] * falling[std::size_t(i)];
    }
    // From the bottom, the same for the rising part of the intervals from the middle down.
    double next = area((height - 0.5) * step, kPi);
    for (int i = height - 1; i > middle; --i) {
        const int j = i - 1;
        factors[std::size_t(j)] = (rowArea(i) - next) / risingArea[std::size_t(j)];
        next = whole[std::size_t(j)] - factors[std::size_t(j)] * risingArea[std::size_t(j)];
    }
}

template <typename Add>
void PanoramaFilter::integrateRows(double a, double b, Add add) const
{
    // Row positions: centres at whole numbers, the poles at -0.5 and height - 0.5.
    a = std::clamp(a, -0.5, height - 0.5);
    b = std::clamp(b, -0.5, height - 0.5);
    if (a < 0.0)
        add(0, std::min(b, 0.0) - a); // the cap above row 0's centre is row 0's alone
    if (b > height - 1.0)
        add(height - 1, b - std::max(a, height - 1.0));
    const int first = std::max(0, int(std::floor(a))), last = std::min(height - 2, int(std::floor(b)));
    for (int j = first; j <= last; ++j) {
        const double t0 = std::max(a, double(j)) - j, t1 = std::min(b, double(j + 1)) - j;
        if (t1 <= t0)
            continue;
        const double length = t1 - t0, meanT = 0.5 * (t0 + t1);
        const double upper = j < middle ? factors[std::size_t(j)] * (1.0 - meanT) : 1.0 - factors[std::size_t(j)] * meanT;
        add(j, length * upper);
        add(j + 1, length * (1.0 - upper));
    }
}

namespace {

// Integral of the tent max(0, 1 - |x|) over [a, b].
double tentIntegral(double a, double b)
{
    const auto antiderivative = [](double x) {
        if (x <= -1.0)
            return 0.0;
        if (x <= 0.0)
            return 0.5 * (x + 1.0) * (x + 1.0);
        if (x <= 1.0)
            return 1.0 - 0.5 * (1.0 - x) * (1.0 - x);
        return 1.0;
    };
    return antiderivative(b) - antiderivative(a);
}

} // namespace

glm::dvec3 Panorama::boxAverage(const PanoramaFilter &filter, double theta, double azimuth, double rowWidth,
                                double columnWidth) const
{
    rowWidth = std::max(rowWidth, 1e-6);
    columnWidth = std::clamp(columnWidth, 1e-6, double(width));
    const double row = theta / kPi * height - 0.5;
    const double column = (azimuth / (2.0 * kPi) + 0.5) * width - 0.5;
    const double c0 = column - 0.5 * columnWidth, c1 = column + 0.5 * columnWidth;
    const int firstColumn = int(std::floor(c0)), lastColumn = int(std::ceil(c1));
    glm::dvec3 sum(0.0);
    double rowTotal = 0.0;
    filter.integrateRows(row - 0.5 * rowWidth, row + 0.5 * rowWidth, [&](int y, double rowWeight) {
        rowTotal += rowWeight;
        for (int j = firstColumn; j <= lastColumn; ++j) {
            const double w = rowWeight * tentIntegral(c0 - j, c1 - j);
            if (w == 0.0)
                continue;
            const float *p = pixel(((j % width) + width) % width, y);
            sum += w * glm::dvec3(p[0], p[1], p[2]);
        }
    });
    return sum / (rowTotal * columnWidth);
}

HdrCubeMap Panorama::toCube(int size) const
{
    HdrCubeMap cube(size);
    if (empty())
        return cube;
    const PanoramaFilter filter(height);
    const double rowAngle = kPi / height, columnAngle = 2.0 * kPi / width;
    const auto angles = [](glm::dvec3 d) {
        d = glm::normalize(d);
        return glm::dvec2(std::acos(std::clamp(d.y, -1.0, 1.0)), std::atan2(d.x, -d.z));
    };

    // Each texel's footprint is cut into k x k cells, each weighted by its exact solid angle, at
    // most half a panorama pixel across where the texel's centre is (pixels narrow in
    // azimuth towards the poles). A cell reads the reconstruction averaged over its own extent,
    // sqrt(solid angle) in polar angle and that over sin(polar angle) in azimuth, so the sum over
    // cells follows the reconstruction's integral closely even where a cell is larger than the
    // pixels under it (next to a pole): a single bright pixel keeps its energy.
    // Next to a pole the pixels are thin wedges and a cell's extent in azimuth changes across it:
    // cells there are split further, down to a sixteenth of a row.
    const std::function<void(int, double, double, double, double, int, glm::dvec3 &, double &)> addCell =
        [&](int face, double u0, double v0, double u1, double v1, int depth, glm::dvec3 &sum, double &omega) {
            const double w = cubeRectSolidAngle(u0, v0, u1, v1), extent = std::sqrt(w);
            const glm::dvec2 a = angles(glm::dvec3(cubeFaceDirection(face, float(0.5 * (u0 + u1)), float(0.5 * (v0 + v1)))));
            const double poleDistance = std::min(a.x, kPi - a.x);
            if (depth < 8 && extent > rowAngle / 16.0 && poleDistance < extent + 2.0 * rowAngle) {
                const double um = 0.5 * (u0 + u1), vm = 0.5 * (v0 + v1);
                addCell(face, u0, v0, um, vm, depth + 1, sum, omega);
                addCell(face, um, v0, u1, vm, depth + 1, sum, omega);
                addCell(face, u0, vm, um, v1, depth + 1, sum, omega);
                addCell(face, um, vm, u1, v1, depth + 1, sum, omega);
                return;
            }
            const double columns = extent / (columnAngle * std::max(std::sin(a.x), 1e-9));
            sum += w * boxAverage(filter, a.x, a.y, extent / rowAngle, columns);
            omega += w;
        };
    parallelFor(kCubeFaces * size, [&](int task) {
        const int face = task / size, ty = task % size;
        const double cell = 2.0 / size;
        for (int tx = 0; tx < size; ++tx) {
            const double sc0 = cell * tx - 1.0, tc0 = cell * ty - 1.0;
            const glm::dvec2 centre = angles(glm::dvec3(cubeFaceDirection(face, float(sc0 + 0.5 * cell), float(tc0 + 0.5 * cell))));
            const double texelAngle = std::sqrt(cubeRectSolidAngle(sc0, tc0, sc0 + cell, tc0 + cell));
            const double pixelAngle = std::min(rowAngle, columnAngle * std::max(0.02, std::sin(centre.x)));
            const int k = std::clamp(int(std::ceil(2.0 * texelAngle / pixelAngle)), 1, 32);
            glm::dvec3 sum(0.0);
            double omega = 0.0;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i)
                    addCell(face, sc0 + cell * i / k, tc0 + cell * j / k, sc0 + cell * (i + 1) / k, tc0 + cell * (j + 1) / k, 0,
                            sum, omega);
            cube.texel(face, 0, tx, ty) = glm::vec3(sum / omega);
        }
    });
    cube.buildMipChain();
    return cube;
}

} // namespace envmap
