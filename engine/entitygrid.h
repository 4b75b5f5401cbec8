// The spatial index of the entity table: per 16x16 cell of the map, the entities whose hot
// box covers it, so the point queries of movement and player control need not scan them all.
#pragma once

#include <cstddef>
#include <vector>

namespace h3 {

class Entity;

// Every answer is the one a scan of the whole table gives: the lowest entity number whose
// hot box contains the point. Boxes that are not wholly on the map go to one list that every
// query also looks at. The obstructing entities have buckets of their own, so the collision
// tests never look at the entities that do not block.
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
    bool operator==(const Place& o) const {
      return outside == o.outside && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
  };
  // Entity numbers by cell. A cell holds up to kInline numbers in place (one cache line
  // with its count); the rest of a crowded cell goes to its spill list.
  struct Buckets {
    static constexpr int kInline = 7;
    struct Cell {
      int count = 0;
      int items[kInline];
    };
    std::vector<Cell> cells;
    std::vector<std::vector<int>> spill;  // by cell, made when a cell first overflows
    std::vector<int> outside;

    void Reset(size_t ncells);
    void Insert(int n, const Place& p, int w);
    void Remove(int n, const Place& p, int w);
    void Add(size_t cell, int n);
    void Drop(size_t cell, int n);
    // Calls f(n) for every number of the cell.
    template <class Fn>
    void ForCell(size_t cell, Fn f) const;
  };

  void Refresh();
  void Rebuild(int w, int h);
  Place PlaceOf(const Entity* e) const;
  bool Tracked(const Entity* e) const;

  int w_ = -1, h_ = -1;  // the map size in cells the buckets are laid out for
  bool stale_ = true;
  Buckets all_, obstructing_;
  std::vector<Place> places_;  // by entity number
  std::vector<Box> boxes_;     // by entity number: the hot boxes, packed for the queries
};

extern EntityGrid entity_grid;

}  // namespace h3
