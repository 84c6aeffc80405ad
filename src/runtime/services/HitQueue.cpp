/*
 * Holds hits in a double-ended queue in rising seq order, numbered as push adds them at the back.
 * front copies the oldest without removing them, and removeThrough later drops them by number.
 * serialize and load carry the contents through text, and load also sets where numbering goes on.
 */
#include "runtime/services/HitQueue.hpp"

#include <sstream>

namespace rt {

size_t HitQueue::push(AnalyticsHit hit) {
  hit.seq = _nextSeq++;
  size_t dropped = 0;
  // Room is made before adding: with a bound of 3 and 3 hits waiting, one leaves and push returns
  // 1.
  while (_hits.size() >= _max) {
    _hits.pop_front();
    ++dropped;
  }
  _hits.push_back(std::move(hit));
  return dropped;
}

size_t HitQueue::dropOlderThan(int64_t cutoffWallMs) {
  const size_t before = _hits.size();
  std::erase_if(_hits, [cutoffWallMs](const AnalyticsHit& h) { return h.wallMs < cutoffWallMs; });
  return before - _hits.size();
}

std::vector<AnalyticsHit> HitQueue::front(size_t n) const {
  std::vector<AnalyticsHit> out;
  for (size_t i = 0; i < n && i < _hits.size(); ++i) out.push_back(_hits[i]);
  return out;
}

void HitQueue::removeThrough(uint64_t seq) {
  while (!_hits.empty() && _hits.front().seq <= seq) _hits.pop_front();
}

std::string HitQueue::serialize() const {
  std::string out;
  for (const AnalyticsHit& h : _hits) out += toQueueEntry(h).dump() + "\n";
  return out;
}

HitQueue::LoadResult HitQueue::load(const std::string& text) {
  LoadResult r;
  _hits.clear();
  std::istringstream in(text);
  std::string line;
  uint64_t lastSeq = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    auto j = nlohmann::json::parse(line, nullptr, false);
    auto hit = fromQueueEntry(j);
    // Entries must come in order; one out of order is as broken as one that does not parse.
    if (!hit || hit->seq <= lastSeq) {
      ++r.skipped;
      continue;
    }
    lastSeq = hit->seq;
    _hits.push_back(std::move(*hit));
    ++r.loaded;
  }
  while (_hits.size() > _max) {
    _hits.pop_front();
    ++r.overBound;
    --r.loaded;
  }
  // Numbering continues after the last hit accepted; with none accepted it restarts at 1.
  _nextSeq = lastSeq + 1;
  return r;
}

}   // namespace rt
