// The Tiled import in process: zones, entities, the start and the map's settings from
// objects and properties, the render string from layer order, obstruction from a marked
// tileset or from collision shapes, animations and their pauses, and every refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fixtures.h"
#include "tools/authoring/tiled.h"
#include "tools/authoring/tiledimport.h"
#include "tools/authoring_support.h"

using namespace h3test;
using namespace h3tools;

namespace {

// The three strings are pasted in without escaping, so a quote, an ampersand or a less-than sign
// in them would break the XML.
std::string Prop(const std::string& name, const std::string& type, const std::string& value) {
  return "<property name=\"" + name + "\" type=\"" + type + "\" value=\"" + value + "\"/>";
}

std::string Props(const std::string& inner) { return inner.empty() ? "" : "<properties>" + inner + "</properties>"; }

// A TMX put together from parts; the default is a 4x3 map of 16x16 tiles on one inline
// tileset of 4 tiles (s.png) and one tile layer.
struct Tmx {
  // tile serves as both width and height, for the map and for the default tileset alike, so
  // changing it alone keeps the two in agreement.
  int w = 4, h = 3, tile = 16;
  // extra is pasted raw into the map's start tag. It can carry an attribute such as infinite="1",
  // or text that spoils the XML on purpose.
  std::string orientation = "orthogonal", extra, props;
  std::string tilesets;
  std::string layers;

  // The width and height are taken from w and h at the moment of the call, so set those first.
  // They are not checked against gids: passing 11 ids for the 4x3 map gives a layer whose data is
  // too short.
  std::string Layer(const std::string& name, const std::vector<uint32_t>& gids, const std::string& props_inner = "",
                    const std::string& attrs = "") const {
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" " +
           attrs + ">" + Props(props_inner) + TmxData(gids, Encoding::csv) + "</layer>\n";
  }
  std::vector<uint32_t> Fill(uint32_t gid) const { return std::vector<uint32_t>((size_t)w * h, gid); }
  // Puts the document together with tilesets ahead of layers. A non-empty tilesets or layers
  // replaces its default entirely, so a test that wants the ground layer next to its own must add
  // it again.
  std::string Text() const {
    std::string ts = tilesets.empty() ? "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"" + std::to_string(tile) +
                                            "\" tileheight=\"" + std::to_string(tile) +
                                            "\" tilecount=\"4\" columns=\"2\"><image source=\"s.png\"/></tileset>"
                                      : tilesets;
    std::string ls = layers.empty() ? Layer("ground", Fill(1)) : layers;
    return "<?xml version=\"1.0\"?>\n<map version=\"1.8\" orientation=\"" + orientation + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" + std::to_string(tile) +
           "\" tileheight=\"" + std::to_string(tile) + "\" " + extra + ">" + Props(props) + ts + ls + "</map>\n";
  }
};

// dir is a member, so it is constructed before the constructor body writes s.png. That sheet has
// the 4 tiles in 2 columns that the default tileset declares.
struct TiledImport : testing::Test {
  ScratchDir dir;
  TiledImport() { WritePNG("s.png", MakeSheet(0, 4, 2, 16)); }

  // Goes through a real file, so reader and importer both run and messages start with m.tmx. The
  // output path lies in game/, which decides how file properties are rewritten: music/town.s3m
  // becomes ../music/town.s3m, and game/chr/guard.chr becomes chr/guard.chr.
  ImportResult Import(const Tmx& t, int gamerate = 100) {
    WriteFile("m.tmx", t.Text());
    ImportOptions o;
    o.map_path = "game/m.map";
    o.gamerate = gamerate;
    return ImportTiledMap(ReadTiledMap("m.tmx"), o);
  }
  // Only ToolError counts as a refusal; another exception type escapes and fails the test. The
  // text for an accepted map matches none of the expected messages, so it shows up readably in the
  // failure.
  std::string Refusal(const Tmx& t) {
    try {
      Import(t);
    } catch (const ToolError& e) {
      return e.what();
    }
    return "(accepted)";
  }
};

TEST_F(TiledImport, ObjectsBecomeZonesEntitiesAndTheStartAndMapPropertiesTheSettings) {
  Tmx t;
  t.w = 8;
  t.h = 6;
  t.props = Prop("name", "string", "Town") + Prop("music", "file", "music/town.s3m") +
            Prop("startfunction", "string", "town_start") + Prop("weather", "string", "rain");
  // The order of the layers matters here: the object group stands between ground and roof, which
  // is what puts E between 1 and 2 in the render string.
  t.layers = t.Layer("ground", t.Fill(1)) + R"(<objectgroup name="entities">
    <object id="1" name="door" type="zone" x="16" y="16" width="32" height="16">)" +
             Props(Prop("script", "string", "open_door") + Prop("chance", "int", "128") + Prop("adjacent", "bool", "true")) + R"(</object>
    <object id="2" name="door" type="zone" x="80" y="64" width="16" height="16">)" +
             Props(Prop("script", "string", "open_door") + Prop("chance", "int", "128") + Prop("adjacent", "bool", "true")) + R"(</object>
    <object id="3" name="well" type="zone" x="100" y="0" width="12" height="40"/>
    <object id="4" name="guard" type="entity" x="40" y="70"><point/>)" +
             Props(Prop("sprite", "file", "game/chr/guard.chr") + Prop("facing", "string", "left") + Prop("speed", "int", "150") +
                   Prop("movescript", "string", "L2R2") + Prop("script", "string", "talk") + Prop("obstruct", "bool", "true") +
                   Prop("obstructable", "bool", "true") + Prop("facesplayer", "bool", "true") + Prop("wanderdelay", "int", "20") +
                   Prop("colour", "color", "#ff00ff00")) + R"(</object>
    <object id="5" name="cat" type="entity" gid="2" x="32" y="48" width="16" height="16">)" +
             Props(Prop("sprite", "string", "cat.chr") + Prop("movement", "string", "zone")) + R"(</object>
    <object id="6" name="roamer" type="entity" x="64" y="16" width="40" height="30">)" +
             Props(Prop("sprite", "string", "r.chr") + Prop("movement", "string", "box")) + R"(</object>
    <object id="7" type="start" x="70" y="90"><point/></object>
    <object id="8" name="note" x="1" y="1"/>
  </objectgroup>
)" + t.Layer("roof", t.Fill(2)) + t.Layer("hidden", t.Fill(3), "", "visible=\"0\"");
  ImportResult r = Import(t);
  const h3::MAPData& m = r.map;
  EXPECT_EQ(m.name, "Town");
  EXPECT_EQ(m.music, "../music/town.s3m");  // file properties are relative to the map file written
  EXPECT_EQ(m.startfunction, "town_start");
  EXPECT_EQ(m.tilesetfile, "m.vsp");
  EXPECT_EQ(m.rstring, "1,E,2,R");  // the entity layer where it stands, the hidden layer left out
  // The hidden layer is still imported, which makes three layers; it is only the render string
  // that leaves it out.
  ASSERT_EQ(m.layers.size(), 3u);
  // The start lies at pixel (70, 90), and whole division by the 16-pixel cell gives cell (4, 5).
  EXPECT_EQ(m.startx, 4);
  EXPECT_EQ(m.starty, 5);

  // Zone 0 is no zone; the two door rectangles share one record.
  ASSERT_EQ(m.zones.size(), 3u);
  EXPECT_EQ(m.zones[0].chance, 0);
  EXPECT_STREQ(m.zones[1].name, "door");
  EXPECT_STREQ(m.zones[1].event, "open_door");
  EXPECT_EQ(m.zones[1].chance, 128);
  EXPECT_EQ(m.zones[1].adjacent, 1);
  EXPECT_STREQ(m.zones[2].name, "well");
  // The well has no chance property, so this is the default for a real zone, unlike the 0 of zone
  // 0.
  EXPECT_EQ(m.zones[2].chance, 255);
  // Writes the zone map as one digit per cell, which works while zone numbers stay below 10. The 8
  // and 6 repeat the map size set at the top of the test.
  std::string zones;
  for (int y = 0; y < 6; y++) {
    for (int x = 0; x < 8; x++) zones += (char)('0' + m.zonemap[y * 8 + x]);
    zones += '\n';
  }
  // A cell belongs to a zone when its centre lies inside the rectangle. The first door spans x 16
  // to 48 and y 16 to 32, so it takes columns 1 and 2 of row 1. The well ends at y 40, exactly on
  // the centre of row 2, and that row stays free.
  EXPECT_EQ(zones,
            "00000020\n"  // the well covers the centres of column 6 only (x 104)
            "01100020\n"
            "00000000\n"
            "00000000\n"
            "00000100\n"
            "00000000\n");

  ASSERT_EQ(m.entities.size(), 3u);
  const h3::MAPEntityData& g = m.entities[0];
  EXPECT_EQ(g.x, 2);
  EXPECT_EQ(g.y, 4);
  EXPECT_EQ(g.chrfile, "chr/guard.chr");
  EXPECT_EQ(g.face, 3);
  EXPECT_EQ(g.speed, 150);
  EXPECT_EQ(g.movecode, 3);  // a movement script given: it moves by it
  EXPECT_EQ(g.movescript, "L2R2");
  EXPECT_EQ(g.script, "talk");
  EXPECT_EQ(g.obstruct + g.obstructable + g.facesplayer, 3);
  EXPECT_EQ(g.wanderdelay, 20);
  EXPECT_EQ(g.description, "guard");
  // A tile object stands on the cell above its bottom-left corner.
  EXPECT_EQ(m.entities[1].x, 2);
  // The object's y of 48 is its bottom edge, on the border between rows 2 and 3, so the cell above
  // it is row 2. Dividing y by 16 without that step would give 3.
  EXPECT_EQ(m.entities[1].y, 2);
  // The cat sets no facing, speed or wanderdelay, so this line and the next two pin the defaults
  // 2, 100 and 75. Its movement "zone" gives movecode 1.
  EXPECT_EQ(m.entities[1].face, 2);
  EXPECT_EQ(m.entities[1].speed, 100);
  EXPECT_EQ(m.entities[1].wanderdelay, 75);
  EXPECT_EQ(m.entities[1].movecode, 1);
  // A rectangle entity wandering in a box wanders in the cells it covers.
  const h3::MAPEntityData& roam = m.entities[2];
  EXPECT_EQ(roam.movecode, 2);
  // The bounds are inclusive, and a partly covered cell counts, unlike with zones. The rectangle
  // spans x 64 to 104 and y 16 to 46; it reaches only to the centre of column 6, yet that column
  // is in.
  EXPECT_EQ(std::vector<int>({roam.x1, roam.y1, roam.x2, roam.y2}), std::vector<int>({4, 1, 6, 2}));

  std::string warnings;
  for (const std::string& w : r.warnings.lines) warnings += w + "\n";
  EXPECT_NE(warnings.find("m.tmx: the map: unknown property weather (ignored)"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("m.tmx: object 4 \"guard\": unknown property colour (ignored)"), std::string::npos) << warnings;
  EXPECT_NE(warnings.find("object 8 \"note\" is neither a zone, an entity nor the start"), std::string::npos) << warnings;
  // The exact count also shows that the other objects and properties raised no warning.
  EXPECT_EQ(r.warnings.lines.size(), 3u) << warnings;
}

TEST_F(TiledImport, RenderStringFollowsTheMarkedLayers) {
  struct Case {
    std::string layers;  // t: tile layer, o: object layer, e: entities-marked tile layer, r: retrace-marked, x: obstruction
    // Tile layers are numbered from 1 in file order, and an obstruction layer takes no number. A
    // marked layer puts its E or R right after its own number; without a mark they go to the end,
    // E before R. So "tet" gives 1,2,E,3,R, while "rtt" gives 1,R,2,3,E.
    std::string rstring;
  } cases[] = {
      {"tt", "1,2,E,R"},
      {"tet", "1,2,E,3,R"},
      {"rtt", "1,R,2,3,E"},
      {"txt", "1,2,E,R"},
      {"to", "1,E,R"},  // an object layer only places E when named or marked
  };
  for (const Case& c : cases) {
    Tmx t;
    int n = 0;
    for (char k : c.layers) {
      // The names are l0, l1 and so on, so an object layer here cannot be picked up as the entity
      // layer by its name.
      std::string name = "l" + std::to_string(n++);
      if (k == 'o') t.layers += "<objectgroup name=\"" + name + "\"/>";
      else
        t.layers += t.Layer(name, t.Fill(1),
                            k == 'e' ? Prop("entities", "bool", "true")
                            : k == 'r' ? Prop("retrace", "bool", "true")
                            : k == 'x' ? Prop("obstruction", "bool", "true") : "");
    }
    EXPECT_EQ(Import(t).map.rstring, c.rstring) << c.layers;
  }
  Tmx given;
  // An rstring property is taken as it stands: the result has no E, although one is added when the
  // string is derived from the layers.
  given.props = Prop("rstring", "string", "1,R");
  EXPECT_EQ(Import(given).map.rstring, "1,R");
}

// Obstruction masks as text: one row of 16 per line, '#' blocked.
std::string Mask(const h3::VSPData& v, int tile) {
  // Each obstruction tile takes 256 bytes, one per pixel in row order, and a non-zero byte blocks.
  // The newline makes a text row 17 characters long, so row y starts at 17 * y in the checks
  // below.
  std::string s;
  for (int y = 0; y < 16; y++) {
    for (int x = 0; x < 16; x++) s += v.obstiles[(size_t)tile * 256 + y * 16 + x] ? '#' : '.';
    s += '\n';
  }
  return s;
}

TEST_F(TiledImport, ObstructionComesFromAMarkedTilesetOrTheTilesCollisionShapes) {
  // Sheet "o.png": tile 0 blocks where it is white (its left quarter), black and transparent
  // pixels are free.
  Picture o(32, 16);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 32; x++) {
      uint8_t* p = o.at(x, y);
      // Only the top half of tile 0 is opaque, while the white stripe runs down all 16 rows. The
      // mask must therefore block the stripe in rows 0 to 7 and leave it free below, where it is
      // white but transparent.
      p[3] = x < 16 && y < 8 ? 255 : 0;
      if (x < 4) p[0] = p[1] = p[2] = 255;
    }
  WritePNG("o.png", o);
  Tmx t;
  t.w = 5;
  t.h = 1;
  // Tile ids inside a tileset start at 0 and cell ids at firstgid, so tiles 0, 1 and 2 are cells
  // 1, 2 and 3. Tile 3, cell id 4, is left without a collision shape on purpose.
  t.tilesets = R"(<tileset firstgid="1" name="s" tilewidth="16" tileheight="16" tilecount="4" columns="2">
     <image source="s.png"/>
     <tile id="0"><objectgroup><object id="1" x="0" y="0" width="8" height="4"/></objectgroup></tile>
     <tile id="1"><objectgroup><object id="1" x="0" y="0" width="16" height="16"><ellipse/></object>
                               <object id="2" x="0" y="0"><polyline points="0,0 5,5"/></object></objectgroup></tile>
     <tile id="2"><objectgroup><object id="1" x="0" y="0"><polygon points="0,0 16,0 0,16"/></object></objectgroup></tile>
   </tileset>
   <tileset firstgid="5" name="o" tilewidth="16" tileheight="16" tilecount="2" columns="2">)" +
               Props(Prop("obstruction", "bool", "true")) + R"(<image source="o.png"/></tileset>)";
  // The walls row holds one cell for each source of obstruction. Bit 0x80000000 on the first cell
  // is Tiled's horizontal flip, which the mask has to follow.
  t.layers = t.Layer("ground", t.Fill(1)) +
             t.Layer("walls", {1 | 0x80000000u, 2, 3, 4, 5}, Prop("obstruction", "bool", "true"));
  ImportResult r = Import(t);
  // The obstruction layer is used up for the masks and does not become a drawn layer.
  ASSERT_EQ(r.map.layers.size(), 1u);
  const h3::VSPData& v = r.vsp;
  // 0 free, 1 whole; then the shapes in the order the cells need them.
  ASSERT_EQ(v.obstilecount, 6);
  std::string free_row = "................\n", full_row = "################\n";
  std::string all_free, all_full;
  for (int i = 0; i < 16; i++) all_free += free_row, all_full += full_row;
  EXPECT_EQ(Mask(v, 0), all_free);
  EXPECT_EQ(Mask(v, 1), all_full);
  // Shapes get numbers from 2 on as the cells meet them. The fourth cell, whose tile has no shape,
  // gets 1 and blocks whole; the fifth comes from the marked tileset and gets 5.
  EXPECT_EQ(std::vector<int>(r.map.obstructions.begin(), r.map.obstructions.end()), std::vector<int>({2, 3, 4, 1, 5}));
  std::string rect = Mask(v, 2);  // the 8x4 rectangle, flipped horizontally
  // Unflipped, the rectangle covers x 0 to 7; mirrored, it covers 8 to 15. It is 4 pixels high, so
  // row 4 is the first free one.
  EXPECT_EQ(rect.substr(0, 17), "........########\n");
  EXPECT_EQ(rect.substr(17 * 4, 17), "................\n");
  std::string ellipse = Mask(v, 3);
  // The rows agree with testing pixel centres. Row 0 has its centre 7.5 above the middle of a
  // circle of radius 8, so the half width is about 2.78 and only the centres 5.5 to 10.5 fall
  // inside: six pixels.
  EXPECT_EQ(ellipse.substr(0, 17), ".....######.....\n");
  EXPECT_EQ(ellipse.substr(17 * 8, 17), "################\n");
  std::string triangle = Mask(v, 4);
  // A pixel is in when its centre lies strictly below the sloping side, x + y < 16. In row 0 that
  // holds for pixels 0 to 14; in row 15 the first centre lies on the line itself, so the row is
  // empty.
  EXPECT_EQ(triangle.substr(0, 17), "###############.\n");
  EXPECT_EQ(triangle.substr(17 * 15, 17), "................\n");
  std::string marked = Mask(v, 5);
  EXPECT_EQ(marked.substr(0, 17), "####............\n");
  EXPECT_EQ(marked.substr(17 * 8, 17), "................\n");
  // The polyline on tile 1 encloses nothing, so it earns a warning, while the ellipse on the same
  // tile still makes the mask.
  bool warned = false;
  for (const std::string& w : r.warnings.lines) warned = warned || w.find("tile 1: a collision shape without area") != std::string::npos;
  EXPECT_TRUE(warned);
}

TEST_F(TiledImport, AnimationsPauseByTheGamerateAndCutBigTilesIntoOneAnimationPerCell) {
  WritePNG("big.png", MakeSheet(0, 4, 2, 32));
  struct Case {
    std::string durations[2];
    int gamerate;
    // The pause is the ticks a frame shows, less one. 250 ms is 25 ticks at gamerate 100, so 24,
    // and 15 ticks at 60, so 14. Durations of 100 and 300 ms average to 20 ticks, so 19. A frame
    // of 10 ms would be 1 tick and is raised to 2, so 1.
    int pause;
    std::string warning;
  } cases[] = {
      {{"250", "250"}, 100, 24, ""},
      {{"250", "250"}, 60, 14, ""},
      {{"100", "300"}, 100, 19, "tileset \"big\" tile 1: frame durations differ (100, 300 ms); every frame shows for 20 ticks"},
      {{"10", "10"}, 100, 1, "tileset \"big\" tile 1: frames of 10 ms are shorter than 2 ticks at gamerate 100"},
  };
  for (const Case& c : cases) {
    Tmx t;
    t.tile = 32;
    t.w = 2;
    t.h = 1;
    t.tilesets = R"(<tileset firstgid="1" name="big" tilewidth="32" tileheight="32" tilecount="4" columns="2"><image source="big.png"/>
      <tile id="1"><animation><frame tileid="3" duration=")" + c.durations[0] + R"("/><frame tileid="2" duration=")" +
                 c.durations[1] + R"("/></animation></tile></tileset>)";
    t.layers = t.Layer("ground", {1, 2});
    ImportResult r = Import(t, c.gamerate);
    // Tiles: 0 background, 1-16 the four 32x32 tiles in cells, then 2 frames x 4 cells.
    ASSERT_EQ(r.vsp.tilecount, 1 + 16 + 8);
    ASSERT_EQ(r.vsp.animations.size(), 4u);
    for (int cell = 0; cell < 4; cell++) {
      const h3::VSPAnimation& a = r.vsp.animations[cell];
      // The two frames of one cell lie next to each other, because an animation runs over a range
      // from first to last. Cell 0 owns tiles 17 and 18, cell 1 owns 19 and 20.
      EXPECT_EQ(a.first, 17 + 2 * cell);
      EXPECT_EQ(a.last, 18 + 2 * cell);
      EXPECT_EQ(a.pause, c.pause) << c.durations[0];
      EXPECT_EQ(a.kind, 0);
    }
    const h3::MAPLayerData& l = r.map.layers[0];
    // The 2x1 map becomes 4x2 cells, listed row by row. The still tile gives 1, 2 above 3, 4; the
    // animated one gives the first frame of each cell's animation, 17, 19 above 21, 23.
    EXPECT_EQ(std::vector<int>(l.tiles.begin(), l.tiles.end()), std::vector<int>({1, 2, 17, 19, 3, 4, 21, 23}));
    // The first frame is tile 3's top-left cell.
    EXPECT_EQ(std::vector<unsigned char>(r.vsp.tiles.begin() + 17 * 768, r.vsp.tiles.begin() + 18 * 768),
              std::vector<unsigned char>(r.vsp.tiles.begin() + (1 + 12) * 768, r.vsp.tiles.begin() + (2 + 12) * 768));
    if (c.warning.empty()) {
      EXPECT_TRUE(r.warnings.lines.empty()) << r.warnings.lines[0];
    } else {
      // This has to be an ASSERT, since the next line reads element 0.
      ASSERT_EQ(r.warnings.lines.size(), 1u);
      EXPECT_NE(r.warnings.lines[0].find(c.warning), std::string::npos) << r.warnings.lines[0];
    }
  }
}

TEST_F(TiledImport, RefusesWhatTheEngineCannotShowNamingTheFileAndTheFix) {
  struct Case {
    const char* what;
    // Runs on a fresh default Tmx, so each case is refused for its own change only.
    std::function<void(Tmx&)> change;
    const char* message;
  } cases[] = {
      {"isometric", [](Tmx& t) { t.orientation = "isometric"; },
       "m.tmx: the map is isometric; only orthogonal maps can be imported (set Orientation to Orthogonal"},
      {"hexagonal", [](Tmx& t) { t.orientation = "hexagonal"; }, "m.tmx: the map is hexagonal; only orthogonal"},
      {"infinite", [](Tmx& t) { t.extra = "infinite=\"1\""; }, "m.tmx: the map is infinite; switch Infinite off"},
      {"tile size", [](Tmx& t) { t.tile = 24; }, "m.tmx: tiles of 24x24 pixels; the engine's cells are 16x16, so tiles must be 16x16 or multiples of 16"},
      {"tileset size",
       [](Tmx& t) { t.tilesets = R"(<tileset firstgid="1" name="s" tilewidth="32" tileheight="32"><image source="s.png"/></tileset>)"; },
       "m.tmx: tileset \"s\" has 32x32 tiles, the map 16x16"},
      {"short data", [](Tmx& t) { t.layers = t.Layer("ground", std::vector<uint32_t>(11, 1)); },
       "m.tmx: layer \"ground\": its data holds 11 tiles, but its size 4x3 needs 12"},
      {"tile beyond", [](Tmx& t) { auto g = t.Fill(1); g[6] = 5; t.layers = t.Layer("ground", g); },
       "m.tmx: layer \"ground\" cell (2, 1): tile id 5 belongs to no tileset"},
      {"wrong type",
       [](Tmx& t) {
         t.layers = t.Layer("ground", t.Fill(1)) + "<objectgroup name=\"o\"><object id=\"3\" name=\"bob\" type=\"entity\" x=\"1\" y=\"1\"><point/>" +
                    Props(Prop("sprite", "string", "b.chr") + Prop("speed", "string", "fast")) + "</object></objectgroup>";
       },
       "m.tmx: object 3 \"bob\": property speed must be an int, not string"},
      {"no sprite",
       [](Tmx& t) { t.layers = t.Layer("ground", t.Fill(1)) + "<objectgroup name=\"o\"><object id=\"3\" type=\"entity\" x=\"1\" y=\"1\"/></objectgroup>"; },
       "m.tmx: object 3: an entity needs the property sprite"},
      {"round zone",
       [](Tmx& t) { t.layers = t.Layer("ground", t.Fill(1)) + "<objectgroup name=\"o\"><object id=\"3\" type=\"zone\" x=\"1\" y=\"1\" width=\"9\" height=\"9\"><ellipse/></object></objectgroup>"; },
       "m.tmx: object 3: a zone must be an unrotated rectangle"},
      {"two obstruction layers",
       [](Tmx& t) { t.layers = t.Layer("ground", t.Fill(1)) + t.Layer("a", t.Fill(1), Prop("obstruction", "bool", "true")) + t.Layer("b", t.Fill(1), Prop("obstruction", "bool", "true")); },
       "m.tmx: two layers are marked as the obstruction layer: \"a\" and \"b\""},
      {"entity off the map",
       [](Tmx& t) { t.layers = t.Layer("ground", t.Fill(1)) + "<objectgroup name=\"o\"><object id=\"3\" type=\"start\" x=\"64\" y=\"1\"><point/></object></objectgroup>"; },
       "m.tmx: object 3 lies outside the map, at cell (4, 0)"},
      {"no tile layer", [](Tmx& t) { t.layers = "<objectgroup name=\"o\"/>"; }, "m.tmx: the map has no tile layer to draw"},
      {"encoding", [](Tmx& t) { t.layers = "<layer name=\"g\" width=\"4\" height=\"3\"><data encoding=\"hex\">00</data></layer>"; },
       "m.tmx: layer \"g\": unknown encoding \"hex\" (use CSV or base64)"},
      {"damaged zlib",
       [](Tmx& t) { t.layers = "<layer name=\"g\" width=\"4\" height=\"3\"><data encoding=\"base64\" compression=\"zlib\">eJzLSM3JyVcozy/KSQEAGgQEXQ==</data></layer>"; },
       "m.tmx: layer \"g\": its data is not a complete zlib stream (damaged or cut short)"},
      {"not XML", [](Tmx& t) { t.extra = "<<"; }, "m.tmx: not a well-formed XML file"},
  };
  for (const Case& c : cases) {
    Tmx t;
    c.change(t);
    std::string got = Refusal(t);
    // Position 0 means the refusal must begin with the expected text but may go on after it, which
    // lets the table leave out the ends of longer messages. An accepted map gives npos or another
    // position and fails.
    EXPECT_EQ(got.find(c.message), 0u) << c.what << ": " << got;
    EXPECT_EQ(got.find('\n'), std::string::npos) << c.what;
  }
}

TEST_F(TiledImport, DiagonalFlipsNeedSquareTiles) {
  // The sheet holds two 32x32 tiles side by side; the tileset below reads its top half as two
  // tiles of 32x16.
  WritePNG("wide.png", MakeSheet(0, 2, 2, 32));
  Tmx t;
  t.tilesets = R"(<tileset firstgid="1" name="w" tilewidth="32" tileheight="16" tilecount="2" columns="2"><image source="wide.png"/></tileset>)";
  // A map of 32x16 tiles: every tile is two cells wide.
  std::string text = t.Text();
  // Tmx has one number for both sides of a tile, so the width is patched in the finished text. The
  // map's start tag comes before the tileset, so the first match is the map's own; 14 is the
  // length of the text replaced.
  size_t at = text.find("tilewidth=\"16\"");
  text.replace(at, 14, "tilewidth=\"32\"");
  std::vector<uint32_t> g(12, 1);
  // Bit 0x20000000 is Tiled's diagonal flip, set here on tile 2 in the first cell only, which is
  // the cell the message must name.
  g[0] = 2 | 0x20000000u;
  at = text.find("<layer");
  // Cuts off the default layer together with the closing map tag, so both are added again.
  text = text.substr(0, at) + t.Layer("ground", g) + "</map>\n";
  WriteFile("m.tmx", text);
  ImportOptions o;
  o.map_path = "m.map";
  try {
    // Calls the importer directly, because the fixture's Import would overwrite m.tmx with the
    // unpatched text.
    ImportTiledMap(ReadTiledMap("m.tmx"), o);
    FAIL() << "accepted";
  } catch (const ToolError& e) {
    EXPECT_STREQ(e.what(), "m.tmx: layer \"ground\" cell (0, 0): a tile is flipped diagonally, which only square tiles can be");
  }
}

}  // namespace
