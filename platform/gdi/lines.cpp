// Strokes: cosmetic hairlines with their styles, wide pens with round caps and
// joins, and the line and curve calls built on them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/gdi/internal.h"
#include "platform/gdi/record.h"
#include "platform/gdi/runset.h"

namespace gdi {

bool style_on(int style, int phase)
{
  switch (style) {
    case PS_DASH:  // 18 on, 6 off
      return phase % 24 < 18;
    case PS_DOT:  // 3 on, 3 off
      return phase % 6 < 3;
    case PS_DASHDOT: {  // 9 on, 6 off, 3 on, 6 off
      int m = phase % 24;
      return m < 9 || (m >= 15 && m < 18);
    }
    case PS_DASHDOTDOT: {  // 9 on, 3 off, 3 on, 3 off, 3 on, 3 off
      int m = phase % 24;
      return m < 9 || (m >= 12 && m < 15) || (m >= 18 && m < 21);
    }
    default:
      return true;
  }
}

POINT surface_point(const DC& dc, int x, int y)
{
  POINT p = to_device(dc, x, y);  // within +-2^29, as are surface origins
  return POINT{p.x + dc.origin.x, p.y + dc.origin.y};
}

STROKE stroke_of(const DC& dc)
{
  STROKE s;
  const PEN* pen = dc.state.pen;
  if (!pen || pen->style == PS_NULL) return s;
  s.visible = true;
  s.colour = device_colour(dc, pen->colour);
  double w = pen->width * scale_x(dc);
  if (pen->width > 0 && std::lround(w) >= 2) {
    s.wide = true;
    s.width = static_cast<double>(std::lround(w));
    s.style = PS_SOLID;
  } else {
    s.style = pen->style == PS_INSIDEFRAME ? PS_SOLID : pen->style;
    s.paint_gaps = s.style != PS_SOLID && dc.state.bk_mode == OPAQUE;
    s.gap_colour = device_colour(dc, dc.state.bk_colour);
  }
  return s;
}

DPOINT stroke_point(POINT p, double width)
{
  // Odd widths centre on the pixel; even ones put the extra row above and left.
  if (static_cast<long>(width) % 2 == 1) return DPOINT{p.x + 0.5, p.y + 0.5};
  return DPOINT{static_cast<double>(p.x), static_cast<double>(p.y)};
}

namespace {

// x range of a*x + c within [m, M]; false when empty.
bool solve(double a, double c, double m, double M, double& lo, double& hi)
{
  if (a == 0) {
    if (c < m || c > M) return false;
    return true;
  }
  double x1 = (m - c) / a, x2 = (M - c) / a;
  if (x1 > x2) std::swap(x1, x2);
  lo = std::max(lo, x1);
  hi = std::min(hi, x2);
  return lo <= hi;
}

}  // namespace

namespace {

// One row of a capsule by the scalar route; the reference for the paired rows below.
inline bool capsule_row(DPOINT a, DPOINT b, double r, double r2, double dx, double dy, double l2, double l, double yc,
                        double& out_lo, double& out_hi)
{
  double lo = 1e300, hi = -1e300;
  for (DPOINT p : {a, b}) {
    double d = yc - p.y;
    if (d * d <= r2) {
      double h = std::sqrt(r2 - d * d);
      lo = std::min(lo, p.x - h);
      hi = std::max(hi, p.x + h);
    }
  }
  if (l2 > 0) {
    double blo = -1e300, bhi = 1e300;
    // projection onto the segment within [0, l2]; distance from its line within r
    if (solve(dx, -a.x * dx + (yc - a.y) * dy, 0, l2, blo, bhi) &&
        solve(-dy, dx * (yc - a.y) + dy * a.x, -r * l, r * l, blo, bhi)) {
      lo = std::min(lo, blo);
      hi = std::max(hi, bhi);
    }
  }
  out_lo = lo;
  out_hi = hi;
  return !(lo > hi);
}

#if defined(__SSE2__)
// Two rows at once: the same operations in the same order on each lane, so
// the results are those of capsule_row to the last bit.
inline __m128d select(__m128d mask, __m128d a, __m128d b)
{
  return _mm_or_pd(_mm_and_pd(mask, a), _mm_andnot_pd(mask, b));
}
// std::min(lo, v) and std::max(lo, v)
inline __m128d min_of(__m128d lo, __m128d v) { return select(_mm_cmplt_pd(v, lo), v, lo); }
inline __m128d max_of(__m128d lo, __m128d v) { return select(_mm_cmplt_pd(lo, v), v, lo); }

// solve() on two lanes: narrows lo and hi, returns the lanes where the range is not empty.
inline __m128d solve2(double a, __m128d c, double m, double M, __m128d& lo, __m128d& hi)
{
  if (a == 0)
    return _mm_andnot_pd(_mm_or_pd(_mm_cmplt_pd(c, _mm_set1_pd(m)), _mm_cmpgt_pd(c, _mm_set1_pd(M))),
                         _mm_castsi128_pd(_mm_set1_epi32(-1)));
  __m128d va = _mm_set1_pd(a);
  __m128d x1 = _mm_div_pd(_mm_sub_pd(_mm_set1_pd(m), c), va);
  __m128d x2 = _mm_div_pd(_mm_sub_pd(_mm_set1_pd(M), c), va);
  __m128d swap = _mm_cmpgt_pd(x1, x2);
  __m128d s1 = select(swap, x2, x1), s2 = select(swap, x1, x2);
  lo = max_of(lo, s1);
  hi = select(_mm_cmplt_pd(s2, hi), s2, hi);  // std::min(hi, x2)
  return _mm_cmple_pd(lo, hi);
}

// Four rows at once where the processor has AVX (no fused multiply-add, so
// each operation rounds as the scalar one does).
struct CAPSULE {
  DPOINT a, b;
  double r2, dx, dy, l2, rl, nrl, nax_dx, dy_ax;
};

__attribute__((target("avx"))) inline __m256d sel4(__m256d mask, __m256d a, __m256d b)
{
  return _mm256_blendv_pd(b, a, mask);
}

__attribute__((target("avx"))) inline __m256d solve4(double a, __m256d c, double m, double M, __m256d& lo, __m256d& hi)
{
  if (a == 0)
    return _mm256_xor_pd(
        _mm256_or_pd(_mm256_cmp_pd(c, _mm256_set1_pd(m), _CMP_LT_OQ), _mm256_cmp_pd(c, _mm256_set1_pd(M), _CMP_GT_OQ)),
        _mm256_castsi256_pd(_mm256_set1_epi64x(-1)));
  __m256d va = _mm256_set1_pd(a);
  __m256d x1 = _mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(m), c), va);
  __m256d x2 = _mm256_div_pd(_mm256_sub_pd(_mm256_set1_pd(M), c), va);
  __m256d swap = _mm256_cmp_pd(x1, x2, _CMP_GT_OQ);
  __m256d s1 = sel4(swap, x2, x1), s2 = sel4(swap, x1, x2);
  lo = sel4(_mm256_cmp_pd(lo, s1, _CMP_LT_OQ), s1, lo);  // std::max(lo, x1)
  hi = sel4(_mm256_cmp_pd(s2, hi, _CMP_LT_OQ), s2, hi);  // std::min(hi, x2)
  return _mm256_cmp_pd(lo, hi, _CMP_LE_OQ);
}

// Rows y .. y+3: the pixel range of each as capsule_rows puts it (before
// the clip), and a bit per row that has one.
// The circle of p on four rows: its lo and hi, and +-1e300 on rows it misses.
__attribute__((target("avx"))) inline void circle4(const CAPSULE& k, DPOINT p, __m256d yc, __m256d& clo, __m256d& chi)
{
  __m256d vr2 = _mm256_set1_pd(k.r2);
  __m256d d = _mm256_sub_pd(yc, _mm256_set1_pd(p.y));
  __m256d dd = _mm256_mul_pd(d, d);
  __m256d in = _mm256_cmp_pd(dd, vr2, _CMP_LE_OQ);
  __m256d h = _mm256_sqrt_pd(_mm256_and_pd(in, _mm256_sub_pd(vr2, dd)));
  __m256d px = _mm256_set1_pd(p.x);
  clo = sel4(in, _mm256_sub_pd(px, h), _mm256_set1_pd(1e300));
  chi = sel4(in, _mm256_add_pd(px, h), _mm256_set1_pd(-1e300));
}

// Rows y .. y+3: the pixel range of each as capsule_rows puts it (before
// the clip), and a bit per row that has one. The circle of a may come from
// the previous capsule (`a_lo`, `a_hi`); the circle of b is handed out for the next.
__attribute__((target("avx"))) inline int capsule_rows4(const CAPSULE& k, int y, int* xs, int* xe,
                                                        const double* a_lo = nullptr, const double* a_hi = nullptr,
                                                        double* b_lo = nullptr, double* b_hi = nullptr)
{
  __m256d yc = _mm256_set_pd(y + 3 + 0.5, y + 2 + 0.5, y + 1 + 0.5, y + 0.5);
  __m256d lo = _mm256_set1_pd(1e300), hi = _mm256_set1_pd(-1e300);
  __m256d clo, chi;
  if (a_lo) {
    clo = _mm256_loadu_pd(a_lo);
    chi = _mm256_loadu_pd(a_hi);
  } else {
    circle4(k, k.a, yc, clo, chi);
  }
  lo = sel4(_mm256_cmp_pd(clo, lo, _CMP_LT_OQ), clo, lo);
  hi = sel4(_mm256_cmp_pd(hi, chi, _CMP_LT_OQ), chi, hi);
  circle4(k, k.b, yc, clo, chi);
  if (b_lo) {
    _mm256_storeu_pd(b_lo, clo);
    _mm256_storeu_pd(b_hi, chi);
  }
  lo = sel4(_mm256_cmp_pd(clo, lo, _CMP_LT_OQ), clo, lo);
  hi = sel4(_mm256_cmp_pd(hi, chi, _CMP_LT_OQ), chi, hi);
  if (k.l2 > 0) {
    __m256d blo = _mm256_set1_pd(-1e300), bhi = _mm256_set1_pd(1e300);
    __m256d rel = _mm256_sub_pd(yc, _mm256_set1_pd(k.a.y));
    __m256d c1 = _mm256_add_pd(_mm256_set1_pd(k.nax_dx), _mm256_mul_pd(rel, _mm256_set1_pd(k.dy)));
    __m256d ok = solve4(k.dx, c1, 0, k.l2, blo, bhi);
    __m256d c2 = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(k.dx), rel), _mm256_set1_pd(k.dy_ax));
    ok = _mm256_and_pd(ok, solve4(-k.dy, c2, k.nrl, k.rl, blo, bhi));
    lo = sel4(_mm256_and_pd(ok, _mm256_cmp_pd(blo, lo, _CMP_LT_OQ)), blo, lo);
    hi = sel4(_mm256_and_pd(ok, _mm256_cmp_pd(hi, bhi, _CMP_LT_OQ)), bhi, hi);
  }
  // pixel_int(ceil(lo - 0.5)) and pixel_int(floor(hi - 0.5))
  const __m256d lim = _mm256_set1_pd(1e9), nlim = _mm256_set1_pd(-1e9);
  __m256d s0 = _mm256_round_pd(_mm256_sub_pd(lo, _mm256_set1_pd(0.5)), _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC);
  __m256d e0 = _mm256_round_pd(_mm256_sub_pd(hi, _mm256_set1_pd(0.5)), _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
  s0 = _mm256_min_pd(_mm256_max_pd(s0, nlim), lim);
  e0 = _mm256_min_pd(_mm256_max_pd(e0, nlim), lim);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(xs), _mm256_cvttpd_epi32(s0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(xe), _mm256_cvttpd_epi32(e0));
  return _mm256_movemask_pd(_mm256_cmp_pd(lo, hi, _CMP_LE_OQ));
}

// Rows y0 .. y0+count-1 (count a multiple of 4) into xs, xe and a bit per row
// that has pixels; no calls inside, so the vector registers stay live.
__attribute__((target("avx"))) void capsule_chunk_avx(const CAPSULE& k, int y0, int count, int* xs, int* xe,
                                                      std::uint64_t& rows)
{
  rows = 0;
  for (int i = 0; i < count; i += 4) rows |= static_cast<std::uint64_t>(capsule_rows4(k, y0 + i, xs + i, xe + i)) << i;
}

const bool HAS_AVX = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
#endif

}  // namespace

#if defined(__SSE2__)
namespace {

// The capsule's constants and the rows it may touch.
void capsule_setup(DPOINT a, DPOINT b, double r, const RECT& clip, CAPSULE& k, int& y0, int& y1)
{
  double top = std::min(a.y, b.y) - r, bottom = std::max(a.y, b.y) + r;
  y0 = std::max<int>(clip.top, pixel_int(std::floor(top - 0.5)));
  y1 = std::min<int>(clip.bottom - 1, pixel_int(std::ceil(bottom)));
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy, l = std::sqrt(l2);
  k = CAPSULE{a, b, r * r, dx, dy, l2, r * l, -r * l, -a.x * dx, dy * a.x};
}

// Many capsules' rows computed in one go, then handed on: the vector work of
// one capsule overlaps the next instead of waiting on the hand-over.
struct JOB {
  CAPSULE k;
  int y0, count, at;  // rows y0 .. y0+count-1, results from index `at`
  bool whole;         // all the capsule's rows, not a piece of a long one
};
struct BATCH {
  std::vector<JOB> jobs;
  std::vector<int> xs, xe;
  std::vector<std::uint8_t> bits;
  std::vector<double> circles[2][2];
  int used = 0;
};
thread_local BATCH batch;

__attribute__((target("avx"))) void batch_rows_avx(BATCH& b)
{
  int* xs = b.xs.data();
  int* xe = b.xe.data();
  std::uint8_t* bits = b.bits.data();
  // The circle of each capsule's end, row by row with a margin of four rows
  // each side, for the next capsule that starts there.
  double* cache[2][2];
  for (int i = 0; i < 2; ++i)
    for (int e = 0; e < 2; ++e) {
      b.circles[i][e].resize(4096 + 16);
      cache[i][e] = b.circles[i][e].data();
    }
  const JOB* prev = nullptr;
  int prev_base = 0, prev_len = 0, cur = 0;
  for (const JOB& j : b.jobs) {
    bool reuse = prev && prev->whole && std::memcmp(&prev->k.b, &j.k.a, sizeof(DPOINT)) == 0;
    int count4 = (j.count + 3) & ~3;
    int base = j.y0 - 4, len = count4 + 8;
    double* out_lo = cache[cur][0];
    double* out_hi = cache[cur][1];
    std::fill(out_lo, out_lo + len, 1e300);
    std::fill(out_hi, out_hi + len, -1e300);
    const double* in_lo = cache[1 - cur][0];
    const double* in_hi = cache[1 - cur][1];
    for (int i = 0; i < count4; i += 4) {
      int y = j.y0 + i;
      bool hit = reuse && y >= prev_base && y + 4 <= prev_base + prev_len;
      bits[(j.at + i) / 4] = static_cast<std::uint8_t>(
          capsule_rows4(j.k, y, xs + j.at + i, xe + j.at + i, hit ? in_lo + (y - prev_base) : nullptr,
                        hit ? in_hi + (y - prev_base) : nullptr, out_lo + (y - base), out_hi + (y - base)));
    }
    prev = &j;
    prev_base = base;
    prev_len = len;
    cur = 1 - cur;
  }
}

void flush_batch(BATCH& b, RUNSET& set, const RECT& clip)
{
  batch_rows_avx(b);
  for (const JOB& j : b.jobs)
    for (int i = 0; i < j.count; ++i) {
      int at = j.at + i;
      if (!(b.bits[at / 4] >> (at % 4) & 1)) continue;
      int s0 = std::max<int>(b.xs[at], clip.left), e0 = std::min<int>(b.xe[at], clip.right - 1);
      if (s0 <= e0) set.add(j.y0 + i, s0, e0 + 1);
    }
  b.jobs.clear();
  b.used = 0;
}

void batch_capsule(BATCH& b, RUNSET& set, DPOINT p, DPOINT q, double r, const RECT& clip)
{
  JOB j;
  int y1;
  capsule_setup(p, q, r, clip, j.k, j.y0, y1);
  if (j.y0 > y1) return;
  const int y0 = j.y0;
  std::int64_t rows = static_cast<std::int64_t>(y1) - j.y0 + 1;
  while (rows > 0) {
    // Long capsules go in pieces so that the buffers stay small.
    int n = static_cast<int>(std::min<std::int64_t>(rows, 4096));
    if (b.used + n + 4 > 16384 && !b.jobs.empty()) flush_batch(b, set, clip);
    j.count = n;
    j.whole = n == rows && j.y0 == y0;
    j.at = b.used;
    b.used += (n + 3) & ~3;
    if (b.xs.size() < static_cast<std::size_t>(b.used)) {
      b.xs.resize(static_cast<std::size_t>(b.used));
      b.xe.resize(static_cast<std::size_t>(b.used));
      b.bits.resize(static_cast<std::size_t>(b.used) / 4);
    }
    b.jobs.push_back(j);
    j.y0 += n;
    rows -= n;
  }
}

}  // namespace
#endif

void capsule_rows(DPOINT a, DPOINT b, double r, const RECT& clip, void (*emit)(void*, int, int, int), void* data)
{
  double top = std::min(a.y, b.y) - r, bottom = std::max(a.y, b.y) + r;
  int y0 = std::max<int>(clip.top, pixel_int(std::floor(top - 0.5)));
  int y1 = std::min<int>(clip.bottom - 1, pixel_int(std::ceil(bottom)));
  double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy, l = std::sqrt(l2);
  double r2 = r * r;
  auto put = [&](int y, double lo, double hi) {
    if (lo > hi) return;
    int xs = pixel_int(std::ceil(lo - 0.5));
    int xe = pixel_int(std::floor(hi - 0.5));
    xs = std::max<int>(xs, clip.left);
    xe = std::min<int>(xe, clip.right - 1);
    if (xs <= xe) emit(data, y, xs, xe + 1);
  };
  int y = y0;
#if defined(__SSE2__)
  const __m128d vr2 = _mm_set1_pd(r2);
  const double rl = r * l, nrl = -r * l;
  const double nax_dx = -a.x * dx, dy_ax = dy * a.x;
  if (HAS_AVX) {
    CAPSULE k{a, b, r2, dx, dy, l2, rl, nrl, nax_dx, dy_ax};
    constexpr int CHUNK = 64;
    int xs[CHUNK], xe[CHUNK];
    for (; y <= y1; y += CHUNK) {
      int n = std::min<std::int64_t>(CHUNK, static_cast<std::int64_t>(y1) - y + 1);
      std::uint64_t rows;
      capsule_chunk_avx(k, y, (n + 3) & ~3, xs, xe, rows);
      for (int i = 0; i < n; ++i) {
        if (!(rows >> i & 1)) continue;
        int s0 = std::max<int>(xs[i], clip.left), e0 = std::min<int>(xe[i], clip.right - 1);
        if (s0 <= e0) emit(data, y + i, s0, e0 + 1);
      }
      if (y > y1 - CHUNK) break;
    }
    return;
  }
  for (; y + 1 <= y1; y += 2) {
    __m128d yc = _mm_set_pd(y + 1 + 0.5, y + 0.5);  // lane 0 is row y
    __m128d lo = _mm_set1_pd(1e300), hi = _mm_set1_pd(-1e300);
    for (DPOINT p : {a, b}) {
      __m128d d = _mm_sub_pd(yc, _mm_set1_pd(p.y));
      __m128d dd = _mm_mul_pd(d, d);
      __m128d in = _mm_cmple_pd(dd, vr2);
      __m128d h = _mm_sqrt_pd(_mm_and_pd(in, _mm_sub_pd(vr2, dd)));
      __m128d px = _mm_set1_pd(p.x);
      lo = select(in, min_of(lo, _mm_sub_pd(px, h)), lo);
      hi = select(in, max_of(hi, _mm_add_pd(px, h)), hi);
    }
    if (l2 > 0) {
      __m128d blo = _mm_set1_pd(-1e300), bhi = _mm_set1_pd(1e300);
      __m128d rel = _mm_sub_pd(yc, _mm_set1_pd(a.y));
      __m128d c1 = _mm_add_pd(_mm_set1_pd(nax_dx), _mm_mul_pd(rel, _mm_set1_pd(dy)));
      __m128d ok = solve2(dx, c1, 0, l2, blo, bhi);
      __m128d c2 = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(dx), rel), _mm_set1_pd(dy_ax));
      ok = _mm_and_pd(ok, solve2(-dy, c2, nrl, rl, blo, bhi));
      lo = select(ok, min_of(lo, blo), lo);
      hi = select(ok, max_of(hi, bhi), hi);
    }
    double los[2], his[2];
    _mm_storeu_pd(los, lo);
    _mm_storeu_pd(his, hi);
    put(y, los[0], his[0]);
    put(y + 1, los[1], his[1]);
  }
#endif
  for (; y <= y1; ++y) {
    double lo, hi;
    if (capsule_row(a, b, r, r2, dx, dy, l2, l, y + 0.5, lo, hi)) put(y, lo, hi);
  }
}

namespace {

void add_run(void* data, int y, int x0, int x1) { static_cast<RUNSET*>(data)->add(y, x0, x1); }

// The capsules of a polyline, each row's runs merged so that a pixel covered
// by several capsules is counted once.
void wide_polyline_runs(RUNSET& set, const std::vector<DPOINT>& points, bool closed, double width, const RECT& clip)
{
  if (points.empty() || rect_empty(clip)) return;
  double r = width / 2;
#if defined(__SSE2__)
  if (HAS_AVX) {
    BATCH& b = batch;
    if (points.size() == 1) {
      batch_capsule(b, set, points[0], points[0], r, clip);
    } else {
      for (std::size_t i = 0; i + 1 < points.size(); ++i) batch_capsule(b, set, points[i], points[i + 1], r, clip);
      if (closed) batch_capsule(b, set, points.back(), points.front(), r, clip);
    }
    if (!b.jobs.empty()) flush_batch(b, set, clip);
    return;
  }
#endif
  if (points.size() == 1) {
    capsule_rows(points[0], points[0], r, clip, add_run, &set);
    return;
  }
  for (std::size_t i = 0; i + 1 < points.size(); ++i) capsule_rows(points[i], points[i + 1], r, clip, add_run, &set);
  if (closed) capsule_rows(points.back(), points.front(), r, clip, add_run, &set);
}

}  // namespace

void stroke_mask(const DC& dc, const STROKE& stroke, const std::vector<POINT>& points, bool closed, SPANS& on,
                 SPANS& gaps)
{
  if (!stroke.visible || points.empty()) return;
  RECT clip = clip_rect(dc);
  // Room for every row first: rows added above the first would each shift the rest.
  int top = points[0].y, bottom = points[0].y;
  for (POINT p : points) {
    top = std::min<int>(top, p.y);
    bottom = std::max<int>(bottom, p.y);
  }
  int pad = stroke.wide ? static_cast<int>(stroke.width) + 1 : 1;
  int row0 = std::max<int>(clip.top, top - pad), row1 = std::min<int>(clip.bottom, bottom + pad + 1);
  on.cover(row0, row1);
  if (stroke.paint_gaps) gaps.cover(row0, row1);
  if (stroke.wide) {
    SCRATCH_RUNSET set;
    std::vector<DPOINT>& dp = set->points();
    dp.clear();
    for (POINT p : points) dp.push_back(stroke_point(p, stroke.width));
    wide_polyline_runs(*set, dp, closed, stroke.width, clip);
    set->append_to(on);
  } else {
    HAIRLINE_STYLE style{stroke.style, 0};
    auto plot = [&](int x, int y, bool is_on) {
      if (is_on)
        on.add(y, x, x + 1);
      else if (stroke.paint_gaps)
        gaps.add(y, x, x + 1);
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) hairline(points[i], points[i + 1], clip, style, plot);
    if (closed && points.size() > 1) hairline(points.back(), points.front(), clip, style, plot);
  }
  on.finish();
  gaps.finish();
}

void stroke_polyline(const DC& dc, const std::vector<POINT>& points, bool closed)
{
  if (!can_draw(dc)) return;
  STROKE stroke = stroke_of(dc);
  if (!stroke.visible || points.size() < 2) return;
  int rop = dc.state.rop2;
  if (stroke.wide) {
    struct JOB {
      const DC* dc;
      RECT clip;
      FILLSOURCE src;
      int rop;
    } job{&dc, clip_rect(dc), solid_source(stroke.colour), rop};
    auto paint = [](void* d, int y, int x0, int x1) {
      auto* j = static_cast<JOB*>(d);
      paint_run(*j->dc, j->clip, y, x0, x1, j->src, j->rop);
    };
    if (points.size() == 2 && !closed) {
      // One segment is convex: each row is one run, painted as it comes.
      capsule_rows(stroke_point(points[0], stroke.width), stroke_point(points[1], stroke.width), stroke.width / 2,
                   job.clip, paint, &job);
      return;
    }
    SCRATCH_RUNSET set;
    std::vector<DPOINT>& dp = set->points();
    dp.clear();
    for (POINT p : points) dp.push_back(stroke_point(p, stroke.width));
    wide_polyline_runs(*set, dp, closed, stroke.width, job.clip);
    set->merged(paint, &job);
    return;
  }
  RECT clip = clip_rect(dc);
  HAIRLINE_STYLE style{stroke.style, 0};
  SURFACE& s = *dc.surface;
  auto plot = [&](int x, int y, bool on) {
    COLORREF& d = s.row(y)[x];
    if (on)
      d = apply_rop2(rop, stroke.colour, d);
    else if (stroke.paint_gaps)
      d = apply_rop2(rop, stroke.gap_colour, d);
  };
  for (std::size_t i = 0; i + 1 < points.size(); ++i) hairline(points[i], points[i + 1], clip, style, plot);
  if (closed) hairline(points.back(), points.front(), clip, style, plot);
}

void paint_figure(const DC& dc, SPANS& fill, SPANS& on, SPANS& gaps, const STROKE& stroke, const BRUSH* brush)
{
  int rop = dc.state.rop2;
  fill.finish();
  fill.subtract(on);
  fill.subtract(gaps);
  paint_spans(dc, fill, fill_source(dc, brush), rop);
  if (stroke.visible) {
    paint_spans(dc, on, solid_source(stroke.colour), rop);
    if (stroke.paint_gaps) paint_spans(dc, gaps, solid_source(stroke.gap_colour), rop);
  }
}

std::vector<DPOINT> flatten_bezier(DPOINT p0, DPOINT p1, DPOINT p2, DPOINT p3)
{
  auto dist = [](DPOINT a, DPOINT b) { return std::hypot(b.x - a.x, b.y - a.y); };
  double len = dist(p0, p1) + dist(p1, p2) + dist(p2, p3);
  int n = std::clamp(static_cast<int>(std::sqrt(len) * 1.5) + 1, 1, 512);
  std::vector<DPOINT> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    double t = static_cast<double>(i) / n, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    out.push_back(DPOINT{a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
  }
  return out;
}

}  // namespace gdi

using namespace gdi;

namespace {

POINT rounded(DPOINT p) { return POINT{static_cast<LONG>(std::lround(p.x)), static_cast<LONG>(std::lround(p.y))}; }

// Curve points after `start` for a run of Bezier segments (3 points each).
std::vector<DPOINT> bezier_run(const DC& dc, DPOINT start, const POINT* points, DWORD count)
{
  std::vector<DPOINT> out;
  DPOINT p0 = start;
  for (DWORD i = 0; i + 2 < count; i += 3) {
    DPOINT p1 = dpoint(surface_point(dc, points[i].x, points[i].y));
    DPOINT p2 = dpoint(surface_point(dc, points[i + 1].x, points[i + 1].y));
    DPOINT p3 = dpoint(surface_point(dc, points[i + 2].x, points[i + 2].y));
    std::vector<DPOINT> seg = flatten_bezier(p0, p1, p2, p3);
    out.insert(out.end(), seg.begin(), seg.end());
    p0 = p3;
  }
  return out;
}

}  // namespace

namespace {
// Surface points from the first: into the open path (the first starting a
// figure when `move`, else already where the path is), else stroked.
void trace_points(DC& dc, const std::vector<POINT>& pts, bool move)
{
  if (!path_open(dc)) {
    stroke_polyline(dc, pts, false);
    return;
  }
  if (move) path_move(dc, dpoint(pts[0]));
  for (std::size_t i = 1; i < pts.size(); ++i) path_line(dc, dpoint(pts[i]));
}

// A flattened curve from `start`, likewise.
void trace_curve(DC& dc, DPOINT start, const std::vector<DPOINT>& curve, bool move)
{
  if (!path_open(dc)) {
    std::vector<POINT> pts{rounded(start)};
    for (DPOINT p : curve) pts.push_back(rounded(p));
    stroke_polyline(dc, pts, false);
    return;
  }
  if (move) path_move(dc, start);
  for (DPOINT p : curve) path_line(dc, p);
}
}  // namespace

BOOL MoveToEx(HDC handle, int x, int y, POINT* previous)
{
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  if (previous) *previous = dc->state.position;
  dc->state.position = POINT{x, y};
  if (path_open(*dc)) path_move(*dc, dpoint(surface_point(*dc, x, y)));
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC handle, POINT* position)
{
  DC* dc = dc_from(handle);
  if (!dc || !position) return FALSE;
  *position = dc->state.position;
  return TRUE;
}

BOOL LineTo(HDC handle, int x, int y)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->line_to(x, y);
  DC* dc = dc_from(handle);
  if (!dc) return FALSE;
  POINT a = surface_point(*dc, dc->state.position.x, dc->state.position.y);
  POINT b = surface_point(*dc, x, y);
  dc->state.position = POINT{x, y};
  if (path_open(*dc)) {
    path_line(*dc, dpoint(b));
    return TRUE;
  }
  stroke_polyline(*dc, {a, b}, false);
  return TRUE;
}

BOOL Polyline(HDC handle, const POINT* points, int count)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->polyline(points, count);
  DC* dc = dc_from(handle);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<POINT> pts;
  pts.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) pts.push_back(surface_point(*dc, points[i].x, points[i].y));
  trace_points(*dc, pts, true);
  return TRUE;
}

BOOL PolylineTo(HDC handle, const POINT* points, DWORD count)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->polyline_to(points, count);
  DC* dc = dc_from(handle);
  if (!dc || !points || count == 0) return FALSE;
  std::vector<POINT> pts;
  pts.push_back(surface_point(*dc, dc->state.position.x, dc->state.position.y));
  for (DWORD i = 0; i < count; ++i) pts.push_back(surface_point(*dc, points[i].x, points[i].y));
  dc->state.position = points[count - 1];
  trace_points(*dc, pts, false);
  return TRUE;
}

BOOL PolyBezier(HDC handle, const POINT* points, DWORD count)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->poly_bezier(points, count);
  DC* dc = dc_from(handle);
  if (!dc || !points || count < 4 || (count - 1) % 3 != 0) return FALSE;
  DPOINT start = dpoint(surface_point(*dc, points[0].x, points[0].y));
  std::vector<DPOINT> curve = bezier_run(*dc, start, points + 1, count - 1);
  trace_curve(*dc, start, curve, true);
  return TRUE;
}

BOOL PolyBezierTo(HDC handle, const POINT* points, DWORD count)
{
  if (gdi::METAREC* r = gdi::recorder_of(handle)) return r->poly_bezier_to(points, count);
  DC* dc = dc_from(handle);
  if (!dc || !points || count < 3 || count % 3 != 0) return FALSE;
  DPOINT start = dpoint(surface_point(*dc, dc->state.position.x, dc->state.position.y));
  std::vector<DPOINT> curve = bezier_run(*dc, start, points, count);
  dc->state.position = points[count - 1];
  trace_curve(*dc, start, curve, false);
  return TRUE;
}
