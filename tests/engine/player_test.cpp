// Player control in the real program: steps, opposite directions, 4-way priority, sliding,
// obstruction, the action button on entities and adjacent zones, and zone events. Keys are
// written into key[] by the render hook and read by the next frame's control update.
#include <gtest/gtest.h>

#include "engine/mapgame.h"

using namespace h3test;

namespace {
// The player at cell (2, 2), pixel (32, 32), facing down.
const std::string kPlayer = "p = EntitySpawn(2, 2, \"hero.chr\");\nSetPlayer(p);\n";

// Holds the key from the hook of frame `from` to the hook of frame `to`.
std::string Hold(const char* key, int from, int to) {
  return std::string("if (ticks == ") + std::to_string(from) + ") key[" + key + "] = 1;\nif (ticks == " + std::to_string(to) +
         ") key[" + key + "] = 0;\n";
}
}  // namespace

TEST(PlayerControl, StepsSlidingAndPriority) {
  struct Case {
    const char* what;
    std::string setup;  // after the player is made
    std::string keys;
    int obstile, cx, cy;  // an obstruction tile at cell (cx, cy), or 0
    const char* trace;
  } cases[] = {
      {"one pixel per tick, re-steered every pixel", "", Hold("SCAN_RIGHT", 0, 2), 0, 0, 0,
       "32,32 f2;33,32 f4;34,32 f4;35,32 f4;35,32 f4;"},
      {"a step of 4 is walked to its end", "playerstep = 4;", Hold("SCAN_RIGHT", 0, 2), 0, 0, 0,
       "32,32 f2;33,32 f4;34,32 f4;35,32 f4;36,32 f4;"},
      {"up and down together cancel", "", Hold("SCAN_UP", 0, 9) + Hold("SCAN_DOWN", 0, 9), 0, 0, 0,
       "32,32 f2;32,32 f2;32,32 f2;32,32 f2;32,32 f2;"},
      {"an obstructing entity 2 pixels away stops a step of 4 after 2",
       "playerstep = 4;\ne = EntitySpawn(0, 0, \"hero.chr\");\nentity.x[e] = 50;\nentity.y[e] = 32;\nentity.obstruct[e] = 1;",
       Hold("SCAN_RIGHT", 0, 9), 0, 0, 0, "32,32 f2;33,32 f4;34,32 f4;34,32 f4;34,32 f4;"},
      {"pushing against a wall turns without moving", "", Hold("SCAN_LEFT", 0, 9), 1, 1, 2,
       "32,32 f2;32,32 f3;32,32 f3;32,32 f3;32,32 f3;"},
      // One diagonal pixel clears the wall; the second control step of the tick already
      // turns the player up again.
      {"a wall ahead is slid along diagonally", "entity.x[p] = 39;", Hold("SCAN_UP", 0, 9), 2, 2, 1,
       "39,32 f2;40,31 f1;40,30 f1;40,29 f1;40,28 f1;"},
      {"no sliding in 4-way mode", "entity.x[p] = 39;\nplayerdiagonals = 0;", Hold("SCAN_UP", 0, 9), 2, 2, 1,
       "39,32 f2;39,32 f1;39,32 f1;39,32 f1;39,32 f1;"},
      {"up-left against a corner goes straight up", "", Hold("SCAN_UP", 0, 9) + Hold("SCAN_LEFT", 0, 9), 1, 1, 1,
       "32,32 f2;32,31 f1;32,30 f1;32,29 f1;32,28 f1;"},
      {"8-way: up-left goes diagonally, facing left", "", Hold("SCAN_UP", 0, 9) + Hold("SCAN_LEFT", 0, 9), 0, 0, 0,
       "32,32 f2;31,31 f3;30,30 f3;29,29 f3;28,28 f3;"},
      {"4-way: left held first keeps priority over up", "playerdiagonals = 0;",
       Hold("SCAN_LEFT", 0, 9) + Hold("SCAN_UP", 1, 9), 0, 0, 0, "32,32 f2;31,32 f3;30,32 f3;29,32 f3;28,32 f3;"},
      {"4-way: up held first keeps priority over left", "playerdiagonals = 0;",
       Hold("SCAN_UP", 0, 9) + Hold("SCAN_LEFT", 1, 9), 0, 0, 0, "32,32 f2;32,31 f1;32,30 f1;32,29 f1;32,28 f1;"},
      {"a player that is not obstructable walks through walls", "entity.obstructable[p] = 0;", Hold("SCAN_RIGHT", 0, 9), 1,
       3, 2, "32,32 f2;33,32 f4;34,32 f4;35,32 f4;36,32 f4;"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    if (c.obstile) g.map.obstructions[c.cy * 20 + c.cx] = (unsigned char)c.obstile;
    EXPECT_EQ(g.Trace(kPlayer + c.setup, "st(p)", 4, c.keys), c.trace) << c.what;
  }
}

// Zone 1 (cells 4 and 5 of row 2) fires on stepping in with its chance; the other cells are
// zone 0, which is tested like any other zone.
TEST(PlayerZones, AZoneFiresOnEveryCellChangeIntoItWithItsChance) {
  struct Case {
    int chance, zone0chance;
    const char* log;
  } cases[] = {
      {255, 0, "zone 1 at 4,2 x 56;zone 1 at 5,2 x 72;"},
      {0, 0, ""},
      {255, 255, "zone 0 at 3,2 x 40;zone 1 at 4,2 x 56;zone 1 at 5,2 x 72;zone 0 at 6,2 x 88;zone 0 at 7,2 x 104;"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    g.map.zones.resize(2);
    for (h3::Zone& z : g.map.zones) snprintf(z.event, sizeof z.event, "entered");
    g.map.zones[0].chance = c.zone0chance;
    g.map.zones[1].chance = c.chance;
    g.map.zonemap[2 * 20 + 4] = g.map.zonemap[2 * 20 + 5] = 1;
    g.map_hc = "void entered() { mark(\"zone \" + str(event.zone) + \" at \" + str(event.tx) + \",\" + str(event.ty) + \" x \" + str(entity.x[p])); }\n";
    EXPECT_EQ(g.Trace(kPlayer, "", 80, Hold("SCAN_RIGHT", 0, 80)), c.log) << "chances " << c.chance << " " << c.zone0chance;
  }
}

// Each cell change draws one random number, whether or not its zone can fire: after five
// changes through zones of chance 0 the generator stands where five draws leave it.
TEST(PlayerZones, EveryCellChangeDrawsOneRandomNumber) {
  auto next_random = [](const std::string& setup, const std::string& keys, int ticks) {
    ScratchDir dir;
    MapGame g;
    return g.Trace("SetRandSeed(7);\n" + setup, "", ticks, keys + "if (ticks == " + std::to_string(ticks) +
                   ") mark(str(Random(0, 1000000)));\n");
  };
  std::string walked = next_random(kPlayer, Hold("SCAN_RIGHT", 0, 80), 80);
  std::string drawn = next_random("Random(0, 254); Random(0, 254); Random(0, 254); Random(0, 254); Random(0, 254);", "", 1);
  EXPECT_EQ(walked, drawn);
  EXPECT_NE(walked, next_random("", "", 1));
}

// The action button (Enter) held for ten frames acts once, on what the probe in front of
// the player finds: an entity with an activation script, else an adjacent zone's event.
TEST(PlayerAction, ActivatesTheEntityOrAdjacentZoneInFrontOnce) {
  struct Case {
    const char* what;
    std::string setup;   // after the player; the map's entity 0 stands at cell (2, 3)
    int facesplayer;     // of the map's entity
    const char* npc;     // the sprite of the map's entity, or none
    const char* log;
  } cases[] = {
      {"an entity that faces the player", "", 1, "hero.chr", "talk: entity 0 at 2,3 faces 1;"},
      {"an entity that does not turn", "", 0, "hero.chr", "talk: entity 0 at 2,3 faces 2;"},
      {"an entity without a script leaves the zone behind it", "entity.script[0] = \"\";", 0, "hero.chr", "zone 2 at 2,3;"},
      {"no entity: the adjacent zone", "", 0, nullptr, "zone 2 at 2,3;"},
      // A box one pixel high on row 48, just below the player's box (rows 32 to 47).
      {"the down probe is one pixel past the box", "", 0, "thin.chr", "zone 2 at 2,3;"},
      {"an entity on the down probe", "entity.y[0] = 49;", 0, "thin.chr", "talk: entity 0 at 2,3 faces 2;"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    g.sprites["thin.chr"] = MakeSprite(16, 1);
    if (c.npc) {
      h3::MAPEntityData npc = MakeEntity(2, 3, c.npc);
      npc.script = "talk";
      npc.facesplayer = c.facesplayer;
      g.map.entities.push_back(npc);
    }
    g.map.zones.resize(3);
    snprintf(g.map.zones[2].event, sizeof g.map.zones[2].event, "zonetalk");
    g.map.zones[2].adjacent = 1;
    g.map.zonemap[3 * 20 + 2] = 2;
    g.map_hc =
        "void talk() { mark(\"talk: entity \" + str(event.entity) + \" at \" + str(event.tx) + \",\" + str(event.ty) + \" faces \" + str(entity.face[0])); }\n"
        "void zonetalk() { mark(\"zone \" + str(event.zone) + \" at \" + str(event.tx) + \",\" + str(event.ty)); }\n";
    EXPECT_EQ(g.Trace(kPlayer + c.setup, "", 14, Hold("SCAN_ENTER", 0, 10)), c.log) << c.what;
  }
}

// A step of 16 pixels: the button pressed meanwhile acts only once the player stands, and
// then on the cell in front of where it stands.
TEST(PlayerAction, TheButtonWaitsForTheStepToEnd) {
  ScratchDir dir;
  MapGame g;
  g.map.zones.resize(4);
  snprintf(g.map.zones[2].event, sizeof g.map.zones[2].event, "late");
  snprintf(g.map.zones[3].event, sizeof g.map.zones[3].event, "early");
  g.map.zones[2].adjacent = g.map.zones[3].adjacent = 1;
  g.map.zonemap[2 * 20 + 3] = 3;
  g.map.zonemap[2 * 20 + 4] = 2;
  g.map_hc = "void late() { mark(\"late at \" + str(entity.x[p])); }\nvoid early() { mark(\"early\"); }\n";
  EXPECT_EQ(g.Trace(kPlayer + "playerstep = 16;", "", 40, Hold("SCAN_RIGHT", 0, 1) + Hold("SCAN_ENTER", 3, 30)),
            "late at 48;");
}

TEST(PlayerAction, AFacingOutsideOneToFourIsFatalForAnEntityThatTurns) {
  ScratchDir dir;
  MapGame g;
  h3::MAPEntityData npc = MakeEntity(0, 0, "hero.chr");  // on the probe (0, 0) of a bad facing
  npc.script = "talk";
  npc.facesplayer = 1;
  g.map.entities.push_back(npc);
  g.map_hc = "void talk() { mark(\"talk\"); }\n";
  EXPECT_EQ(g.Trace(kPlayer + "entity.face[p] = 7;", "", 5, Hold("SCAN_ENTER", 0, 5)),
            "Exiting: ProcessControls() - uwahh? invalid myself->face parameter");
}

// A sprite may give a hot box as large as an int can say: the strips and the probe beside it
// lie beyond the map, so the player stands still whichever way it is steered and the button
// finds nothing.
TEST(PlayerBadInput, AHotBoxAsLargeAsAnIntIsBlockedBesideItOnEverySide) {
  const char* keys[] = {"SCAN_RIGHT", "SCAN_DOWN", "SCAN_LEFT", "SCAN_UP"};
  for (const char* key : keys) {
    ScratchDir dir;
    MapGame g;
    g.sprites["wide.chr"] = MakeSprite();
    g.sprites["wide.chr"].hotw = g.sprites["wide.chr"].hoth = 2147483647;
    std::string setup = "p = EntitySpawn(2, 2, \"wide.chr\");\nSetPlayer(p);\n";
    EXPECT_EQ(g.Trace(setup, "pos(p)", 3, Hold(key, 0, 9) + Hold("SCAN_ENTER", 0, 9)), "32,32;32,32;32,32;32,32;") << key;
  }
}
