// The blur as the tool defines it: one pixel at a time, one sample at a time.
#include "blurtool/blur.h"

#include "blurtool/levels.h"

namespace Tamblo {

using Rtl::Byte;
using Rtl::Longint;

// Builds each output pixel from the disc of samples around it: WaterSums adds up weighted levels
// fetched through GetP, Water_ divides them by the summed weights and mixes in the pixel's own
// levels, and BlurPlain does this column by column. Src and Dst must be separate blocks, or later
// pixels would average neighbours that are already blurred.
void GetP(const TBlurArgs& A, Longint X, Longint Y, double& R, double& G, double& B) {
  if (A.Tor) {
    while (X < 0) X += A.W;
    while (X >= A.W) X -= A.W;
    while (Y < 0) Y += A.H;
    while (Y >= A.H) Y -= A.H;
  } else if (X < 0 || X >= A.W || Y < 0 || Y >= A.H) {
    R = -1;
    return;
  }
  const Byte c = A.Src[X * A.H + Y];
  R = LevelR(c);
  G = LevelG(c);
  B = LevelB(c);
}

TSums WaterSums(const TBlurArgs& A, Longint X, Longint Y) {
  const Longint R_ = A.R_;
  double MidR = 0, MidG = 0, MidB = 0, Count = 0;
  double r = 0, g = 0, b = 0;
  for (Longint i = X - R_; i <= X + R_; ++i)
    for (Longint j = Y - R_; j <= Y + R_; ++j) {
      if ((i - X) * (i - X) + (j - Y) * (j - Y) > R_ * R_) continue;
      GetP(A, i, j, r, g, b);
      // Real levels lie in 0..1, so -1 marks only a missing sample; its weight is left out too,
      // which keeps edges from darkening.
      if (r != -1) {
        // With R_ = 2 the centre weighs 1/4, a sample at distance 2 only 1/8. R_ must not be 0.
        const double K = 1.0 / ((j - Y) * (j - Y) + (i - X) * (i - X) + R_ * R_);
        MidR = MidR + K * r;
        MidG = MidG + K * g;
        MidB = MidB + K * b;
        Count = Count + K;
      }
    }
  return {MidR, MidG, MidB, Count};
}

Byte Water_(const TBlurArgs& A, Longint X, Longint Y) {
  const TSums s = WaterSums(A, X, Y);
  double MidR = s.R, MidG = s.G, MidB = s.B;
  const double Count = s.Count;
  MidR = MidR / Count;
  MidG = MidG / Count;
  MidB = MidB / Count;
  double r0 = 0, g0 = 0, b0 = 0;
  GetP(A, X, Y, r0, g0, b0);
  return MixLevels(A.S, MidR, MidG, MidB, r0, g0, b0);
}

void BlurPlain(const TBlurArgs& A, TColumnDone Done, void* Ctx) {
  for (Longint x = 0; x < A.W; ++x) {
    for (Longint y = 0; y < A.H; ++y) A.Dst[x * A.H + y] = Water_(A, x, y);
    if (Done) Done(Ctx, x);
  }
}

Longint BlurProgress(Longint X, Longint W) {
  if (W <= 1) return 199;
  return Rtl::Round(199.0 * X / (W - 1));
}

}  // namespace Tamblo
