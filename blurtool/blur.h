// The blur of the picture blur tool: every pixel becomes a mix of its own colour and a
// distance-weighted average of the pixels within a radius. Pixels are colour codes of the
// 8x8x4 palette held column by column (pixel (x, y) at Items[x*H + y]).
#pragma once

#include "runtime/rtl.h"

namespace Tamblo {

// One blur: reads come from Src (the unblurred copy), writes go to Dst; both W*H bytes.
struct TBlurArgs {
  const Rtl::Byte* Src = nullptr;
  Rtl::Byte* Dst = nullptr;
  Rtl::Longint W = 0, H = 0;
  Rtl::Longint R_ = 0;  // radius in pixels
  double S = 0;         // strength, 0 < S <= 1
  bool Tor = false;     // the picture lies on a torus: samples beyond an edge come from the opposite one
};

// Called after column X is finished, for X = 0..W-1 in order, on the thread that runs the blur.
using TColumnDone = void (*)(void* Ctx, Rtl::Longint X);

// The levels of sample (X, Y) of the copy as fractions; a missing sample gives R = -1 (G, B untouched).
void GetP(const TBlurArgs& A, Rtl::Longint X, Rtl::Longint Y, double& R, double& G, double& B);
// The weighted sums of the levels and of the weights over the disc of pixel (X, Y), one sample
// at a time in the order i outer, j inner (floating-point addition is not associative).
struct TSums {
  double R = 0, G = 0, B = 0, Count = 0;
};
TSums WaterSums(const TBlurArgs& A, Rtl::Longint X, Rtl::Longint Y);
// The new colour code of pixel (X, Y): the averages of WaterSums mixed with its own levels.
Rtl::Byte Water_(const TBlurArgs& A, Rtl::Longint X, Rtl::Longint Y);

// The whole picture with Water_, one column after the other on one thread.
void BlurPlain(const TBlurArgs& A, TColumnDone Done = nullptr, void* Ctx = nullptr);
// The same result, bit for bit, computed on several threads (0: one per core) with the weights
// and the level fractions precomputed and neighbouring pixels of a column sharing vector lanes.
// With Sums given (W*H entries, column by column) it also keeps every pixel's sums.
// Lanes: along which axis neighbouring pixels share the vector lanes. Auto takes columns (the
// faster order) unless a very wide and low picture would need a large widened copy.
enum class TLanes { Auto, Columns, Rows };
void BlurFast(const TBlurArgs& A, TColumnDone Done = nullptr, void* Ctx = nullptr, unsigned Threads = 0,
              TSums* Sums = nullptr, TLanes Lanes = TLanes::Auto);

// Width of the progress bar after column X of W, 0..199 (a one-column picture shows the full bar).
Rtl::Longint BlurProgress(Rtl::Longint X, Rtl::Longint W);

}  // namespace Tamblo
