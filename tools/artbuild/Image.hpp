// Image: an RGBA8 picture in memory (straight alpha, rows top to bottom), read from and written to PNG files.
//
// The art build reads the rasters that rsvg-convert writes, copies them into atlas pages and writes the pages.
//
//   Image page(2048, 1024);                  // transparent
//   auto piece = Image::readPng(path, err);  // std::nullopt and a message on failure
//   page.blit(*piece, 2, 2);
//   page.writePng(out, err);
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace artbuild {

class Image {
public:
    Image() = default;
    Image(int width, int height);   // all pixels transparent black

    int width() const { return _width; }
    int height() const { return _height; }
    // The four bytes R, G, B, A of a pixel.
    uint8_t* pixel(int x, int y) { return &_rgba[(static_cast<size_t>(y) * _width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const { return &_rgba[(static_cast<size_t>(y) * _width + x) * 4]; }

    // Copies src with its top-left corner at (x, y); src must fit.
    void blit(const Image& src, int x, int y);

    static std::optional<Image> readPng(const std::filesystem::path& file, std::string& error);
    bool writePng(const std::filesystem::path& file, std::string& error) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _rgba;
};

}   // namespace artbuild
