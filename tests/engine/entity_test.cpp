// Entities run in the real program: speeds and the step budget, every movement-script
// command, obstruction, the wander behaviours and chains of followers, observed through the
// engine variables tick by tick.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "engine/mapgame.h"

using namespace h3test;

namespace {
// An entity spawned at cell (1, 1), pixel (16, 16).
const std::string kSpawn = "e = EntitySpawn(1, 1, \"hero.chr\");\n";

// Splits a trace at its semicolons. A trailing ";" yields no empty last entry, because getline
// finds nothing after it, while a fatal message without one still counts: "16;17;Exiting: x" gives
// three entries. The loops below rely on this to derive tick counts from expected traces.
std::vector<std::string> Entries(const std::string& trace) {
  std::vector<std::string> out;
  std::stringstream in(trace);
  std::string item;
  while (std::getline(in, item, ';')) out.push_back(item);
  return out;
}
}  // namespace

// A step costs 100 units of speed, and what a tick leaves over goes to the next. At 250 the first
// tick takes 2 steps and keeps 50, so the second has 300 and takes 3: 16, 18, 21. At 50 only every
// second tick has enough for a step. The huge speed would pay for 20 million steps, but R9 ends
// after 9 * 16 = 144 pixels, at 160.
TEST(EntityMovement, SpeedGivesStepsPerTickWithTheRemainderCarried) {
  struct Case {
    int speed;
    const char* xs;
  } cases[] = {
      {250, "16;18;21;23;26;28;"},
      {100, "16;17;18;19;20;21;"},
      {50, "16;16;17;17;18;18;"},
      {0, "16;16;16;16;16;16;"},
      {-100, "16;16;16;16;16;16;"},  // never moves, and the budget never runs away
      {2000000000, "16;160;160;160;160;160;"},
  };
  for (const Case& c : cases) {
    // A new directory and game for each case, so no entity, variable or file carries over from the
    // case before.
    ScratchDir dir;
    MapGame g;
    std::string setup = kSpawn + "entity.speed[e] = " + std::to_string(c.speed) + ";\nEntityMove(e, \"R9\");";
    // Five ticks give six entries, since the first one shows the state before any tick has run.
    EXPECT_EQ(g.Trace(setup, "str(entity.x[e])", 5), c.xs) << "speed " << c.speed;
  }
}

// Every command takes one step at speed 100 (one per tick); a movement's decision and its
// first pixel share a step. Entries: after 0, 1, 2 ... ticks.
TEST(EntityMovement, MovementScriptCommands) {
  struct Case {
    const char* what;
    std::string setup;  // after the spawn at (16, 16) facing down
    const char* script;
    // A script expression evaluated for each entry. It decides which effects of a command the case
    // can see: position and facing through st(e), or a single variable such as the movement code.
    const char* watch;
    const char* trace;
  } cases[] = {
      {"pixels, a diagonal faces its first letter, H stops", "", "PU2RD2H", "st(e) + \" m\" + str(entity.movecode[e])",
       "16,16 f2 m3;16,16 f2 m3;16,15 f1 m3;16,14 f1 m3;17,15 f4 m3;18,16 f4 m3;18,16 f4 m0;"},
      {"the end of the script stops as H does", "", "PR2", "st(e) + \" m\" + str(entity.movecode[e])",
       "16,16 f2 m3;16,16 f2 m3;17,16 f4 m3;18,16 f4 m3;18,16 f4 m0;"},
      {"cells by default, diagonal one pixel per axis", "", "DR1", "st(e)", "16,16 f2;17,17 f2;18,18 f2;"},
      {"F counts 0 down 1 up 2 left 3 right; other values do not turn", "entity.face[e] = 1;", "F0F1F2F3F7F-1",
       "str(entity.face[e])", "1;2;1;3;4;4;4;"},
      {"Z sets the special frame", "", "Z3", "str(entity.specframe[e])", "0;3;3;"},
      {"X walks to a cell column even in pixel mode", "entity.x[e] = 46;", "PX3",
       "st(e) + \" m\" + str(entity.movecode[e])", "46,16 f2 m3;46,16 f2 m3;47,16 f4 m3;48,16 f4 m3;48,16 f4 m0;"},
      {"Y walks to a cell row, turning", "entity.y[e] = 18;", "Y1", "st(e)", "16,18 f2;16,17 f1;16,16 f1;16,16 f1;"},
      {"S changes the speed from the next tick", "", "S50R1", "str(entity.x[e]) + \" s\" + str(entity.speed[e])",
       "16 s100;16 s50;16 s50;17 s50;17 s50;18 s50;"},
      {"W waits until systemtime reaches the end", "", "W2PR1", "str(entity.x[e])", "16;16;16;16;17;17;"},
      {"T returns to cells", "", "PTR1", "str(entity.x[e])", "16;16;16;17;18;"},
      {"B starts again, in cells", "", "PR1B", "str(entity.x[e])", "16;16;17;17;17;18;18;"},
      {"either case, blanks between letter and number", "", "p r 2", "str(entity.x[e]) + \" m\" + str(entity.movecode[e])",
       "16 m3;16 m3;17 m3;18 m3;18 m0;"},
      {"a negative count walks backwards without turning", "", "PR-2", "st(e)", "16,16 f2;16,16 f2;15,16 f4;14,16 f4;14,16 f4;"},
      {"a later letter on the same axis wins", "", "PUD2", "st(e)", "16,16 f2;16,16 f2;16,17 f1;16,18 f1;"},
      {"speed 0 never decides", "entity.speed[e] = 0;", "H", "str(entity.movecode[e])", "3;3;3;"},
      {"a script of waits only ends", "", "W1W1", "str(entity.movecode[e])", "3;3;3;0;0;"},
      {"a script that waits for ever keeps every tick bounded", "", "W0B", "str(entity.movecode[e])", "3;3;3;3;3;"},
      {"an unknown command is fatal", "", "PQ", "str(entity.x[e])",
       "16;16;Exiting: Entity::do_movescript(), unidentify movescript command"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    // The case's own setup runs before the script is given, so a walk starts from the changed
    // state: with x set to 46, X3 has only two pixels to go to column 3 at 48.
    std::string setup = kSpawn + c.setup + "\nEntityMove(e, \"" + c.script + "\");";
    // The expected trace sets the length of the run: n entries mean n - 1 ticks, as the first
    // entry precedes them. In the fatal case the message is the third entry, so two ticks are
    // asked for and the second one ends the program.
    std::string trace = g.Trace(setup, c.watch, (int)Entries(c.trace).size() - 1);
    EXPECT_EQ(trace, c.trace) << c.what << " (" << c.script << ")";
  }
}

// The obstruction in cell (5, 1) begins at pixel 80, and a box 16 pixels wide walking right
// touches it at x = 64. A walk that nothing stops covers all 144 pixels of R9 and ends at 160.
TEST(EntityMovement, ObstructableEntitiesStopTouchingTheObstruction) {
  struct Case {
    const char* what;
    int obstile;          // obstruction tile at cell (5, 1), or 0
    bool obstructing;     // an obstructing entity at cell (5, 1)
    // Not to be confused with the field above: an obstructing entity blocks others, an
    // obstructable one is itself blocked.
    bool obstructable;
    // The starting pixel row. From 24 the box covers rows 24 to 39, just under the top half of
    // cell row 1, which is rows 16 to 23.
    int y;
    // Without meaning in a row that gives its own final text, as the follower's row does with 0
    // here.
    int final_x;
    const char* more = "";  // run before the walk is given
    const char* watch = "str(entity.x[e])";
    const char* final = nullptr;  // in place of final_x
  } cases[] = {
      {"a blocked cell", 1, false, true, 16, 64},
      {"not obstructable walks through", 1, false, false, 16, 160},
      {"an obstructing entity", 0, true, true, 16, 64},
      {"the left half of a cell", 2, false, true, 16, 64},
      {"the top half of a cell, passed below it", 3, false, true, 24, 160},
      // The player control tests the player's own steps; its scripted walk is not tested.
      {"the player walks its script through", 1, false, true, 16, 160, "SetPlayer(e);"},
      {"a follower is never tested", 1, false, false, 16, 0,
       "p = EntitySpawn(1, 1, \"hero.chr\");\nEntityStalk(p, e);\nentity.obstructable[p] = 1;",
       "pos(e) + \" \" + pos(p)", "160,16 144,16"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    // The layer is stored row by row, 20 cells to a row, so cell (5, 1) is index 25.
    if (c.obstile) g.map.obstructions[1 * 20 + 5] = (unsigned char)c.obstile;
    std::string setup = kSpawn + "entity.y[e] = " + std::to_string(c.y) + ";\nentity.obstructable[e] = " +
                        (c.obstructable ? "1" : "0") + ";\n" + c.more + "\nEntityMove(e, \"R9\");\n";
    // Spawned after the walk is given but still in the setup, so the obstruction stands before the
    // first step is taken.
    if (c.obstructing) setup += "f = EntitySpawn(5, 1, \"hero.chr\");\nentity.obstruct[f] = 1;\n";
    std::string want = c.final ? c.final : std::to_string(c.final_x);
    // With an empty watch only the marks appear in the trace. The walk needs at most 144 ticks at
    // one pixel each, so by tick 160 the entity has either arrived or been stopped.
    EXPECT_EQ(g.Trace(setup, "", 160, std::string("if (ticks == 160) mark(") + c.watch + ");"), want + ";") << c.what;
  }
}

TEST(EntityWander, ARectangleOfOneCellNeverMoves) {
  ScratchDir dir;
  MapGame g;
  std::string setup = "e = EntitySpawn(2, 2, \"hero.chr\");\nEntitySetWanderRect(e, 2, 2, 2, 2);\nEntitySetWanderDelay(e, 0);";
  // Cell (2, 2) is pixel (32, 32). A single stray pixel on any tick adds "moved" to the trace, and
  // "still" proves that the run lasted all 300 ticks.
  EXPECT_EQ(g.Trace(setup, "", 300, "if (entity.x[e] != 32 || entity.y[e] != 32) mark(\"moved\"); if (ticks == 300) mark(\"still\");"),
            "still;");
}

// In a rectangle of two cells the only open side is always the other cell: the walk is
// certain. The pause starts at the decision, after the first pixel of the new cell.
TEST(EntityWander, TheDelayStartsAtTheDecision) {
  ScratchDir dir;
  MapGame g;
  std::string setup = kSpawn + "EntitySetWanderRect(e, 1, 1, 2, 1);\nEntitySetWanderDelay(e, 10);";
  std::vector<std::string> xs = Entries(g.Trace(setup, "st(e)", 40));
  // Fatal to the test, because the lines below index up to entry 36 and a shorter trace would be
  // read past its end.
  ASSERT_EQ(xs.size(), 41u);
  EXPECT_EQ(xs[0], "16,16 f2");
  EXPECT_EQ(xs[1], "17,16 f4");
  EXPECT_EQ(xs[10], "17,16 f4");  // waiting
  // The decision fell on tick 1, so a delay of 10 lets the second pixel follow on tick 11.
  EXPECT_EQ(xs[11], "18,16 f4");
  // The other 15 pixels take ticks 11 to 25, one each, from 17 to 32.
  EXPECT_EQ(xs[25], "32,16 f4");
  // No further pause on arrival: the next decision comes on the very next tick and takes its first
  // pixel at once. Its own delay then runs to tick 36.
  EXPECT_EQ(xs[26], "31,16 f3");  // back, and waiting again
  EXPECT_EQ(xs[35], "31,16 f3");
  EXPECT_EQ(xs[36], "30,16 f3");
}

// Wandering keeps to the rectangle or the zone and never enters an obstructed cell.
TEST(EntityWander, StaysInsideItsRectangleOrZone) {
  struct Case {
    const char* what;
    const char* how;
    int minx, maxx;
  } cases[] = {
      {"rectangle with an obstructed cell", "entity.obstructable[e] = 1;\nEntitySetWanderRect(e, 1, 1, 3, 1);", 16, 32},
      {"zone of cells 1 to 3 of row 1", "EntitySetWanderZone(e);", 16, 48},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    // The case's name decides whether cell (3, 1) is blocked, so the word "obstructed" must stay
    // in the first name and out of the second. The blocked cell is why the rectangle's limit is 32
    // although it reaches column 3.
    g.map.obstructions[1 * 20 + 3] = std::string(c.what).find("obstructed") != std::string::npos ? 1 : 0;
    // Zone numbers index this list, so it needs two entries before the cells below can be given
    // zone 1. The rectangle case has the zone too, but does not wander by it.
    g.map.zones.resize(2);
    for (int x = 1; x <= 3; x++) g.map.zonemap[1 * 20 + x] = 1;
    std::string setup = kSpawn + c.how + "\nEntitySetWanderDelay(e, 2);";
    // The path is left open, so the script checks limits on every tick instead of positions. Here
    // p is a flag, not an entity number: it records that the far end was reached, without which an
    // entity that never moved would pass.
    std::string each = "if (entity.y[e] != 16 || entity.x[e] < " + std::to_string(c.minx) + " || entity.x[e] > " +
                       std::to_string(c.maxx) + ") mark(\"left at \" + pos(e));\n" +
                       "if (entity.x[e] == " + std::to_string(c.maxx) + ") p = 1;\n" +
                       "if (ticks == 600) mark(\"reached the far end \" + str(p));";
    // With a delay of 2 a cell takes about 17 ticks, 2 of waiting and 15 more pixels, so 600 ticks
    // leave room for some 35 moves.
    EXPECT_EQ(g.Trace(setup, "", 600, each), "reached the far end 1;") << c.what;
  }
}

TEST(EntityFollowers, AFollowerWalksSixteenStepsBehind) {
  ScratchDir dir;
  MapGame g;
  // The spawn cell (5, 5) does not matter: EntityStalk puts the follower on the leader's trail,
  // which so far holds only the leader's own place.
  std::string setup = kSpawn + "f = EntitySpawn(5, 5, \"hero.chr\");\nEntityStalk(f, e);\nEntityMove(e, \"R5\");";
  std::vector<std::string> t = Entries(g.Trace(setup, "st(e) + \" \" + st(f) + \" s\" + str(entity.speed[f])", 100));
  ASSERT_EQ(t.size(), 101u);
  EXPECT_EQ(t[0], "16,16 f2 16,16 f2 s100");  // placed on the leader's oldest trail entry
  EXPECT_EQ(t[15], "31,16 f4 16,16 f2 s100");
  // The facing arrives one step before the first movement: the follower still stands at 16 but has
  // already turned right, and it moves on the next tick.
  EXPECT_EQ(t[16], "32,16 f4 16,16 f4 s100");  // where the leader stood 16 steps earlier
  EXPECT_EQ(t[17], "33,16 f4 17,16 f4 s100");
  // R5 is 80 pixels, so the leader arrives on this tick, and the follower stays the 16 steps
  // behind that it has kept since tick 16.
  EXPECT_EQ(t[80], "96,16 f4 80,16 f4 s100");
  EXPECT_EQ(t[100], "96,16 f4 80,16 f4 s100");  // the leader stands: so does the follower
}

// At tick 20 the leader is at 36 and the follower at 20. An undisturbed chain reaches 56 and 40 by
// tick 40, as in the refused cases, while a follower that has left stays at 20. At speed 50 both
// gain only 10 pixels, giving 46 and 30. After the turn down, the follower has walked the corner
// at (36, 16) and is 4 pixels below it.
TEST(EntityFollowers, ChainsJoinLeaveAndRefuseRings) {
  struct Case {
    const char* what;
    std::string at20;  // run after 20 ticks of the leader walking right
    const char* at40;  // leader and follower positions 20 ticks later
  } cases[] = {
      {"the leader's new behaviour keeps the chain", "EntityStop(e);\nEntityMove(e, \"D2\");", "36,36 36,20"},
      {"the follower's new behaviour leaves it", "EntityStop(f);", "56,16 20,16"},
      {"an invalid leader leaves the chain", "EntityStalk(f, -1);", "56,16 20,16"},
      {"following one's own follower is refused", "EntityStalk(e, f);", "56,16 40,16"},
      {"following oneself is refused", "EntityStalk(e, e);", "56,16 40,16"},
      {"a new follower takes the place of the old", "p = EntitySpawn(9, 9, \"hero.chr\");\nEntityStalk(p, e);",
       "56,16 20,16"},
      {"placing the leader moves the chain (and stands it)", "entity.x[e] = 100;", "100,16 100,16"},
      {"the speed goes down the chain", "entity.speed[e] = 50;", "46,16 30,16"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    std::string setup = kSpawn + "f = EntitySpawn(5, 5, \"hero.chr\");\nEntityStalk(f, e);\nEntityMove(e, \"R9\");";
    // The change is made once, after the movement of tick 20, so it governs exactly the 20 ticks
    // that follow.
    std::string each = "if (ticks == 20) {\n" + c.at20 + "\n}\nif (ticks == 40) mark(pos(e) + \" \" + pos(f));";
    EXPECT_EQ(g.Trace(setup, "", 40, each), std::string(c.at40) + ";") << c.what;
  }
}

// Positions are held between -32767 and 32767: a spawn at cell -5000 would be pixel -80000 and
// ends at the edge, where walking further left changes nothing. The other cases push facings,
// boxes, cameras and the entity count past their usual limits, and expect either a defined result
// or a named fatal error.
TEST(EntityBadInput, IsHandledSoundly) {
  struct Case {
    const char* what;
    std::string setup;
    std::string watch;
    const char* trace;
  } cases[] = {
      {"a spawn far outside the map is kept within the position range",
       "e = EntitySpawn(-5000, 100000, \"hero.chr\");\nEntityMove(e, \"L9\");", "pos(e)", "-32767,32767;-32767,32767;"},
      {"a position beyond the range is held at its edge", kSpawn + "entity.x[e] = 2147483647;", "pos(e)", "32767,16;"},
      {"a standing entity facing outside 1-4 shows its idle frame facing down", kSpawn + "entity.face[e] = 9;",
       "str(entity.frame[e])", "1;1;"},
      {"the idle frame follows the facing", kSpawn + "entity.face[e] = 3;", "str(entity.frame[e])", "3;"},
      {"walking obstructable with a facing outside 1-4 is the movement error",
       kSpawn + "entity.obstructable[e] = 1;\nEntityMove(e, \"R2\");", "str(entity.x[e])",
       "16;17;Exiting: Entity::move_tick() - bad face value!!"},
      {"a hot box as wide and high as an int can say is blocked beside it on every side",
       "e = EntitySpawn(1, 1, \"wide.chr\");\nentity.obstructable[e] = 1;\nEntitySetWanderRect(e, 0, 0, 19, 14);", "pos(e)",
       "16,16;16,16;16,16;"},
      {"and its scripted walk is blocked", "e = EntitySpawn(1, 1, \"wide.chr\");\nentity.obstructable[e] = 1;\nEntityMove(e, \"R2\");",
       "pos(e)", "16,16;16,16;16,16;"},
      {"a camera at the ends of the int range leaves the entity off the screen",
       kSpawn + "cameratracking = 3;\nxwin = -2147483647 - 1;\nywin = 2147483647;", "pos(e)", "16,16;16,16;"},
      {"a hot spot at the end of the int range draws the entity off the screen",
       "e = EntitySpawn(1, 1, \"far.chr\");", "pos(e)", "16,16;16,16;"},
      {"more entities than the table holds is fatal",
       "while (entities < 65536) EntitySpawn(1, 1, \"hero.chr\");\nmark(str(entities));\nEntitySpawn(1, 1, \"hero.chr\");", "\"\"",
       "65536;Exiting: AllocateEntity() - too many entities (at most 65536)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    // Three different frames show which facing was used. The array's order is not that of the
    // facing codes: down is index 0 but facing 2, and up is index 1 but facing 1.
    g.sprites["hero.chr"].idle[0] = 1;  // down
    g.sprites["hero.chr"].idle[1] = 2;  // up
    g.sprites["hero.chr"].idle[2] = 3;  // left
    g.sprites["wide.chr"] = MakeSprite();
    // Any position above 0 plus this size exceeds an int, so the box's far edge cannot be computed
    // in one.
    g.sprites["wide.chr"].hotw = g.sprites["wide.chr"].hoth = 2147483647;
    g.sprites["far.chr"] = MakeSprite();
    // The lowest int is written as a subtraction because 2147483648 by itself does not fit an int.
    g.sprites["far.chr"].hotx = g.sprites["far.chr"].hoty = -2147483647 - 1;
    // Chosen by the words "movement error" in the case's name. The bad facing has to come after
    // tick 1, since the R command turns the entity to 4 on its first step and would overwrite a
    // value set earlier.
    std::string each = std::string(c.what).find("movement error") != std::string::npos ? "if (ticks == 1) entity.face[e] = 9;" : "";
    EXPECT_EQ(g.Trace(c.setup, c.watch, (int)Entries(c.trace).size() - 1, each), c.trace) << c.what;
  }
}

TEST(EntityVariables, ReadAndWriteTheLiveEntity) {
  struct Case {
    const char* what;
    std::string setup;
    std::string watch;
    const char* value;
  } cases[] = {
      {"spawns return the previous count, at cell positions",
       "e = EntitySpawn(3, 4, \"hero.chr\");\nf = EntitySpawn(0, 0, \"hero.chr\");", "str(e) + \" \" + str(f) + \" \" + pos(e)",
       "0 1 48,64"},
      {"the hot-spot rows read the sprite", kSpawn + "ChangeCHR(e, \"big.chr\");",
       "str(entity.hotx[e]) + \" \" + str(entity.hoty[e]) + \" \" + str(entity.hotw[e]) + \" \" + str(entity.hoth[e]) + \" \" + entity.chr[e]",
       "3 5 20 24 big.chr"},
      {"a new sprite keeps the collision box (the camera centres on it)",
       kSpawn + "SetPlayer(e);\nentity.x[e] = 320;\nChangeCHR(e, \"big.chr\");", "str(xwin)", "168"},
      {"entity.chr loads the sprite and restarts the frames", kSpawn + "entity.specframe[e] = 2;\nentity.chr[e] = \"big.chr\";",
       "entity.chr[e] + \" \" + str(entity.specframe[e]) + \" \" + str(entity.frame[e])", "big.chr 0 0"},
      {"the activation script", kSpawn + "entity.script[e] = \"talk\";", "entity.script[e]", "talk"},
      {"flags store value != 0", kSpawn + "entity.visible[e] = 0;\nentity.obstruct[e] = 5;\nentity.obstructable[e] = -1;",
       "str(entity.visible[e]) + str(entity.obstruct[e]) + str(entity.obstructable[e])", "011"},
      {"the movement code", kSpawn + "EntitySetWanderRect(e, 0, 0, 0, 0);", "str(entity.movecode[e])", "2"},
      {"invalid entities read empty and ignore writes", kSpawn + "entity.chr[5] = \"big.chr\";\nentity.script[-1] = \"x\";",
       "entity.chr[5] + \"|\" + entity.script[-1] + \"|\" + entity.chr[e]", "||hero.chr"},
      {"the frame cannot be written", kSpawn + "entity.frame[e] = 1;", "\"\"", "Exiting: Unknown HVAR1 (46, 0) (set 1)"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    MapGame g;
    // The default map is 20 cells wide, exactly the 320 pixels of the screen, so its camera could
    // only be at 0. Here the camera can follow: x = 320 plus half of the old 16-pixel box less 160
    // gives 168, where the new 20-pixel box would give 170.
    g.map = MakeMap(40, 30);
    h3::CHRData big = MakeSprite(32, 32, 1);
    // Four different values, so that a variable reading the wrong field shows up.
    big.hotx = 3, big.hoty = 5, big.hotw = 20, big.hoth = 24;
    g.sprites["big.chr"] = big;
    // No ticks are run: the one entry shows the state straight after the setup.
    std::string got = g.Trace(c.setup, c.watch, 0), want = c.value;
    // 9 is the length of "Exiting: ". For a fatal case only the expected beginning is compared;
    // other values must match in full, including the closing ";".
    if (want.compare(0, 9, "Exiting: ") == 0) EXPECT_EQ(got.substr(0, want.size()), want) << c.what;  // location follows
    else EXPECT_EQ(got, want + ";") << c.what;
  }
}

// Outside a map there are no entities: a spawn creates none.
TEST(EntityVariables, ASpawnWithoutAMapCreatesNothing) {
  ScratchDir dir;
  WriteFile("system.hc",
            "void autoexec() { int e; e = EntitySpawn(1, 1, \"hero.chr\"); Log(\"@ \" + str(e) + \" \" + str(entities) + \" \" + str(entity.x[e])); }\n");
  // The failed spawn returns -1, the count stays 0, and reading entity.x at -1 gives 0 instead of
  // ending the program.
  EXPECT_EQ(Marked(RunGame(dir.path(), "", "HALDA3_FIXED_TICKS=1")), "-1 0 0;");
}
