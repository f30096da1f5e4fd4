// The fast blur. Every pixel gets exactly the additions of Water_, in the same order: the samples
// of its disc, i outer and j inner, each adding K*level to the three sums and K to the count.
// What changes is only where the operands come from:
//  - the weights K of the disc's offsets are computed once;
//  - the copy is turned once into planes of level fractions (and a mask: 1 for a sample that
//    exists, 0 for one that does not). Neighbouring pixels along one axis of the picture (the
//    lane axis) are summed side by side, one vector lane each, so the planes hold lines of that
//    axis, widened by the radius at both ends (wrapped on a torus, zeros with mask 0 otherwise);
//    a missing sample then adds K*0 = +0 to the sums and to the count, which leaves those
//    non-negative sums unchanged bit for bit. Lines beyond the picture on the other axis are
//    wrapped on a torus and skipped otherwise (again only +0 would be added);
//  - the lanes run along the columns, whose reads follow the order of the samples, unless the
//    picture is so wide and low that the widened columns would take much memory: then along
//    the rows, so the widening costs at most the height times twice the radius;
//  - the work is shared out among threads; the caller's thread reports finished columns in order.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "blurtool/blur.h"
#include "blurtool/levels.h"

namespace Tamblo {

using Rtl::Byte;
using Rtl::Longint;

namespace {

constexpr int Lanes = 8;

// The disc in the order of the sums: i (x offset) outer, j (y offset) inner.
struct TDisc {
  std::vector<Longint> DLine;  // offset across lines
  std::vector<Longint> DPos;   // offset along a line
  std::vector<double> K;       // weight
};

// Lines of fractions along the lane axis: line l, position p of the picture at [l*Len + R_ + p].
struct TPlanes {
  bool ByColumns = true;  // lanes along y (lines are columns) or along x (lines are rows)
  Longint Lines = 0;      // lines in the picture
  Longint Along = 0;      // pixels along a line
  Longint Len = 0;        // stored length of a line: Along + 2*R_ + Lanes
  std::vector<double> R, G, B, M;
};

TDisc MakeDisc(Longint R_, bool ByColumns) {
  TDisc d;
  for (Longint di = -R_; di <= R_; ++di)
    for (Longint dj = -R_; dj <= R_; ++dj) {
      if (di * di + dj * dj > R_ * R_) continue;
      d.DLine.push_back(ByColumns ? di : dj);
      d.DPos.push_back(ByColumns ? dj : di);
      d.K.push_back(1.0 / (dj * dj + di * di + R_ * R_));
    }
  return d;
}

Longint Wrap(Longint v, Longint n) {
  v %= n;
  return v < 0 ? v + n : v;
}

bool LanesByColumns(const TBlurArgs& A, TLanes Layout) {
  if (Layout != TLanes::Auto) return Layout == TLanes::Columns;
  const long widen = 2L * A.R_ + Lanes;
  const long columns = static_cast<long>(A.W) * (A.H + widen), rows = static_cast<long>(A.H) * (A.W + widen);
  return columns <= std::max(rows, 1L << 20);
}

TPlanes MakePlanes(const TBlurArgs& A, bool ByColumns) {
  TPlanes p;
  p.ByColumns = ByColumns;
  p.Lines = p.ByColumns ? A.W : A.H;
  p.Along = p.ByColumns ? A.H : A.W;
  p.Len = p.Along + 2 * A.R_ + Lanes;
  const std::size_t n = static_cast<std::size_t>(p.Lines) * p.Len;
  p.R.assign(n, 0.0);
  p.G.assign(n, 0.0);
  p.B.assign(n, 0.0);
  p.M.assign(n, 0.0);
  double fr[256], fg[256], fb[256];
  for (int c = 0; c < 256; ++c) {
    fr[c] = LevelR(static_cast<Byte>(c));
    fg[c] = LevelG(static_cast<Byte>(c));
    fb[c] = LevelB(static_cast<Byte>(c));
  }
  for (Longint l = 0; l < p.Lines; ++l)
    for (Longint q = 0; q < p.Len; ++q) {
      Longint pos = q - A.R_;
      if (A.Tor)
        pos = Wrap(pos, p.Along);
      else if (pos < 0 || pos >= p.Along)
        continue;
      const Longint x = p.ByColumns ? l : pos, y = p.ByColumns ? pos : l;
      const Byte c = A.Src[x * A.H + y];
      const std::size_t k = static_cast<std::size_t>(l) * p.Len + q;
      p.R[k] = fr[c];
      p.G[k] = fg[c];
      p.B[k] = fb[c];
      p.M[k] = 1.0;
    }
  return p;
}

// Four lanes of doubles; the compiler lowers them to whatever vectors the target has.
typedef double V4 __attribute__((vector_size(32)));
constexpr int Vectors = Lanes / 4;

// Adds K times the four doubles at p to Sum.
#define VORKAT_ADD4(Sum, K, p)        \
  do {                                \
    V4 t_;                            \
    std::memcpy(&t_, (p), sizeof t_); \
    Sum = Sum + K * t_;               \
  } while (0)

// The sums of the Lanes pixels that start at position P0 of line L, sample by sample.
// LineAt[dl + R_] is the stored start of line L + dl (wrapped), or -1 when it does not exist.
__attribute__((target_clones("avx2", "default")))
void SumLanes(const TDisc& d, const TPlanes& p, const long* LineAt, Longint R_, Longint P0, double* mr,
              double* mg, double* mb, double* cn) {
  V4 r[Vectors] = {}, g[Vectors] = {}, b[Vectors] = {}, c[Vectors] = {};
  const double* PR = p.R.data();
  const double* PG = p.G.data();
  const double* PB = p.B.data();
  const double* PM = p.M.data();
  const std::size_t n = d.K.size();
  for (std::size_t s = 0; s < n; ++s) {
    const long line = LineAt[d.DLine[s] + R_];
    if (line < 0) continue;  // a whole line outside the picture: every lane would add +0
    const long o = line + R_ + P0 + d.DPos[s];
    const double k1 = d.K[s];
    const V4 K = {k1, k1, k1, k1};
    for (int v = 0; v < Vectors; ++v) {
      VORKAT_ADD4(r[v], K, PR + o + 4 * v);
      VORKAT_ADD4(g[v], K, PG + o + 4 * v);
      VORKAT_ADD4(b[v], K, PB + o + 4 * v);
      VORKAT_ADD4(c[v], K, PM + o + 4 * v);
    }
  }
  for (int v = 0; v < Vectors; ++v)
    for (int k = 0; k < 4; ++k) {
      mr[4 * v + k] = r[v][k];
      mg[4 * v + k] = g[v][k];
      mb[4 * v + k] = b[v][k];
      cn[4 * v + k] = c[v][k];
    }
}
#undef VORKAT_ADD4

// Pixels P0.. P0 + Lanes - 1 (those inside the picture) of line L.
void BlurLanes(const TBlurArgs& A, const TDisc& d, const TPlanes& p, const long* LineAt, Longint L,
               Longint P0, TSums* Sums) {
  double mr[Lanes], mg[Lanes], mb[Lanes], cn[Lanes];
  SumLanes(d, p, LineAt, A.R_, P0, mr, mg, mb, cn);
  for (int k = 0; k < Lanes && P0 + k < p.Along; ++k) {
    const Longint x = p.ByColumns ? L : P0 + k, y = p.ByColumns ? P0 + k : L;
    const std::size_t at = static_cast<std::size_t>(x) * A.H + y;
    if (Sums) Sums[at] = {mr[k], mg[k], mb[k], cn[k]};
    const Byte c = A.Src[at];
    A.Dst[at] = MixLevels(A.S, mr[k] / cn[k], mg[k] / cn[k], mb[k] / cn[k], LevelR(c), LevelG(c), LevelB(c));
  }
}

void FillLineAt(const TBlurArgs& A, const TPlanes& p, Longint L, std::vector<long>& LineAt) {
  for (Longint dl = -A.R_; dl <= A.R_; ++dl) {
    Longint l = L + dl;
    if (A.Tor)
      l = Wrap(l, p.Lines);
    else if (l < 0 || l >= p.Lines)
      l = -1;
    LineAt[static_cast<std::size_t>(dl + A.R_)] = l < 0 ? -1 : static_cast<long>(l) * p.Len;
  }
}

// One piece of work: a column (lanes along y) or Lanes columns (lanes along x).
// Returns the first column after the piece.
Longint BlurPiece(const TBlurArgs& A, const TDisc& d, const TPlanes& p, Longint Piece, TSums* Sums,
                  std::vector<long>& LineAt) {
  if (p.ByColumns) {
    FillLineAt(A, p, Piece, LineAt);
    for (Longint y0 = 0; y0 < A.H; y0 += Lanes) BlurLanes(A, d, p, LineAt.data(), Piece, y0, Sums);
    return Piece + 1;
  }
  const Longint x0 = Piece * Lanes;
  for (Longint y = 0; y < A.H; ++y) {
    FillLineAt(A, p, y, LineAt);
    BlurLanes(A, d, p, LineAt.data(), y, x0, Sums);
  }
  return std::min<Longint>(x0 + Lanes, A.W);
}

}  // namespace

void BlurFast(const TBlurArgs& A, TColumnDone Done, void* Ctx, unsigned Threads, TSums* Sums, TLanes Layout) {
  if (A.W <= 0 || A.H <= 0) return;
  const TPlanes p = MakePlanes(A, LanesByColumns(A, Layout));
  const TDisc d = MakeDisc(A.R_, p.ByColumns);
  const Longint pieces = p.ByColumns ? A.W : (A.W + Lanes - 1) / Lanes;
  if (Threads == 0) Threads = std::max(1u, std::thread::hardware_concurrency());
  Threads = static_cast<unsigned>(std::min<Longint>(Threads, pieces));

  std::atomic<Longint> next{0};
  std::mutex m;
  std::condition_variable cv;
  std::vector<char> finished(static_cast<std::size_t>(A.W), 0);
  auto work = [&] {
    std::vector<long> lineAt(static_cast<std::size_t>(2 * A.R_ + 1));
    for (Longint piece; (piece = next.fetch_add(1)) < pieces;) {
      const Longint first = p.ByColumns ? piece : piece * Lanes;
      const Longint end = BlurPiece(A, d, p, piece, Sums, lineAt);
      {
        std::lock_guard<std::mutex> lock(m);
        for (Longint x = first; x < end; ++x) finished[static_cast<std::size_t>(x)] = 1;
      }
      cv.notify_all();
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < Threads; ++t) pool.emplace_back(work);
  for (Longint x = 0; x < A.W; ++x) {
    {
      std::unique_lock<std::mutex> lock(m);
      cv.wait(lock, [&] { return finished[static_cast<std::size_t>(x)] != 0; });
    }
    if (Done) Done(Ctx, x);
  }
  for (auto& t : pool) t.join();
}

}  // namespace Tamblo
