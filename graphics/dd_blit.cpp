// Rectangle blitters: Blit and TBlit with every blend, the 16x16 tile blits, FlipBlit,
// Silhouette and the additive and subtractive blits. Clip once, then walk whole rows.
#include <cstring>
#include <type_traits>

#include "graphics/dd_members.h"

namespace h3 {
namespace dd {
namespace {

constexpr int kTile = 16;

// Draws the clipped block s of a source (pixels, pitch) through the writer.
template <class P, class Op, bool Trans>
void drawSpan(const Span& s, const P* src, long long spitch, image* dest) {
  const P* sp = src + s.sy * spitch + s.sx;
  P* d = row<P>(dest, s.y) + s.x;
  const long long dpitch = dest->pitch;
  if constexpr (std::is_same_v<Op, OpCopy> && !Trans) {
    size_t bytes = size_t(s.w) * sizeof(P);
    if (spitch == s.w && dpitch == s.w) {
      memmove(d, sp, bytes * size_t(s.h));  // both blocks contiguous: one copy
      return;
    }
    for (int j = 0; j < s.h; j++, sp += spitch, d += dpitch) memmove(d, sp, bytes);
  } else {
    auto write = Writer<P, Op, Trans>::make();
    for (int j = 0; j < s.h; j++, sp += spitch, d += dpitch)
      for (int i = 0; i < s.w; i++) write(d[i], sp[i]);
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
void flipBlit(int x, int y, bool fx, bool fy, image* src, image* dest) {
  if (!fx && !fy) return blit<P, OpCopy, false>(x, y, src, dest);
  if (!usable(src) || !usable(dest)) return;
  Span s;
  if (!clipRect(area(dest), x, y, src->width, src->height, s)) return;
  for (int j = 0; j < s.h; j++) {
    int sr = fy ? src->height - 1 - (s.sy + j) : s.sy + j;
    const P* sp = row<P>(src, sr);
    P* d = row<P>(dest, s.y + j) + s.x;
    if (fx) {
      const P* last = sp + (src->width - 1 - s.sx);
      for (int i = 0; i < s.w; i++) d[i] = last[-i];
    } else {
      memmove(d, sp + s.sx, size_t(s.w) * sizeof(P));
    }
  }
}

// The colour c wherever the source is not transparent.
template <class P, class Op>
void silhouette(int x, int y, int c, image* src, image* dest) {
  if (!usable(src) || !usable(dest)) return;
  Span s;
  if (!clipRect(area(dest), x, y, src->width, src->height, s)) return;
  Op op = Op::make();
  const P key = P(transColor), col = P(c);
  for (int j = 0; j < s.h; j++) {
    const P* sp = row<P>(src, s.sy + j) + s.sx;
    P* d = row<P>(dest, s.y + j) + s.x;
    for (int i = 0; i < s.w; i++) d[i] = sp[i] == key ? d[i] : op(col, d[i]);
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
