/*
 * Reduces an image to one bit per pixel that tells whether anything was drawn there, answers
 * lookups in it, and encodes bytes as base64 text. Building and lookup must agree on the layout:
 * rows start on whole bytes, and the leftmost pixel is the highest bit.
 */
#include "artbuild/CoverageMask.hpp"

namespace artbuild {

CoverageMask CoverageMask::fromImage(const Image& image) {
    CoverageMask mask;
    mask.width = image.width();
    mask.height = image.height();
    // Rounded up to whole bytes: a row of 9 pixels takes 2, and its last 7 bits stay 0.
    const size_t stride = (static_cast<size_t>(mask.width) + 7) / 8;
    mask.bits.assign(stride * mask.height, 0);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (image.pixel(x, y)[3] > 0) mask.bits[y * stride + x / 8] |= static_cast<uint8_t>(0x80u >> (x % 8));
    return mask;
}

bool CoverageMask::covered(int x, int y) const {
    // Points outside count as uncovered, which also keeps the index below within bits.
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t stride = (static_cast<size_t>(width) + 7) / 8;
    return (bits[y * stride + x / 8] & (0x80u >> (x % 8))) != 0;
}

std::string CoverageMask::base64(const std::vector<uint8_t>& bytes) {
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += ALPHABET[v & 63];
    }
    size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and "==", two give three and "=", so the length stays
    // a multiple of four.
    if (rest == 1) {
        uint32_t v = uint32_t(bytes[i]) << 16;
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out += ALPHABET[(v >> 18) & 63];
        out += ALPHABET[(v >> 12) & 63];
        out += ALPHABET[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

}   // namespace artbuild
