// Running tools, coloured tile sheets and the Tiled encodings (zlib, gzip, zstd, base64).
#include "tools/authoring_support.h"

#include <sys/wait.h>
#include <zlib.h>
#include <zstd.h>

#include <cstdlib>

#include "support/fixtures.h"

namespace h3test {

// Runs command-line tools through the shell and prepares the images and layer data they import. A
// run puts its output in two files in the current folder, which are read and then removed, so
// later folder listings don't show them; a tool that did not exit normally gives status -1. Sheets
// are painted from a colour formula that tests can call again for the expected value. Layer data
// goes from tile ids to text directly, or through little-endian bytes, an optional compressor and
// base64.
ToolRun RunTool(const std::string& tool, const std::string& args, const std::string& env) {
  std::string cmd = "env " + env + " '" + tool + "' " + args + " >tool.out 2>tool.err";
  int raw = system(cmd.c_str());
  ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile("tool.out"), ReadFile("tool.err")};
  remove("tool.out");
  remove("tool.err");
  return r;
}

// Red steps by 7 modulo 50, so tiles 0 to 49 of one sheet have different reds: sheet 1, tile 8
// gives 40 + 100 + 6 = 146.
void SheetColour(int s, int t, int x, int y, uint8_t rgba[4]) {
  rgba[0] = (uint8_t)(40 + s * 100 + t * 7 % 50);
  rgba[1] = (uint8_t)(8 + x * 15);
  rgba[2] = (uint8_t)(8 + y * 15 + t % 2);
  if (x >= 16 || y >= 16) {  // cells of bigger tiles: still distinct
    // At x = 17 the formula above gives 263, stored as 7; the XOR with 0x55 turns it into 82.
    rgba[1] = (uint8_t)(rgba[1] ^ (x / 16) * 0x55);
    rgba[2] = (uint8_t)(rgba[2] ^ (y / 16) * 0x33);
  }
  rgba[3] = 255;
}

h3tools::Picture MakeSheet(int s, int count, int columns, int size, const std::vector<int>& holes, int margin,
                           int spacing) {
  // Rounds up, so 5 tiles in 3 columns take 2 rows.
  int rows = (count + columns - 1) / columns;
  h3tools::Picture p(2 * margin + columns * size + (columns - 1) * spacing, 2 * margin + rows * size + (rows - 1) * spacing);
  for (int t = 0; t < count; t++) {
    bool holed = false;
    for (int h : holes) holed = holed || h == t;
    int ox = margin + t % columns * (size + spacing), oy = margin + t / columns * (size + spacing);
    for (int y = 0; y < size; y++)
      for (int x = 0; x < size; x++) {
        SheetColour(s, t, x, y, p.at(ox + x, oy + y));
        // Only alpha is cleared. The colour underneath stays, so a tool has to look at alpha to
        // see the hole.
        if (holed && (x + y) % 4 == 0) p.at(ox + x, oy + y)[3] = 0;
      }
  }
  return p;
}

namespace {

std::vector<unsigned char> Bytes(const std::vector<uint32_t>& gids) {
  std::vector<unsigned char> b;
  for (uint32_t g : gids)
    for (int i = 0; i < 4; i++) b.push_back((unsigned char)(g >> (8 * i)));
  return b;
}

std::vector<unsigned char> Deflate(const std::vector<unsigned char>& in, bool gzip) {
  z_stream z{};
  // 31 is the largest window, 15, plus 16 for a gzip header and trailer; 15 alone gives the zlib
  // form.
  deflateInit2(&z, 9, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY);
  std::vector<unsigned char> out(deflateBound(&z, (uLong)in.size()) + 32);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = (uInt)in.size();
  z.next_out = out.data();
  z.avail_out = (uInt)out.size();
  // One call can finish the stream because the output buffer was sized from deflateBound.
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Base64(const std::vector<unsigned char>& in) {
  const char* d = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < in.size(); i += 3) {
    // Missing bytes count as zero here and become '=' below: the single byte 1 encodes as AQ==.
    uint32_t v = in[i] << 16 | (i + 1 < in.size() ? in[i + 1] << 8 : 0) | (i + 2 < in.size() ? in[i + 2] : 0);
    out += d[v >> 18 & 63];
    out += d[v >> 12 & 63];
    out += i + 1 < in.size() ? d[v >> 6 & 63] : '=';
    out += i + 2 < in.size() ? d[v & 63] : '=';
  }
  return out;
}

std::string Packed(const std::vector<uint32_t>& gids, Encoding e) {
  std::vector<unsigned char> b = Bytes(gids);
  if (e == Encoding::zlib || e == Encoding::gzip) b = Deflate(b, e == Encoding::gzip);
  if (e == Encoding::zstd) {
    std::vector<unsigned char> out(ZSTD_compressBound(b.size()));
    // The buffer starts at the worst-case size and shrinks to what was written.
    out.resize(ZSTD_compress(out.data(), out.size(), b.data(), b.size(), 3));
    b = out;
  }
  return Base64(b);
}

const char* Compression(Encoding e) {
  switch (e) {
    case Encoding::zlib: return "zlib";
    case Encoding::gzip: return "gzip";
    case Encoding::zstd: return "zstd";
    default: return "";
  }
}

}  // namespace

std::string TmxData(const std::vector<uint32_t>& gids, Encoding e) {
  if (e == Encoding::csv) {
    std::string s = "<data encoding=\"csv\">\n";
    for (size_t i = 0; i < gids.size(); i++) s += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "\n");
    return s + "</data>";
  }
  if (e == Encoding::xml) {
    std::string s = "<data>\n";
    for (uint32_t g : gids) s += g ? "<tile gid=\"" + std::to_string(g) + "\"/>\n" : "<tile/>\n";
    return s + "</data>";
  }
  std::string c = Compression(e);
  return "<data encoding=\"base64\"" + (c.empty() ? "" : " compression=\"" + c + "\"") + ">\n" + Packed(gids, e) + "\n</data>";
}

std::string TmjData(const std::vector<uint32_t>& gids, Encoding e) {
  // JSON has no counterpart to the tile elements, so xml gives the same number array as csv.
  if (e == Encoding::csv || e == Encoding::xml) {
    std::string s = "\"data\": [";
    for (size_t i = 0; i < gids.size(); i++) s += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "");
    return s + "]";
  }
  return std::string("\"encoding\": \"base64\", \"compression\": \"") + Compression(e) + "\", \"data\": \"" + Packed(gids, e) + "\"";
}

}  // namespace h3test
