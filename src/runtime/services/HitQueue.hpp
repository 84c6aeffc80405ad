// HitQueue: the analytics hits that wait to be sent, oldest first, at most a fixed number.
//
// Past the bound the oldest hits make room for the new. The queue numbers its hits in order
// (seq) so that a batch that was sent can be removed even if older hits left meanwhile. Its file
// form is one JSON object a line (toQueueEntry); reading skips lines that are not hits.
// Not thread-safe: AnalyticsClient guards it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "runtime/services/AnalyticsHit.hpp"

namespace rt {

class HitQueue {
 public:
  explicit HitQueue(size_t maxHits) : _max(maxHits > 0 ? maxHits : 1) {}

  size_t push(AnalyticsHit hit);                     // returns how many of the oldest were dropped for it
  size_t dropOlderThan(int64_t cutoffWallMs);        // drops hits made before the cutoff; returns how many
  std::vector<AnalyticsHit> front(size_t n) const;   // the n oldest (fewer if there are fewer)
  void removeThrough(uint64_t seq);                  // removes every hit up to and including seq
  size_t size() const { return _hits.size(); }
  bool empty() const { return _hits.empty(); }

  std::string serialize() const;
  struct LoadResult {
    size_t loaded = 0;
    size_t skipped = 0;     // lines that were not hits
    size_t overBound = 0;   // oldest dropped because the file held more than the bound
  };
  LoadResult load(const std::string& text);   // replaces the contents

 private:
  size_t _max;
  std::deque<AnalyticsHit> _hits;
  uint64_t _nextSeq = 1;
};

}   // namespace rt
