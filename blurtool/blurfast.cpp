// The fast blur. Every pixel gets exactly the additions of Water_, in the same order: the samples
// of its disc, i outer and j inner, each adding K*level to the three sums and K to the count.
// What changes is only where the operands come from:
//  - the weights K of the disc's offsets are computed once;
//  - the copy is turned once into planes of level fractions, widened by the radius on every side
//    (wrapped copies of the picture on a torus, zeros with a zero mask outside it otherwise), so a
//    sample never needs a test: a missing one adds K*0 = +0 to the sums and K*0 = +0 to the count,
//    which leaves the non-negative sums unchanged bit for bit;
//  - neighbouring pixels of one column are summed side by side, one vector lane each;
//  - columns are shared out among threads; the caller's thread reports finished columns in order.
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

struct TDisc {
  std::vector<long> Delta;  // plane offset of each sample relative to the pixel
  std::vector<double> K;    // its weight
};

struct TPlanes {
  Longint Hp = 0;  // rows of a widened plane column
  std::vector<double> R, G, B, M;
};

TDisc MakeDisc(Longint R_, Longint Hp) {
  TDisc d;
  for (Longint di = -R_; di <= R_; ++di)
    for (Longint dj = -R_; dj <= R_; ++dj) {
      if (di * di + dj * dj > R_ * R_) continue;
      d.Delta.push_back(static_cast<long>(di) * Hp + dj);
      d.K.push_back(1.0 / (dj * dj + di * di + R_ * R_));
    }
  return d;
}

Longint Wrap(Longint v, Longint n) {
  v %= n;
  return v < 0 ? v + n : v;
}

TPlanes MakePlanes(const TBlurArgs& A) {
  TPlanes p;
  const Longint R_ = A.R_;
  const Longint Wp = A.W + 2 * R_;
  p.Hp = A.H + 2 * R_ + Lanes;
  const std::size_t n = static_cast<std::size_t>(Wp) * p.Hp;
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
  for (Longint xp = 0; xp < Wp; ++xp)
    for (Longint yp = 0; yp < p.Hp; ++yp) {
      Longint x = xp - R_, y = yp - R_;
      if (A.Tor) {
        x = Wrap(x, A.W);
        y = Wrap(y, A.H);
      } else if (x < 0 || x >= A.W || y < 0 || y >= A.H) {
        continue;
      }
      const Byte c = A.Src[x * A.H + y];
      const std::size_t k = static_cast<std::size_t>(xp) * p.Hp + yp;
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
#define VORKAT_ADD4(Sum, K, p) \
  do {                         \
    V4 t_;                     \
    std::memcpy(&t_, (p), sizeof t_); \
    Sum = Sum + K * t_;        \
  } while (0)

// Sums of Lanes pixels of one column that start at plane index Base, sample by sample.
__attribute__((target_clones("avx2", "default")))
void SumLanes(const TDisc& d, const TPlanes& p, std::size_t Base, double* mr, double* mg,
              double* mb, double* cn) {
  V4 r[Vectors] = {}, g[Vectors] = {}, b[Vectors] = {}, c[Vectors] = {};
  const double* PR = p.R.data() + Base;
  const double* PG = p.G.data() + Base;
  const double* PB = p.B.data() + Base;
  const double* PM = p.M.data() + Base;
  const std::size_t n = d.K.size();
  for (std::size_t s = 0; s < n; ++s) {
    const double k1 = d.K[s];
    const V4 K = {k1, k1, k1, k1};
    const long o = d.Delta[s];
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

void BlurColumn(const TBlurArgs& A, const TDisc& d, const TPlanes& p, Longint x, TSums* Sums) {
  for (Longint y0 = 0; y0 < A.H; y0 += Lanes) {
    double mr[Lanes], mg[Lanes], mb[Lanes], cn[Lanes];
    const std::size_t base = static_cast<std::size_t>(x + A.R_) * p.Hp + (y0 + A.R_);
    SumLanes(d, p, base, mr, mg, mb, cn);
    for (int k = 0; k < Lanes && y0 + k < A.H; ++k) {
      if (Sums) Sums[x * A.H + y0 + k] = {mr[k], mg[k], mb[k], cn[k]};
      const Byte c = A.Src[x * A.H + y0 + k];
      A.Dst[x * A.H + y0 + k] = MixLevels(A.S, mr[k] / cn[k], mg[k] / cn[k], mb[k] / cn[k],
                                          LevelR(c), LevelG(c), LevelB(c));
    }
  }
}

}  // namespace

void BlurFast(const TBlurArgs& A, TColumnDone Done, void* Ctx, unsigned Threads, TSums* Sums) {
  if (A.W <= 0 || A.H <= 0) return;
  const TPlanes p = MakePlanes(A);
  const TDisc d = MakeDisc(A.R_, p.Hp);
  if (Threads == 0) Threads = std::max(1u, std::thread::hardware_concurrency());
  Threads = static_cast<unsigned>(std::min<Longint>(Threads, A.W));

  std::atomic<Longint> next{0};
  std::mutex m;
  std::condition_variable cv;
  std::vector<char> finished(static_cast<std::size_t>(A.W), 0);
  auto work = [&] {
    for (Longint x; (x = next.fetch_add(1)) < A.W;) {
      BlurColumn(A, d, p, x, Sums);
      {
        std::lock_guard<std::mutex> lock(m);
        finished[static_cast<std::size_t>(x)] = 1;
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
