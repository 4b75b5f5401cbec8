// Tiled's map and tileset files read into plain data: XML through pugixml, JSON through
// nlohmann-json, layer data decoded from CSV, XML elements or base64 with zlib, gzip or
// zstd compression. Every refusal names the file it comes from.
#include "tools/authoring/tiled.h"

#include <zlib.h>
#include <zstd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "tools/authoring/common.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace h3tools {

namespace {

// Larger layers are refused before their data is decoded (a cell takes four bytes there).
constexpr int64_t kMaxCells = int64_t(1) << 24;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A relative path counts from the folder of the file that names it, not from the working
// directory: "../art/a.png" named in maps/town.tmx becomes art/a.png. The work is purely on the
// text, so the target need not exist.
std::string ResolvePath(const std::string& relative_to_file, const std::string& path) {
  fs::path p(path);
  if (p.is_absolute()) return p.lexically_normal().string();
  return (fs::path(relative_to_file).parent_path() / p).lexically_normal().string();
}

std::string Lower(std::string s) {
  // tolower is defined only for unsigned char values and EOF, so a char that may be negative is
  // cast first.
  for (char& c : s) c = (char)tolower((unsigned char)c);
  return s;
}

std::string Extension(const std::string& path) { return Lower(fs::path(path).extension().string()); }

// Judges by the first character that is not white space. Empty or blank text counts as not XML, so
// the callers then hand it to the JSON parser.
bool LooksLikeXML(const std::string& text) {
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    return c == '<';
  }
  return false;
}

// ---------------------------------------------------------------------------------------
// Layer data

std::vector<unsigned char> DecodeBase64(const std::string& text, const std::string& where) {
  static int8_t value[256];
  static bool ready = false;
  // The table is filled on the first call and kept for later ones. It maps a character to its
  // 6-bit value, and -1 marks whatever is not a base64 digit.
  if (!ready) {
    memset(value, -1, sizeof value);
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; i++) value[(unsigned char)digits[i]] = (int8_t)i;
    ready = true;
  }
  std::vector<unsigned char> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  bool ended = false;
  for (unsigned char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // Padding ends the data: more padding and white space may follow, but a further digit is
    // refused below. The amount of padding is not checked, so text without it decodes too.
    if (c == '=') {
      ended = true;
      continue;
    }
    if (ended || value[c] < 0) Fail(where + ": its data is not valid base64");
    // Each digit adds 6 bits at the low end, and a byte leaves as soon as 8 are waiting. For
    // "TWFu", 19 and 22 make 1238 with 12 bits held; shifted right by 4 that is 77, the letter M.
    // Bits already written stay higher up in acc and are cut off by the cast to a byte. Fewer than
    // 8 bits left at the end are dropped.
    acc = acc << 6 | (uint32_t)value[c];
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back((unsigned char)(acc >> bits));
    }
  }
  return out;
}

// Inflates a zlib (or, with gzip set, gzip) stream, taking no more than `limit` bytes out.
std::vector<unsigned char> Inflate(const std::vector<unsigned char>& in, bool gzip, size_t limit, const std::string& where) {
  z_stream z;
  memset(&z, 0, sizeof z);
  // 15 is zlib's largest window, and adding 16 tells zlib to expect a gzip header and trailer in
  // place of its own.
  if (inflateInit2(&z, gzip ? 15 + 16 : 15) != Z_OK) Fail(where + ": zlib failed");
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = (uInt)in.size();
  std::vector<unsigned char> out;
  unsigned char buf[65536];
  int rc = Z_OK;
  // inflate returns Z_OK while it makes progress and Z_STREAM_END at the proper end. With the
  // input used up and nothing more to give it returns an error code, which ends the loop too.
  while (rc == Z_OK) {
    z.next_out = buf;
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    // Keeps a small input from growing without bound. The limit is tested after a buffer is
    // appended, so the result may exceed it by up to one buffer; such a result is returned as it
    // is, and the size checks in GidsFromBytes refuse it.
    if (out.size() > limit) break;
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
  }
  // The state is released before the check because Fail throws.
  inflateEnd(&z);
  // Output over the limit was stopped on purpose and so has no stream end. It is left to the
  // caller's count check, which gives the more fitting message.
  if (out.size() <= limit && rc != Z_STREAM_END)
    Fail(where + ": its data is not a complete " + (gzip ? "gzip" : "zlib") + " stream (damaged or cut short)");
  return out;
}

// The zstd counterpart of Inflate, with the same handling of the limit: too much output comes back
// for the caller to refuse, and a stream that ends early or is damaged fails here.
std::vector<unsigned char> Unzstd(const std::vector<unsigned char>& in, size_t limit, const std::string& where) {
  ZSTD_DStream* z = ZSTD_createDStream();
  if (!z) Fail(where + ": zstd failed");
  ZSTD_inBuffer src{in.data(), in.size(), 0};
  std::vector<unsigned char> out;
  unsigned char buf[65536];
  // ZSTD_decompressStream returns 0 once a frame is fully decoded and flushed. Starting at 1 just
  // lets the loop begin, and decoding stops after the first frame.
  size_t rc = 1;
  while (rc != 0) {
    ZSTD_outBuffer dst{buf, sizeof buf, 0};
    rc = ZSTD_decompressStream(z, &dst, &src);
    if (ZSTD_isError(rc)) break;
    out.insert(out.end(), buf, buf + dst.pos);
    if (out.size() > limit) break;
    // With the input used up, a buffer that is not full means no more output is waiting. A full
    // one may hide more, so the loop goes round again.
    if (rc != 0 && src.pos == src.size && dst.pos < dst.size) break;  // cut short
  }
  ZSTD_freeDStream(z);
  // An error code from zstd is also nonzero, so damaged data and cut-short data share this
  // message.
  if (out.size() <= limit && rc != 0) Fail(where + ": its data is not a complete zstd stream (damaged or cut short)");
  return out;
}

// Both too few and too many tiles are refused, because the cells are addressed by position and a
// wrong count means that data and size disagree. Widening w first makes the product a size_t one.
void CheckCount(size_t have, int w, int h, const std::string& where) {
  size_t need = (size_t)w * h;
  if (have != need)
    Fail(where + ": its data holds " + std::to_string(have) + " tiles, but its size " + std::to_string(w) + "x" +
         std::to_string(h) + " needs " + std::to_string(need));
}

// Ids are stored lowest byte first and are put together by shifts, so the host's byte order does
// not matter. The bytes 01 00 00 80 give 0x80000001: Tiled keeps flip flags in the top bits, which
// are passed on untouched.
std::vector<uint32_t> GidsFromBytes(const std::vector<unsigned char>& bytes, int w, int h, const std::string& where) {
  if (bytes.size() % 4) Fail(where + ": its data is not a whole number of 4-byte tile ids");
  CheckCount(bytes.size() / 4, w, h, where);
  std::vector<uint32_t> gids(bytes.size() / 4);
  for (size_t i = 0; i < gids.size(); i++)
    gids[i] = (uint32_t)bytes[4 * i] | (uint32_t)bytes[4 * i + 1] << 8 | (uint32_t)bytes[4 * i + 2] << 16 |
              (uint32_t)bytes[4 * i + 3] << 24;
  return gids;
}

std::vector<uint32_t> DecodeBase64Gids(const std::string& text, const std::string& compression, int w, int h,
                                       const std::string& where) {
  std::vector<unsigned char> bytes = DecodeBase64(text, where);
  // CheckSize has bounded the cells at this point, so the limit is at most 64 MiB. A 10x10 layer
  // must decode to exactly 400 bytes.
  size_t limit = (size_t)w * h * 4;
  if (compression == "zlib" || compression == "gzip")
    bytes = Inflate(bytes, compression == "gzip", limit, where);
  else if (compression == "zstd")
    bytes = Unzstd(bytes, limit, where);
  else if (!compression.empty())
    Fail(where + ": unknown compression " + Quoted(compression) + " (use zlib, gzip, zstd or none)");
  return GidsFromBytes(bytes, w, h, where);
}

// Reads one decimal id and leaves end at the first character after it, so the caller decides what
// may follow. strtoull would accept a minus sign and wrap the value, hence the test for '-'. errno
// is cleared first because a successful call leaves an old value standing.
uint32_t ParseGid(const char* text, const char** end, const std::string& where) {
  errno = 0;
  char* e;
  unsigned long long v = strtoull(text, &e, 10);
  if (e == text || errno || v > 0xFFFFFFFFull || *text == '-') Fail(where + ": a tile id in its data is not a number");
  *end = e;
  return (uint32_t)v;
}

// Ids must be separated by commas, with white space allowed around them. A comma after the last id
// is accepted, but two in a row are not, since ParseGid finds no digits at the second.
std::vector<uint32_t> DecodeCSV(const std::string& text, int w, int h, const std::string& where) {
  std::vector<uint32_t> gids;
  const char* p = text.c_str();
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    if (!*p) break;
    gids.push_back(ParseGid(p, &p, where));
    // One id too many already proves the count wrong, so reading stops and CheckCount refuses the
    // layer. The count in that message is then one more than needed, not the full number in the
    // file.
    if (gids.size() > (size_t)w * h) break;
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') p++;
    if (*p == ',') p++;
    else if (*p) Fail(where + ": its CSV data holds something that is not a tile id");
  }
  CheckCount(gids.size(), w, h, where);
  return gids;
}

// Runs before layer data is touched, so later products of w and h stay small. The product here is
// taken in 64 bits, as 65535x65535 would overflow an int. 4096x4096 is exactly the most cells
// allowed.
void CheckSize(int w, int h, const std::string& where) {
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || (int64_t)w * h > kMaxCells)
    Fail(where + ": a size of " + std::to_string(w) + "x" + std::to_string(h) +
         " cells cannot be imported (1 to 65535 each, at most " + std::to_string(kMaxCells) + " cells)");
}

// ---------------------------------------------------------------------------------------
// XML

struct Xml {
  // The file being parsed, put at the front of each refusal. An external tileset gets an Xml of
  // its own, so its errors name the tileset file and not the map.
  std::string file;

  // A missing attribute gives def, but one that is present must be a number from start to end:
  // "12px" and an empty value are refused. The value is read as a long and checked against the
  // 32-bit range before it is narrowed.
  int Int(const pugi::xml_node& n, const char* name, int def, const std::string& what) const {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    const char* s = a.value();
    errno = 0;
    char* end;
    long v = strtol(s, &end, 10);
    if (end == s || *end || errno || v < INT32_MIN || v > INT32_MAX)
      Fail(file + ": " + what + ": attribute " + name + " is not a whole number: " + Quoted(s));
    return (int)v;
  }
  // Presence is tested first, so the default of 0 passed to Int is never used.
  int Required(const pugi::xml_node& n, const char* name, const std::string& what) const {
    if (!n.attribute(name)) Fail(file + ": " + what + " has no " + name + " attribute");
    return Int(n, name, 0, what);
  }
  double Num(const pugi::xml_node& n, const char* name, double def, const std::string& what) const {
    pugi::xml_attribute a = n.attribute(name);
    if (!a) return def;
    const char* s = a.value();
    char* end;
    double v = strtod(s, &end);
    // strtod also reads "inf" and "nan", which isfinite turns away.
    if (end == s || *end || !std::isfinite(v))
      Fail(file + ": " + what + ": attribute " + name + " is not a number: " + Quoted(s));
    return v;
  }
  // A missing attribute reads as an empty string, which ParseGid refuses, so callers test for an
  // optional gid before calling.
  uint32_t Gid(const pugi::xml_node& n, const char* name, const std::string& what) const {
    const char* s = n.attribute(name).value();
    const char* end;
    uint32_t v = ParseGid(s, &end, file + ": " + what);
    if (*end) Fail(file + ": " + what + ": attribute " + name + " is not a tile id");
    return v;
  }

  // A node without a properties child gives an empty list, because pugixml lets a missing node be
  // walked as an empty one. A property without a type attribute keeps the default type of
  // TiledProperty.
  Properties Props(const pugi::xml_node& n) const {
    Properties out;
    for (pugi::xml_node p : n.child("properties").children("property")) {
      TiledProperty prop;
      prop.name = p.attribute("name").value();
      if (p.attribute("type")) prop.type = p.attribute("type").value();
      // Tiled writes a string of several lines as the element's text instead of a value attribute.
      prop.value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
      out.push_back(prop);
    }
    return out;
  }

  // Reads pairs such as "0,0 16,8", which gives two points. The comma must follow x directly, and
  // only spaces are skipped ahead of a pair. Empty text gives no points.
  std::vector<std::pair<double, double>> Points(const char* text, const std::string& what) const {
    std::vector<std::pair<double, double>> out;
    const char* p = text;
    for (;;) {
      while (*p == ' ') p++;
      if (!*p) break;
      char* end;
      double x = strtod(p, &end);
      if (end == p || *end != ',') Fail(file + ": " + what + ": bad points " + Quoted(text));
      p = end + 1;
      double y = strtod(p, &end);
      if (end == p || !std::isfinite(x) || !std::isfinite(y)) Fail(file + ": " + what + ": bad points " + Quoted(text));
      p = end;
      out.emplace_back(x, y);
    }
    return out;
  }

  TiledObject Object(const pugi::xml_node& n) const {
    TiledObject o;
    // The id is read first so that later refusals about this object can name it.
    o.id = Int(n, "id", 0, "an object");
    std::string what = "object " + std::to_string(o.id);
    o.name = n.attribute("name").value();
    // A type attribute wins over class whenever it is present, even if it is empty.
    o.type = n.attribute("type") ? n.attribute("type").value() : n.attribute("class").value();
    o.x = Num(n, "x", 0, what);
    o.y = Num(n, "y", 0, what);
    o.w = Num(n, "width", 0, what);
    o.h = Num(n, "height", 0, what);
    o.rotation = Num(n, "rotation", 0, what);
    // Only the presence of a template is recorded; the template file is not opened here, so the
    // values it would supply stay at their defaults.
    o.templated = n.attribute("template");
    if (n.attribute("gid")) {
      o.gid = Gid(n, "gid", what);
      o.shape = TiledObject::tile;
    }
    // The tests run in a fixed order and a later match replaces an earlier one, so the last one
    // that applies decides the shape. When none applies, and there is no gid, the shape stays at
    // TiledObject's default.
    if (n.child("ellipse")) o.shape = TiledObject::ellipse;
    if (n.child("point")) o.shape = TiledObject::point;
    if (n.child("text")) o.shape = TiledObject::text;
    if (pugi::xml_node poly = n.child("polygon")) {
      o.shape = TiledObject::polygon;
      o.points = Points(poly.attribute("points").value(), what);
    }
    if (pugi::xml_node poly = n.child("polyline")) {
      o.shape = TiledObject::polyline;
      o.points = Points(poly.attribute("points").value(), what);
    }
    o.props = Props(n);
    return o;
  }

  // Image paths count from defined_in: the tileset's own file when it is external, the map when it
  // is embedded. firstgid is not set here, because it belongs to the map, and the map parser fills
  // it in afterwards.
  TiledTileset Tileset(const pugi::xml_node& n, const std::string& defined_in) const {
    TiledTileset ts;
    ts.file = defined_in;
    ts.name = n.attribute("name").value();
    std::string what = "tileset " + Quoted(ts.name);
    ts.tilewidth = Required(n, "tilewidth", what);
    ts.tileheight = Required(n, "tileheight", what);
    ts.spacing = Int(n, "spacing", 0, what);
    ts.margin = Int(n, "margin", 0, what);
    // A missing count or column number becomes 0 and is not refused, so a user of the result must
    // be ready for that.
    ts.tilecount = Int(n, "tilecount", 0, what);
    ts.columns = Int(n, "columns", 0, what);
    if (pugi::xml_node off = n.child("tileoffset")) {
      ts.offsetx = Int(off, "x", 0, what);
      ts.offsety = Int(off, "y", 0, what);
    }
    // A tileset may have one image cut into tiles or, instead, an image for each tile, read in the
    // loop below. Without this element ts.image is not set here.
    if (pugi::xml_node img = n.child("image")) {
      ts.image = ResolvePath(defined_in, img.attribute("source").value());
      ts.trans = img.attribute("trans").value();
      ts.imagewidth = Int(img, "width", 0, what);
      ts.imageheight = Int(img, "height", 0, what);
    }
    ts.props = Props(n);
    for (pugi::xml_node t : n.children("tile")) {
      TiledTile tile;
      // Tile ids count within the tileset; the id used in layer data is this one plus firstgid.
      tile.id = Required(t, "id", what + " tile");
      std::string twhat = what + " tile " + std::to_string(tile.id);
      if (pugi::xml_node img = t.child("image")) {
        tile.image = ResolvePath(defined_in, img.attribute("source").value());
        tile.imagew = Int(img, "width", 0, twhat);
        tile.imageh = Int(img, "height", 0, twhat);
      }
      // Shapes drawn on a tile are ordinary Tiled objects, so the reader for map objects serves
      // here too. A tile without an objectgroup or animation gives empty lists.
      for (pugi::xml_node o : t.child("objectgroup").children("object")) tile.shapes.push_back(Object(o));
      for (pugi::xml_node f : t.child("animation").children("frame"))
        tile.animation.push_back({Required(f, "tileid", twhat + " frame"), Required(f, "duration", twhat + " frame")});
      tile.props = Props(t);
      ts.tiles.push_back(std::move(tile));
    }
    return ts;
  }

  // Without an encoding the cells are tile elements; otherwise they are CSV or base64 text.
  // Compression is accepted only with base64. Whichever form is used, the result holds exactly w *
  // h ids in file order.
  std::vector<uint32_t> Data(const pugi::xml_node& layer, int w, int h, const std::string& what) const {
    std::string where = file + ": " + what;
    pugi::xml_node data = layer.child("data");
    if (!data) Fail(where + " has no data");
    if (data.child("chunk")) Fail(where + ": its data comes in chunks (an infinite map)");
    std::string encoding = data.attribute("encoding").value();
    std::string compression = data.attribute("compression").value();
    if (encoding.empty()) {
      if (!compression.empty()) Fail(where + ": compressed data must be base64-encoded");
      std::vector<uint32_t> gids;
      for (pugi::xml_node t : data.children("tile")) {
        // A tile element without a gid is an empty cell and must still take its place as 0, or the
        // cells after it would shift.
        gids.push_back(t.attribute("gid") ? Gid(t, "gid", what) : 0);
        // Stops at one cell too many, as DecodeCSV does, and leaves the refusal to CheckCount.
        if (gids.size() > (size_t)w * h) break;
      }
      CheckCount(gids.size(), w, h, where);
      return gids;
    }
    if (encoding == "csv") {
      if (!compression.empty()) Fail(where + ": CSV data cannot be compressed");
      return DecodeCSV(data.text().get(), w, h, where);
    }
    if (encoding == "base64") return DecodeBase64Gids(data.text().get(), compression, w, h, where);
    Fail(where + ": unknown encoding " + Quoted(encoding) + " (use CSV or base64)");
  }

  // Adds the layers in document order and calls itself for groups, so each group carries its own
  // nested list. Other children are skipped, because a map element also holds its tilesets and
  // properties beside the layers.
  void Layers(const pugi::xml_node& parent, std::vector<TiledLayer>& out) const {
    for (pugi::xml_node n : parent.children()) {
      std::string tag = n.name();
      TiledLayer l;
      if (tag == "layer") l.kind = TiledLayer::tile_layer;
      else if (tag == "objectgroup") l.kind = TiledLayer::object_layer;
      else if (tag == "imagelayer") l.kind = TiledLayer::image_layer;
      else if (tag == "group") l.kind = TiledLayer::group_layer;
      else continue;
      l.name = n.attribute("name").value();
      std::string what = "layer " + Quoted(l.name);
      // XML stores visibility as a number, and a layer without the attribute is visible.
      l.visible = Int(n, "visible", 1, what) != 0;
      l.opacity = Num(n, "opacity", 1.0, what);
      l.parallaxx = Num(n, "parallaxx", 1.0, what);
      l.parallaxy = Num(n, "parallaxy", 1.0, what);
      l.offsetx = Num(n, "offsetx", 0, what);
      l.offsety = Num(n, "offsety", 0, what);
      l.tint = n.attribute("tintcolor").value();
      l.props = Props(n);
      if (l.kind == TiledLayer::tile_layer) {
        l.w = Required(n, "width", what);
        l.h = Required(n, "height", what);
        // Must come before Data, which multiplies the two sizes and relies on them being positive
        // and bounded.
        CheckSize(l.w, l.h, file + ": " + what);
        l.gids = Data(n, l.w, l.h, what);
      } else if (l.kind == TiledLayer::object_layer) {
        for (pugi::xml_node o : n.children("object")) l.objects.push_back(Object(o));
      } else if (l.kind == TiledLayer::group_layer) {
        Layers(n, l.layers);
      }
      out.push_back(std::move(l));
    }
  }
};

pugi::xml_document ParseXML(const std::string& file, const std::string& text) {
  pugi::xml_document doc;
  // load_buffer works on its own copy of the text, so the document stays valid after the text is
  // gone.
  pugi::xml_parse_result r = doc.load_buffer(text.data(), text.size());
  if (!r) Fail(file + ": not a well-formed XML file (" + r.description() + " at byte " + std::to_string(r.offset) + ")");
  return doc;
}

// ---------------------------------------------------------------------------------------
// JSON

struct Json {
  std::string file;

  // Gives null for a missing key and also when j is not an object, so the readers below treat both
  // as absent. A key that holds a JSON null counts as found. The pointer leads into j and is good
  // only while j lives unchanged.
  const json* Find(const json& j, const char* key) const {
    if (!j.is_object()) return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
  }
  [[noreturn]] void Wrong(const char* key, const char* kind, const std::string& what) const {
    Fail(file + ": " + what + ": " + key + " must be " + kind);
  }
  double Num(const json& j, const char* key, double def, const std::string& what) const {
    const json* v = Find(j, key);
    if (!v) return def;
    if (!v->is_number()) Wrong(key, "a number", what);
    return v->get<double>();
  }
  int Int(const json& j, const char* key, int def, const std::string& what) const {
    const json* v = Find(j, key);
    if (!v) return def;
    if (v->is_number_integer() && v->get<int64_t>() >= INT32_MIN && v->get<int64_t>() <= INT32_MAX)
      return (int)v->get<int64_t>();
    // A number written as 16.0 is accepted as 16, while 16.5 is refused. The bound of 2e9 lies
    // inside the int range, so the cast cannot overflow.
    if (v->is_number_float() && v->get<double>() == std::floor(v->get<double>()) && std::fabs(v->get<double>()) < 2e9)
      return (int)v->get<double>();
    Wrong(key, "a whole number", what);
  }
  int Required(const json& j, const char* key, const std::string& what) const {
    if (!Find(j, key)) Fail(file + ": " + what + " has no " + key);
    return Int(j, key, 0, what);
  }
  uint32_t Gid(const json& v, const std::string& what) const {
    // nlohmann-json stores a parsed integer without a minus sign as unsigned; the second test
    // admits a signed value that is not negative. Fractions are refused, even whole ones such as
    // 5.0.
    if (!v.is_number_unsigned() && !(v.is_number_integer() && v.get<int64_t>() >= 0))
      Fail(file + ": " + what + ": a tile id is not a number");
    uint64_t g = v.get<uint64_t>();
    if (g > 0xFFFFFFFFull) Fail(file + ": " + what + ": a tile id is not a number");
    return (uint32_t)g;
  }
  std::string Str(const json& j, const char* key, const std::string& what) const {
    const json* v = Find(j, key);
    // A null counts as missing here, unlike in the number and boolean readers, which refuse it.
    if (!v || v->is_null()) return "";
    if (!v->is_string()) Wrong(key, "a string", what);
    return v->get<std::string>();
  }
  bool Bool(const json& j, const char* key, bool def, const std::string& what) const {
    const json* v = Find(j, key);
    if (!v) return def;
    if (!v->is_boolean()) Wrong(key, "true or false", what);
    return v->get<bool>();
  }
  const json& Array(const json& j, const char* key, const std::string& what) const {
    static const json empty = json::array();
    const json* v = Find(j, key);
    if (!v) return empty;
    if (!v->is_array()) Wrong(key, "an array", what);
    return *v;
  }

  // Values are turned into text so that properties have the same form as those read from XML: true
  // becomes "true", 7 becomes "7" and 0.5 becomes "0.5". A value of another kind, such as an
  // object, leaves prop.value at its default.
  Properties Props(const json& j, const std::string& what) const {
    Properties out;
    for (const json& p : Array(j, "properties", what)) {
      TiledProperty prop;
      prop.name = Str(p, "name", what + " property");
      prop.type = Str(p, "type", what + " property " + Quoted(prop.name));
      if (prop.type.empty()) prop.type = "string";
      const json* v = Find(p, "value");
      if (v) {
        if (v->is_string()) prop.value = v->get<std::string>();
        else if (v->is_boolean()) prop.value = v->get<bool>() ? "true" : "false";
        else if (v->is_number_integer()) prop.value = std::to_string(v->get<int64_t>());
        else if (v->is_number()) prop.value = v->dump();
      }
      out.push_back(prop);
    }
    return out;
  }

  // Follows the order of the XML reader, so a later shape replaces an earlier one. ellipse and
  // point are booleans whose false counts as absent, whereas text is judged by its presence alone.
  TiledObject Object(const json& j) const {
    TiledObject o;
    o.id = Int(j, "id", 0, "an object");
    std::string what = "object " + std::to_string(o.id);
    o.name = Str(j, "name", what);
    o.type = Find(j, "type") ? Str(j, "type", what) : Str(j, "class", what);
    o.x = Num(j, "x", 0, what);
    o.y = Num(j, "y", 0, what);
    o.w = Num(j, "width", 0, what);
    o.h = Num(j, "height", 0, what);
    o.rotation = Num(j, "rotation", 0, what);
    o.templated = Find(j, "template");
    if (const json* g = Find(j, "gid")) {
      o.gid = Gid(*g, what);
      o.shape = TiledObject::tile;
    }
    if (Bool(j, "ellipse", false, what)) o.shape = TiledObject::ellipse;
    if (Bool(j, "point", false, what)) o.shape = TiledObject::point;
    if (Find(j, "text")) o.shape = TiledObject::text;
    for (const char* key : {"polygon", "polyline"})
      if (Find(j, key)) {
        // The fifth letter tells the two keys apart: 'g' in polygon, 'l' in polyline.
        o.shape = key[4] == 'g' ? TiledObject::polygon : TiledObject::polyline;
        for (const json& p : Array(j, key, what)) o.points.emplace_back(Num(p, "x", 0, what), Num(p, "y", 0, what));
      }
    o.props = Props(j, what);
    return o;
  }

  TiledTileset Tileset(const json& j, const std::string& defined_in) const {
    if (!j.is_object()) Fail(file + ": a tileset is not a JSON object");
    TiledTileset ts;
    ts.file = defined_in;
    ts.name = Str(j, "name", "a tileset");
    std::string what = "tileset " + Quoted(ts.name);
    ts.tilewidth = Required(j, "tilewidth", what);
    ts.tileheight = Required(j, "tileheight", what);
    ts.spacing = Int(j, "spacing", 0, what);
    ts.margin = Int(j, "margin", 0, what);
    ts.tilecount = Int(j, "tilecount", 0, what);
    ts.columns = Int(j, "columns", 0, what);
    if (const json* off = Find(j, "tileoffset")) {
      ts.offsetx = Int(*off, "x", 0, what);
      ts.offsety = Int(*off, "y", 0, what);
    }
    std::string image = Str(j, "image", what);
    // An empty name must not be resolved, or it would turn into the path of the tileset's folder.
    if (!image.empty()) ts.image = ResolvePath(defined_in, image);
    ts.imagewidth = Int(j, "imagewidth", 0, what);
    ts.imageheight = Int(j, "imageheight", 0, what);
    ts.trans = Str(j, "transparentcolor", what);
    // Drops a leading '#' so that trans holds the bare colour digits.
    if (!ts.trans.empty() && ts.trans[0] == '#') ts.trans.erase(0, 1);
    ts.props = Props(j, what);
    for (const json& t : Array(j, "tiles", what)) {
      TiledTile tile;
      tile.id = Required(t, "id", what + " tile");
      std::string twhat = what + " tile " + std::to_string(tile.id);
      std::string img = Str(t, "image", twhat);
      if (!img.empty()) tile.image = ResolvePath(defined_in, img);
      tile.imagew = Int(t, "imagewidth", 0, twhat);
      tile.imageh = Int(t, "imageheight", 0, twhat);
      // In JSON the shapes sit one level down, in the objects array of the tile's own objectgroup.
      if (const json* og = Find(t, "objectgroup"))
        for (const json& o : Array(*og, "objects", twhat)) tile.shapes.push_back(Object(o));
      for (const json& f : Array(t, "animation", twhat))
        tile.animation.push_back({Required(f, "tileid", twhat + " frame"), Required(f, "duration", twhat + " frame")});
      tile.props = Props(t, twhat);
      ts.tiles.push_back(std::move(tile));
    }
    return ts;
  }

  // The form of the data decides: an array holds plain ids, and a string must be base64, perhaps
  // compressed. An infinite map has chunks in place of data and gets its own message.
  std::vector<uint32_t> Data(const json& l, int w, int h, const std::string& what) const {
    std::string where = file + ": " + what;
    const json* data = Find(l, "data");
    if (!data) {
      if (Find(l, "chunks")) Fail(where + ": its data comes in chunks (an infinite map)");
      Fail(where + " has no data");
    }
    std::string encoding = Str(l, "encoding", what);
    std::string compression = Str(l, "compression", what);
    if (data->is_array()) {
      if (encoding != "" && encoding != "csv") Fail(where + ": an array of tile ids must have encoding csv");
      // The array knows its length, so a wrong count is refused before a single id is read.
      CheckCount(data->size(), w, h, where);
      std::vector<uint32_t> gids;
      gids.reserve(data->size());
      for (const json& g : *data) gids.push_back(Gid(g, what));
      return gids;
    }
    if (!data->is_string()) Fail(where + ": its data is neither an array nor a string");
    if (encoding != "base64") Fail(where + ": unknown encoding " + Quoted(encoding) + " (use csv or base64)");
    return DecodeBase64Gids(data->get<std::string>(), compression, w, h, where);
  }

  // Groups keep their children under the same "layers" key, which lets the function call itself on
  // them. This array is meant for layers alone, so an unknown type is refused, where the XML
  // reader skips unknown elements.
  void Layers(const json& parent, std::vector<TiledLayer>& out) const {
    for (const json& j : Array(parent, "layers", "the map")) {
      TiledLayer l;
      l.name = Str(j, "name", "a layer");
      std::string what = "layer " + Quoted(l.name);
      std::string type = Str(j, "type", what);
      if (type == "tilelayer") l.kind = TiledLayer::tile_layer;
      else if (type == "objectgroup") l.kind = TiledLayer::object_layer;
      else if (type == "imagelayer") l.kind = TiledLayer::image_layer;
      else if (type == "group") l.kind = TiledLayer::group_layer;
      else Fail(file + ": " + what + " has an unknown type " + Quoted(type));
      l.visible = Bool(j, "visible", true, what);
      l.opacity = Num(j, "opacity", 1.0, what);
      l.parallaxx = Num(j, "parallaxx", 1.0, what);
      l.parallaxy = Num(j, "parallaxy", 1.0, what);
      l.offsetx = Num(j, "offsetx", 0, what);
      l.offsety = Num(j, "offsety", 0, what);
      l.tint = Str(j, "tintcolor", what);
      l.props = Props(j, what);
      if (l.kind == TiledLayer::tile_layer) {
        l.w = Required(j, "width", what);
        l.h = Required(j, "height", what);
        CheckSize(l.w, l.h, file + ": " + what);
        l.gids = Data(j, l.w, l.h, what);
      } else if (l.kind == TiledLayer::object_layer) {
        for (const json& o : Array(j, "objects", what)) l.objects.push_back(Object(o));
      } else if (l.kind == TiledLayer::group_layer) {
        Layers(j, l.layers);
      }
      out.push_back(std::move(l));
    }
  }
};

json ParseJSON(const std::string& file, const std::string& text) {
  try {
    // parse_error derives from json::exception, so it has to be caught first for the byte position
    // to be reported.
    return json::parse(text);
  } catch (const json::parse_error& e) {
    Fail(file + ": not a well-formed JSON file (byte " + std::to_string(e.byte) + ")");
  } catch (const json::exception& e) {
    Fail(file + ": not a well-formed JSON file (" + e.what() + ")");
  }
}

std::string ReadText(const std::string& path) {
  std::vector<unsigned char> bytes = ReadWholeFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// An external tileset, .tsx (XML) or .tsj (JSON) by its extension or its first byte.
TiledTileset ExternalTileset(const std::string& map_file, const std::string& source) {
  std::string path = ResolvePath(map_file, source);
  std::string text = ReadText(path);
  std::string ext = Extension(path);
  // A known extension settles the format; the text is looked at only for other names. A file
  // tiles.txt that starts with '<' is read as XML.
  bool xml = ext == ".tsx" || ext == ".xml" || (ext != ".tsj" && ext != ".json" && LooksLikeXML(text));
  if (xml) {
    pugi::xml_document doc = ParseXML(path, text);
    pugi::xml_node root = doc.child("tileset");
    if (!root) Fail(path + ": not a Tiled tileset (no <tileset> element)");
    // The tileset's own path serves both for messages and as the base of its image paths, so a
    // tileset in another folder still finds its pictures.
    return Xml{path}.Tileset(root, path);
  }
  json j = ParseJSON(path, text);
  return Json{path}.Tileset(j, path);
}

// Both parsers call this before reading tilesets and layers, so an unsuitable map is refused
// without opening further files. Infinite is tested first, since its message tells the user what
// to change.
void CheckMapHeader(const TiledMap& m) {
  if (m.infinite) Fail(m.file + ": the map is infinite; switch Infinite off in the map's properties and save it again");
  CheckSize(m.w, m.h, m.file + ": the map");
}

TiledMap ParseTMX(const std::string& path, const std::string& text) {
  pugi::xml_document doc = ParseXML(path, text);
  pugi::xml_node root = doc.child("map");
  if (!root) Fail(path + ": not a Tiled map (no <map> element)");
  Xml x{path};
  TiledMap m;
  m.file = path;
  // The default orientation of TiledMap stays when the attribute is absent.
  if (root.attribute("orientation")) m.orientation = root.attribute("orientation").value();
  m.w = x.Required(root, "width", "the map");
  m.h = x.Required(root, "height", "the map");
  m.tilewidth = x.Required(root, "tilewidth", "the map");
  m.tileheight = x.Required(root, "tileheight", "the map");
  m.infinite = x.Int(root, "infinite", 0, "the map") != 0;
  m.background = root.attribute("backgroundcolor").value();
  CheckMapHeader(m);
  m.props = x.Props(root);
  for (pugi::xml_node ts : root.children("tileset")) {
    // firstgid stands in the map even when the tileset is in a file of its own, because one
    // tileset can start at different ids in different maps. It is therefore read here and set once
    // the tileset has been parsed.
    int firstgid = x.Required(ts, "firstgid", "a tileset");
    TiledTileset t = ts.attribute("source") ? ExternalTileset(path, ts.attribute("source").value()) : x.Tileset(ts, path);
    t.firstgid = firstgid;
    m.tilesets.push_back(std::move(t));
  }
  x.Layers(root, m.layers);
  return m;
}

// Takes the same steps in the same order as ParseTMX, so both formats end in the same TiledMap and
// the checks after them need not know which it was.
TiledMap ParseTMJ(const std::string& path, const std::string& text) {
  json root = ParseJSON(path, text);
  if (!root.is_object()) Fail(path + ": not a Tiled map (not a JSON object)");
  Json j{path};
  TiledMap m;
  m.file = path;
  std::string orientation = j.Str(root, "orientation", "the map");
  if (!orientation.empty()) m.orientation = orientation;
  m.w = j.Required(root, "width", "the map");
  m.h = j.Required(root, "height", "the map");
  m.tilewidth = j.Required(root, "tilewidth", "the map");
  m.tileheight = j.Required(root, "tileheight", "the map");
  m.infinite = j.Bool(root, "infinite", false, "the map");
  m.background = j.Str(root, "backgroundcolor", "the map");
  CheckMapHeader(m);
  m.props = j.Props(root, "the map");
  for (const json& ts : j.Array(root, "tilesets", "the map")) {
    int firstgid = j.Required(ts, "firstgid", "a tileset");
    // An empty or missing source means the tileset is embedded in the map.
    std::string source = j.Str(ts, "source", "a tileset");
    TiledTileset t = source.empty() ? j.Tileset(ts, path) : ExternalTileset(path, source);
    t.firstgid = firstgid;
    m.tilesets.push_back(std::move(t));
  }
  j.Layers(root, m.layers);
  return m;
}

}  // namespace

TiledMap ParseTiledMap(const std::string& path, const std::string& text) {
  std::string ext = Extension(path);
  bool xml = ext == ".tmx" || ext == ".xml" || (ext != ".tmj" && ext != ".json" && LooksLikeXML(text));
  TiledMap m = xml ? ParseTMX(path, text) : ParseTMJ(path, text);
  // Done here once for both formats, so background holds the digits without '#'.
  if (!m.background.empty() && m.background[0] == '#') m.background.erase(0, 1);
  // In ascending order, an id belongs to the last tileset whose firstgid is not above it: with
  // tilesets starting at 1 and 101, id 150 is tile 49 of the second. Sorting also brings equal
  // starts side by side, which the comparison with the previous one below depends on.
  std::stable_sort(m.tilesets.begin(), m.tilesets.end(),
                   [](const TiledTileset& a, const TiledTileset& b) { return a.firstgid < b.firstgid; });
  for (size_t i = 0; i < m.tilesets.size(); i++) {
    // Id 0 means an empty cell, so no tileset may start there.
    if (m.tilesets[i].firstgid < 1) Fail(path + ": tileset " + Quoted(m.tilesets[i].name) + " has a firstgid below 1");
    if (i && m.tilesets[i].firstgid == m.tilesets[i - 1].firstgid)
      Fail(path + ": two tilesets start at tile id " + std::to_string(m.tilesets[i].firstgid));
  }
  return m;
}

TiledMap ReadTiledMap(const std::string& path) { return ParseTiledMap(path, ReadText(path)); }

// Names must match exactly, including case, and the first match wins when a name occurs twice. The
// pointer leads into props, so it must not be kept after that list changes or goes; null means
// there is no such property.
const TiledProperty* FindProperty(const Properties& props, const std::string& name) {
  for (const TiledProperty& p : props)
    if (p.name == name) return &p;
  return nullptr;
}

}  // namespace h3tools
