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

void EntityGrid::Insert(int n, const Place& p) {
  if (p.outside) {
    outside_.push_back(n);
    return;
  }
  for (int cy = p.y1; cy <= p.y2; cy++)
    for (int cx = p.x1; cx <= p.x2; cx++) buckets_[(size_t)cy * w_ + cx].push_back(n);
}

static void Erase(std::vector<int>& list, int n) {
  auto it = std::find(list.begin(), list.end(), n);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

void EntityGrid::Remove(int n, const Place& p) {
  if (p.outside) {
    Erase(outside_, n);
    return;
  }
  for (int cy = p.y1; cy <= p.y2; cy++)
    for (int cx = p.x1; cx <= p.x2; cx++) Erase(buckets_[(size_t)cy * w_ + cx], n);
}

void EntityGrid::Rebuild(int w, int h) {
  w_ = w;
  h_ = h;
  buckets_.resize((size_t)w * h);
  for (auto& b : buckets_) b.clear();
  outside_.clear();
  places_.assign(entities, Place());
  for (int n = 0; n < entities; n++) {
    places_[n] = PlaceOf(entity[n]);
    Insert(n, places_[n]);
  }
  stale_ = false;
}

void EntityGrid::Clear() {
  for (auto& b : buckets_) b.clear();
  outside_.clear();
  places_.clear();
  stale_ = true;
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
  if ((size_t)n >= places_.size()) places_.resize(n + 1);
  Place p = PlaceOf(e);
  Place& old = places_[n];
  if (p.outside == old.outside && p.x1 == old.x1 && p.y1 == old.y1 && p.x2 == old.x2 && p.y2 == old.y2) return;
  Remove(n, old);
  Insert(n, p);
  old = p;
}

int EntityGrid::At(int x, int y, bool obstructing) {
  int w, h;
  MapCells(w, h);
  if (stale_ || w != w_ || h != h_ || places_.size() != (size_t)entities) Rebuild(w, h);
  int best = -1;
  auto consider = [&](int n) {
    if (best >= 0 && n > best) return;
    const Entity* e = entity[n];
    if (obstructing && !e->obstruct) return;
    int ex = e->getx(), ey = e->gety();
    if (x >= ex && y >= ey && (long long)x < (long long)ex + e->hotw && (long long)y < (long long)ey + e->hoth) best = n;
  };
  for (int n : outside_) consider(n);
  if (x >= 0 && y >= 0 && x < w_ * 16 && y < h_ * 16)
    for (int n : buckets_[(size_t)(y >> 4) * w_ + (x >> 4)]) consider(n);
  return best;
}

}  // namespace h3
