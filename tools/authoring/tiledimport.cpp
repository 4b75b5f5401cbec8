// Tiled maps into the engine's files. Every tile of every tileset becomes kx * ky engine
// tiles in tileset order after tile 0 (the background), so scripts can count on the
// numbers; flipped variants and animation frames are appended as the map uses them.
#include "tools/authoring/tiledimport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "tools/authoring/sheets.h"

namespace fs = std::filesystem;

namespace h3tools {

namespace {

constexpr int kMaxTileSide = 256;   // pixels of a Tiled tile, so each one cuts into at most 256 cells
constexpr int kMaxEngineTiles = 65536;  // layer cells hold 16-bit tile numbers
constexpr int kMaxObsTiles = 256;       // obstruction cells are bytes
constexpr int kMaxZones = 65536;        // zone cells are 16-bit
constexpr int64_t kMaxCells = int64_t(1) << 24;  // 16x16-pixel cells of a map or layer

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

std::string Lower(std::string s) {
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

std::string Cell(int x, int y) { return "(" + std::to_string(x) + ", " + std::to_string(y) + ")"; }

// Takes "rrggbb" or "aarrggbb", with or without a leading '#', and drops the alpha pair:
// "#80ff8000" gives 255, 128, 0. The digits are checked before std::stoi sees them, so the
// conversion cannot throw. On false, rgb is left as it was, which lets LoadSets keep black as its
// default.
bool ParseHexColour(const std::string& text, uint8_t rgb[3]) {
  std::string s = text;
  if (!s.empty() && s[0] == '#') s.erase(0, 1);
  if (s.size() == 8) s.erase(0, 2);  // #aarrggbb
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
  for (int i = 0; i < 3; i++) rgb[i] = (uint8_t)std::stoi(s.substr(2 * i, 2), nullptr, 16);
  return true;
}

// The properties of one thing, read by name and type; whatever is never asked for is
// reported as unknown afterwards.
class PropReader {
 public:
  // Only a reference to the properties is kept, so they must outlive the reader; the strings are
  // its own copies.
  PropReader(const Properties& props, std::string file, std::string what, std::string output_dir)
      : props_(props), file_(std::move(file)), what_(std::move(what)), output_dir_(std::move(output_dir)) {}

  // Notes the name as asked even when the property is absent. ReportUnknown relies on this, so
  // every property that is understood has to be looked up through here, also when its value ends
  // up unused.
  const TiledProperty* get(const std::string& name) {
    asked_.insert(name);
    return FindProperty(props_, name);
  }
  // Being noreturn, this and bad() let callers dereference or fall off the end afterwards without
  // a dummy return value.
  [[noreturn]] void wrong(const TiledProperty& p, const std::string& kind) const {
    Fail(file_ + ": " + what_ + ": property " + p.name + " must be " + kind + ", not " + p.type);
  }
  [[noreturn]] void bad(const TiledProperty& p, const std::string& why) const {
    Fail(file_ + ": " + what_ + ": property " + p.name + " " + why);
  }

  bool Bool(const std::string& name, bool def) {
    const TiledProperty* p = get(name);
    if (!p) return def;
    if (p->type != "bool") wrong(*p, "a bool");
    return p->value == "true";
  }
  int Int(const std::string& name, int def, int lo, int hi) {
    const TiledProperty* p = get(name);
    if (!p) return def;
    if (p->type != "int") wrong(*p, "an int");
    return Range(*p, lo, hi);
  }
  // A string or file property; a file property names a file relative to the Tiled file
  // it is written in, which becomes a name relative to the output map's folder.
  std::string Text(const std::string& name, const std::string& def, bool* present = nullptr) {
    // Absence is reported through `present`, apart from the value, so a caller can tell a property
    // that was left out from one that was set to nothing.
    const TiledProperty* p = get(name);
    if (present) *present = p != nullptr;
    if (!p) return def;
    std::string v;
    // An empty file property stays empty; joined to the folder it would turn into the folder's own
    // name. The length limit below applies to the converted name, not to the text in the Tiled
    // file.
    if (p->type == "string") v = p->value;
    else if (p->type == "file") v = p->value.empty() ? "" : RelativePath((fs::path(file_).parent_path() / p->value).string(), output_dir_);
    else wrong(*p, "a string");
    if (v.size() > 255) bad(*p, "is longer than 255 characters");
    return v;
  }
  int Range(const TiledProperty& p, int lo, int hi) const {
    // strtoll stops at the limits of long long on overflow, so a huge number still fails the range
    // test. The test comes before the narrowing to int for the same reason.
    long long v = std::strtoll(p.value.c_str(), nullptr, 10);
    if (v < lo || v > hi) bad(p, "must lie between " + std::to_string(lo) + " and " + std::to_string(hi));
    return (int)v;
  }
  // Call this last, after all reads: a name that has not been asked for yet would be reported as
  // unknown.
  void ReportUnknown(Warnings& w) const {
    for (const TiledProperty& p : props_)
      if (!asked_.count(p.name)) w.add(file_ + ": " + what_ + ": unknown property " + p.name + " (ignored)");
  }

 private:
  const Properties& props_;
  std::string file_, what_, output_dir_;
  std::set<std::string> asked_;
};

// A tileset ready for cutting.
struct Set {
  // Points into the TiledMap, as `described` does, so the map must stay in place for the whole
  // import.
  const TiledTileset* ts = nullptr;
  bool collection = false;
  Picture sheet;
  int columns = 0;
  int count = 0;
  std::vector<int> ids;                       // a collection's tile ids in order
  std::map<int, const TiledTile*> described;  // tiles with properties, shapes, animations
  std::map<int, Picture> pictures;            // a collection's pictures
  // Tile number k of the set, counted by position, starts at base + k * kx * ky. For a collection
  // the position is that in `ids`, not the tile's id.
  int base = 0;                               // engine tile of its first tile
  bool obstruction = false;
  PixelNotes notes;
};

// A layer of the flattened tree, with what its groups add.
struct Flat {
  const TiledLayer* layer;
  // A layer counts as visible only if all the groups around it are too. Opacity and parallax are
  // multiplied down the tree, offsets are added.
  bool visible;
  double opacity, parallaxx, parallaxy, offsetx, offsety;
};

// Turns one TiledMap into the engine's map and tileset. Tiles are cut first, in a fixed order;
// layers are then translated cell by cell, appending flipped and animated tiles on first use;
// obstructions and objects follow on the same grid of 16x16 cells. Anything the engine cannot
// represent is either refused, which ends the import, or dropped with a warning. An instance is
// good for one Run, since its caches and the result only grow.
class Importer {
 public:
  // w_ refers to the warnings inside the result, so whatever is added there reaches the caller
  // without copying.
  Importer(const TiledMap& m, const ImportOptions& o, ImportResult& r) : m_(m), o_(o), r_(r), w_(r.warnings) {}

  // The order matters. CheckShape sets the cell sizes everything else multiplies by; LoadSets must
  // number the plain tiles before a variant is appended; Flatten feeds both BuildLayers and
  // BuildObjects; MapProperties reads the render string that BuildLayers may have to use;
  // BuildLayers finds the layer that BuildObstructions reads; Finish counts what the others made.
  void Run() {
    output_dir_ = fs::path(o_.map_path).parent_path().string();
    // Without a given path the tileset goes beside the map under the same stem: "out/town.map"
    // leads to "out/town.vsp".
    r_.tileset_path = o_.tileset_path.empty() ? fs::path(o_.map_path).replace_extension(".vsp").string() : o_.tileset_path;
    CheckShape();
    LoadSets();
    Flatten(m_.layers, true, 1.0, 1.0, 1.0, 0, 0);
    MapProperties();
    BuildLayers();
    BuildObstructions();
    BuildObjects();
    Finish();
  }

 private:
  const TiledMap& m_;
  const ImportOptions& o_;
  ImportResult& r_;
  Warnings& w_;
  std::string output_dir_;
  // kx_ and ky_ are the engine cells across and down one Tiled tile, W_ and H_ the map's size in
  // engine cells. A 10x8 map of 32x48 tiles gives kx_ 2, ky_ 3, W_ 20, H_ 24.
  int kx_ = 1, ky_ = 1, W_ = 0, H_ = 0;
  std::vector<Set> sets_;
  std::vector<Flat> flat_;
  std::map<std::tuple<int, int, uint32_t>, int> variants_;  // (set, id, flips) -> first engine tile
  // The same key as variants_, but the value lists the obstruction tile of each sub-cell, row by
  // row. These need not be consecutive, because equal masks share a number.
  std::map<std::tuple<int, int, uint32_t>, std::vector<int>> obs_cache_;
  // From the 256 bytes of a mask to its obstruction tile number. Its size is also the next free
  // number, so entries must never be removed.
  std::map<std::vector<unsigned char>, int> obs_index_;
  std::string rstring_;
  bool rstring_given_ = false;
  std::set<std::string> warned_;

  [[noreturn]] void Refuse(const std::string& why) const { Fail(m_.file + ": " + why); }
  // Compares the whole text, so the same complaint about two different tiles still gives two
  // lines, while a tile used in many cells gives one.
  void WarnOnce(const std::string& line) {
    if (warned_.insert(line).second) w_.add(line);
  }

  // ---- The map's shape

  void CheckShape() {
    if (m_.orientation != "orthogonal")
      Refuse("the map is " + m_.orientation +
             "; only orthogonal maps can be imported (set Orientation to Orthogonal in the map's properties)");
    int tw = m_.tilewidth, th = m_.tileheight;
    // Width and height are tested separately, so tiles need not be square: 48x32 passes and makes
    // 3 by 2 cells.
    if (tw < 16 || th < 16 || tw % 16 || th % 16 || tw > kMaxTileSide || th > kMaxTileSide)
      Refuse("tiles of " + std::to_string(tw) + "x" + std::to_string(th) +
             " pixels; the engine's cells are 16x16, so tiles must be 16x16 or multiples of 16 up to 256 (32x32, 48x48 ...)");
    kx_ = tw / 16;
    ky_ = th / 16;
    // Multiplied in 64 bits, since the product is not yet known to fit an int; the int versions
    // below are computed only after this test.
    if ((int64_t)m_.w * kx_ > 65535 || (int64_t)m_.h * ky_ > 65535)
      Refuse("the map is " + std::to_string((int64_t)m_.w * kx_) + "x" + std::to_string((int64_t)m_.h * ky_) +
             " cells of 16x16 pixels; at most 65535 fit either way");
    W_ = m_.w * kx_;
    H_ = m_.h * ky_;
    // Both sides can pass the limit above and still be far too much together: 65535 x 65535 is
    // over four thousand million cells, where 4096 x 4096 is the most allowed.
    if ((int64_t)W_ * H_ > kMaxCells)
      Refuse("the map is " + std::to_string(W_) + "x" + std::to_string(H_) + " cells of 16x16 pixels; at most " +
             std::to_string(kMaxCells) + " cells are imported");
  }

  // ---- Tilesets

  Picture LoadPicture(const std::string& path, const TiledTileset& ts) {
    if (path.empty()) Fail(ts.file + ": tileset " + Quoted(ts.name) + " has no image");
    // A loader given in the options takes the place of reading the file, for collection pictures
    // and sheets alike.
    Picture p = o_.load_picture ? o_.load_picture(path) : ReadPNG(path);
    uint8_t key[3];
    if (!ts.trans.empty()) {
      if (!ParseHexColour(ts.trans, key)) Fail(ts.file + ": tileset " + Quoted(ts.name) + ": bad transparent colour " + Quoted(ts.trans));
      // Pixels are four bytes. Those that match the key colour exactly lose their alpha, and keep
      // their colour; a near match stays opaque.
      for (size_t i = 0; i < p.px.size(); i += 4)
        if (p.px[i] == key[0] && p.px[i + 1] == key[1] && p.px[i + 2] == key[2]) p.px[i + 3] = 0;
    }
    return p;
  }

  void LoadSets() {
    // Runs ahead of the real tile count: the bases are worked out here for all sets, and the tiles
    // are cut only in the second loop below.
    int next = 1;  // tile 0 is the background
    for (const TiledTileset& ts : m_.tilesets) {
      Set s;
      s.ts = &ts;
      std::string what = "tileset " + Quoted(ts.name);
      if (ts.tilewidth != m_.tilewidth || ts.tileheight != m_.tileheight)
        Refuse(what + " has " + std::to_string(ts.tilewidth) + "x" + std::to_string(ts.tileheight) +
               " tiles, the map " + std::to_string(m_.tilewidth) + "x" + std::to_string(m_.tileheight) +
               "; every tileset must have the map's tile size");
      if (ts.offsetx || ts.offsety) w_.add(ts.file + ": " + what + ": its tile offset is ignored");
      for (const TiledTile& t : ts.tiles) {
        s.described[t.id] = &t;
        // No tile property is read by the importer, so each name is reported, once for a tileset
        // however many tiles carry it.
        for (const TiledProperty& p : t.props)
          WarnOnce(ts.file + ": " + what + ": unknown tile property " + p.name + " (ignored)");
      }
      PropReader props(ts.props, ts.file, what, output_dir_);
      // Decides where TileMask takes a tile's blocking from: with this set it is the picture's
      // colours, ahead of any collision shapes.
      s.obstruction = props.Bool("obstruction", false);
      props.ReportUnknown(w_);
      s.collection = ts.image.empty();
      if (s.collection) {
        for (const TiledTile& t : ts.tiles) {
          // A collection tile without a picture gets no engine tiles and no place in `ids`, so a
          // cell that uses it is refused later by LocateOrRefuse.
          if (t.image.empty()) continue;
          Picture p = LoadPicture(t.image, ts);
          if (p.w != ts.tilewidth || p.h != ts.tileheight)
            Fail(ts.file + ": " + what + " tile " + std::to_string(t.id) + ": its image is " + std::to_string(p.w) + "x" +
                 std::to_string(p.h) + " pixels, the tiles " + std::to_string(ts.tilewidth) + "x" + std::to_string(ts.tileheight));
          s.pictures[t.id] = std::move(p);
          s.ids.push_back(t.id);
        }
        // Sorting gives numbers that do not depend on the order in the file, and Index needs it
        // for its binary search. With ids 0, 3 and 7, tile 7 is at position 2.
        std::sort(s.ids.begin(), s.ids.end());
        s.count = (int)s.ids.size();
      } else {
        s.sheet = LoadPicture(ts.image, ts);
        int step_x = ts.tilewidth + ts.spacing, step_y = ts.tileheight + ts.spacing;
        // Must come before the divisions: with spacing at least 0 and tiles of at least 16 pixels,
        // both steps are positive.
        if (ts.margin < 0 || ts.spacing < 0) Fail(ts.file + ": " + what + " has a negative margin or spacing");
        // The last tile in a row has no spacing after it, so one spacing is added before dividing.
        // For 16-pixel tiles with margin 1 and spacing 1, a sheet 69 wide gives (69 - 2 + 1) / 17
        // = 4.
        int across = (s.sheet.w - 2 * ts.margin + ts.spacing) / step_x;
        int down = (s.sheet.h - 2 * ts.margin + ts.spacing) / step_y;
        // The tileset's own columns and tile count win over what the picture could hold, as ids
        // are laid out by them; the test below makes sure that the picture really covers them.
        s.columns = ts.columns > 0 ? ts.columns : across;
        s.count = ts.tilecount > 0 ? ts.tilecount : std::max(across, 0) * std::max(down, 0);
        if (s.columns <= 0 || s.count > (int64_t)s.columns * std::max(down, 0) || s.columns > across)
          Fail(ts.file + ": " + what + ": its image " + ts.image + " (" + std::to_string(s.sheet.w) + "x" +
               std::to_string(s.sheet.h) + ") is too small for " + std::to_string(s.count) + " tiles in " +
               std::to_string(s.columns) + " columns");
      }
      // This number holds only because the second loop appends the same counts in the same order,
      // starting right after tile 0.
      s.base = next;
      if ((int64_t)next + (int64_t)s.count * kx_ * ky_ > kMaxEngineTiles)
        Refuse("the tilesets make more than " + std::to_string(kMaxEngineTiles) + " tiles of 16x16 pixels");
      next += s.count * kx_ * ky_;
      sets_.push_back(std::move(s));
    }
    // Tile 0: drawn where the first layer has no tile, as Tiled shows the background there.
    uint8_t bg[3] = {0, 0, 0};
    if (!m_.background.empty() && !ParseHexColour(m_.background, bg)) Refuse("bad background colour " + Quoted(m_.background));
    // Tile 0 is 256 pixels of three bytes in the background colour, black if the map has none.
    for (int i = 0; i < 256; i++) r_.vsp.tiles.insert(r_.vsp.tiles.end(), bg, bg + 3);
    r_.vsp.tilecount = 1;
    // All plain tiles are cut here, used or not, before any layer is looked at; that keeps their
    // numbers independent of the map's contents.
    for (size_t i = 0; i < sets_.size(); i++) {
      Set& s = sets_[i];
      for (int k = 0; k < s.count; k++) AddPicture(TilePicture((int)i, s.collection ? s.ids[k] : k), s);
    }
    for (const Set& s : sets_) Note(s.notes, s.ts->file + ": tileset " + Quoted(s.ts->name), w_);
  }

  // Takes the id within the tileset, not a position. A collection throws on an id without a
  // picture, so ids must have passed Locate or come from `ids`. In a sheet of 4 columns with
  // 16-pixel tiles, margin 1 and spacing 1, id 5 is column 1, row 1, so its corner is at (18, 18).
  Picture TilePicture(int set, int id) {
    Set& s = sets_[set];
    if (s.collection) return s.pictures.at(id);
    const TiledTileset& ts = *s.ts;
    int x = ts.margin + id % s.columns * (ts.tilewidth + ts.spacing);
    int y = ts.margin + id / s.columns * (ts.tileheight + ts.spacing);
    return Crop(s.sheet, x, y, ts.tilewidth, ts.tileheight);
  }

  // Appends the picture's kx * ky cells as engine tiles; returns the first one's number.
  int AddPicture(const Picture& p, Set& s) {
    // Sub-cells are appended row by row, so a 32x32 tile becomes top left, top right, bottom left,
    // bottom right. AddTileLayer computes its offsets from this order.
    int first = r_.vsp.tilecount;
    if (first + kx_ * ky_ > kMaxEngineTiles)
      Refuse("the map needs more than " + std::to_string(kMaxEngineTiles) + " tiles of 16x16 pixels");
    for (int sy = 0; sy < ky_; sy++)
      for (int sx = 0; sx < kx_; sx++) AppendRGB(p, sx * 16, sy * 16, 16, 16, r_.vsp.tiles, &s.notes);
    r_.vsp.tilecount += kx_ * ky_;
    return first;
  }

  // Which tileset and tile a cell's id names (flip bits already removed); false if none.
  bool Locate(uint32_t gid, int& set, int& id) const {
    for (int i = (int)sets_.size() - 1; i >= 0; i--) {
      const Set& s = sets_[i];
      if (gid < (uint32_t)s.ts->firstgid) continue;
      uint32_t local = gid - (uint32_t)s.ts->firstgid;
      if (s.collection ? !s.pictures.count((int)local) : local >= (uint32_t)s.count) return false;
      set = i;
      id = (int)local;
      return true;
    }
    return false;
  }

  // The position of a tile in its set's numbering. For a collection the id must be in `ids`;
  // otherwise the search gives the place of the next higher one.
  int Index(const Set& s, int id) const {
    if (!s.collection) return id;
    return (int)(std::lower_bound(s.ids.begin(), s.ids.end(), id) - s.ids.begin());
  }

  void LocateOrRefuse(uint32_t raw, const std::string& where, int& set, int& id) const {
    if (!Locate(raw & ~kFlipBits, set, id))
      Refuse(where + ": tile id " + std::to_string(raw & ~kFlipBits) + " belongs to no tileset");
    // A diagonal flip swaps width and height, so a tile that is not square would no longer fill
    // the same kx * ky block of cells.
    if ((raw & kFlipD) && kx_ != ky_) Refuse(where + ": a tile is flipped diagonally, which only square tiles can be");
  }

  const TiledTile* Described(int set, int id) const {
    auto it = sets_[set].described.find(id);
    return it == sets_[set].described.end() ? nullptr : it->second;
  }

  // The first engine tile of the kx * ky cells (sub-cell i at + i; for an animation of n
  // frames sub-cell i at + i * n) that show tile `id` of `set` with `flips`.
  int Variant(int set, int id, uint32_t flips, int& frames) {
    // Worked out before the cache is asked, so that `frames` is set on a hit as well; callers need
    // it to space the sub-cells.
    const TiledTile* t = Described(set, id);
    frames = t && t->animation.size() > 1 ? (int)t->animation.size() : 1;
    auto key = std::make_tuple(set, id, flips);
    auto it = variants_.find(key);
    if (it != variants_.end()) return it->second;
    Set& s = sets_[set];
    bool h = flips & kFlipH, v = flips & kFlipV, d = flips & kFlipD;
    int first;
    // A one-frame animation comes here too, because its frame may show another tile than `id`.
    // `frames` is then 1 and the cells are spaced like those of a plain tile.
    if (t && !t->animation.empty()) {
      first = AddAnimation(set, id, *t, h, v, d);
    } else if (!flips) {
      // An unflipped tile without animation is already there and costs nothing new. With base 1
      // and 32x32 tiles, the tile at position 3 starts at 1 + 3 * 4 = 13.
      first = s.base + Index(s, id) * kx_ * ky_;
    } else {
      first = AddPicture(Flipped(TilePicture(set, id), h, v, d), s);
    }
    variants_[key] = first;
    return first;
  }

  // Appends fresh copies of all the frames, even of tiles that exist already, since the engine
  // tiles of an animation must be consecutive. Flips are applied to each frame, so every flipped
  // use of an animated tile gets its own set of tiles and animations.
  int AddAnimation(int set, int id, const TiledTile& t, bool h, bool v, bool d) {
    Set& s = sets_[set];
    std::string what = s.ts->file + ": tileset " + Quoted(s.ts->name) + " tile " + std::to_string(id);
    int n = (int)t.animation.size();
    std::vector<Picture> pics;
    for (const TiledFrame& f : t.animation) {
      int fs, fid;
      // A frame id beyond this tileset can still be found in the next one, hence the comparison
      // with `set`; the test for below zero catches ids that wrapped round in the unsigned sum.
      if (!Locate((uint32_t)s.ts->firstgid + (uint32_t)f.tileid, fs, fid) || fs != set || f.tileid < 0)
        Fail(what + ": its animation shows tile " + std::to_string(f.tileid) + ", which the tileset does not have");
      pics.push_back(Flipped(TilePicture(set, f.tileid), h, v, d));
    }
    int first = r_.vsp.tilecount;
    if ((int64_t)first + (int64_t)n * kx_ * ky_ > kMaxEngineTiles)
      Refuse("the map needs more than " + std::to_string(kMaxEngineTiles) + " tiles of 16x16 pixels");
    // The frames are the innermost loop, so all n frames of one sub-cell lie next to each other.
    // With 3 frames of 32x32, sub-cell 1 takes first + 3 to first + 5.
    for (int sy = 0; sy < ky_; sy++)
      for (int sx = 0; sx < kx_; sx++)
        for (const Picture& p : pics) AppendRGB(p, sx * 16, sy * 16, 16, 16, r_.vsp.tiles, &s.notes);
    r_.vsp.tilecount += n * kx_ * ky_;
    // A single frame needs its tiles but no animation entry.
    if (n < 2) return first;

    // The engine steps every frame after the same pause: the average of Tiled's durations.
    double total = 0;
    bool equal = true;
    std::string list;
    for (const TiledFrame& f : t.animation) {
      total += f.duration;
      equal = equal && f.duration == t.animation[0].duration;
      list += (list.empty() ? "" : ", ") + std::to_string(f.duration);
    }
    // Durations of 100 and 200 ms average 150; at gamerate 100 that is 15 ticks, stored below as a
    // pause of 14.
    long ticks = std::lround(total / n * o_.gamerate / 1000.0);
    if (!equal)
      WarnOnce(what + ": frame durations differ (" + list + " ms); every frame shows for " +
               std::to_string(std::max(ticks, 2L)) + " ticks at gamerate " + std::to_string(o_.gamerate));
    if (ticks < 2) {
      WarnOnce(what + ": frames of " + std::to_string((int)std::lround(total / n)) + " ms are shorter than 2 ticks at gamerate " +
               std::to_string(o_.gamerate) + "; each shows for 2 ticks");
      ticks = 2;
    }
    if (ticks > INT32_MAX) ticks = INT32_MAX;
    // One animation for each sub-cell, all with the same length and pause, so that the parts of a
    // large tile change together.
    for (int sub = 0; sub < kx_ * ky_; sub++) {
      h3::VSPAnimation a;
      snprintf(a.label, sizeof a.label, "%s tile %d", s.ts->name.c_str(), id);
      a.first = first + sub * n;
      a.last = a.first + n - 1;
      a.pause = (int)ticks - 1;  // steps once every pause + 1 ticks
      a.kind = 0;
      r_.vsp.animations.push_back(a);
    }
    return first;
  }

  // ---- Layers

  void Flatten(const std::vector<TiledLayer>& layers, bool visible, double opacity, double px, double py, double ox,
               double oy) {
    for (const TiledLayer& l : layers) {
      // Going depth first keeps the editor's drawing order in flat_. A layer at opacity 0.5 in a
      // group at 0.5 comes out at 0.25. Groups themselves are not stored; their effect lives on
      // only in these values.
      Flat f{&l, visible && l.visible, opacity * l.opacity, px * l.parallaxx, py * l.parallaxy, ox + l.offsetx, oy + l.offsety};
      if (l.kind == TiledLayer::group_layer) {
        PropReader(l.props, m_.file, "group " + Quoted(l.name), output_dir_).ReportUnknown(w_);
        Flatten(l.layers, f.visible, f.opacity, f.parallaxx, f.parallaxy, f.offsetx, f.offsety);
      } else {
        flat_.push_back(f);
      }
    }
  }

  void MapProperties() {
    PropReader p(m_.props, m_.file, "the map", output_dir_);
    // The name defaults to the file's stem, "town" for "maps/town.tmx".
    r_.map.name = p.Text("name", fs::path(m_.file).stem().string());
    r_.map.music = p.Text("music", "");
    r_.map.startfunction = p.Text("startfunction", "");
    // The flag is kept apart from the text so that a render string set to nothing still replaces
    // the one BuildLayers makes.
    rstring_ = p.Text("rstring", "", &rstring_given_);
    p.ReportUnknown(w_);
  }

  // Set by BuildLayers when a tile layer has the obstruction property, otherwise null;
  // BuildObstructions then leaves the whole map free.
  const TiledLayer* obstruction_ = nullptr;

  // Translates the tile layers and makes the render string on the way, in drawing order. A visible
  // tile layer, an object layer named "entities" and another visible tile layer give "1,E,2,R".
  void BuildLayers() {
    std::string rs;
    bool placed_e = false, placed_r = false;
    auto add = [&rs](const std::string& token) { rs += (rs.empty() ? "" : ",") + token; };
    for (const Flat& f : flat_) {
      const TiledLayer& l = *f.layer;
      std::string what = "layer " + Quoted(l.name);
      PropReader p(l.props, m_.file, what, output_dir_);
      if (l.kind == TiledLayer::image_layer) {
        w_.add(m_.file + ": image " + what + " skipped: the engine has no image layers");
        p.ReportUnknown(w_);
        continue;
      }
      // The layer's name only supplies the default, so a property of false switches it off. By
      // name, "entities" works for object layers alone, "retrace" for tile layers as well.
      bool entities = p.Bool("entities", l.kind == TiledLayer::object_layer && Lower(l.name) == "entities");
      bool retrace = p.Bool("retrace", Lower(l.name) == "retrace");
      if (l.kind == TiledLayer::tile_layer) {
        // Asked for on tile layers only, so on an object layer the property is reported as
        // unknown. The marked layer is not drawn and takes no layer number.
        if (p.Bool("obstruction", false)) {
          if (obstruction_) Refuse("two layers are marked as the obstruction layer: " + Quoted(obstruction_->name) + " and " + Quoted(l.name));
          obstruction_ = &l;
        } else {
          AddTileLayer(f);
          // The layer has just been appended, so the size is its number counted from 1. A hidden
          // layer is still stored and numbered but left out of the string: with the second of
          // three hidden, it reads "1,3".
          if (f.visible) add(std::to_string(r_.map.layers.size()));
        }
        if (f.offsetx || f.offsety) w_.add(m_.file + ": " + what + ": its offset is ignored");
        if (!l.tint.empty()) w_.add(m_.file + ": " + what + ": its tint colour is ignored");
      }
      // Comes after the layer's own number, so a tile layer with the property is drawn before the
      // entities. Only the first such layer counts; later ones add nothing.
      if (entities && !placed_e) {
        add("E");
        placed_e = true;
      }
      if (retrace && !placed_r) {
        add("R");
        placed_r = true;
      }
      p.ReportUnknown(w_);
    }
    if (r_.map.layers.empty()) Refuse("the map has no tile layer to draw");
    if (!placed_e) add("E");
    if (!placed_r) add("R");
    // A render string from the map's properties replaces the built one whole, including the E and
    // R added above. It is not checked against the layers.
    if (rstring_given_) rs = rstring_;
    if (rs.size() > 255) Refuse("the render string " + rs + " is longer than 255 characters");
    r_.map.rstring = rs;
  }

  void AddTileLayer(const Flat& f) {
    const TiledLayer& l = *f.layer;
    h3::MAPLayerData out;
    snprintf(out.name, sizeof out.name, "%s", l.name.c_str());
    out.parallaxx = f.parallaxx;
    out.parallaxy = f.parallaxy;
    // The engine's value runs the other way from opacity: 1.0 gives 0, 0.75 gives 25, 0 gives 100.
    // The clamp covers opacities outside 0 to 1.
    out.lucent = (int)std::lround(std::min(std::max(1.0 - f.opacity, 0.0), 1.0) * 100);
    // The side tests come first, so the product in the third cannot overflow 64 bits. A layer has
    // its own size, which CheckShape has not seen.
    if ((int64_t)l.w * kx_ > 65535 || (int64_t)l.h * ky_ > 65535 || (int64_t)l.w * kx_ * l.h * ky_ > kMaxCells)
      Refuse("layer " + Quoted(l.name) + " is too large");
    out.w = l.w * kx_;
    out.h = l.h * ky_;
    out.tiles.assign((size_t)out.w * out.h, 0);
    for (int y = 0; y < l.h; y++)
      for (int x = 0; x < l.w; x++) {
        uint32_t raw = l.gids[(size_t)y * l.w + x];
        // Tested without the flip bits, so a cell that holds nothing but flips counts as empty and
        // keeps tile 0.
        if ((raw & ~kFlipBits) == 0) continue;
        int set, id, frames;
        LocateOrRefuse(raw, "layer " + Quoted(l.name) + " cell " + Cell(x, y), set, id);
        // The hexagonal rotation bit is left out here, so it cannot make a second copy of the same
        // tile.
        int first = Variant(set, id, raw & (kFlipH | kFlipV | kFlipD), frames);
        // Sub-cells are `frames` apart: a 32x32 tile of 2 frames that starts at 100 puts 100 and
        // 102 in the upper row, 104 and 106 in the lower. The cast loses nothing, as tile numbers
        // stay below kMaxEngineTiles.
        for (int sy = 0; sy < ky_; sy++)
          for (int sx = 0; sx < kx_; sx++)
            out.tiles[(size_t)(y * ky_ + sy) * out.w + x * kx_ + sx] = (uint16_t)(first + (sy * kx_ + sx) * frames);
      }
    r_.map.layers.push_back(std::move(out));
  }

  // ---- Obstruction

  int ObsTile(const std::vector<unsigned char>& mask) {
    // Equal masks share one number, which matters with only 256 to give out. New ones are appended
    // in number order, so number n is at byte n * 256 of obstiles.
    auto it = obs_index_.find(mask);
    if (it != obs_index_.end()) return it->second;
    int n = (int)obs_index_.size();
    if (n >= kMaxObsTiles)
      Refuse("the obstruction layer needs more than " + std::to_string(kMaxObsTiles) + " different 16x16 obstruction tiles");
    obs_index_[mask] = n;
    r_.vsp.obstiles.insert(r_.vsp.obstiles.end(), mask.begin(), mask.end());
    r_.vsp.obstilecount = n + 1;
    return n;
  }

  // Whether the centre of pixel (px, py) of a tile lies inside one of its collision shapes.
  static bool Inside(const TiledObject& o, double px, double py) {
    // Turns the pixel back by the object's rotation about its position, so the shapes can be
    // tested unrotated. A 16x8 rectangle at (8, 0) turned by 90 degrees: pixel centre (4.5, 10.5)
    // becomes (10.5, 3.5), which lies inside.
    double a = -o.rotation * M_PI / 180.0;
    double dx = px - o.x, dy = py - o.y;
    double lx = dx * std::cos(a) - dy * std::sin(a), ly = dx * std::sin(a) + dy * std::cos(a);
    switch (o.shape) {
      // The far edges are excluded, so rectangles that touch do not both claim a point on the
      // shared edge.
      case TiledObject::rectangle: return lx >= 0 && ly >= 0 && lx < o.w && ly < o.h;
      case TiledObject::ellipse: {
        // Keeps the division below from zero; a flat ellipse covers nothing.
        if (o.w <= 0 || o.h <= 0) return false;
        // Scales the ellipse to a circle of radius 1 round its centre.
        double ex = (lx - o.w / 2) / (o.w / 2), ey = (ly - o.h / 2) / (o.h / 2);
        return ex * ex + ey * ey <= 1.0;
      }
      case TiledObject::polygon: {
        bool in = false;
        const auto& p = o.points;
        // The even-odd rule: each edge that crosses the point's height to its right flips the
        // answer, with j trailing i by one so the outline closes itself. A level edge fails the
        // height test, so the slope never divides by zero. Without points, j wraps round but the
        // body does not run.
        for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
          if ((p[i].second > ly) != (p[j].second > ly) &&
              lx < (p[j].first - p[i].first) * (ly - p[i].second) / (p[j].second - p[i].second) + p[i].first)
            in = !in;
        return in;
      }
      default: return false;
    }
  }

  // The tile's obstruction over its whole size (tilewidth x tileheight bytes).
  std::vector<unsigned char> TileMask(int set, int id) {
    const Set& s = sets_[set];
    int tw = m_.tilewidth, th = m_.tileheight;
    std::vector<unsigned char> mask((size_t)tw * th, 0);
    const TiledTile* t = Described(set, id);
    std::string what = s.ts->file + ": tileset " + Quoted(s.ts->name) + " tile " + std::to_string(id);
    if (s.obstruction) {
      Picture p = TilePicture(set, id);
      for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++) {
          const uint8_t* c = p.at(x, y);
          // A pixel blocks when it is at least half opaque and not pure black, so black and
          // transparent both mean free.
          mask[(size_t)y * tw + x] = c[3] >= 128 && (c[0] || c[1] || c[2]) ? 1 : 0;
        }
    } else if (t && !t->shapes.empty()) {
      // Such shapes still count as shapes: a tile that has no others ends up blocking nothing,
      // rather than falling through to the full tile.
      for (const TiledObject& o : t->shapes)
        if (o.shape != TiledObject::rectangle && o.shape != TiledObject::ellipse && o.shape != TiledObject::polygon)
          WarnOnce(what + ": a collision shape without area (point, line, text or tile) is ignored");
      for (int y = 0; y < th; y++)
        for (int x = 0; x < tw; x++)
          for (const TiledObject& o : t->shapes)
            if (Inside(o, x + 0.5, y + 0.5)) {
              mask[(size_t)y * tw + x] = 1;
              break;
            }
    } else {
      std::fill(mask.begin(), mask.end(), 1);  // a plain tile on the obstruction layer blocks all of its cell
    }
    return mask;
  }

  void BuildObstructions() {
    // These two calls have to come first, while the index is empty: they fix number 0 as free,
    // which the fill below depends on, and number 1 as fully blocked.
    ObsTile(std::vector<unsigned char>(256, 0));
    ObsTile(std::vector<unsigned char>(256, 1));  // scripts can always block a whole cell
    r_.map.obstructions.assign((size_t)W_ * H_, 0);
    if (!obstruction_) return;
    const TiledLayer& l = *obstruction_;
    int tw = m_.tilewidth, th = m_.tileheight;
    // Limited by both sizes, because the obstruction grid has the map's size and the layer may
    // differ from it. Cells beyond the layer stay free.
    for (int y = 0; y < l.h && y < m_.h; y++)
      for (int x = 0; x < l.w && x < m_.w; x++) {
        uint32_t raw = l.gids[(size_t)y * l.w + x];
        if ((raw & ~kFlipBits) == 0) continue;
        int set, id;
        LocateOrRefuse(raw, "layer " + Quoted(l.name) + " cell " + Cell(x, y), set, id);
        uint32_t flips = raw & (kFlipH | kFlipV | kFlipD);
        auto key = std::make_tuple(set, id, flips);
        auto it = obs_cache_.find(key);
        if (it == obs_cache_.end()) {
          // The whole tile is flipped before it is cut, so that its sub-cells trade places as
          // well; flipping each 16x16 part alone would leave them where they were.
          std::vector<unsigned char> mask = FlippedMask(TileMask(set, id), tw, th, flips & kFlipH, flips & kFlipV, flips & kFlipD);
          std::vector<int> cells;
          for (int sy = 0; sy < ky_; sy++)
            for (int sx = 0; sx < kx_; sx++) {
              std::vector<unsigned char> part;
              for (int j = 0; j < 16; j++)
                part.insert(part.end(), &mask[(size_t)(sy * 16 + j) * tw + sx * 16], &mask[(size_t)(sy * 16 + j) * tw + sx * 16] + 16);
              cells.push_back(ObsTile(part));
            }
          it = obs_cache_.emplace(key, cells).first;
        }
        // The cached list is in the row order in which the parts were cut, so it is indexed by sy
        // * kx_ + sx.
        for (int sy = 0; sy < ky_; sy++)
          for (int sx = 0; sx < kx_; sx++)
            r_.map.obstructions[(size_t)(y * ky_ + sy) * W_ + x * kx_ + sx] = (unsigned char)it->second[sy * kx_ + sx];
      }
  }

  // ---- Objects

  // The cell an object stands on: a tile object by the pixel above its bottom-left corner
  // (Tiled anchors them there), any other by its position.
  void ObjectCell(const TiledObject& o, const std::string& what, int& cx, int& cy) const {
    // A tile object at y 32 stands on the pixels up to 31, so it belongs to row 1; without the
    // step back it would land in row 2.
    double y = o.shape == TiledObject::tile ? o.y - 1 : o.y;
    // Positions beyond the int range are outside any map: clamp before converting.
    auto cell = [](double p) { return (int)std::max(-1.0, std::min(std::floor(p / 16), 1e9)); };
    cx = cell(o.x);
    cy = cell(y);
    // Everything left of or above the map was clamped to -1, so the message shows -1 however far
    // away the object lies.
    if (cx < 0 || cy < 0 || cx >= W_ || cy >= H_) Refuse(what + " lies outside the map, at cell " + Cell(cx, cy));
  }

  std::vector<h3::Zone> zones_;
  // From name, script, chance and adjacent to a zone number, so that several rectangles can make
  // up one zone.
  std::map<std::tuple<std::string, std::string, int, int>, int> zone_index_;
  bool start_given_ = false;

  // Object layers are read whether visible or not, and in drawing order, which decides which of
  // two overlapping zones keeps a cell.
  void BuildObjects() {
    h3::Zone none;  // zone 0: no zone, never fires
    zones_.push_back(none);
    r_.map.zonemap.assign((size_t)W_ * H_, 0);
    for (const Flat& f : flat_)
      if (f.layer->kind == TiledLayer::object_layer)
        for (const TiledObject& o : f.layer->objects) Object(o);
    r_.map.zones = zones_;
  }

  void Object(const TiledObject& o) {
    std::string what = "object " + std::to_string(o.id) + (o.name.empty() ? "" : " " + Quoted(o.name));
    std::string type = Lower(o.type);
    // A template's object may have its type and properties in the template, so without a type of
    // its own it cannot be judged here. One that states its type is imported with what it carries.
    if (o.templated && type.empty()) Refuse(what + " comes from a template; detach it from its template first");
    PropReader p(o.props, m_.file, what, output_dir_);
    if (type == "zone") Zone(o, what, p);
    else if (type == "entity") Entity(o, what, p);
    else if (type == "start") Start(o, what);
    else {
      // Returns before the unknown properties are reported, so a skipped object gives one warning
      // and not one for each property.
      w_.add(m_.file + ": " + what + " is neither a zone, an entity nor the start (type " + Quoted(o.type) + "); skipped");
      return;
    }
    p.ReportUnknown(w_);
  }

  void Zone(const TiledObject& o, const std::string& what, PropReader& p) {
    if (o.shape != TiledObject::rectangle || o.rotation != 0) Refuse(what + ": a zone must be an unrotated rectangle");
    if (o.name.size() > 255) Refuse(what + ": a zone's name is at most 255 characters");
    h3::Zone z;
    snprintf(z.name, sizeof z.name, "%s", o.name.c_str());
    std::string script = p.Text("script", "");
    snprintf(z.event, sizeof z.event, "%s", script.c_str());
    z.chance = p.Int("chance", 255, 0, 255);
    z.adjacent = p.Bool("adjacent", false) ? 1 : 0;
    // Only an exact match on all four joins an existing zone; the same name with another script or
    // chance gets a number of its own.
    auto key = std::make_tuple(o.name, script, z.chance, z.adjacent);
    auto it = zone_index_.find(key);
    int number;
    if (it != zone_index_.end()) {
      number = it->second;
    } else {
      if ((int)zones_.size() >= kMaxZones) Refuse("more than " + std::to_string(kMaxZones - 1) + " zones");
      number = (int)zones_.size();
      zones_.push_back(z);
      zone_index_[key] = number;
    }
    int covered = 0;
    for (int cy = 0; cy < H_; cy++) {
      // A cell belongs to the zone if its centre does, the far edges excluded. A rectangle from x
      // 8 with width 16 holds centre 8 but not 24, so it takes column 0 alone.
      double y = cy * 16 + 8;
      if (y < o.y || y >= o.y + o.h) continue;
      for (int cx = 0; cx < W_; cx++) {
        double x = cx * 16 + 8;
        if (x < o.x || x >= o.x + o.w) continue;
        // Overwrites whatever an earlier zone put there: the last one wins.
        r_.map.zonemap[(size_t)cy * W_ + cx] = (uint16_t)number;
        covered++;
      }
    }
    if (!covered) w_.add(m_.file + ": " + what + ": the zone covers the centre of no cell");
  }

  void Entity(const TiledObject& o, const std::string& what, PropReader& p) {
    if (o.shape != TiledObject::point && o.shape != TiledObject::tile && o.shape != TiledObject::rectangle)
      Refuse(what + ": an entity must be a point, a tile or a rectangle");
    h3::MAPEntityData e;
    ObjectCell(o, what, e.x, e.y);
    bool has_sprite;
    e.chrfile = p.Text("sprite", "", &has_sprite);
    if (!has_sprite || e.chrfile.empty()) Refuse(what + ": an entity needs the property sprite (its .chr file)");
    e.face = Facing(p);
    e.speed = p.Int("speed", 100, 0, 65535);
    // Giving a move script without a movement makes the default "script"; with neither, the entity
    // stands still.
    bool has_movescript;
    e.movescript = p.Text("movescript", "", &has_movescript);
    e.script = p.Text("script", "");
    // The object's name stands in for a missing description, cut to the same 255 characters that
    // Text allows.
    e.description = p.Text("description", o.name.substr(0, 255));
    e.wanderdelay = p.Int("wanderdelay", 75, 0, 65535);
    e.obstruct = p.Bool("obstruct", false);
    e.obstructable = p.Bool("obstructable", false);
    e.facesplayer = p.Bool("facesplayer", false);
    e.movecode = Movement(p, has_movescript ? 3 : 0);
    // All four are looked up at once, before it is clear whether they are needed, so none is
    // reported as unknown later.
    const TiledProperty* box[4] = {p.get("x1"), p.get("y1"), p.get("x2"), p.get("y2")};
    int* fields[4] = {&e.x1, &e.y1, &e.x2, &e.y2};
    bool given = box[0] || box[1] || box[2] || box[3];
    // One coordinate is enough to demand the rest. A box that is given is stored for any kind of
    // movement and wins over the rectangle's own area.
    if (given) {
      for (int i = 0; i < 4; i++) {
        if (!box[i]) Refuse(what + ": a wander box needs all of x1, y1, x2 and y2");
        if (box[i]->type != "int") p.wrong(*box[i], "an int");
        *fields[i] = p.Range(*box[i], 0, 65535);
      }
    } else if (e.movecode == 2) {
      if (o.shape != TiledObject::rectangle || o.w <= 0 || o.h <= 0)
        Refuse(what + ": wandering in a box needs x1, y1, x2 and y2, or a rectangle object to wander in");
      e.x1 = e.x;
      e.y1 = e.y;
      // The last cell the rectangle reaches into: a right edge at 56 gives 4 - 1 = 3, and one at
      // exactly 64 also gives 3, as it does not touch column 4. Cut off at the map's edge.
      e.x2 = std::min((int)std::ceil((o.x + o.w) / 16) - 1, W_ - 1);
      e.y2 = std::min((int)std::ceil((o.y + o.h) / 16) - 1, H_ - 1);
    }
    r_.map.entities.push_back(e);
  }

  // Numbers 1 to 4 stand for up, down, left and right; without the property an entity faces down.
  // Words are matched in any case.
  int Facing(PropReader& p) {
    const TiledProperty* f = p.get("facing");
    if (!f) return 2;
    if (f->type == "int") return p.Range(*f, 1, 4);
    if (f->type != "string") p.wrong(*f, "an int (1-4) or a string (up, down, left, right)");
    std::string v = Lower(f->value);
    if (v == "up") return 1;
    if (v == "down") return 2;
    if (v == "left") return 3;
    if (v == "right") return 4;
    p.bad(*f, "must be up, down, left or right, not " + Quoted(f->value));
  }

  // The numbers are 0 still, 1 zone, 2 box, 3 script. `def` is used only when the property is
  // absent; a wrong word is refused.
  int Movement(PropReader& p, int def) {
    const TiledProperty* m = p.get("movement");
    if (!m) return def;
    if (m->type == "int") return p.Range(*m, 0, 3);
    if (m->type != "string") p.wrong(*m, "a string (still, zone, box, script)");
    std::string v = Lower(m->value);
    if (v == "still") return 0;
    if (v == "zone") return 1;
    if (v == "box") return 2;
    if (v == "script") return 3;
    p.bad(*m, "must be still, zone, box or script, not " + Quoted(m->value));
  }

  void Start(const TiledObject& o, const std::string& what) {
    // A second start is refused, even at the same cell. With none at all, the map keeps the start
    // it was created with.
    if (start_given_) Refuse(what + ": the map has a start already");
    start_given_ = true;
    ObjectCell(o, what, r_.map.startx, r_.map.starty);
  }

  // ---- The result

  void Finish() {
    h3::MAPData& m = r_.map;
    // The map names its tileset relative to its own folder, so the two files can be moved
    // together.
    m.tilesetfile = RelativePath(r_.tileset_path, output_dir_);
    if (m.tilesetfile.size() > 255) Refuse("the tileset's name " + m.tilesetfile + " is longer than 255 characters");
    m.code.assign(4, 0);  // no functions: the program compiles the map's script into it
    // Built last because it quotes the final counts. One is taken off the zones for zone 0, which
    // is always there.
    r_.summary = o_.map_path + ": " + std::to_string(W_) + "x" + std::to_string(H_) + " cells, " +
                 std::to_string(m.layers.size()) + " layers (" + m.rstring + "), " + std::to_string(r_.vsp.tilecount) +
                 " tiles, " + std::to_string(r_.vsp.animations.size()) + " animations, " +
                 std::to_string(r_.vsp.obstilecount) + " obstruction tiles, " + std::to_string(m.zones.size() - 1) +
                 " zones, " + std::to_string(m.entities.size()) + " entities";
  }
};

}  // namespace

// The importer writes into `r` through references, so the result is complete once Run returns. A
// refusal leaves through Fail, and the caller gets no half-made result.
ImportResult ImportTiledMap(const TiledMap& map, const ImportOptions& options) {
  ImportResult r;
  Importer(map, options, r).Run();
  return r;
}

}  // namespace h3tools
