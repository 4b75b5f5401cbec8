// Rectangle blitters: Blit and TBlit with every blend, the 16x16 tile blits, FlipBlit,
// Silhouette and the additive and subtractive blits. Clip once, then walk whole rows.
#include <cstring>
#include <type_traits>

#include "graphics/dd_members.h"

namespace h3 {
namespace dd {
namespace {

constexpr int kTile = 16;

// Draws the clipped block s of a source (pixels, pitch) through the writer. The sizes are
// copied into locals: a 32-bit pixel store may alias an int, and the loop bounds must be
// seen not to change for the loops to be vectorised.
template <class P, class Op, bool Trans>
H3_PIXEL_LOOP void drawSpan(const Span s, const P* src, long long spitch, image* dest) {
  const int w = s.w, h = s.h;
  const P* sp = src + s.sy * spitch + s.sx;
  P* d = row<P>(dest, s.y) + s.x;
  const long long dpitch = dest->pitch;
  if constexpr (std::is_same_v<Op, OpCopy> && !Trans) {
    size_t bytes = size_t(w) * sizeof(P);
    if (spitch == w && dpitch == w) {
      memmove(d, sp, bytes * size_t(h));  // both blocks contiguous: one copy
      return;
    }
    if (w == kTile) {
      // A whole tile row: copies of constant size, which the compiler does inline; the
      // row goes through a local so that overlapping rows stay defined.
      for (int j = 0; j < h; j++, sp += spitch, d += dpitch) {
        P tmp[kTile];
        memcpy(tmp, sp, sizeof tmp);
        memcpy(d, tmp, sizeof tmp);
      }
      return;
    }
    for (int j = 0; j < h; j++, sp += spitch, d += dpitch) memmove(d, sp, bytes);
  } else {
    const auto write = Writer<P, Op, Trans>::make();
    for (int j = 0; j < h; j++, sp += spitch, d += dpitch)
      for (int i = 0; i < w; i++) write(d[i], sp[i]);
  }
}

template <class P, class Op, bool Trans>
void blit(int x, int y, image* src, image* dest) {
  if (!usable(src) || !usable(dest)) return;
  Span s;
  if (clipRect(area(dest), x, y, src->width, src->height, s)) drawSpan<P, Op, Trans>(s, pixels<P>(src), src->pitch, dest);
}

template <class P, class Op, bool Trans>
void blitTile(int x, int y, const void* tile, image* dest) {
  if (!tile || !usable(dest)) return;
  Span s;
  if (clipRect(area(dest), x, y, kTile, kTile, s)) drawSpan<P, Op, Trans>(s, static_cast<const P*>(tile), kTile, dest);
}

// The mirror image: the visible part shows what an unclipped flipped blit puts there.
template <class P>
H3_PIXEL_LOOP void flipBlit(int x, int y, bool fx, bool fy, image* src, image* dest) {
  if (!fx && !fy) return blit<P, OpCopy, false>(x, y, src, dest);
  if (!usable(src) || !usable(dest)) return;
  Span s;
  if (!clipRect(area(dest), x, y, src->width, src->height, s)) return;
  const int w = s.w, h = s.h, sw = src->width, sh = src->height;
  for (int j = 0; j < h; j++) {
    int sr = fy ? sh - 1 - (s.sy + j) : s.sy + j;
    const P* sp = row<P>(src, sr);
    P* d = row<P>(dest, s.y + j) + s.x;
    if (fx) {
      const P* last = sp + (sw - 1 - s.sx);
      for (int i = 0; i < w; i++) d[i] = last[-i];
    } else {
      memmove(d, sp + s.sx, size_t(w) * sizeof(P));
    }
  }
}

// The colour c wherever the source is not transparent.
template <class P, class Op>
H3_PIXEL_LOOP void silhouette(int x, int y, int c, image* src, image* dest) {
  if (!usable(src) || !usable(dest)) return;
  Span s;
  if (!clipRect(area(dest), x, y, src->width, src->height, s)) return;
  Op op = Op::make();
  const P key = P(transColor), col = P(c);
  const int w = s.w, h = s.h;
  for (int j = 0; j < h; j++) {
    const P* sp = row<P>(src, s.sy + j) + s.sx;
    P* d = row<P>(dest, s.y + j) + s.x;
    for (int i = 0; i < w; i++) d[i] = sp[i] == key ? d[i] : op(col, d[i]);
  }
}

}  // namespace

void fillBlitMembers(Members& m, int depth, Blend b) {
  forDepth(depth, b, [&](auto f, auto op, auto add, auto sub) {
    using P = typename decltype(f)::P;
    using Op = decltype(op);
    using Add = decltype(add);
    using Sub = decltype(sub);
    m.Blit = blit<P, Op, false>;
    m.TBlit = blit<P, Op, true>;
    m.BlitTile = blitTile<P, Op, false>;
    m.TBlitTile = blitTile<P, Op, true>;
    m.FlipBlit = flipBlit<P>;
    m.Silhouette = silhouette<P, Op>;
    m.AdditiveBlit = blit<P, Add, false>;
    m.TAdditiveBlit = blit<P, Add, true>;
    m.SubtractiveBlit = blit<P, Sub, false>;
    m.TSubtractiveBlit = blit<P, Sub, true>;
  });
}

}  // namespace dd
}  // namespace h3
