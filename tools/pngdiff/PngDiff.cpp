// pngdiff A.png B.png [TOLERANCE]: the largest difference of any channel of any pixel between two
// pictures of the same size, and how many pixels differ by more than TOLERANCE (default 2).
// Exit 0 when no channel differs by more than TOLERANCE, 1 when one does, 2 when a file cannot be
// read or the sizes differ.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace {

struct Picture {
  int w = 0, h = 0;
  unsigned char* px = nullptr;
  ~Picture() { stbi_image_free(px); }
};

bool read(const char* path, Picture& p) {
  int comp = 0;
  p.px = stbi_load(path, &p.w, &p.h, &comp, 4);
  if (!p.px) std::fprintf(stderr, "pngdiff: cannot read %s: %s\n", path, stbi_failure_reason());
  return p.px != nullptr;
}

}   // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: pngdiff A.png B.png [TOLERANCE]\n");
    return 2;
  }
  char* end = nullptr;
  const long tolerance = argc == 4 ? std::strtol(argv[3], &end, 10) : 2;
  if (argc == 4 && (*end != 0 || tolerance < 0 || tolerance > 255)) {
    std::fprintf(stderr, "pngdiff: TOLERANCE must be 0 to 255\n");
    return 2;
  }
  Picture a, b;
  if (!read(argv[1], a) || !read(argv[2], b)) return 2;
  if (a.w != b.w || a.h != b.h) {
    std::fprintf(stderr, "pngdiff: %s is %dx%d, %s is %dx%d\n", argv[1], a.w, a.h, argv[2], b.w, b.h);
    return 2;
  }
  int worst = 0;
  long over = 0;
  int wx = 0, wy = 0;
  const size_t n = static_cast<size_t>(a.w) * static_cast<size_t>(a.h);
  for (size_t i = 0; i < n; ++i) {
    int d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(static_cast<int>(a.px[4 * i + c]) - b.px[4 * i + c]));
    if (d > tolerance) ++over;
    if (d > worst) {
      worst = d;
      wx = static_cast<int>(i % static_cast<size_t>(a.w));
      wy = static_cast<int>(i / static_cast<size_t>(a.w));
    }
  }
  std::printf("max %d at %d,%d; %ld of %zu pixels over %ld\n", worst, wx, wy, over, n, tolerance);
  return worst > tolerance ? 1 : 0;
}
