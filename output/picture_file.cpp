/*
 * Chooses a picture format from a file name's extension and has the matching writer produce the
 * file's bytes.
 */
#include "output/picture_file.h"

#include <algorithm>
#include <cctype>

#include "output/plot_svg.h"

namespace output {

std::optional<PictureFormat> picture_format(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    // A slash after the last dot means the dot belongs to a directory, as in "plots.png/out".
    if (dot == std::string::npos || name.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = name.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "png") return PictureFormat::png;
    if (extension == "svg") return PictureFormat::svg;
    if (extension == "pdf") return PictureFormat::pdf;
    return std::nullopt;
}

DrawnPicture picture_bytes(const Figure& figure, PictureFormat format) {
    switch (format) {
        case PictureFormat::png: return cairo_png(figure);
        case PictureFormat::pdf: return cairo_pdf(figure);
        // Leaves the switch for the SVG return below, so that the function ends in a return.
        case PictureFormat::svg: break;
    }
    return DrawnPicture{svg_picture(figure, cells_png), {}};
}

}  // namespace output
