// A sample player with every part of the information screen filled (tests and the demo).
#pragma once

#include "game/vorkat.h"

namespace Vorkat {

inline void SamplePlayer() {
  InfoAboutMe = TPlayerInfo{};
  InfoAboutMe.Name = Rtl::CP("Иван");
  InfoAboutMe.Takts = 30000;
  InfoAboutMe.Games = 12;
  InfoAboutMe.Fin = 7;
  InfoAboutMe.Success = 3;
  InfoAboutMe.Crashes = 2;
  InfoAboutMe.WasBus[0] = 3;
  InfoAboutMe.WasBus[2] = 9;
  for (int i = 0; i < 40; ++i) {
    InfoAboutMe.WasU[i] = 40 - i;
    InfoAboutMe.WasT[i] = i % 7;
  }
  InfoAboutMe.WasN = 500;
  for (int k = 0; k <= 180; ++k) InfoAboutMe.WasSpd[k] = k < 90 ? (k * 13) % 50 : 1000;
  InfoAboutMe.Valid = true;
}

}  // namespace Vorkat
