// Clip: a display container that plays a symbol's timeline.
//
// Frames are numbered from 1. A playing clip advances one frame per app frame and loops from its
// last frame to frame 1 unless the art says otherwise. Authored actions on frames: "stop", and
// "go to a frame or label and play". An authored stop takes effect when the playhead arrives on
// its frame by playing (an authored go-to counts as playing); gotoAndPlay to a frame that holds
// a stop plays on from it, while an authored go-to on it moves on at once. A goto takes effect at
// once: the children of the new frame exist right after the call. Timeline children live on their
// frame span: entering it creates them, leaving it destroys them. Frame scripts (addFrameScript)
// run right after their frame is entered; a goto made by a script takes over from the frame's
// authored action.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Container.hpp"

namespace rt {

struct SymbolDef;
struct ChildDef;
class AssetLibrary;

class Clip : public Container {
 public:
  Clip(std::shared_ptr<const SymbolDef> def, AssetLibrary* library);
  ~Clip() override;

  const std::string& symbolName() const;
  uint32_t currentFrame() const { return _frame; }
  uint32_t totalFrames() const;
  std::string currentLabel() const;                        // the label of the current frame, or ""
  uint32_t frameOfLabel(const std::string& label) const;   // 0 when the label is unknown
  bool isPlaying() const { return _playing; }

  void play() { _playing = true; }
  void stop() { _playing = false; }
  void gotoAndPlay(uint32_t frame);
  void gotoAndPlay(const std::string& label);   // an unknown label logs and does nothing
  void gotoAndStop(uint32_t frame);
  void gotoAndStop(const std::string& label);

  // Runs fn each time `frame` is entered (one script per frame; nullptr removes it).
  void addFrameScript(uint32_t frame, std::function<void()> fn);

  void advanceFrame() override;
  bool isPlayingTimeline() const override { return _playing; }

 private:
  void enterFrame(uint32_t frame, bool byPlaying, int depth);
  void syncChildren();
  uint32_t clampFrame(uint32_t frame) const;

  std::shared_ptr<const SymbolDef> _def;
  AssetLibrary* _library;
  uint32_t _frame = 0;
  bool _playing = true;
  struct Live {
    const ChildDef* def;
    DisplayObjectPtr obj;
  };
  std::vector<Live> _live;   // timeline children, in definition order
  std::map<uint32_t, std::function<void()>> _scripts;
  std::vector<uint32_t> _scriptsRunning;   // frames whose scripts are running now
  uint64_t _entries = 0;                   // frames entered so far (tells a script's goto)
};

using ClipPtr = std::shared_ptr<Clip>;

}   // namespace rt
