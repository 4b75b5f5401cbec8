// Writes a map game folder and runs it under fixed ticks.
#include "engine/mapgame.h"

#include <unistd.h>

namespace h3test {

// Turns a MapGame's fields into the files of a small game, runs the program on them and reduces
// its log to one comparable string. Trace appends a start function and a retrace hook to map_hc,
// then calls Run, which writes everything into the current directory and starts the game there,
// and Marked filters the resulting log. Since Trace adds to map_hc, a MapGame is good for one
// trace: a second would define start and watch_ twice.
const char* const kMapPrelude =
    "int e;\nint f;\nint p;\nint ticks;\n"
    "string pos(int n) { return str(entity.x[n]) + \",\" + str(entity.y[n]); }\n"
    "string st(int n) { return pos(n) + \" f\" + str(entity.face[n]); }\n"
    "void mark(string s) { Log(\"@ \" + s); }\n";

std::string Marked(const RunResult& r) {
  std::string out;
  const std::string& log = r.log;
  for (size_t at = 0; at < log.size();) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(at, end - at);
    if (line.compare(0, 2, "@ ") == 0) out += line.substr(2) + ";";
    if (line.compare(0, 9, "Exiting: ") == 0) out += line;
    // A last line without a newline has end == log.size(), so this steps past the size and ends
    // the loop.
    at = end + 1;
  }
  return out;
}

RunResult MapGame::Run() {
  WriteTileset("tiles.vsp", tiles);
  for (const auto& [name, chr] : sprites) WriteSprite(name, chr);
  if (map.startfunction.empty()) map.startfunction = "start";
  WriteMapFile("t.map", map);
  WriteFile("t.hc", map_hc);
  for (const auto& [name, more] : more_maps) {
    WriteMapFile(name, more.first);
    WriteFile(name.substr(0, name.rfind('.')) + ".hc", more.second);
  }
  WriteFile("system.hc", std::string(kMapPrelude) + system_extra + "void autoexec() { Map(\"t.map\"); }\n");
  if (!cfg.empty()) WriteFile("halda.cfg", cfg);
  char cwd[4096];
  std::string dir = getcwd(cwd, sizeof cwd) ? cwd : ".";
  return RunGame(dir, "", "HALDA3_FIXED_TICKS=" + std::to_string(fixed_ticks) + " HALDA3_MAX_FRAMES=" + std::to_string(frames));
}

std::string MapGame::Trace(const std::string& setup, const std::string& watch, int ticks, const std::string& each) {
  map_hc += "void start() {\n" + setup + "\n  HookRetrace(\"watch_\");\n}\n" +
            "void watch_() {\n" + each + "\n" + (watch.empty() ? "" : "  mark(" + watch + ");\n") + "  ticks++;\n  if (ticks > " +
            std::to_string(ticks) + ") Exit(\"\");\n}\n";
  // The hook exits on its call number ticks + 1, so ticks = 4 logs five values; the frame limit
  // must lie beyond that.
  if (frames < ticks + 10) frames = ticks + 10;
  return Marked(Run());
}

}  // namespace h3test
