/*
 * Both kinds of read go through libpng's simplified interface in two stages: a begin call reads
 * the header into a png_image, then a finish call decodes the pixels into a buffer sized from it.
 * The greyscale path maps bytes to canvas colours itself, while the RGB readers differ only in
 * their source and share one finishing step.
 */
#include "support/png_reader.h"

#include <gtest/gtest.h>
#include <png.h>

#include <vector>

namespace testsupport {

platform::Canvas read_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return {};
    }
    // Tested before the format is overwritten below, while it still describes the file. Leaving
    // between begin and finish needs the explicit free; the finish call releases the image itself,
    // even when it fails.
    if ((image.format & PNG_FORMAT_FLAG_COLOR) != 0) {
        ADD_FAILURE() << path << " is not a greyscale image";
        png_image_free(&image);
        return {};
    }
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> grey(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, grey.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return {};
    }
    platform::Canvas canvas = platform::make_canvas(static_cast<int>(image.width), static_cast<int>(image.height));
    // Stride 0 packs the rows without padding, so byte i is pixel i.
    for (std::size_t i = 0; i < grey.size(); ++i) {
        if (grey[i] != 0 && grey[i] != 255) {
            ADD_FAILURE() << path << " holds grey " << int{grey[i]} << " at byte " << i;
            return {};
        }
        canvas.pixels[i] = grey[i] == 255 ? platform::default_colour : platform::background_colour;
    }
    return canvas;
}

namespace {

// Needs an image whose begin call succeeded, and uses it up.
RgbImage finish_rgb(png_image& image, const std::string& what) {
    image.format = PNG_FORMAT_RGB;
    RgbImage out;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << "cannot read " << what << ": " << image.message;
        return {};
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return out;
}

}  // namespace

RgbImage::Colour RgbImage::at(int x, int y) const {
    // Outside the picture the answer is black, the same as a black pixel; an empty image gives it
    // everywhere.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // In a picture 4 wide, (1, 2) is pixel 9, so its bytes start at 27.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

RgbImage read_rgb_png(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << "cannot read " << path << ": " << image.message;
        return {};
    }
    return finish_rgb(image, path);
}

RgbImage read_rgb_png_bytes(std::string_view bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        ADD_FAILURE() << "cannot read the PNG bytes: " << image.message;
        return {};
    }
    return finish_rgb(image, "the PNG bytes");
}

}  // namespace testsupport
