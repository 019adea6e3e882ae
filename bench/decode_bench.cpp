// The PNG decoders side by side on the game's own pictures (every assets/**/*.png): stb_image,
// libspng and libpng, each decoding to RGBA8 from the file's bytes in memory, as the game does.
// Time: one iteration decodes every picture once; `per_picture` is the mean. Memory: every
// decoder is given a counting allocator (stb_image through its STBI_MALLOC macros, libspng and
// libpng through their allocator hooks, which zlib's buffers go through too), so `peak_max` is the
// largest heap any one picture needed at once (output buffer included) and `peak_mean` the mean.
#include <benchmark/benchmark.h>

#include <png.h>
#include <spng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

// Heap in use and its high-water mark, for the decoder running now (one thread).
size_t gInUse = 0, gPeak = 0;

struct alignas(16) Header {
    size_t size;
};

void* countedMalloc(size_t n) {
    auto* h = static_cast<Header*>(std::malloc(sizeof(Header) + n));
    if (!h) return nullptr;
    h->size = n;
    gInUse += n;
    gPeak = std::max(gPeak, gInUse);
    return h + 1;
}

void countedFree(void* p) {
    if (!p) return;
    Header* h = static_cast<Header*>(p) - 1;
    gInUse -= h->size;
    std::free(h);
}

void* countedRealloc(void* p, size_t n) {
    if (!p) return countedMalloc(n);
    Header* h = static_cast<Header*>(p) - 1;
    const size_t old = h->size;
    auto* g = static_cast<Header*>(std::realloc(h, sizeof(Header) + n));
    if (!g) return nullptr;
    g->size = n;
    gInUse = gInUse - old + n;
    gPeak = std::max(gPeak, gInUse);
    return g + 1;
}

void* countedCalloc(size_t count, size_t n) {
    void* p = countedMalloc(count * n);
    if (p) std::memset(p, 0, count * n);
    return p;
}

} // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_MALLOC(n) countedMalloc(n)
#define STBI_REALLOC(p, n) countedRealloc(p, n)
#define STBI_FREE(p) countedFree(p)
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace {

struct Picture {
    std::string name;
    std::vector<uint8_t> bytes;
};

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all = [] {
        std::vector<Picture> out;
        const std::filesystem::path root = std::filesystem::path(LUMORA_ASSETS_ROOT) / "assets";
        for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
            if (!e.is_regular_file() || e.path().extension() != ".png") continue;
            std::ifstream in(e.path(), std::ios::binary);
            out.push_back({std::filesystem::relative(e.path(), root).string(),
                           {std::istreambuf_iterator<char>(in), {}}});
        }
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.name < b.name; });
        return out;
    }();
    return all;
}

// Each decodes one picture to RGBA8 rows from the top and frees everything it took; the checksum
// keeps the work from being optimised away and lets the three be compared.
using Decoder = uint32_t (*)(const Picture&);

uint32_t checksum(const uint8_t* px, size_t n) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; i += 61)
        sum = sum * 31 + px[i];
    return sum;
}

uint32_t decodeStb(const Picture& p) {
    int w = 0, h = 0, n = 0;
    uint8_t* px = stbi_load_from_memory(p.bytes.data(), (int)p.bytes.size(), &w, &h, &n, 4);
    if (!px) return 0;
    const uint32_t sum = checksum(px, (size_t)w * h * 4);
    stbi_image_free(px);
    return sum;
}

uint32_t decodeSpng(const Picture& p) {
    spng_alloc alloc{countedMalloc, countedRealloc, countedCalloc, countedFree};
    spng_ctx* ctx = spng_ctx_new2(&alloc, 0);
    uint32_t sum = 0;
    size_t size = 0;
    if (ctx && spng_set_png_buffer(ctx, p.bytes.data(), p.bytes.size()) == 0 &&
        spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        auto* px = static_cast<uint8_t*>(countedMalloc(size));
        if (px && spng_decode_image(ctx, px, size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) == 0)
            sum = checksum(px, size);
        countedFree(px);
    }
    spng_ctx_free(ctx);
    return sum;
}

struct PngSource {
    const uint8_t* data;
    size_t size, at;
};

// What libpng's decode owns outside its own structures; in memory (its address is taken), so a
// longjmp out of png_read_image leaves it readable.
struct PngBuffers {
    uint8_t* pixels = nullptr;
    uint8_t** rows = nullptr;
    uint32_t sum = 0;
};

uint32_t decodeLibpng(const Picture& p) {
    png_structp png = png_create_read_struct_2(
        PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr, nullptr,
        [](png_structp, png_alloc_size_t n) -> png_voidp { return countedMalloc(n); },
        [](png_structp, png_voidp q) { countedFree(q); });
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    PngBuffers buffers;
    PngBuffers* b = &buffers;
    PngSource src{p.bytes.data(), p.bytes.size(), 0};
    if (png && info && !setjmp(png_jmpbuf(png))) {
        png_set_read_fn(png, &src, [](png_structp s, png_bytep out, size_t n) {
            auto* in = static_cast<PngSource*>(png_get_io_ptr(s));
            if (n > in->size - in->at) png_error(s, "truncated");
            std::memcpy(out, in->data + in->at, n);
            in->at += n;
        });
        png_read_info(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
        b->pixels = static_cast<uint8_t*>(countedMalloc((size_t)w * h * 4));
        b->rows = static_cast<uint8_t**>(countedMalloc(h * sizeof(uint8_t*)));
        for (png_uint_32 y = 0; y < h; ++y)
            b->rows[y] = b->pixels + (size_t)y * w * 4;
        png_read_image(png, b->rows);
        png_read_end(png, nullptr);
        b->sum = checksum(b->pixels, (size_t)w * h * 4);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    countedFree(b->rows);
    countedFree(b->pixels);
    return b->sum;
}

void decodeAll(benchmark::State& state, Decoder decode) {
    const auto& all = pictures();
    uint32_t sum = 0;
    for (auto _ : state) {
        for (const Picture& p : all)
            sum += decode(p);
        benchmark::DoNotOptimize(sum);
    }
    // Memory, once per picture outside the timed loop.
    size_t peakMax = 0, peakSum = 0;
    for (const Picture& p : all) {
        gInUse = gPeak = 0;
        if (!decode(p)) state.SkipWithError(("undecodable: " + p.name).c_str());
        peakMax = std::max(peakMax, gPeak);
        peakSum += gPeak;
    }
    const double n = (double)all.size();
    state.counters["pictures"] = n;
    state.counters["per_picture"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["peak_max_MB"] = (double)peakMax / (1 << 20);
    state.counters["peak_mean_MB"] = (double)peakSum / n / (1 << 20);
}

// The largest picture alone (the background, 1080 × 1920): the start-up's longest single decode.
void decodeLargest(benchmark::State& state, Decoder decode) {
    const auto& all = pictures();
    const Picture* largest = &all.front();
    for (const Picture& p : all)
        if (p.bytes.size() > largest->bytes.size()) largest = &p;
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(*largest));
    state.SetLabel(largest->name);
}

// One picture alone (registered per picture as decodeEach/<decoder>/<picture>): where a decoder
// wins and loses.
void decodeOne(benchmark::State& state, Decoder decode, const Picture* p) {
    for (auto _ : state)
        benchmark::DoNotOptimize(decode(*p));
}

// The three must agree on every picture before their times mean anything.
bool decodersAgree() {
    bool same = true;
    for (const Picture& p : pictures()) {
        const uint32_t a = decodeStb(p), b = decodeSpng(p), c = decodeLibpng(p);
        if (a == 0 || a != b || a != c) {
            std::fprintf(stderr, "decoders disagree on %s\n", p.name.c_str());
            same = false;
        }
    }
    return same;
}

} // namespace

BENCHMARK_CAPTURE(decodeAll, stb_image, decodeStb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeAll, libspng, decodeSpng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeAll, libpng, decodeLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeLargest, stb_image, decodeStb)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeLargest, libspng, decodeSpng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeLargest, libpng, decodeLibpng)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (pictures().empty() || !decodersAgree()) return 1;
    const std::pair<const char*, Decoder> decoders[] = {
        {"stb_image", decodeStb}, {"libspng", decodeSpng}, {"libpng", decodeLibpng}};
    for (const Picture& p : pictures())
        for (const auto& [name, decode] : decoders)
            benchmark::RegisterBenchmark(("decodeEach/" + std::string(name) + "/" + p.name).c_str(),
                                         decodeOne, decode, &p)
                ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
