// Runs one codec on standard input, for the Python tests beside this file.
//
//   media_tool [starve] COMMAND [ARGUMENT]...
//
// A result is a line of numbers, the first of which counts the bytes that follow the line. The tool aborts
// when memory is left over or a failed call leaves something in its record. With `starve` it first runs the
// command again and again, letting one more allocation succeed each time.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <span>
#include <string>

#include "kernel/media/entry_points.h"
#include "kernel/media/font/font.h"
#include "kernel/media/png/inflater.h"
#include "kernel/media/png/png.h"
#include "tests/host/checked_heap.h"
#include "tests/host/program_sandbox.h"

namespace {

// A status of its own lets the caller tell input that was refused from a tool that aborted.
constexpr int kRefused = 3;

using Arguments = std::span<char*>;
using Font = ek::unique_ptr<FontHandle>;

// Set while allocations are being refused, so that the output holds just the result of the final
// run.
bool gQuiet = false;

void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "expected that %s\n", what);
    std::abort();
}

// The numbers are printed with 17 significant digits, which is enough to restore a double exactly.
// The bytes follow the line feed raw, so a reader has to take the count from the line rather than
// look for an end.
template <class... Numbers>
void print_result(const void* bytes, size_t size, Numbers... numbers) {
    if (gQuiet) return;
    std::printf("%zu", size);
    (std::printf(" %.17g", static_cast<double>(numbers)), ...);
    std::printf("\n");
    if (size != 0) std::fwrite(bytes, 1, size, stdout);
}

// The call is made twice, first with a null record, which has to be refused, so it must be
// repeatable. The record is then filled with 0xAA. Since a failed call must leave it all zero, a
// call that returns early without clearing it is caught by the comparison.
template <class Record, class Call>
bool fill_record(Record& record, Call call) {
    require(call(nullptr) == 0, "a call without a record fails");
    std::memset(&record, 0xAA, sizeof record);
    const uint32_t result = call(&record);
    const Record clear = {};
    require(result == 1 || (result == 0 && std::memcmp(&record, &clear, sizeof record) == 0),
            "a failed call clears its record");
    return result;
}

// Records carry addresses in 32 bits. Wrapping one in an owning pointer hands the memory to the
// tool, which frees it at the end of the expression; a zero address becomes a null pointer.
ek::malloc_ptr<void> adopt(uint32_t address) {
    return ek::malloc_ptr<void>(reinterpret_cast<void*>(uintptr_t{address}));
}

template <class Call>
bool print_image(Call call) {
    EkBaremetalProgramImageInfo image;
    if (!fill_record(image, call)) return false;
    // Rows are packed at four bytes a pixel, so an image of 3 by 2 has a stride of 12 and a size
    // of 24.
    require(image.stride == 4 * image.width && image.size == image.stride * image.height, "the sizes agree");
    print_result(adopt(image.pixels).get(), image.size, image.width, image.height);
    return true;
}

bool decode_png(ek::ByteSpan input, Arguments) {
    return print_image([&](auto out) { return ek_media_png_decode_memory(input.data(), input.size(), out); });
}

// TARGET_CHANNELS
bool decode_wav(ek::ByteSpan input, Arguments arguments) {
    EkBaremetalProgramPcmInfo pcm;
    const uint32_t target = std::atoi(arguments[0]);
    if (!fill_record(pcm, [&](auto out) {
            return ek_media_wav_decode_memory(input.data(), input.size(), target, out);
        })) {
        return false;
    }
    // Samples are counted over all channels: 3 frames in stereo are 6 samples and 12 bytes.
    require(pcm.bitsPerSample == 16 && pcm.size == 2 * pcm.sampleCount &&
                pcm.sampleCount == pcm.frames * pcm.channels,
            "the sizes agree");
    print_result(adopt(pcm.samples).get(), pcm.size, pcm.sampleRate, pcm.channels);
    return true;
}

// SIZE
bool inflate(ek::ByteSpan input, Arguments arguments) {
    const size_t size = std::atoi(arguments[0]);
    ek::png::Inflater inflater;
    // The inflater takes a list of input pieces; here the whole input is a list of one.
    if (!inflater.start({&input, 1}, size)) return false;
    print_result(inflater.read_exact(size), size);
    return true;
}

// WIDTH HEIGHT writable|read-only
bool save_png(ek::ByteSpan input, Arguments arguments) {
    host::ProgramSandbox volume;
    volume.read_only = std::strcmp(arguments[2], "read-only") == 0;
    if (!ek::png::save_rgba8_file("out.png", input.data(), std::atoi(arguments[0]),
                                  std::atoi(arguments[1]))) {
        // A save that fails, whether for bad sizes or a read-only volume, must not leave a partial
        // file behind.
        require(volume.files.empty(), "no file was made");
        return false;
    }
    ek::png::Image image;
    // The file is decoded again and compared with the input, so what is printed is known to
    // describe the same pixels.
    require(ek::png::load_file("out.png", image) && image.rgba == ek::Bytes(input.begin(), input.end()),
            "the decoder reads the same pixels back");
    print_result(volume.files["out.png"].data(), volume.files["out.png"].size());
    return true;
}

// SIZE TEXT RED GREEN BLUE ALPHA [NEW_SIZE]; with a new size, the text is rendered at the old one first.
bool render_text(ek::ByteSpan input, Arguments arguments) {
    // The font may be null when loading fails. It is passed on all the same, and the failure then
    // shows in the render call.
    const Font font(static_cast<FontHandle*>(
        ek_media_ttf_load_memory(input.data(), input.size(), std::atof(arguments[0]))));
    const auto render = [&](EkBaremetalProgramImageInfo* out) {
        return ek_media_ttf_render(font.get(), arguments[1], std::atoi(arguments[2]), std::atoi(arguments[3]),
                                   std::atoi(arguments[4]), std::atoll(arguments[5]), out);
    };
    // Six arguments are the plain form. With a seventh, rendering once at the old size fills the
    // glyph cache, so the resize has old glyphs to deal with.
    if (arguments.size() > 6) {
        ek_ttf_font_render(font.get(), arguments[1], 0, 0, 0, 0);
        ek_media_ttf_resize(font.get(), std::atof(arguments[6]));
    }
    if (print_image(render)) return true;
    // The image can fail although the text itself renders, so the text is tried again without
    // asking for an image. If that fails as well, the cache must be empty. The order matters,
    // because the cache is looked at after this second attempt.
    require(!font || ek_ttf_font_render(font.get(), arguments[1], 0, 0, 0, 0) || font->glyphCache.empty(),
            "a text that cannot be rendered leaves no glyphs behind");
    return false;
}

// SIZE CODE_POINT...
bool rasterize_glyphs(ek::ByteSpan input, Arguments arguments) {
    host::ProgramSandbox volume;
    // The font goes through a file here, which covers the loading path that the text command does
    // not use.
    volume.files["font"].assign(input.begin(), input.end());
    const Font font(ek_ttf_font_load("font", std::atof(arguments[0])));
    if (!font) return false;
    // The scale turns font units into pixels: 16 pixels over 1000 units to the em give 0.016.
    const double scale = font->pixelSize / font->backend->units_per_em();
    for (const char* code_point : arguments.subspan(1)) {
        const ek::font::GlyphBitmap glyph = font->backend->rasterize(std::atoi(code_point), scale);
        // Each code point gets its own result line and bitmap, in the order of the arguments.
        print_result(glyph.coverage.data(), glyph.coverage.size(), glyph.left, glyph.top, glyph.width,
                     glyph.height, glyph.advance);
    }
    return true;
}

constexpr struct Command {
    const char* name;
    bool (*run)(ek::ByteSpan input, Arguments arguments);
} kCommands[] = {
    {"png", decode_png}, {"wav", decode_wav},   {"inflate", inflate},
    {"save", save_png},  {"text", render_text}, {"glyphs", rasterize_glyphs},
};

bool run_without_leaks(ek::ByteSpan input, Arguments words) {
    for (const Command& command : kCommands) {
        if (std::strcmp(command.name, words[0]) != 0) continue;
        // The heap is measured around the command alone. The input was allocated before, and
        // whatever the command adopts or builds is freed by the time it returns, on failure too.
        const size_t in_use = host::heap_bytes_in_use();
        const bool succeeded = command.run(input, words.subspan(1));
        require(host::heap_bytes_in_use() == in_use, "all memory is returned");
        return succeeded;
    }
    // An unknown command is a mistake in the calling test rather than refused input, so it does
    // not end with the status for a refusal.
    std::abort();
}

void starve(ek::ByteSpan input, Arguments words) {
    gQuiet = true;
    // Round 0 grants no allocation, round 1 grants one, and so on until a round in which nothing
    // was refused. By then each allocation of the command has been the first to fail once.
    for (size_t granted = 0;; ++granted) {
        const host::AllocationLimit limit(0, granted);
        // The result is ignored, since failing is expected here; the checks for leaks and for
        // cleared records still apply.
        run_without_leaks(input, words);
        if (!limit.has_refused()) break;
    }
    gQuiet = false;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string text(std::istreambuf_iterator<char>(std::cin), {});
    const ek::Bytes input(text.data(), text.data() + text.size());  // exactly as long, so an overrun shows
    Arguments words(argv + 1, argc - 1);
    if (std::strcmp(words[0], "starve") == 0) {
        words = words.subspan(1);
        starve(input, words);
    }
    // After starving, the command runs once more without a limit, and this run prints the result
    // and decides the exit status.
    return run_without_leaks(input, words) ? 0 : kRefused;
}
