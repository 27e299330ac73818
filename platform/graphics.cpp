// The graphics library's pure half: canvas, lines, the terminal encodings
// and PNG files. The half that talks to the terminal is graphics_screen.cpp.
#include "platform/graphics.h"

#include <dirent.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/file_handle.h"
#include "platform/line_points.h"
#include "platform/safe_file.h"
#include "platform/shared_library.h"

namespace platform {

// Negative sizes become 0, so pixels holds exactly width * height entries, which index_of relies
// on.
Canvas make_canvas(int width, int height) {
    Canvas canvas;
    canvas.width = std::max(width, 0);
    canvas.height = std::max(height, 0);
    canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height),
                         background_colour);
    return canvas;
}

namespace {

bool inside(const Canvas& canvas, long long x, long long y) {
    return x >= 0 && y >= 0 && x < canvas.width && y < canvas.height;
}

// Pixels lie row after row: with width 640, (3, 2) is entry 1283. Nothing is checked here, so
// callers must stay within the canvas.
std::size_t index_of(const Canvas& canvas, long long x, long long y) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) + static_cast<std::size_t>(x);
}

}  // namespace

// Reading outside the canvas gives the background, and set_pixel ignores writes there.
std::uint8_t pixel_at(const Canvas& canvas, int x, int y) {
    return inside(canvas, x, y) ? canvas.pixels[index_of(canvas, x, y)] : background_colour;
}

void set_pixel(Canvas& canvas, int x, int y, std::uint8_t colour) {
    if (inside(canvas, x, y)) canvas.pixels[index_of(canvas, x, y)] = colour;
}

void draw_line(Canvas& canvas, int x0, int y0, int x1, int y1, std::uint8_t colour) {
    // A line whose bounding box misses the canvas draws nothing; skipping it
    // keeps far-off coordinates cheap.
    if (std::max(x0, x1) < 0 || std::max(y0, y1) < 0 || std::min(x0, x1) >= canvas.width ||
        std::min(y0, y1) >= canvas.height) {
        return;
    }
    // Clipping pixel by pixel keeps exactly the pixels of the unclipped line.
    for_each_line_point(x0, y0, x1, y1, [&](long long x, long long y) {
        if (inside(canvas, x, y)) canvas.pixels[index_of(canvas, x, y)] = colour;
    });
}

// The result is never larger than the canvas, and width and height shrink independently, so
// proportions may change. The inner max keeps the clamp bounds in order for an empty canvas.
Canvas reduce_canvas(const Canvas& canvas, int max_width, int max_height) {
    Canvas reduced = make_canvas(std::clamp(max_width, 1, std::max(canvas.width, 1)),
                                 std::clamp(max_height, 1, std::max(canvas.height, 1)));
    if (canvas.width == 0 || canvas.height == 0) return make_canvas(0, 0);
    // Each pixel falls into exactly one reduced pixel, which takes the
    // highest colour that falls into it: no lit pixel is lost.
    for (int y = 0; y < canvas.height; ++y) {
        // Since y is below the canvas height, ry stays below the reduced height: row 479 of 480
        // reduced to 100 rows gives 99.
        const long long ry = static_cast<long long>(y) * reduced.height / canvas.height;
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint8_t colour = canvas.pixels[index_of(canvas, x, y)];
            if (colour == background_colour) continue;
            const long long rx = static_cast<long long>(x) * reduced.width / canvas.width;
            std::uint8_t& target = reduced.pixels[index_of(reduced, rx, ry)];
            target = std::max(target, colour);
        }
    }
    return reduced;
}

// Each cell holds 2 by 4 dots, so 80 by 25 cells allow up to 160 by 100 dots. A smaller canvas is
// not enlarged and yields fewer cells.
BrailleCells braille_cells(const Canvas& canvas, TerminalSize cells) {
    // Bit of each dot within its cell, by dot column and dot row: the
    // Braille dots 1-3 and 7 on the left, 4-6 and 8 on the right.
    static constexpr std::uint8_t dot_bit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
    const Canvas dots = reduce_canvas(canvas, 2 * std::max(cells.columns, 1), 4 * std::max(cells.rows, 1));
    BrailleCells result;
    // Rounded up so that a partly filled last cell counts: 5 dot columns need 3 cells, and 5 dot
    // rows need 2.
    result.columns = (dots.width + 1) / 2;
    result.rows = (dots.height + 3) / 4;
    result.bits.assign(static_cast<std::size_t>(result.columns) * static_cast<std::size_t>(result.rows), 0);
    for (int y = 0; y < dots.height; ++y) {
        for (int x = 0; x < dots.width; ++x) {
            if (dots.pixels[index_of(dots, x, y)] == background_colour) continue;
            const std::size_t cell = static_cast<std::size_t>(y / 4) * static_cast<std::size_t>(result.columns) +
                                     static_cast<std::size_t>(x / 2);
            // Dot (3, 5) belongs to cell column 1, row 1, and sets dot_bit[1][1], which is 0x10.
            result.bits[cell] |= dot_bit[x % 2][y % 4];
        }
    }
    return result;
}

// Writes only the span from the first to the last lit cell of each row, after a cursor move. Cells
// outside those spans are not written, so whatever the terminal shows there remains.
std::string braille_text(const BrailleCells& cells) {
    std::string text;
    for (int row = 0; row < cells.rows; ++row) {
        const auto begin = cells.bits.begin() + static_cast<std::ptrdiff_t>(row) * cells.columns;
        const auto end = begin + cells.columns;
        const auto first = std::find_if(begin, end, [](std::uint8_t bits) { return bits != 0; });
        if (first == end) continue;
        // Searches backwards from the row's end. base() turns the hit into the position just past
        // the last lit cell, so the loop below can stop before it.
        const auto last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first),
                                       [](std::uint8_t bits) { return bits != 0; })
                              .base();
        char move[32];
        // Terminal rows and columns count from 1: row 0 with its first lit cell at column 4 gives
        // "1;5H".
        std::snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, static_cast<int>(first - begin) + 1);
        text += move;
        for (auto cell = first; cell != last; ++cell) {
            // An unlit cell between lit ones still needs a character, or the cells after it would
            // shift left.
            if (*cell == 0) {
                text += ' ';
                continue;
            }
            // U+2800 + bits in UTF-8.
            text += '\xe2';
            // The top two bits go into the second byte and the low six into the third: bits 0xc5
            // give 0xa3 and 0x85, which is U+28C5.
            text += static_cast<char>(0xa0 | (*cell >> 6));
            text += static_cast<char>(0x80 | (*cell & 0x3f));
        }
    }
    return text;
}

namespace {

// One sixel row of six pixel rows in one colour, run-length coded;
// trailing empty columns are left out.
void append_sixel_band(std::string& out, const Canvas& canvas, int top, bool lit) {
    std::string band;
    int run = 0;
    // No column produces character 0, so the first column always starts a new run, and flushing
    // the empty run before it adds nothing.
    char run_char = 0;
    auto flush_run = [&] {
        if (run == 0) return;
        // A repeat code takes at least three characters, so it saves space only from a run of
        // four.
        if (run > 3) {
            band += '!';
            band += std::to_string(run);
            band += run_char;
        } else {
            band.append(static_cast<std::size_t>(run), run_char);
        }
    };
    for (int x = 0; x < canvas.width; ++x) {
        int bits = 0;
        // The last band may have fewer than six rows. Rows past the canvas set no bit in either
        // colour.
        for (int k = 0; k < 6 && top + k < canvas.height; ++k) {
            if ((canvas.pixels[index_of(canvas, x, top + k)] != background_colour) == lit) bits |= 1 << k;
        }
        // Six bits give characters from '?' (none set) to '~' (all set). The top two pixels alone
        // make 63 + 3, 'B'.
        const char c = static_cast<char>(63 + bits);
        if (c != run_char) {
            flush_run();
            run = 0;
            run_char = c;
        }
        ++run;
    }
    // '?' is an empty column, so a final run of them paints nothing and is dropped.
    if (run_char != '?') flush_run();
    out += band;
}

}  // namespace

std::string sixel_image(const Canvas& canvas) {
    // P1 = 9: square pixels; P2 = 1: untouched pixels stay, and both colours
    // are painted, so the background is black whatever the terminal's is.
    std::string out = "\x1bP9;1;0q\"1;1;" + std::to_string(canvas.width) + ';' + std::to_string(canvas.height) +
                      "#0;2;0;0;0#1;2;100;100;100";
    // Each band is painted twice, first the unlit pixels in colour 0, then the lit ones in colour
    // 1. '$' returns to the left edge for the second pass, and '-' moves down to the next band.
    for (int top = 0; top < canvas.height; top += 6) {
        if (top > 0) out += '-';
        out += "#0";
        append_sixel_band(out, canvas, top, false);
        out += "$#1";
        append_sixel_band(out, canvas, top, true);
    }
    out += "\x1b\\";
    return out;
}

namespace {

// libpng is loaded on the first snapshot (see platform/shared_library.h).
// The library the headers describe, by its shared-object name:
static_assert(PNG_LIBPNG_VER_DLLNUM == 16 && PNG_LIBPNG_VER_SONUM == 16,
              "the shared-object name below follows the libpng headers");
constexpr const char* png_library_name = "libpng16.so.16";

// decltype takes each pointer's type from the libpng headers without calling or linking the
// function.
struct PngLibrary {
    decltype(&png_create_write_struct) create_write_struct = nullptr;
    decltype(&png_create_info_struct) create_info_struct = nullptr;
    decltype(&png_destroy_write_struct) destroy_write_struct = nullptr;
    decltype(&png_set_longjmp_fn) set_longjmp_fn = nullptr;
    decltype(&png_init_io) init_io = nullptr;
    decltype(&png_set_IHDR) set_IHDR = nullptr;
    decltype(&png_write_info) write_info = nullptr;
    decltype(&png_write_image) write_image = nullptr;
    decltype(&png_write_end) write_end = nullptr;
};

// The library's functions, loaded on the first call; nullptr when it
// cannot be loaded.
const PngLibrary* png_library() {
    return load_functions<PngLibrary>(png_library_name, [](void* library, PngLibrary& f) {
        // The chain stops at the first function not found, and the callback then returns false.
        return find_function(library, "png_create_write_struct", f.create_write_struct) &&
               find_function(library, "png_create_info_struct", f.create_info_struct) &&
               find_function(library, "png_destroy_write_struct", f.destroy_write_struct) &&
               find_function(library, "png_set_longjmp_fn", f.set_longjmp_fn) &&
               find_function(library, "png_init_io", f.init_io) && find_function(library, "png_set_IHDR", f.set_IHDR) &&
               find_function(library, "png_write_info", f.write_info) &&
               find_function(library, "png_write_image", f.write_image) &&
               find_function(library, "png_write_end", f.write_end);
    });
}

// Owns the two libpng structures and frees them together. Either may be null after construction,
// so encode_canvas checks both before encoding.
struct PngWriter {
    const PngLibrary& lib;
    png_structp png = nullptr;
    png_infop info = nullptr;
    explicit PngWriter(const PngLibrary& library) : lib(library) {
        png = lib.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        if (png) info = lib.create_info_struct(png);
    }
    ~PngWriter() { lib.destroy_write_struct(&png, &info); }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
};

// Only plain values live in this frame, so libpng's longjmp on an error
// skips no destructor.
bool encode_png(const PngWriter& w, std::FILE* file, int width, int height, png_bytepp rows) {
    // setjmp returns 0 when first called and nonzero when libpng jumps back after an error in a
    // call below. It must therefore come before those calls.
    if (setjmp(*w.lib.set_longjmp_fn(w.png, longjmp, sizeof(jmp_buf)))) return false;
    w.lib.init_io(w.png, file);
    w.lib.set_IHDR(w.png, w.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                   PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
    w.lib.write_info(w.png, w.info);
    w.lib.write_image(w.png, rows);
    w.lib.write_end(w.png, w.info);
    return true;
}

// The canvas as a PNG stream into `file`; false when the encoder failed.
bool encode_canvas(const PngLibrary& library, const Canvas& canvas, std::FILE* file) {
    // These vectors live in the caller of encode_png, so they are destroyed normally after a
    // libpng error too. The row pointers point into grey, which must not be resized while they are
    // in use.
    std::vector<std::uint8_t> grey(canvas.pixels.size());
    std::transform(canvas.pixels.begin(), canvas.pixels.end(), grey.begin(),
                   [](std::uint8_t colour) { return colour == background_colour ? 0 : 255; });
    std::vector<png_bytep> rows(static_cast<std::size_t>(canvas.height));
    for (int y = 0; y < canvas.height; ++y) rows[static_cast<std::size_t>(y)] = &grey[index_of(canvas, 0, y)];
    PngWriter writer(library);
    return writer.png && writer.info &&
           encode_png(writer, file, canvas.width, canvas.height, rows.data());
}

}  // namespace

int write_png(const std::string& path, const Canvas& canvas) {
    if (canvas.width <= 0 || canvas.height <= 0) return EINVAL;
    const PngLibrary* library = png_library();
    if (library == nullptr) return ELIBACC;
    // Never a file that is already there, and the links on the path
    // followed only as a save follows them.
    int open_error = 0;
    const int fd = create_new_file(path, open_error);
    if (fd < 0) return open_error;
    FileStream file(::fdopen(fd, "wb"));
    if (!file) {
        open_error = errno;
        ::close(fd);
        std::remove(path.c_str());
        return open_error;
    }
    errno = 0;
    bool ok = encode_canvas(*library, canvas, file.get());
    if (ok && std::fflush(file.get()) != 0) ok = false;
    int error = ok ? 0 : (errno != 0 ? errno : EIO);
    if (std::fclose(file.release()) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    if (error != 0) std::remove(path.c_str());
    return error;
}

// Encodes into memory instead of a file, and any failure gives an empty string.
std::string png_image(const Canvas& canvas) {
    if (canvas.width <= 0 || canvas.height <= 0) return {};
    char* bytes = nullptr;
    std::size_t size = 0;
    const PngLibrary* library = png_library();
    if (library == nullptr) return {};
    std::FILE* memory = open_memstream(&bytes, &size);
    if (memory == nullptr) return {};
    const bool ok = encode_canvas(*library, canvas, memory);
    // The stream must be closed before bytes and size are read, since open_memstream updates them
    // only on a flush or close.
    const bool closed = std::fclose(memory) == 0;
    std::string image = ok && closed && bytes != nullptr ? std::string(bytes, size) : std::string();
    // The buffer belongs to the caller of open_memstream, so it is freed whether or not encoding
    // succeeded.
    std::free(bytes);
    return image;
}

// Goes one past the highest number found and leaves gaps unfilled: chart-0001.png and
// chart-0007.png lead to chart-0008.png. An unreadable directory gives chart-0001.png.
std::string next_snapshot_path(const std::string& dir) {
    long highest = 0;
    if (const DirectoryStream listing{opendir(dir.c_str())}) {
        while (const dirent* entry = readdir(listing.get())) {
            const char* name = entry->d_name;
            if (std::strncmp(name, "chart-", 6) != 0) continue;
            char* end = nullptr;
            // strtol would also accept leading spaces or a sign, hence the separate digit test
            // below.
            const long number = std::strtol(name + 6, &end, 10);
            // Numbers too large to follow are skipped rather than overflowed.
            if (name[6] >= '0' && name[6] <= '9' && std::strcmp(end, ".png") == 0 && number < 100000000) {
                highest = std::max(highest, number);
            }
        }
    }
    char name[32];
    // Four digits are a minimum width, so 12345 is written in full. The limit above keeps the name
    // within the buffer.
    std::snprintf(name, sizeof name, "chart-%04ld.png", highest + 1);
    // The name is not reserved. If another file takes it first, write_png fails to open it rather
    // than replacing it.
    return dir + '/' + name;
}

}  // namespace platform
