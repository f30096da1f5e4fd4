// The race's texts and decisions as tables: the run time, the result text, the screenshot
// names, and what the end of a race shows for each way a race can end.
#include <gtest/gtest.h>

#include "game/vorkat.h"

namespace {

using namespace Vorkat;

TEST(RaceTexts, RunTimeHasUnpaddedHoursAndTwoDigitMinutesAndSeconds) {
  const struct {
    double Seconds;
    const char* Text;
  } Cases[] = {{0, "0:00:00"},       {59.99, "0:00:59"},  {60, "0:01:00"},
               {3599.6, "0:59:59"},  {3600, "1:00:00"},   {300000 * BusObj::DTime, "4:34:37"},
               {36000 * 3, "30:00:00"}};
  for (const auto& c : Cases) EXPECT_EQ(TimeText(c.Seconds).Str(), c.Text) << c.Seconds;
}

TEST(RaceTexts, ResultTextNamesTimeDistanceAndSpeedsWithTwoDecimals) {
  TRecord R{};
  R.Time = 3599.6;
  R.Dist = 1234.567;
  R.MaxSpeed = 61.005;
  R.AvSpeed = 7;
  EXPECT_EQ(Rtl::Cp866ToUtf8(ResultText(R).View()),
            "Поздравляю! Ваше время: 0:59:59; пройденное расстояние: 1234.57; максимальная скорость: 61.01; "
            "средняя скорость: 7.00");
  // The message box takes the whole text (no cut at 255 for these numbers).
  R.Time = 300000 * BusObj::DTime;
  R.Dist = 99999.99;
  EXPECT_LT(ResultText(R).Length(), 255);
}

TEST(RaceTexts, ScreenshotNamesTakeFiveCharactersOfTheTrackFileAndThreeDigits) {
  const struct {
    const char* Track;
    int Number;
    const char* Name;
  } Cases[] = {{"maps\\track1.rc", 0, "track000.bmp"},   {"maps\\a.rc", 0, "a.rc_000.bmp"},
               {"maps\\ab.rc", 12, "ab.rc012.bmp"},      {"records\\pl_city.rcr", 999, "pl_ci999.bmp"},
               {"x", 7, "x____007.bmp"},                 {"maps\\training.rc", 100, "train100.bmp"}};
  for (const auto& c : Cases) EXPECT_EQ(ScreenshotName(Rtl::String(c.Track), c.Number).Str(), c.Name) << c.Track;
}

TEST(RaceEnd, WhatEachEndingShows) {
  const struct {
    bool Driven, Won, Exit, Same, Could, Can;
    Longint Takts;
    TEnding Shows;
  } Cases[] = {
      {true, true, false, true, true, true, 1000, enSave},
      {true, true, false, true, true, true, 262143, enSave},
      {true, true, false, true, true, true, 262144, enTooLong},
      {true, true, false, true, false, false, 262144, enResultOnly},  // crashed and repaired, too long
      {true, true, false, true, false, false, 1000, enResultOnly},    // repaired or keyboard driving
      {true, true, false, true, true, false, 1000, enCannotSave},     // the last write failed
      {true, true, false, false, true, true, 1000, enMapChanged},
      {true, false, true, true, true, true, 1000, enNothing},         // left through the exit dialog
      {false, false, false, false, true, true, 1000, enReplayEnd},
      {false, true, false, false, true, true, 1000, enReplayEnd},     // a replay that reached the finish
      {false, false, true, false, true, true, 1000, enNothing},       // a replay left early
  };
  for (const auto& c : Cases)
    EXPECT_EQ(Ending(c.Driven, c.Won, c.Exit, c.Same, c.Could, c.Can, c.Takts), c.Shows)
        << c.Driven << c.Won << c.Exit << c.Same << c.Could << c.Can << ' ' << c.Takts;
}

}  // namespace
