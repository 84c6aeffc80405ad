// contactsheet: renders frames of one art symbol into a grid, written as a single PNG.
//
//   contactsheet --art BUILD/assets/art --symbol GADGEL_7 --out sheet.png
//                [--every N] [--cols C] [--cell W H] [--scale S] [--origin X Y] [--regions]
//
// The symbol is created from the built atlas, put on the stage at the cell's origin and scale, and stepped with
// gotoAndStop through every frame in order; between two frames the runtime advances once, so nested clips (blinks,
// breathing, the sleep steps) play along as they do in the app while the symbol's own actions are ignored. Every
// N-th frame (and always the first and the last) is drawn into one cell, labelled with its frame number and label.
// --regions overlays the robot's tap regions (head, shoulders, chest, hands) in the robot's own coordinates.
// --play N plays the symbol from frame 1 for N frames as the app would (authored stops and loops included) and
// prints the frame it shows every second and at the end, to check where a clip comes to rest; no sheet is drawn.
#include <SDL.h>
#include <stb_image_write.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "runtime/art/AssetLibrary.hpp"
#include "runtime/backend/VideoContext.hpp"
#include "runtime/core/Log.hpp"
#include "runtime/core/Runtime.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"

namespace {

struct Options {
  std::string art, symbol, out;
  int every = 10, cols = 8, cellW = 200, cellH = 250;
  double scale = 0.2, originX = -1, originY = -1;
  bool regions = false;
  int play = 0;
};

int usage() {
  std::fprintf(stderr,
               "usage: contactsheet --art DIR --symbol NAME --out FILE.png [--every N] [--cols C] [--cell W H]\n"
               "                    [--scale S] [--origin X Y] [--regions] [--play N]\n");
  return 2;
}

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto need = [&](int n) { return i + n < argc; };
    if (a == "--art" && need(1))
      o.art = argv[++i];
    else if (a == "--symbol" && need(1))
      o.symbol = argv[++i];
    else if (a == "--out" && need(1))
      o.out = argv[++i];
    else if (a == "--every" && need(1))
      o.every = std::atoi(argv[++i]);
    else if (a == "--cols" && need(1))
      o.cols = std::atoi(argv[++i]);
    else if (a == "--scale" && need(1))
      o.scale = std::atof(argv[++i]);
    else if (a == "--cell" && need(2)) {
      o.cellW = std::atoi(argv[++i]);
      o.cellH = std::atoi(argv[++i]);
    } else if (a == "--origin" && need(2)) {
      o.originX = std::atof(argv[++i]);
      o.originY = std::atof(argv[++i]);
    } else if (a == "--regions")
      o.regions = true;
    else if (a == "--play" && need(1))
      o.play = std::atoi(argv[++i]);
    else
      return false;
  }
  return !o.art.empty() && !o.symbol.empty() && (!o.out.empty() || o.play > 0) && o.every >= 1 && o.cols >= 1 && o.cellW >= 16 &&
         o.cellH >= 16 && o.scale > 0;
}

// The robot's tap regions relative to its origin (the stage puts the origin at the design point (centre, 1180)),
// drawn as outlines so the art stays visible inside them.
void addRegions(rt::Container& robot) {
  auto s = std::make_shared<rt::Shape>();
  const double top = -1180, t = 4;
  auto frame = [&](double x, double y, double w, double h, uint32_t rgb) {
    s->fillRect(x, y, w, t, rgb);
    s->fillRect(x, y + h - t, w, t, rgb);
    s->fillRect(x, y, t, h, rgb);
    s->fillRect(x + w - t, y, t, h, rgb);
  };
  frame(-175, top + 215, 350, 200, 0xFF6B6B);   // head
  frame(-150, top + 450, 300, 650, 0xFFD93D);   // chest
  frame(-265, top + 450, 120, 180, 0xB49FDC);   // left shoulder
  frame(145, top + 450, 120, 180, 0xB49FDC);    // right shoulder
  frame(-245, top + 760, 110, 220, 0xFF9F43);   // left hand
  frame(135, top + 760, 110, 220, 0xFF9F43);    // right hand
  robot.addChild(s);
}

}   // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  if (o.originX < 0) o.originX = o.cellW * 0.5;
  if (o.originY < 0) o.originY = o.cellH - 12;
  rt::setLogQuiet(true);
  rt::VideoContext video(o.cellW, o.cellH, true, "contactsheet");
  if (!video.ok()) {
    std::fprintf(stderr, "contactsheet: no offscreen drawing: %s\n", video.error().c_str());
    return 1;
  }
  rt::Runtime runtime;
  std::string error;
  if (!runtime.assets().load(o.art, 1, &error)) {
    std::fprintf(stderr, "contactsheet: cannot load the art: %s\n", error.c_str());
    return 1;
  }
  if (!runtime.assets().hasSymbol(o.symbol)) {
    std::fprintf(stderr, "contactsheet: no symbol %s in the art\n", o.symbol.c_str());
    return 1;
  }
  rt::Stage& stage = runtime.stage();
  stage.screenWidth = o.cellW;
  stage.screenHeight = o.cellH;
  auto bg = std::make_shared<rt::Shape>();
  bg->fillRect(0, 0, o.cellW, o.cellH, 0xCDEFFF);
  bg->fillRect(0, o.originY, o.cellW, o.cellH - o.originY, 0x7BC74D);
  stage.addChild(bg);
  auto holder = std::make_shared<rt::Container>();
  holder->x = o.originX;
  holder->y = o.originY;
  holder->scaleX = holder->scaleY = o.scale;
  stage.addChild(holder);
  rt::ClipPtr clip = runtime.assets().createSymbol(o.symbol);
  holder->addChild(clip);
  if (o.regions) addRegions(*holder);
  auto caption = std::make_shared<rt::TextField>();
  caption->size = 14;
  caption->x = 4;
  caption->y = 2;
  stage.addChild(caption);

  const uint32_t total = clip->totalFrames();
  if (o.play > 0) {
    clip->gotoAndPlay(1);
    std::printf("%s: %u frames;", o.symbol.c_str(), total);
    for (int f = 1; f <= o.play; ++f) {
      runtime.advanceFrames(1);
      if (f % 60 == 0 || f == o.play) std::printf(" %d:%u", f, clip->currentFrame());
    }
    std::printf("%s\n", clip->isPlaying() ? " (playing)" : " (stopped)");
    return 0;
  }
  std::vector<uint32_t> shown;
  for (uint32_t f = 1; f <= total; ++f) {
    if (f == 1 || f == total || (f - 1) % static_cast<uint32_t>(o.every) == 0) shown.push_back(f);
  }
  const int cols = std::min<int>(o.cols, static_cast<int>(shown.size()));
  const int rows = (static_cast<int>(shown.size()) + cols - 1) / cols;
  const int sheetW = cols * o.cellW, sheetH = rows * o.cellH;
  std::vector<uint8_t> sheet(static_cast<size_t>(sheetW) * sheetH * 4, 255);
  std::vector<uint8_t> cell;
  size_t next = 0;
  clip->stop();
  for (uint32_t f = 1; f <= total && next < shown.size(); ++f) {
    clip->gotoAndStop(f);
    if (shown[next] == f) {
      const std::string label = clip->currentLabel();
      caption->text = std::to_string(f) + (label.empty() ? "" : " \"" + label + "\"");
      video.renderer().draw(stage, runtime.assets());
      if (!video.renderer().readPixels(cell)) {
        std::fprintf(stderr, "contactsheet: cannot read the drawing back\n");
        return 1;
      }
      const int cx = static_cast<int>(next % cols) * o.cellW, cy = static_cast<int>(next / cols) * o.cellH;
      for (int y = 0; y < o.cellH; ++y) {
        std::memcpy(&sheet[(static_cast<size_t>(cy + y) * sheetW + cx) * 4], &cell[static_cast<size_t>(y) * o.cellW * 4],
                    static_cast<size_t>(o.cellW) * 4);
      }
      ++next;
    }
    runtime.advanceFrames(1);   // nested clips step on; the symbol itself stays stopped
  }
  if (!stbi_write_png(o.out.c_str(), sheetW, sheetH, 4, sheet.data(), sheetW * 4)) {
    std::fprintf(stderr, "contactsheet: cannot write %s\n", o.out.c_str());
    return 1;
  }
  std::printf("%s: %u frames, %zu drawn -> %s\n", o.symbol.c_str(), total, shown.size(), o.out.c_str());
  return 0;
}
