// The entity buckets: kept up to date on every move and every write of the obstruct flag,
// laid out again when the map size they were built for is not the current map's (a new
// map, or entities created before it was set).
#include "engine/entitygrid.h"

#include <algorithm>

#include "engine/entity.h"
#include "engine/globals.h"
#include "engine/map.h"

namespace h3 {

EntityGrid entity_grid;

namespace {

void MapCells(int& w, int& h) {
  w = current_map ? current_map->w : 0;
  h = current_map ? current_map->h : 0;
}

// Swaps n out of the list; false when it is not there.
bool Erase(std::vector<int>& list, int n) {
  auto it = std::find(list.begin(), list.end(), n);
  if (it == list.end()) return false;
  *it = list.back();
  list.pop_back();
  return true;
}

}  // namespace

void EntityGrid::Buckets::Reset(size_t ncells) {
  cells.assign(ncells, Cell());
  spill.clear();
  outside.clear();
}

void EntityGrid::Buckets::Add(size_t cell, int n) {
  Cell& c = cells[cell];
  if (c.count < kInline) {
    c.items[c.count++] = n;
    return;
  }
  if (spill.empty()) spill.resize(cells.size());
  spill[cell].push_back(n);
  c.count++;
}

void EntityGrid::Buckets::Drop(size_t cell, int n) {
  Cell& c = cells[cell];
  for (int i = 0, in = std::min(c.count, kInline); i < in; i++) {
    if (c.items[i] != n) continue;
    // The hole is filled from the spill list while there is one, else by the last item.
    if (c.count > kInline) {
      c.items[i] = spill[cell].back();
      spill[cell].pop_back();
    } else {
      c.items[i] = c.items[c.count - 1];
    }
    c.count--;
    return;
  }
  if (c.count > kInline && Erase(spill[cell], n)) c.count--;
}

template <class Fn>
void EntityGrid::Buckets::ForCell(size_t cell, Fn f) const {
  const Cell& c = cells[cell];
  for (int i = 0, in = std::min(c.count, kInline); i < in; i++) f(c.items[i]);
  if (c.count > kInline)
    for (int n : spill[cell]) f(n);
}

void EntityGrid::Buckets::Insert(int n, const Place& p, int w) {
  if (p.outside) {
    outside.push_back(n);
    return;
  }
  for (int cy = p.y1; cy <= p.y2; cy++)
    for (int cx = p.x1; cx <= p.x2; cx++) Add((size_t)cy * w + cx, n);
}

void EntityGrid::Buckets::Remove(int n, const Place& p, int w) {
  if (p.outside) {
    Erase(outside, n);
    return;
  }
  for (int cy = p.y1; cy <= p.y2; cy++)
    for (int cx = p.x1; cx <= p.x2; cx++) Drop((size_t)cy * w + cx, n);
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

void EntityGrid::Rebuild(int w, int h) {
  w_ = w;
  h_ = h;
  all_.Reset((size_t)w * h);
  obstructing_.Reset((size_t)w * h);
  places_.assign(entities, Place());
  boxes_.assign(entities, Box());
  for (int n = 0; n < entities; n++) {
    const Entity* e = entity[n];
    boxes_[n] = {e->getx(), e->gety(), e->hotw, e->hoth, e->obstruct};
    places_[n] = PlaceOf(e);
    all_.Insert(n, places_[n], w_);
    if (e->obstruct) obstructing_.Insert(n, places_[n], w_);
  }
  stale_ = false;
}

void EntityGrid::Refresh() {
  int w, h;
  MapCells(w, h);
  if (stale_ || w != w_ || h != h_ || places_.size() != (size_t)entities) Rebuild(w, h);
}

void EntityGrid::Clear() {
  all_.Reset(0);
  obstructing_.Reset(0);
  places_.clear();
  boxes_.clear();
  stale_ = true;
}

// Whether the buckets hold e: a rebuild places every entity anew, so until then (and for an
// entity not in the table) nothing needs doing.
bool EntityGrid::Tracked(const Entity* e) const {
  int n = e->index;
  return !stale_ && n >= 0 && n < entities && entity[n] == e;
}

void EntityGrid::FlagChanged(const Entity* e) {
  if (!Tracked(e) || (size_t)e->index >= boxes_.size()) return;
  int n = e->index;
  if (boxes_[n].obstruct == e->obstruct) return;
  boxes_[n].obstruct = e->obstruct;
  if (e->obstruct) obstructing_.Insert(n, places_[n], w_);
  else obstructing_.Remove(n, places_[n], w_);
}

void EntityGrid::Moved(const Entity* e) {
  if (!Tracked(e)) return;
  int w, h;
  MapCells(w, h);
  if (w != w_ || h != h_) {
    stale_ = true;
    return;
  }
  int n = e->index;
  if ((size_t)n >= places_.size()) {  // a new entity: in no bucket yet
    places_.resize(n + 1);
    boxes_.resize(n + 1);
    boxes_[n].obstruct = e->obstruct;
  }
  Box& b = boxes_[n];
  b = {e->getx(), e->gety(), e->hotw, e->hoth, b.obstruct};
  Place p = PlaceOf(e);
  Place& old = places_[n];
  if (p == old) return;
  all_.Remove(n, old, w_);
  all_.Insert(n, p, w_);
  if (b.obstruct) {
    obstructing_.Remove(n, old, w_);
    obstructing_.Insert(n, p, w_);
  }
  old = p;
}

int EntityGrid::At(int x, int y, bool obstructing) {
  Refresh();
  const Buckets& from = obstructing ? obstructing_ : all_;
  int best = -1;
  auto consider = [&](int n) {
    if (best >= 0 && n > best) return;
    const Box& b = boxes_[n];
    if (x >= b.x && y >= b.y && (long long)x < (long long)b.x + b.w && (long long)y < (long long)b.y + b.h) best = n;
  };
  for (int n : from.outside) consider(n);
  if (x >= 0 && y >= 0 && x < w_ * 16 && y < h_ * 16) from.ForCell((size_t)(y >> 4) * w_ + (x >> 4), consider);
  return best;
}

bool EntityGrid::AnyObstructing(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return false;
  Refresh();
  long long x2 = (long long)x + w - 1, y2 = (long long)y + h - 1;
  bool hit = false;
  auto overlaps = [&](int n) {
    const Box& b = boxes_[n];
    if (b.x <= x2 && b.y <= y2 && (long long)b.x + b.w - 1 >= x && (long long)b.y + b.h - 1 >= y) hit = true;
  };
  for (int n : obstructing_.outside) overlaps(n);
  long long cx1 = std::max<long long>(x, 0) >> 4, cy1 = std::max<long long>(y, 0) >> 4;
  long long cx2 = std::min<long long>(x2, w_ * 16LL - 1) >> 4, cy2 = std::min<long long>(y2, h_ * 16LL - 1) >> 4;
  for (long long cy = cy1; cy <= cy2 && !hit; cy++)
    for (long long cx = cx1; cx <= cx2 && !hit; cx++) obstructing_.ForCell((size_t)cy * w_ + (size_t)cx, overlaps);
  return hit;
}

}  // namespace h3
