// The entity buckets: kept up to date on every move, laid out again when the map size they
// were built for is not the current map's (a new map, or entities created before it was set).
#include "engine/entitygrid.h"

#include <algorithm>

#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"

namespace h3 {

EntityGrid entity_grid;

static void MapCells(int& w, int& h) {
  w = current_map ? current_map->w : 0;
  h = current_map ? current_map->h : 0;
}

EntityGrid::Place EntityGrid::PlaceOf(const Entity* e) const {
  Place p;
  int ex = e->getx(), ey = e->gety();
  if (e->hotw <= 0 || e->hoth <= 0) return p;  // a box that holds no pixel
  if (ex < 0 || ey < 0 || (long long)ex + e->hotw > w_ * 16LL || (long long)ey + e->hoth > h_ * 16LL) {
    p.outside = true;
    return p;
  }
  p.x1 = ex >> 4;
  p.y1 = ey >> 4;
  p.x2 = (ex + e->hotw - 1) >> 4;
  p.y2 = (ey + e->hoth - 1) >> 4;
  return p;
}

static void Erase(std::vector<int>& list, int n) {
  auto it = std::find(list.begin(), list.end(), n);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

void EntityGrid::Add(size_t cell, int n) {
  Cell& c = cells_[cell];
  if (c.count < kInline) {
    c.items[c.count++] = n;
    return;
  }
  if (spill_.empty()) spill_.resize(cells_.size());
  spill_[cell].push_back(n);
  c.count++;
}

void EntityGrid::Drop(size_t cell, int n) {
  Cell& c = cells_[cell];
  int in = std::min(c.count, kInline);
  for (int i = 0; i < in; i++) {
    if (c.items[i] != n) continue;
    // The hole is filled from the spill list when there is one, else from the last item.
    if (c.count > kInline) {
      c.items[i] = spill_[cell].back();
      spill_[cell].pop_back();
    } else {
      c.items[i] = c.items[c.count - 1];
    }
    c.count--;
    return;
  }
  if (c.count > kInline) {
    size_t before = spill_[cell].size();
    Erase(spill_[cell], n);
    if (spill_[cell].size() < before) c.count--;
  }
}

void EntityGrid::Insert(int n, const Place& p) {
  if (p.outside) {
    outside_.push_back(n);
    return;
  }
  for (int cy = p.y1; cy <= p.y2; cy++)
    for (int cx = p.x1; cx <= p.x2; cx++) Add((size_t)cy * w_ + cx, n);
}

void EntityGrid::Remove(int n, const Place& p) {
  if (p.outside) {
    Erase(outside_, n);
    return;
  }
  for (int cy = p.y1; cy <= p.y2; cy++)
    for (int cx = p.x1; cx <= p.x2; cx++) Drop((size_t)cy * w_ + cx, n);
}

void EntityGrid::Rebuild(int w, int h) {
  w_ = w;
  h_ = h;
  cells_.assign((size_t)w * h, Cell());
  spill_.clear();
  outside_.clear();
  places_.assign(entities, Place());
  boxes_.assign(entities, Box());
  for (int n = 0; n < entities; n++) {
    const Entity* e = entity[n];
    boxes_[n] = {e->getx(), e->gety(), e->hotw, e->hoth, e->obstruct};
    places_[n] = PlaceOf(e);
    Insert(n, places_[n]);
  }
  stale_ = false;
}

void EntityGrid::Clear() {
  cells_.clear();
  spill_.clear();
  outside_.clear();
  places_.clear();
  boxes_.clear();
  stale_ = true;
}

void EntityGrid::FlagChanged(const Entity* e) {
  int n = e->index;
  if (stale_ || n < 0 || (size_t)n >= boxes_.size() || n >= entities || entity[n] != e) return;
  boxes_[n].obstruct = e->obstruct;
}

void EntityGrid::Moved(const Entity* e) {
  int n = e->index;
  if (stale_ || n < 0 || n >= entities || entity[n] != e) return;
  int w, h;
  MapCells(w, h);
  if (w != w_ || h != h_) {
    stale_ = true;
    return;
  }
  if ((size_t)n >= places_.size()) {
    places_.resize(n + 1);
    boxes_.resize(n + 1);
  }
  boxes_[n] = {e->getx(), e->gety(), e->hotw, e->hoth, e->obstruct};
  Place p = PlaceOf(e);
  Place& old = places_[n];
  if (p.outside == old.outside && p.x1 == old.x1 && p.y1 == old.y1 && p.x2 == old.x2 && p.y2 == old.y2) return;
  Remove(n, old);
  Insert(n, p);
  old = p;
}

void EntityGrid::Refresh() {
  int w, h;
  MapCells(w, h);
  if (stale_ || w != w_ || h != h_ || places_.size() != (size_t)entities) Rebuild(w, h);
}

int EntityGrid::At(int x, int y, bool obstructing) {
  Refresh();
  int best = -1;
  auto consider = [&](int n) {
    if (best >= 0 && n > best) return;
    const Box& b = boxes_[n];
    if (x < b.x || y < b.y || (long long)x >= (long long)b.x + b.w || (long long)y >= (long long)b.y + b.h) return;
    if (!obstructing || b.obstruct) best = n;
  };
  for (int n : outside_) consider(n);
  if (x >= 0 && y >= 0 && x < w_ * 16 && y < h_ * 16) {
    size_t cell = (size_t)(y >> 4) * w_ + (x >> 4);
    const Cell& c = cells_[cell];
    for (int i = 0, in = std::min(c.count, kInline); i < in; i++) consider(c.items[i]);
    if (c.count > kInline)
      for (int n : spill_[cell]) consider(n);
  }
  return best;
}

}  // namespace h3

namespace h3 {

bool EntityGrid::AnyObstructing(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return false;
  Refresh();
  long long x2 = (long long)x + w - 1, y2 = (long long)y + h - 1;
  auto hits = [&](int n) {
    const Box& b = boxes_[n];
    if (b.w <= 0 || b.h <= 0 || b.x > x2 || b.y > y2) return false;
    if ((long long)b.x + b.w - 1 < x || (long long)b.y + b.h - 1 < y) return false;
    return b.obstruct;
  };
  for (int n : outside_)
    if (hits(n)) return true;
  long long cx1 = std::max<long long>(x, 0) >> 4, cy1 = std::max<long long>(y, 0) >> 4;
  long long cx2 = std::min<long long>(x2, w_ * 16LL - 1) >> 4, cy2 = std::min<long long>(y2, h_ * 16LL - 1) >> 4;
  for (long long cy = cy1; cy <= cy2; cy++)
    for (long long cx = cx1; cx <= cx2; cx++) {
      size_t cell = (size_t)cy * w_ + (size_t)cx;
      const Cell& c = cells_[cell];
      for (int i = 0, in = std::min(c.count, kInline); i < in; i++)
        if (hits(c.items[i])) return true;
      if (c.count > kInline)
        for (int n : spill_[cell])
          if (hits(n)) return true;
    }
  return false;
}

}  // namespace h3
