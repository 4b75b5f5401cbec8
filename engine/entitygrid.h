// The spatial index of the entity table: per 16x16 cell of the map, the entities whose hot
// box covers it, so the point queries of movement and player control need not scan them all.
#pragma once

#include <cstddef>
#include <vector>

namespace h3 {

class Entity;

// Every answer is the one a scan of the whole table gives: the lowest entity number whose
// hot box contains the point. Boxes that are not wholly on the map go to one list that every
// query also looks at.
class EntityGrid {
 public:
  // After any change of an entity's position (or its creation).
  void Moved(const Entity* e);
  // After a write of an entity's obstruct flag.
  void FlagChanged(const Entity* e);
  // The table was emptied.
  void Clear();
  // The lowest entity number whose box contains (x, y), or -1; with obstructing, only
  // entities whose obstruct flag is set count.
  int At(int x, int y, bool obstructing);
  // Whether the hot box of an obstructing entity covers any pixel of the rectangle (x, y,
  // w, h): the same as asking At for each of its pixels, in a few cells.
  bool AnyObstructing(int x, int y, int w, int h);

 private:
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool obstruct = false;
  };
  struct Place {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;  // covered cells, inclusive; empty when x2 < x1
    bool outside = false;
  };
  void Rebuild(int w, int h);
  void Refresh();
  void Insert(int n, const Place& p);
  void Remove(int n, const Place& p);
  Place PlaceOf(const Entity* e) const;

  int w_ = -1, h_ = -1;  // the map size in cells the buckets are laid out for
  bool stale_ = true;
  // A cell holds up to kInline entity numbers in place (one cache line with its count);
  // the rest of a crowded cell goes to its spill list.
  static constexpr int kInline = 7;
  struct Cell {
    int count = 0;
    int items[kInline];
  };
  void Add(size_t cell, int n);
  void Drop(size_t cell, int n);
  std::vector<Cell> cells_;
  std::vector<std::vector<int>> spill_;  // by cell, only for cells beyond kInline
  std::vector<int> outside_;
  std::vector<Place> places_;  // by entity number
  std::vector<Box> boxes_;     // by entity number: the hot boxes, packed for the queries
};

extern EntityGrid entity_grid;

}  // namespace h3
