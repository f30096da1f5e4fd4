// Heap accounting: free heap = nominal size minus live blocks; overflow ends with error 203.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "runtime/rtl.h"

namespace {

TEST(Heap, LiveBlocksAreCountedAndALeakShows) {
  Platform::SetHeapSize(1 << 20);
  const Rtl::Longint start = Rtl::MemAvail();
  EXPECT_EQ(start, 1 << 20);
  auto* a = static_cast<unsigned char*>(Rtl::GetMem(1000));
  void* b = Rtl::GetMem(24);
  EXPECT_EQ(Rtl::MemAvail(), start - 1024);
  EXPECT_EQ(Rtl::MaxAvail(), start - 1024);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(a[i], 0) << i;  // blocks start zeroed
  Rtl::FreeMem(a, 1000);
  EXPECT_EQ(Rtl::MemAvail(), start - 24);  // b was not given back: the report shows it
  Rtl::FreeMem(b, 24);
  EXPECT_EQ(Rtl::MemAvail(), start);
  Rtl::FreeMem(nullptr, 10);  // nothing to give back
  EXPECT_EQ(Rtl::MemAvail(), start);
  void* z = Rtl::GetMem(0);
  EXPECT_NE(z, nullptr);
  Rtl::FreeMem(z, 0);
  // The whole free heap can be had, and then nothing more.
  void* all = Rtl::GetMem(start);
  EXPECT_EQ(Rtl::MemAvail(), 0);
  Rtl::FreeMem(all, start);
  // A smaller nominal heap than the live blocks shows no free heap rather than a negative one.
  void* c = Rtl::GetMem(5000);
  Platform::SetHeapSize(4000);
  EXPECT_EQ(Rtl::MemAvail(), 0);
  Platform::SetHeapSize(1 << 20);
  Rtl::FreeMem(c, 5000);
}

TEST(HeapDeath, OverflowIsRunTimeError203) {
  Platform::SetHeapSize(1 << 20);
  EXPECT_EXIT(Rtl::GetMem(Rtl::MemAvail() + 1), ::testing::ExitedWithCode(203), "Runtime error 203");
  EXPECT_EXIT(Rtl::GetMem(-1), ::testing::ExitedWithCode(203), "Runtime error 203");
}

TEST(HeapDeath, FreeingWhatWasNotAllocatedIsRunTimeError204) {
  Platform::SetHeapSize(1 << 20);
  int local = 0;
  EXPECT_EXIT(Rtl::FreeMem(&local, 4), ::testing::ExitedWithCode(204), "Runtime error 204");
  void* p = Rtl::GetMem(16);
  EXPECT_EXIT(Rtl::FreeMem(p, 8), ::testing::ExitedWithCode(204), "Runtime error 204");  // wrong size
  Rtl::FreeMem(p, 16);
}

}  // namespace
