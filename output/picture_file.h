// The bytes of a picture file: PNG, SVG or PDF, told by the file's name.
#pragma once

#include <optional>
#include <string>

#include "output/figure.h"
#include "output/plot_cairo.h"

namespace output {

enum class PictureFormat { png, svg, pdf };

// The format a file's name asks for by its extension (".png", ".svg",
// ".pdf", in any case); none for any other name.
std::optional<PictureFormat> picture_format(const std::string& name);

// The whole file, made in memory so that nothing is written when the
// drawing fails (SVG needs no library; PNG and PDF are cairo's, and so is
// the embedded image of an SVG heat map).
DrawnPicture picture_bytes(const Figure& figure, PictureFormat format);

}  // namespace output
