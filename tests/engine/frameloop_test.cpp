// The frame loop in the real program: catching up timer ticks, pausing, the camera modes,
// the hooks, drawing order, PlayerMove, and leaving a map from every kind of script.
#include <gtest/gtest.h>

#include "engine/mapgame.h"

using namespace h3test;

namespace {
const std::string kPlayer = "p = EntitySpawn(2, 2, \"hero.chr\");\nSetPlayer(p);\n";
}  // namespace

TEST(FrameLoop, EachPassRunsOneEntityTickPerElapsedTimerTick) {
  ScratchDir dir;
  MapGame g;
  g.fixed_ticks = 5;  // a frame that takes 50 ms at 100 ticks per second
  EXPECT_EQ(g.Trace("e = EntitySpawn(1, 1, \"hero.chr\");\nEntityMove(e, \"R9\");", "str(entity.x[e])", 3),
            "16;21;26;31;");
}

// Paused from the hook after tick 3 to the hook after tick 10: nothing moves, the map is
// still drawn (the hook runs), and nothing is caught up afterwards.
TEST(FrameLoop, PausedEntitiesAndPlayerStandAndCatchNothingUp) {
  ScratchDir dir;
  MapGame g;
  g.map.zones.resize(2);
  snprintf(g.map.zones[1].event, sizeof g.map.zones[1].event, "entered");
  g.map.zones[1].chance = 255;
  g.map.zonemap[2 * 20 + 3] = 1;  // reached after 8 pixels
  g.map_hc = "void entered() { mark(\"zone at tick \" + str(ticks)); }\n";
  std::string setup = kPlayer + "e = EntitySpawn(1, 1, \"hero.chr\");\nEntityMove(e, \"R9\");";
  std::string each = "if (ticks == 0) key[SCAN_RIGHT] = 1;\nif (ticks == 3) SetEntitiesPaused(1);\nif (ticks == 10) SetEntitiesPaused(0);";
  EXPECT_EQ(g.Trace(setup, "str(entity.x[e]) + \" \" + str(entity.x[p])", 15, each),
            "16 32;17 33;18 34;19 35;19 35;19 35;19 35;19 35;19 35;19 35;19 35;20 36;21 37;22 38;23 39;zone at tick 15;24 40;");
}

TEST(FrameLoop, CameraModes) {
  struct Case {
    const char* what;
    int mapw, maph;
    std::string setup;
    const char* camera;
  } cases[] = {
      {"1: the player's box centre at the screen centre", 40, 30, kPlayer + "entity.x[p] = 320;\nentity.y[p] = 240;", "168,128"},
      {"1: kept inside the map", 40, 30, kPlayer + "entity.x[p] = 624;\nentity.y[p] = 464;", "320,240"},
      {"1: near the top-left corner", 40, 30, kPlayer + "entity.x[p] = 0;\nentity.y[p] = 0;", "0,0"},
      {"1: no player shows the top-left", 40, 30, kPlayer + "SetPlayer(-1);\nxwin = 100;", "0,0"},
      {"1: a map smaller than the screen", 10, 10, kPlayer + "entity.x[p] = 100;", "0,0"},
      {"2: the tracked entity plus 8 at the centre", 40, 30,
       "e = EntitySpawn(20, 15, \"hero.chr\");\ncameratracking = 2;\ncameratracker = e;", "168,128"},
      {"2: an invalid entity shows the top-left", 40, 30, "cameratracking = 2;\ncameratracker = -1;\nxwin = 50;", "0,0"},
      {"0: placed by the script, kept inside", 40, 30, "cameratracking = 0;\nxwin = -50;\nywin = 1000;", "0,240"},
      {"0: placed near the int limit, still kept inside", 40, 30, "cameratracking = 0;\nxwin = 2147483647;\nywin = 2147483600;",
       "320,240"},
      {"3: placed by the script, as it is", 40, 30, "cameratracking = 3;\nxwin = -50;\nywin = 7;", "-50,7"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    g.map = MakeMap(c.mapw, c.maph);
    EXPECT_EQ(g.Trace(c.setup, "str(xwin) + \",\" + str(ywin)", 0), std::string(c.camera) + ";") << c.what;
  }
}

// Entity hooks draw instead of the sprite, in depth order: by y, then by number.
TEST(FrameLoop, EntityRenderHooksRunInDepthOrder) {
  ScratchDir dir;
  MapGame g;
  g.map_hc = "void drawn() { mark(\"drawn \" + str(event.entity)); }\n";
  std::string setup =
      "e = EntitySpawn(1, 5, \"hero.chr\");\nf = EntitySpawn(1, 2, \"hero.chr\");\np = EntitySpawn(3, 2, \"hero.chr\");\n"
      "HookEntityRender(e, \"drawn\");\nHookEntityRender(f, \"drawn\");\nHookEntityRender(p, \"drawn\");";
  EXPECT_EQ(g.Trace(setup, "\"frame\"", 1), "drawn 1;drawn 2;drawn 0;frame;drawn 1;drawn 2;drawn 0;frame;");
}

TEST(FrameLoop, TheRenderHookRunsOncePerRInTheRenderString) {
  struct Case {
    const char* rstring;
    const char* log;
  } cases[] = {
      {"1,E,R", "R;R;tick;R;tick;R;tick;"},  // no tick has passed at the first page
      {"1,E", "tick;tick;tick;"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    g.map.rstring = c.rstring;
    g.map_hc =
        "void start() { HookRetrace(\"r\"); HookTimer(\"t\"); }\n"
        "void r() { mark(\"R\"); }\n"
        "void t() { mark(\"tick\"); ticks++; if (ticks == 3) Exit(\"\"); }\n";
    EXPECT_EQ(Marked(g.Run()), c.log) << c.rstring;
  }
}

TEST(FrameLoop, HookEntityRenderOfAnInvalidEntityIsFatal) {
  ScratchDir dir;
  MapGame g;
  EXPECT_EQ(g.Trace("HookEntityRender(3, \"x\");", "\"\"", 1), "Exiting: hc_HookEntityRender() - no such entity 3");
}

// PlayerMove runs frames until the player's script has ended; other entities and the hooks
// go on meanwhile. The timer hook starts it once.
TEST(FrameLoop, PlayerMoveRunsTheGameUntilThePlayerArrives) {
  ScratchDir dir;
  MapGame g;
  g.map_hc =
      "void start() {\n" + kPlayer + "e = EntitySpawn(1, 5, \"hero.chr\");\nEntityMove(e, \"R9\");\nHookTimer(\"go\");\n}\n"
      "void go() {\n"
      "  ticks++;\n"
      "  if (ticks != 1) return;\n"
      "  mark(\"before \" + pos(p) + \" \" + pos(e));\n"
      "  PlayerMove(\"R2\");\n"
      "  mark(\"after \" + pos(p) + \" \" + pos(e) + \" hook runs \" + str(ticks));\n"
      "  Exit(\"\");\n"
      "}\n";
  EXPECT_EQ(Marked(g.Run()), "before 32,32 17,80;after 64,32 50,80 hook runs 35;");
}

// Map sets done and die: the running script stops at its next statement, the frame loop
// ends without drawing and the named map runs next, with a fresh entity table.
TEST(FrameLoop, MapLeavesFromEveryKindOfScript) {
  struct Case {
    const char* what;
    std::string start;  // t.map's start-up function body
    std::string more;   // more functions of t.hc
    const char* log;
  } cases[] = {
      {"the start-up function: never drawn", "mark(\"t start\");\nMap(\"u.map\");\nmark(\"not reached\");",
       "", "t start;u start 0;"},
      {"the render hook", "HookRetrace(\"r\");", "void r() { mark(\"t drawn\"); Map(\"u.map\"); mark(\"not reached\"); }",
       "t drawn;u start 0;"},
      {"the timer hook", "HookTimer(\"t\");", "void t() { mark(\"t tick\"); Map(\"u.map\"); }", "t tick;u start 0;"},
      {"an entity's render hook", "e = EntitySpawn(1, 1, \"hero.chr\");\nHookEntityRender(e, \"d\");",
       "void d() { mark(\"t entity\"); Map(\"u.map\"); }", "t entity;u start 0;"},
      {"a zone event", kPlayer + "key[SCAN_RIGHT] = 1;",
       "void z() { mark(\"t zone\"); Map(\"u.map\"); mark(\"not reached\"); }", "t zone;u start 0;"},
      {"an activation", kPlayer + "key[SCAN_ENTER] = 1;\ne = EntitySpawn(2, 3, \"hero.chr\");\nentity.script[e] = \"a\";",
       "void a() { mark(\"t talk\"); Map(\"u.map\"); }", "t talk;u start 0;"},
      {"the wait of PlayerMove", kPlayer + "HookTimer(\"t\");",
       "void t() { ticks++; if (ticks == 1) { PlayerMove(\"R9B\"); mark(\"not reached\"); } if (ticks == 5) Map(\"u.map\"); }",
       "u start 0;"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    g.map.zones.resize(2);
    snprintf(g.map.zones[1].event, sizeof g.map.zones[1].event, "z");
    g.map.zones[1].chance = 255;
    g.map.zonemap[2 * 20 + 3] = 1;
    g.map_hc = "void start() {\n" + c.start + "\n}\n" + c.more + "\n";
    h3::MAPData u = MakeMap(10, 10);
    u.startfunction = "ustart";
    g.more_maps["u.map"] = {u, "void ustart() { mark(\"u start \" + str(entities)); Exit(\"\"); }\n"};
    EXPECT_EQ(Marked(g.Run()), c.log) << c.what;
  }
}

// One game through the real program: the player walks right, steps onto a zone, is stopped
// by an obstructing entity it then talks to, with a follower behind it and a wanderer in
// its rectangle; the talk moves on to the next map. The log shows each event in turn.
TEST(FrameLoop, AGameWithPlayerFollowerWandererZoneAndTalker) {
  ScratchDir dir;
  MapGame g;
  h3::MAPEntityData npc = MakeEntity(9, 2, "hero.chr");
  npc.script = "talk";
  npc.facesplayer = 1;
  npc.obstruct = 1;
  h3::MAPEntityData wanderer = MakeEntity(11, 9, "hero.chr");
  wanderer.movecode = 2;
  wanderer.x1 = 10, wanderer.y1 = 8, wanderer.x2 = 12, wanderer.y2 = 10;
  wanderer.wanderdelay = 5;
  g.map.entities = {npc, wanderer};
  g.map.zones.resize(2);
  snprintf(g.map.zones[1].event, sizeof g.map.zones[1].event, "onzone");
  g.map.zones[1].chance = 255;
  g.map.zonemap[2 * 20 + 5] = 1;
  g.system_extra = "int minx;\nint maxx;\nint miny;\nint maxy;\n";
  g.map_hc =
      "void start() {\n"
      "  p = EntitySpawn(2, 2, \"hero.chr\");\n  SetPlayer(p);\n"
      "  f = EntitySpawn(0, 0, \"hero.chr\");\n  EntityStalk(f, p);\n"
      "  minx = 9999; miny = 9999;\n"
      "  mark(\"start, \" + str(entities) + \" entities\");\n"
      "  HookTimer(\"drive\");\n"
      "}\n"
      "void drive() {\n"
      "  ticks++;\n"
      "  if (ticks == 1) key[SCAN_RIGHT] = 1;\n"
      "  if (ticks == 120) { key[SCAN_RIGHT] = 0; key[SCAN_ENTER] = 1; }\n"
      "  if (entity.x[1] < minx) minx = entity.x[1];\n  if (entity.x[1] > maxx) maxx = entity.x[1];\n"
      "  if (entity.y[1] < miny) miny = entity.y[1];\n  if (entity.y[1] > maxy) maxy = entity.y[1];\n"
      "}\n"
      "void onzone() { mark(\"zone \" + str(event.zone) + \" at \" + str(event.tx) + \",\" + str(event.ty)); }\n"
      "void talk() {\n"
      "  mark(\"talk to \" + str(event.entity) + \" at \" + str(event.tx) + \",\" + str(event.ty) + \", facing \" + str(entity.face[0]) +\n"
      "       \", player \" + st(p) + \", follower \" + pos(f));\n"
      "  mark(\"wanderer inside \" + str(minx >= 160 && maxx <= 192 && miny >= 128 && maxy <= 160) + \", moved \" + str(maxx - minx + maxy - miny > 0));\n"
      "  Map(\"end.map\");\n"
      "}\n";
  h3::MAPData end = MakeMap(10, 10);
  end.startfunction = "endstart";
  g.more_maps["end.map"] = {end, "void endstart() { mark(\"end start, \" + str(entities) + \" entities\"); }\n"};
  g.frames = 300;
  RunResult r = g.Run();
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_EQ(Marked(r),
            "start, 4 entities;"
            "zone 1 at 5,2;"
            "talk to 0 at 9,2, facing 3, player 128,32 f4, follower 112,32;"
            "wanderer inside 1, moved 1;"
            "end start, 0 entities;");
}

// Cheat mode: lastpressed 41 enters the map viewer at the next Render (the render hook
// still runs in it); the arrow keys move the camera, entities stand and catch nothing up
// afterwards, and leaving it restores the camera and the script clock.
TEST(FrameLoop, TheMapScrollerInCheatMode) {
  ScratchDir dir;
  MapGame g;
  g.map = MakeMap(40, 30);
  g.cfg = "ordwinkpasturemobly\n";
  std::string each =
      "if (ticks == 1) lastpressed = 41;\nif (ticks == 2) key[SCAN_RIGHT] = 1;\n"
      "if (ticks == 5) { key[SCAN_RIGHT] = 0; lastpressed = 41; }";
  EXPECT_EQ(g.Trace("e = EntitySpawn(1, 1, \"hero.chr\");\nEntityMove(e, \"R9\");\nHookTimer(\"\");",
                    "str(xwin) + \" \" + str(entity.x[e]) + \" \" + str(timer)", 7, each),
            "0 16 1;0 17 2;0 18 3;1 18 4;2 18 5;3 18 6;0 18 3;0 19 4;");
}
