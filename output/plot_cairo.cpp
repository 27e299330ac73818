/*
 * Renders a Figure through cairo into PNG bytes, PDF bytes or an array of pixels, and turns a grid
 * of coloured cells into a small PNG. The three figure functions first call ready(), which
 * resolves the cairo functions and then the font faces, and they return its error text if either
 * cannot be had. One Drawing object then visits the figure's items in their order, so later items
 * cover earlier ones. The fonts are made once and shared by later calls, while surfaces and
 * contexts belong to a single call.
 */
#include "output/plot_cairo.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <variant>

#include "platform/shared_library.h"

namespace output {

namespace {

using platform::find_function;
using platform::load_functions;

// The libraries the headers describe, by their shared-object names.
static_assert(CAIRO_VERSION_MAJOR == 1, "the shared-object name below follows the cairo headers");
// The 2 is the shared object's ABI number, not cairo's release number, which the check above holds
// at 1.
constexpr const char* cairo_library_name = "libcairo.so.2";
constexpr const char* freetype_library_name = "libfreetype.so.6";

// The cairo functions used here, as pointers filled in by cairo_library(). decltype takes each
// signature from the header without referring to the symbol itself, so the program does not link
// against cairo. A function added here needs its own lookup in cairo_library() too, or its pointer
// stays null.
struct CairoLibrary {
    decltype(&cairo_image_surface_create) image_surface_create = nullptr;
    decltype(&cairo_image_surface_get_data) image_surface_get_data = nullptr;
    decltype(&cairo_image_surface_get_stride) image_surface_get_stride = nullptr;
    decltype(&cairo_pdf_surface_create_for_stream) pdf_surface_create_for_stream = nullptr;
    decltype(&cairo_surface_write_to_png_stream) surface_write_to_png_stream = nullptr;
    decltype(&cairo_surface_flush) surface_flush = nullptr;
    decltype(&cairo_surface_mark_dirty) surface_mark_dirty = nullptr;
    decltype(&cairo_surface_finish) surface_finish = nullptr;
    decltype(&cairo_surface_status) surface_status = nullptr;
    decltype(&cairo_surface_destroy) surface_destroy = nullptr;
    decltype(&cairo_create) create = nullptr;
    decltype(&cairo_destroy) destroy = nullptr;
    decltype(&cairo_status) status = nullptr;
    decltype(&cairo_save) save = nullptr;
    decltype(&cairo_restore) restore = nullptr;
    decltype(&cairo_set_source_rgb) set_source_rgb = nullptr;
    decltype(&cairo_set_source_surface) set_source_surface = nullptr;
    decltype(&cairo_get_source) get_source = nullptr;
    decltype(&cairo_pattern_set_filter) pattern_set_filter = nullptr;
    decltype(&cairo_paint) paint = nullptr;
    decltype(&cairo_rectangle) rectangle = nullptr;
    decltype(&cairo_fill) fill = nullptr;
    decltype(&cairo_stroke) stroke = nullptr;
    decltype(&cairo_clip) clip = nullptr;
    decltype(&cairo_new_path) new_path = nullptr;
    decltype(&cairo_new_sub_path) new_sub_path = nullptr;
    decltype(&cairo_move_to) move_to = nullptr;
    decltype(&cairo_line_to) line_to = nullptr;
    decltype(&cairo_arc) arc = nullptr;
    decltype(&cairo_set_line_width) set_line_width = nullptr;
    decltype(&cairo_set_line_join) set_line_join = nullptr;
    decltype(&cairo_translate) translate = nullptr;
    decltype(&cairo_rotate) rotate = nullptr;
    decltype(&cairo_scale) scale = nullptr;
    decltype(&cairo_set_font_face) set_font_face = nullptr;
    decltype(&cairo_set_font_size) set_font_size = nullptr;
    decltype(&cairo_text_extents) text_extents = nullptr;
    decltype(&cairo_show_text) show_text = nullptr;
    decltype(&cairo_ft_font_face_create_for_ft_face) ft_font_face_create_for_ft_face = nullptr;
    decltype(&cairo_font_face_status) font_face_status = nullptr;
};

// Only what is needed to open a font file. There is no function to release a face or the library,
// since both are kept for the rest of the run.
struct FreeTypeLibrary {
    decltype(&FT_Init_FreeType) init = nullptr;
    decltype(&FT_New_Face) new_face = nullptr;
};

// The && chain stops at the first function that is not found and makes the lambda return false, so
// a table with gaps is not reported as complete. Both callers test the result for null before they
// use it.
const CairoLibrary* cairo_library() {
    return load_functions<CairoLibrary>(cairo_library_name, [](void* library, CairoLibrary& f) {
        return find_function(library, "cairo_image_surface_create", f.image_surface_create) &&
               find_function(library, "cairo_image_surface_get_data", f.image_surface_get_data) &&
               find_function(library, "cairo_image_surface_get_stride", f.image_surface_get_stride) &&
               find_function(library, "cairo_pdf_surface_create_for_stream", f.pdf_surface_create_for_stream) &&
               find_function(library, "cairo_surface_write_to_png_stream", f.surface_write_to_png_stream) &&
               find_function(library, "cairo_surface_flush", f.surface_flush) &&
               find_function(library, "cairo_surface_mark_dirty", f.surface_mark_dirty) &&
               find_function(library, "cairo_surface_finish", f.surface_finish) &&
               find_function(library, "cairo_surface_status", f.surface_status) &&
               find_function(library, "cairo_surface_destroy", f.surface_destroy) &&
               find_function(library, "cairo_create", f.create) && find_function(library, "cairo_destroy", f.destroy) &&
               find_function(library, "cairo_status", f.status) && find_function(library, "cairo_save", f.save) &&
               find_function(library, "cairo_restore", f.restore) &&
               find_function(library, "cairo_set_source_rgb", f.set_source_rgb) &&
               find_function(library, "cairo_set_source_surface", f.set_source_surface) &&
               find_function(library, "cairo_get_source", f.get_source) &&
               find_function(library, "cairo_pattern_set_filter", f.pattern_set_filter) &&
               find_function(library, "cairo_paint", f.paint) && find_function(library, "cairo_rectangle", f.rectangle) &&
               find_function(library, "cairo_fill", f.fill) && find_function(library, "cairo_stroke", f.stroke) &&
               find_function(library, "cairo_clip", f.clip) && find_function(library, "cairo_new_path", f.new_path) &&
               find_function(library, "cairo_new_sub_path", f.new_sub_path) &&
               find_function(library, "cairo_move_to", f.move_to) && find_function(library, "cairo_line_to", f.line_to) &&
               find_function(library, "cairo_arc", f.arc) &&
               find_function(library, "cairo_set_line_width", f.set_line_width) &&
               find_function(library, "cairo_set_line_join", f.set_line_join) &&
               find_function(library, "cairo_translate", f.translate) &&
               find_function(library, "cairo_rotate", f.rotate) && find_function(library, "cairo_scale", f.scale) &&
               find_function(library, "cairo_set_font_face", f.set_font_face) &&
               find_function(library, "cairo_set_font_size", f.set_font_size) &&
               find_function(library, "cairo_text_extents", f.text_extents) &&
               find_function(library, "cairo_show_text", f.show_text) &&
               find_function(library, "cairo_ft_font_face_create_for_ft_face", f.ft_font_face_create_for_ft_face) &&
               find_function(library, "cairo_font_face_status", f.font_face_status);
    });
}

// Called only from the one-time initialiser in fonts(), so a picture that needs no words, such as
// the one cells_png makes, does not ask for FreeType.
const FreeTypeLibrary* freetype_library() {
    return load_functions<FreeTypeLibrary>(freetype_library_name, [](void* library, FreeTypeLibrary& f) {
        return find_function(library, "FT_Init_FreeType", f.init) && find_function(library, "FT_New_Face", f.new_face);
    });
}

// stat follows symbolic links, so a link to a font file counts; a directory or a missing path does
// not. Whether the file can be read as a font shows only later, in face_from_file.
bool is_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the common distributions install DejaVu Sans, Debian first.
constexpr const char* font_directories[] = {
    "/usr/share/fonts/truetype/dejavu/",
    "/usr/share/fonts/TTF/",
    "/usr/share/fonts/dejavu/",
    "/usr/share/fonts/dejavu-sans-fonts/",
    "/usr/local/share/fonts/",
};

// The outcome of find_fonts. A non-empty error outranks the paths, which may be filled in beside
// it.
struct FontFiles {
    std::string regular;
    std::string bold;   // the regular one where no bold is found
    std::string error;  // why there is no font
};

// The environment variable decides if it is set; otherwise the directories are tried in their
// order and the first with the regular face wins.
FontFiles find_fonts() {
    FontFiles fonts;
    // An empty variable counts as unset and the search goes on to the directories. A set one
    // settles the matter: if its file is missing that is an error, with no fall back to the
    // directories.
    if (const char* named = std::getenv("KORVANE_FONT"); named != nullptr && *named != '\0') {
        if (!is_file(named)) fonts.error = std::string("no font for the words: ") + named + " (KORVANE_FONT) is not there";
        // One named file serves both weights, so bold words then look like the others.
        fonts.regular = fonts.bold = named;
        return fonts;
    }
    // The bold face is looked for only beside the regular one. If the first directory holds just
    // DejaVuSans.ttf, the regular face stands in for bold even if a later directory has both.
    for (const char* directory : font_directories) {
        const std::string regular = std::string(directory) + "DejaVuSans.ttf";
        if (!is_file(regular)) continue;
        const std::string bold = std::string(directory) + "DejaVuSans-Bold.ttf";
        fonts.regular = regular;
        fonts.bold = is_file(bold) ? bold : regular;
        return fonts;
    }
    // Every directory was tried by now; the message names just the first to stay one line long.
    fonts.error = std::string("no font for the words: ") + font_directories[0] +
                  "DejaVuSans.ttf is not there (install fonts-dejavu-core)";
    return fonts;
}

// The two faces, made once from their files and kept for the rest of the
// run (cairo holds on to the FreeType faces they are made of).
struct Fonts {
    cairo_font_face_t* regular = nullptr;
    cairo_font_face_t* bold = nullptr;
    // Empty exactly when the regular face was made, and bold is then set as well, so a caller who
    // finds it empty may use both pointers.
    std::string error;
};

// Null when FreeType cannot open the file or cairo cannot wrap the face. The FreeType face has to
// outlive the cairo one made from it, which is why it is not released on success.
cairo_font_face_t* face_from_file(const CairoLibrary& cairo, const FreeTypeLibrary& freetype, FT_Library library,
                                  const std::string& path) {
    FT_Face face = nullptr;
    // Index 0 is the first face in the file, which matters for collections that hold several.
    if (freetype.new_face(library, path.c_str(), 0, &face) != 0) return nullptr;
    cairo_font_face_t* font = cairo.ft_font_face_create_for_ft_face(face, 0);
    // cairo hands back an object in an error state rather than a null pointer, so the status has
    // to be asked for.
    if (cairo.font_face_status(font) != CAIRO_STATUS_SUCCESS) return nullptr;
    return font;
}

// The static's initialiser runs once, even with several threads calling, and uses the first
// caller's function table. A failure is kept as well: a font installed while the program runs is
// not noticed until the next run.
const Fonts& fonts(const CairoLibrary& cairo) {
    static const Fonts loaded = [&] {
        Fonts made;
        const FontFiles files = find_fonts();
        if (!files.error.empty()) {
            made.error = files.error;
            return made;
        }
        // FreeType is loaded only once a font file is found, so a missing font is reported as that
        // and not as a library problem.
        const FreeTypeLibrary* freetype = freetype_library();
        FT_Library library = nullptr;
        if (freetype == nullptr || freetype->init(&library) != 0) {
            made.error = std::string("cannot load ") + freetype_library_name + " for the words (install libfreetype6)";
            return made;
        }
        made.regular = face_from_file(cairo, *freetype, library, files.regular);
        // Equal paths share one face instead of opening the same file twice.
        made.bold = files.bold == files.regular ? made.regular : face_from_file(cairo, *freetype, library, files.bold);
        // A bold file that cannot be read is replaced by the regular face without an error. The
        // reverse does not hold: without the regular face the error is set, even if bold was
        // loaded.
        if (made.bold == nullptr) made.bold = made.regular;
        if (made.regular == nullptr) made.error = "no font for the words: " + files.regular + " cannot be read";
        return made;
    }();
    return loaded;
}

std::string library_missing() {
    return std::string("cannot load ") + cairo_library_name + " to draw the picture (install libcairo2)";
}

// The visitor for a figure's items, with one call operator for each kind. It holds references and
// a borrowed context, so it must not outlive the draw_figure call that makes it. Each operator
// that touches the context saves its state and restores it, which keeps one item's clip, colour
// and transform from reaching the next.
struct Drawing {
    const CairoLibrary& lib;
    const Fonts& faces;
    cairo_t* cr;
    const Figure& figure;

    // cairo takes channels from 0 to 1, so 255 becomes 1 and 51 becomes 0.2.
    void colour(Rgb c) const { lib.set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

    // Saves the state even when nothing is clipped, so each caller must end with exactly one
    // restore. Clipping also uses up the rectangle's path, so the item's own shape does not
    // include it.
    void clip_if(bool clipped) const {
        lib.save(cr);
        if (!clipped) return;
        const FigureRect& a = figure.plot_area;
        lib.rectangle(cr, a.x, a.y, a.width, a.height);
        lib.clip(cr);
    }

    void operator()(const FigureRect& r) const {
        clip_if(r.clipped);
        colour(r.fill);
        lib.rectangle(cr, r.x, r.y, r.width, r.height);
        lib.fill(cr);
        lib.restore(cr);
    }

    // The helper calls the first function to begin a piece of the line and the second to extend
    // it. All pieces collect in one path and are stroked together.
    void operator()(const FigureLine& line) const {
        clip_if(line.clipped);
        // The path is not part of the state that save and restore cover, and show_text leaves a
        // current point behind, so the path is emptied first.
        lib.new_path(cr);
        for_each_stroke_point(
            line, [&](const Pixel& p) { lib.move_to(cr, p.x, p.y); }, [&](const Pixel& p) { lib.line_to(cr, p.x, p.y); });
        colour(line.colour);
        lib.set_line_width(cr, line.width);
        // Round joins keep the sharp peaks of a jagged series from growing long spikes, as mitred
        // ones would.
        lib.set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        lib.stroke(cr);
        lib.restore(cr);
    }

    // All dots go into one path and are filled at once. Under cairo's default winding rule
    // overlapping dots stay solid instead of leaving holes.
    void operator()(const FigureDots& dots) const {
        clip_if(dots.clipped);
        lib.new_path(cr);
        for (const Pixel& p : dots.centres) {
            if (!is_drawn(p)) continue;
            // Without a new sub-path, arc would draw a straight line from the end of the previous
            // dot to the start of this one.
            lib.new_sub_path(cr);
            lib.arc(cr, p.x, p.y, dots.radius, 0, 6.28318530717958);
        }
        colour(dots.colour);
        lib.fill(cr);
        lib.restore(cr);
    }

    // The text is measured with its face and size already set, then placed by moving the origin to
    // the anchor point. The shift is applied after any rotation, so it runs along the direction of
    // the words, whether level or upright.
    void operator()(const FigureText& t) const {
        lib.save(cr);
        lib.set_font_face(cr, t.bold ? faces.bold : faces.regular);
        lib.set_font_size(cr, t.size);
        cairo_text_extents_t extents{};
        lib.text_extents(cr, t.text.c_str(), &extents);
        // The advance is the distance to where a next letter would begin. With an advance of 40,
        // the text starts 0, 20 or 40 units before the anchor.
        const double shift = t.anchor == TextAnchor::start    ? 0
                             : t.anchor == TextAnchor::middle ? extents.x_advance / 2
                                                              : extents.x_advance;
        lib.translate(cr, t.x, t.y);
        // A quarter turn counter-clockwise, since y grows downwards here; the words read from
        // bottom to top.
        if (t.vertical) lib.rotate(cr, -6.28318530717958 / 4);
        lib.move_to(cr, -shift, 0);
        colour(t.colour);
        lib.show_text(cr, t.text.c_str());
        lib.restore(cr);
    }

    // Paints the cells into a small surface of one pixel a cell and stretches that over the
    // image's rectangle. Ten columns over a width of 300 give a scale of 30, so each cell is 30
    // units wide. An image without cells is skipped, which also keeps the division below from
    // meeting a zero.
    void operator()(const FigureImage& image) const {
        if (image.columns <= 0 || image.rows <= 0) return;
        cairo_surface_t* cells = lib.image_surface_create(CAIRO_FORMAT_RGB24, image.columns, image.rows);
        if (lib.surface_status(cells) != CAIRO_STATUS_SUCCESS) {
            lib.surface_destroy(cells);
            return;
        }
        fill_cells(lib, cells, image);
        lib.save(cr);
        lib.rectangle(cr, image.x, image.y, image.width, image.height);
        lib.clip(cr);
        lib.translate(cr, image.x, image.y);
        lib.scale(cr, image.width / image.columns, image.height / image.rows);
        // cairo ties a source to the transform in force when it is set, so this has to follow the
        // translate and the scale.
        lib.set_source_surface(cr, cells, 0, 0);
        // Nearest keeps each cell a flat block with hard edges, where a smoothing filter would
        // blend neighbours. The filter belongs to the source pattern, so it can be set only once
        // the source is in place.
        lib.pattern_set_filter(lib.get_source(cr), CAIRO_FILTER_NEAREST);
        lib.paint(cr);
        lib.restore(cr);
        lib.surface_destroy(cells);
    }

    // Static, so that cells_png can use it without a context or fonts. The surface must be RGB24
    // and at least columns by rows in size, and cells must hold columns times rows entries, row by
    // row. The flush before and the mark_dirty after are what cairo asks for around direct writes
    // to its pixels.
    static void fill_cells(const CairoLibrary& lib, cairo_surface_t* surface, const FigureImage& image) {
        lib.surface_flush(surface);
        unsigned char* data = lib.image_surface_get_data(surface);
        const int stride = lib.image_surface_get_stride(surface);
        for (int row = 0; row < image.rows; ++row) {
            // The stride counts bytes and may be larger than four times the columns, so rows are
            // found through it. The product is formed in the wider type so that it does not
            // overflow an int.
            auto* line = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(row) * stride);
            for (int c = 0; c < image.columns; ++c) {
                const Rgb v = image.cells[static_cast<std::size_t>(row) * image.columns + c];
                // One native 32-bit word a pixel, with red above green above blue: red 1, green 2,
                // blue 3 becomes 0xFF010203. Writing whole words makes this right for either byte
                // order.
                line[c] = 0xFF000000u | static_cast<std::uint32_t>(v.r) << 16 | static_cast<std::uint32_t>(v.g) << 8 | v.b;
            }
        }
        lib.surface_mark_dirty(surface);
    }
};

// Draws the figure on the surface; false when cairo reports a failure.
bool draw_figure(const CairoLibrary& lib, const Fonts& faces, cairo_surface_t* surface, const Figure& figure) {
    cairo_t* cr = lib.create(surface);
    Drawing drawing{lib, faces, cr, figure};
    // The background goes first and unclipped, since everything else is drawn over it and a new
    // RGB24 surface starts out black.
    drawing(FigureRect{0, 0, static_cast<double>(figure.width), static_cast<double>(figure.height),
                       figure.background, false});
    for (const FigureItem& item : figure.items) std::visit(drawing, item);
    // A cairo context keeps its first error and ignores later drawing, so one check at the end
    // covers all items. It has to come before the context is destroyed.
    const bool ok = lib.status(cr) == CAIRO_STATUS_SUCCESS;
    lib.destroy(cr);
    return ok;
}

// cairo's write callback, with a std::string as the closure. cairo may call it many times for one
// picture, so it appends; the length is given, so zero bytes in the data are kept.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Gives up one surface reference when the scope ends, on whichever return is taken. Copying is
// ruled out because two guards would release the same reference twice.
struct SurfaceGuard {
    const CairoLibrary& lib;
    cairo_surface_t* surface;
    SurfaceGuard(const CairoLibrary& library, cairo_surface_t* kept) : lib(library), surface(kept) {}
    ~SurfaceGuard() { lib.surface_destroy(surface); }
    SurfaceGuard(const SurfaceGuard&) = delete;
    SurfaceGuard& operator=(const SurfaceGuard&) = delete;
};

// The library and its fonts, or why they cannot be had.
struct Ready {
    // Both pointers are set and usable when error is empty; with an error either may still be
    // null.
    const CairoLibrary* lib = nullptr;
    const Fonts* faces = nullptr;
    std::string error;
};

// cairo comes first because making the faces needs its functions.
Ready ready() {
    Ready r;
    r.lib = cairo_library();
    if (r.lib == nullptr) {
        r.error = library_missing();
        return r;
    }
    r.faces = &fonts(*r.lib);
    r.error = r.faces->error;
    return r;
}

std::string drawing_failed() { return "cairo could not draw the picture"; }

// The figure drawn on an image surface, kept by the guard.
cairo_surface_t* drawn_image(const Ready& r, const Figure& figure) {
    cairo_surface_t* surface = r.lib->image_surface_create(CAIRO_FORMAT_RGB24, figure.width, figure.height);
    // On failure the surface is destroyed here and null returned; on success the caller owns it
    // and puts it in a guard.
    if (r.lib->surface_status(surface) != CAIRO_STATUS_SUCCESS || !draw_figure(*r.lib, *r.faces, surface, figure)) {
        r.lib->surface_destroy(surface);
        return nullptr;
    }
    // Finishes pending drawing, so that the caller can read the pixels straight from memory.
    r.lib->surface_flush(surface);
    return surface;
}

}  // namespace

DrawnPicture cairo_png(const Figure& figure) {
    const Ready r = ready();
    if (!r.error.empty()) return {{}, r.error};
    cairo_surface_t* surface = drawn_image(r, figure);
    if (surface == nullptr) return {{}, drawing_failed()};
    SurfaceGuard guard{*r.lib, surface};
    DrawnPicture picture;
    // Bytes already written before a failure are dropped, so the caller gets either a whole PNG or
    // an error.
    if (r.lib->surface_write_to_png_stream(surface, append_to_string, &picture.bytes) != CAIRO_STATUS_SUCCESS) {
        return {{}, drawing_failed()};
    }
    return picture;
}

DrawnPicture cairo_pdf(const Figure& figure) {
    const Ready r = ready();
    if (!r.error.empty()) return {{}, r.error};
    DrawnPicture picture;
    // The surface keeps the address of picture.bytes and writes to it as it goes. The picture is
    // therefore declared before the guard: on an early return the guard destroys the surface,
    // which may still write, while the string is alive.
    cairo_surface_t* surface =
        r.lib->pdf_surface_create_for_stream(append_to_string, &picture.bytes, figure.width, figure.height);
    SurfaceGuard guard{*r.lib, surface};
    if (r.lib->surface_status(surface) != CAIRO_STATUS_SUCCESS || !draw_figure(*r.lib, *r.faces, surface, figure)) {
        return {{}, drawing_failed()};
    }
    // The rest of the document is written only when the surface is finished, so the bytes are not
    // a complete PDF before this. The status is asked again because finishing can fail by itself.
    r.lib->surface_finish(surface);
    if (r.lib->surface_status(surface) != CAIRO_STATUS_SUCCESS) return {{}, drawing_failed()};
    return picture;
}

// Draws as for a PNG, then copies the pixels out of cairo's memory. Width and height stay 0 when
// there is an error.
Raster cairo_raster(const Figure& figure) {
    Raster raster;
    const Ready r = ready();
    if (!r.error.empty()) {
        raster.error = r.error;
        return raster;
    }
    cairo_surface_t* surface = drawn_image(r, figure);
    if (surface == nullptr) {
        raster.error = drawing_failed();
        return raster;
    }
    SurfaceGuard guard{*r.lib, surface};
    const unsigned char* data = r.lib->image_surface_get_data(surface);
    const int stride = r.lib->image_surface_get_stride(surface);
    raster.width = figure.width;
    raster.height = figure.height;
    raster.pixels.reserve(static_cast<std::size_t>(figure.width) * figure.height);
    for (int y = 0; y < figure.height; ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < figure.width; ++x) {
            const std::uint32_t v = line[x];
            // The reverse of the packing in fill_cells: each cast keeps the low 8 bits, so
            // 0xFF010203 gives 1, 2, 3 and the unused top byte falls away.
            raster.pixels.push_back(Rgb{static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                                        static_cast<std::uint8_t>(v)});
        }
    }
    return raster;
}

// Goes straight to cairo_library() and not through ready(), so it works without a font. An image
// without cells and a failure in cairo both give an empty string.
std::string cells_png(const FigureImage& image) {
    const CairoLibrary* lib = cairo_library();
    if (lib == nullptr || image.columns <= 0 || image.rows <= 0) return {};
    cairo_surface_t* surface = lib->image_surface_create(CAIRO_FORMAT_RGB24, image.columns, image.rows);
    // The guard takes the surface before its status is known, as a surface in an error state may
    // be destroyed like any other.
    SurfaceGuard guard{*lib, surface};
    if (lib->surface_status(surface) != CAIRO_STATUS_SUCCESS) return {};
    Drawing::fill_cells(*lib, surface, image);
    std::string bytes;
    if (lib->surface_write_to_png_stream(surface, append_to_string, &bytes) != CAIRO_STATUS_SUCCESS) return {};
    return bytes;
}

}  // namespace output
