/*
 * Writes a figure as one SVG string, appending piece by piece in a single pass. svg_picture opens
 * the document, defines the clip path for the plot area and paints the background, then hands the
 * items in turn to SvgItems, which has one overload for each kind. Later elements cover earlier
 * ones, so the order of the items is the order of painting. The small append functions share that
 * one output string and put a space before each attribute, so they can follow a tag name or one
 * another directly.
 */
#include "output/plot_svg.h"

#include <cmath>
#include <string_view>
#include <variant>

#include "datafile/number_text.h"

namespace output {

namespace {

void append_coordinate(std::string& out, double v) { datafile::append_formatted(out, "%.2f", v); }

void append_colour(std::string& out, Rgb c) { datafile::append_formatted(out, "#%02x%02x%02x", c.r, c.g, c.b); }

// Titles, labels and names may hold markup characters, which would otherwise break the document:
// a<b becomes a&lt;b.
void append_escaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // XML allows no control characters but tab, line feed and return.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
                    // Line feeds and returns become blanks too; only a tab is kept. The cast keeps
                    // bytes from 0x80 up, the parts of UTF-8 characters, from counting as negative
                    // and being blanked.
                    out += ' ';
                } else {
                    out += c;
                }
        }
    }
}

void append_attribute(std::string& out, const char* name, double value) {
    out += ' ';
    out += name;
    out += "=\"";
    append_coordinate(out, value);
    out += '"';
}

// x, y, width and height: where a rectangle or an image lies.
void append_box(std::string& out, double x, double y, double width, double height) {
    append_attribute(out, "x", x);
    append_attribute(out, "y", y);
    append_attribute(out, "width", width);
    append_attribute(out, "height", height);
}

void append_colour_attribute(std::string& out, const char* name, Rgb colour) {
    out += ' ';
    out += name;
    out += "=\"";
    append_colour(out, colour);
    out += '"';
}

// The name must match the id of the clipPath that svg_picture writes.
const char* clip_attribute(bool clipped) { return clipped ? " clip-path=\"url(#plot-area)\"" : ""; }

void append_base64(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    // Three bytes become four digits of six bits: "Man" gives "TWFu". The test adds to i, since
    // taking 2 from an unsigned size below 2 would wrap round.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += digits[(v >> 6) & 63];
        out += digits[v & 63];
    }
    // One or two bytes remain; the missing ones count as zero bits and '=' fills the group to
    // four. "M" gives "TQ==" and "Ma" gives "TWE=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += digits[v >> 18];
        out += digits[(v >> 12) & 63];
        out += two ? digits[(v >> 6) & 63] : '=';
        out += '=';
    }
}

// The visitor for std::visit. It holds references, so the string and the PNG function must outlive
// it.
struct SvgItems {
    std::string& out;
    const CellsToPng& png;

    void operator()(const FigureRect& r) {
        out += "<rect";
        append_box(out, r.x, r.y, r.width, r.height);
        append_colour_attribute(out, "fill", r.fill);
        out += clip_attribute(r.clipped);
        out += "/>\n";
    }

    void operator()(const FigureLine& line) {
        std::string d;
        const auto step = [&d](char command) {
            // The command is copied because this inner function is used after step has returned; d
            // is shared, so both functions add to the same path.
            return [&d, command](const Pixel& p) {
                d += command;
                append_coordinate(d, p.x);
                d += ' ';
                append_coordinate(d, p.y);
            };
        };
        for_each_stroke_point(line, step('M'), step('L'));
        // A line without a point to draw leaves no element behind.
        if (d.empty()) return;
        out += "<path d=\"" + d + "\" fill=\"none\"";
        append_colour_attribute(out, "stroke", line.colour);
        append_attribute(out, "stroke-width", line.width);
        out += " stroke-linejoin=\"round\"";
        out += clip_attribute(line.clipped);
        out += "/>\n";
    }

    void operator()(const FigureDots& dots) {
        // Colour and clipping are set once on the group and hold for its circles, which keeps a
        // plot of many dots short.
        out += "<g";
        append_colour_attribute(out, "fill", dots.colour);
        out += clip_attribute(dots.clipped);
        out += ">\n";
        for (const Pixel& p : dots.centres) {
            if (!is_drawn(p)) continue;
            out += "<circle";
            append_attribute(out, "cx", p.x);
            append_attribute(out, "cy", p.y);
            append_attribute(out, "r", dots.radius);
            out += "/>\n";
        }
        out += "</g>\n";
    }

    void operator()(const FigureText& t) {
        out += "<text";
        append_attribute(out, "x", t.x);
        append_attribute(out, "y", t.y);
        append_attribute(out, "font-size", t.size);
        // Start is SVG's own default, as black is for the fill below, so neither is written.
        if (t.anchor != TextAnchor::start) {
            out += t.anchor == TextAnchor::middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
        }
        if (t.bold) out += " font-weight=\"bold\"";
        if (t.colour != black) append_colour_attribute(out, "fill", t.colour);
        if (t.vertical) {
            // The turn is about the text's own anchor point, so x and y keep their meaning. Minus
            // 90 degrees makes it read upwards.
            out += " transform=\"rotate(-90 ";
            append_coordinate(out, t.x);
            out += ' ';
            append_coordinate(out, t.y);
            out += ")\"";
        }
        out += '>';
        append_escaped(out, t.text);
        out += "</text>\n";
    }

    void operator()(const FigureImage& image) {
        // An empty function and one that returns no bytes both lead to the rectangles below.
        const std::string bytes = png ? png(image) : std::string();
        if (!bytes.empty()) {
            out += "<image";
            append_box(out, image.x, image.y, image.width, image.height);
            // The picture has one pixel a cell, so it must stretch to the box in both directions,
            // and without smoothing, or the cells would blur into each other.
            out += " preserveAspectRatio=\"none\" style=\"image-rendering:pixelated\" href=\"data:image/png;base64,";
            append_base64(out, bytes);
            out += "\"/>\n";
            return;
        }
        // Rectangles, one a run of equal cells along a row.
        const double w = image.width / image.columns;
        const double h = image.height / image.rows;
        for (int row = 0; row < image.rows; ++row) {
            for (int c = 0; c < image.columns;) {
                // Cells are stored row by row. Colours A A A B B A give three rectangles, 3, 2 and
                // 1 cells wide.
                const Rgb colour = image.cells[static_cast<std::size_t>(row) * image.columns + c];
                int end = c + 1;
                while (end < image.columns && image.cells[static_cast<std::size_t>(row) * image.columns + end] == colour) {
                    ++end;
                }
                (*this)(FigureRect{image.x + c * w, image.y + row * h, (end - c) * w, h, colour, false});
                c = end;
            }
        }
    }
};

}  // namespace

std::string svg_picture(const Figure& figure, const CellsToPng& png) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    datafile::append_formatted(out,
                               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" "
                               "viewBox=\"0 0 %d %d\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n",
                               figure.width, figure.height, figure.width, figure.height);
    const FigureRect& a = figure.plot_area;
    out += "<defs><clipPath id=\"plot-area\"><rect";
    append_box(out, a.x, a.y, a.width, a.height);
    out += "/></clipPath></defs>\n";
    SvgItems draw{out, png};
    // The background has to come before the items, or it would cover them.
    draw(FigureRect{0, 0, static_cast<double>(figure.width), static_cast<double>(figure.height), figure.background,
                    false});
    for (const FigureItem& item : figure.items) std::visit(draw, item);
    out += "</svg>\n";
    return out;
}

}  // namespace output
