// The generated scripts the compiler is measured on, each with a Lua twin of the same shape:
// many one-line functions in one file, and a system.hc including 200 files of 500 lines.
#pragma once

#include <cstdio>
#include <string>

namespace h3bench {

// Shape "functions": system.hc of `count` functions, one line and six statements each.
constexpr int kSmallFunctions = 50000;
// Shape "includes": system.hc including this many files of kPartLines lines each.
constexpr int kParts = 200;
constexpr int kPartLines = 500;

inline std::string HcSmallFunction(int i) {
  std::string n = std::to_string(i);
  return "int f" + n + "(int a, int b) { int c; c = a * 3 + b; if (c > 100) c = c - 100; while (c > 10) c = c / 2; "
         "g[c % 10] = c; Log(\"f" + n + " \" + str(c)); return c + b; }\n";
}

inline std::string LuaSmallFunction(int i) {
  std::string n = std::to_string(i);
  return "function f" + n + "(a, b) local c; c = a * 3 + b; if c > 100 then c = c - 100 end; while c > 10 do c = c // 2 "
         "end; g[c % 10] = c; print(\"f" + n + " \" .. tostring(c)); return c + b end\n";
}

// Writes the "functions" shape; false when a file cannot be written.
inline bool WriteSmallFunctions(const std::string& hc_path, const std::string& lua_path, int count) {
  FILE* hc = fopen(hc_path.c_str(), "wb");
  FILE* lua = lua_path.empty() ? nullptr : fopen(lua_path.c_str(), "wb");
  if (!hc || (!lua_path.empty() && !lua)) {
    if (hc) fclose(hc);
    if (lua) fclose(lua);
    return false;
  }
  fputs("int g[10];\nvoid autoexec() { Log(str(f0(3, 4))); }\n", hc);
  if (lua) fputs("g = {}\n", lua);
  for (int i = 0; i < count; i++) {
    fputs(HcSmallFunction(i).c_str(), hc);
    if (lua) fputs(LuaSmallFunction(i).c_str(), lua);
  }
  bool ok = fclose(hc) == 0;
  if (lua) ok = fclose(lua) == 0 && ok;
  return ok;
}

// One included file of the "includes" shape in HC (lua false) or Lua: macros (constants in
// Lua), a struct type with an array of instances (tables), arrays, initialised globals and
// functions of loops, member access and string expressions, padded with comments to `lines`.
inline std::string PartText(int k, int lines, bool lua) {
  std::string p = "p" + std::to_string(k), K = "K" + std::to_string(k), out;
  int n = 0;
  auto line = [&](const std::string& s) {
    out += s;
    out += '\n';
    n++;
  };
  if (!lua) {
    line("// part " + std::to_string(k) + ": items, a grid and the names of its entries");
    line("#define " + K + "_SIZE 16");
    line("#define " + K + "_STEP 3");
    line("#define " + K + "_NAME \"" + p + "\"");
    line("struct " + p + "_item");
    line("{");
    line("  int x, y;");
    line("  string label;");
    line("  int hist[4];");
    line("};");
    line(p + "_item " + p + "_items[" + K + "_SIZE];");
    line("int " + p + "_grid[8][8];");
    line("string " + p + "_names[" + K + "_SIZE];");
    line("int " + p + "_count = " + K + "_STEP * 2;");
    line("string " + p + "_title = \"part \" + str(" + std::to_string(k) + ");");
  } else {
    line("-- part " + std::to_string(k) + ": items, a grid and the names of its entries");
    line(K + "_SIZE = 16");
    line(K + "_STEP = 3");
    line(K + "_NAME = \"" + p + "\"");
    line(p + "_items = {}");
    line("for i = 0, " + K + "_SIZE - 1 do");
    line("  " + p + "_items[i] = { x = 0, y = 0, label = \"\",");
    line("    hist = { 0, 0, 0, 0 } }");
    line("end");
    line(p + "_grid = {}");
    line("for i = 0, 7 do " + p + "_grid[i] = {} end");
    line(p + "_names = {}");
    line(p + "_count = " + K + "_STEP * 2");
    line(p + "_title = \"part \" .. tostring(" + std::to_string(k) + ")");
    line("");
  }
  const int kFunctionLines = 16;
  for (int j = 0; n + kFunctionLines <= lines - 1; j++) {
    std::string f = p + "_f" + std::to_string(j), J = std::to_string(j);
    if (!lua) {
      line("int " + f + "(int a, string s)");
      line("{");
      line("  int i, t;");
      line("  string r;");
      line("  t = a * " + K + "_STEP + " + p + "_grid[a % 8][" + J + " % 8];");
      line("  for (i = 0; i < " + K + "_SIZE; i++)");
      line("  {");
      line("    " + p + "_items[i].x = t + i;");
      line("    " + p + "_items[i].label = s + \":\" + str(i);");
      line("  }");
      line("  r = left(" + K + "_NAME + s, 6) + mid(s, 1, 2) + right(" + p + "_names[a % " + K + "_SIZE], 3);");
      line("  if (len(r) > 5 && t != 0) t = t / 2;");
      line("  else t = t + len(" + p + "_title);");
      line("  " + p + "_count += t;");
      line("  return t + " + p + "_items[a % " + K + "_SIZE].hist[" + J + " % 4];");
      line("}");
    } else {
      line("function " + f + "(a, s)");
      line("  local i, t");
      line("  local r");
      line("  t = a * " + K + "_STEP + (" + p + "_grid[a % 8][" + J + " % 8] or 0)");
      line("  for i = 0, " + K + "_SIZE - 1 do");
      line("    " + p + "_items[i].x = t + i");
      line("    " + p + "_items[i].label = s .. \":\" .. tostring(i)");
      line("  end");
      line("  r = string.sub(" + K + "_NAME .. s, 1, 6) .. string.sub(s, 2, 3) ..");
      line("    string.sub(" + p + "_names[a % " + K + "_SIZE] or \"\", -3)");
      line("  if #r > 5 and t ~= 0 then t = t // 2");
      line("  else t = t + #" + p + "_title end");
      line("  " + p + "_count = " + p + "_count + t");
      line("  return t + " + p + "_items[a % " + K + "_SIZE].hist[" + J + " % 4 + 1]");
      line("end");
      line("");
    }
  }
  while (n < lines) line(lua ? "-- end of part" : "// end of part");
  return out;
}

inline bool WriteText(const std::string& path, const std::string& text) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
  return fclose(f) == 0 && ok;
}

// Writes the "includes" shape into dir: system.hc and part0.hc ..., and, when lua_path is
// given, one Lua file holding the same parts one after the other.
inline bool WriteIncludes(const std::string& dir, const std::string& lua_path, int parts, int lines) {
  std::string system = "// the system script: every part, then the start\n";
  FILE* lua = lua_path.empty() ? nullptr : fopen(lua_path.c_str(), "wb");
  if (!lua_path.empty() && !lua) return false;
  bool ok = true;
  for (int k = 0; k < parts && ok; k++) {
    std::string name = "part" + std::to_string(k) + ".hc";
    system += "#include \"" + name + "\"\n";
    ok = WriteText(dir + "/" + name, PartText(k, lines, false));
    if (lua) ok = ok && fputs(PartText(k, lines, true).c_str(), lua) >= 0;
  }
  system += "void autoexec() { Log(p0_title + str(p0_f0(3, \"abc\"))); }\n";
  if (lua) ok = fputs("print(p0_title .. tostring(p0_f0(3, \"abc\")))\n", lua) >= 0 && fclose(lua) == 0 && ok;
  return ok && WriteText(dir + "/system.hc", system);
}

}  // namespace h3bench
