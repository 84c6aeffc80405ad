/*
 * Keeps a picture as one tightly packed RGBA8 buffer and moves pixels between PNG files, single
 * pictures and larger pages. Loading and saving go through stb and rely on rows having no padding,
 * so a row takes exactly width * 4 bytes.
 */
#include "artbuild/Image.hpp"

#include <cassert>
#include <cstring>

// The stb implementations are compiled here as file-local functions, so this tool can be linked into the same
// binary as other code that carries its own copy of stb.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image.h>
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace artbuild {

Image::Image(int width, int height)
    : _width(width), _height(height), _rgba(static_cast<size_t>(width) * height * 4, 0) {
    assert(width >= 0 && height >= 0);
}

// Rows are copied one at a time because the two pictures may differ in row length. Source pixels
// replace the destination's, alpha included; nothing is blended.
void Image::blit(const Image& src, int x, int y) {
    assert(x >= 0 && y >= 0 && x + src._width <= _width && y + src._height <= _height);
    for (int row = 0; row < src._height; ++row)
        std::memcpy(pixel(x, y + row), src.pixel(0, row), static_cast<size_t>(src._width) * 4);
}

std::optional<Image> Image::readPng(const std::filesystem::path& file, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The last argument makes stb deliver four channels whatever the PNG holds, so the decoded
    // block is w * h * 4 bytes, the same size as the buffer allocated below.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
    if (!data) {
        error = std::string("cannot read PNG: ") + stbi_failure_reason();
        return std::nullopt;
    }
    Image img(w, h);
    std::memcpy(img._rgba.data(), data, img._rgba.size());
    stbi_image_free(data);
    return img;
}

bool Image::writePng(const std::filesystem::path& file, std::string& error) const {
    if (!stbi_write_png(file.c_str(), _width, _height, 4, _rgba.data(), _width * 4)) {
        error = "cannot write PNG " + file.string();
        return false;
    }
    return true;
}

}   // namespace artbuild
