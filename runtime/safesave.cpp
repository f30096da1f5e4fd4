// Safe saves: the run-time layer's face of the platform's temporary files and their commit.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "runtime/internal.h"
#include "runtime/rtl.h"

namespace Rtl {

namespace {
// Writes a group of files through the platform's temporary copies, so that they are committed
// together or dropped together. A Count above 0 marks an open save: BeginSave sets it, SaveWrite
// sends bytes through the stored handles, and CommitSave or AbortSave ends it. One failed write
// sets Failed, which turns a later commit into an abort.
std::vector<int> HandlesOf(const TSafeSave& S) { return std::vector<int>(S.Handles, S.Handles + S.Count); }

// Wipes the handles and Count that HandlesOf reads, so on an open save it must come after
// SaveAbort or SaveCommit.
void Forget(TSafeSave& S) {
  for (int k = 0; k < S.Count; ++k) {
    S.F[k] = File();
    S.Handles[k] = 0;
  }
  S.Count = 0;
  S.Failed = false;
}
}  // namespace

TSafeSave::~TSafeSave() {
  if (Count > 0) {
    Platform::SaveAbort(HandlesOf(*this));
    Forget(*this);
  }
}

Boolean BeginSave(TSafeSave& S, const std::string_view* DosTargets, int Count) {
  if (S.Count > 0) AbortSave(S);
  Forget(S);
  if (Count < 1 || Count > MaxSaveFiles) {
    SetIOResult(Count < 1 ? 102 : 4);
    return false;
  }
  std::vector<std::string> targets;
  for (int k = 0; k < Count; ++k) {
    if (DosTargets[k].empty()) {
      SetIOResult(3);
      return false;
    }
    targets.emplace_back(DosTargets[k]);
  }
  std::vector<int> handles;
  const int e = Platform::SaveBegin(targets, handles);
  SetIOResult(e);
  if (e != 0) return false;
  // Set only once the platform has succeeded, so a failed begin leaves nothing for the destructor
  // to abort.
  S.Count = Count;
  for (int k = 0; k < Count; ++k) {
    S.Handles[k] = handles[static_cast<std::size_t>(k)];
    S.F[k].Name = "";
    S.F[k].Handle = handles[static_cast<std::size_t>(k)];
    S.F[k].RecSize = 1;
    S.F[k].Mode = FileMode::InOut;
  }
  return true;
}

Boolean BeginSave(TSafeSave& S, std::initializer_list<std::string_view> DosTargets) {
  return BeginSave(S, DosTargets.begin(), static_cast<int>(DosTargets.size()));
}

Boolean SaveWrite(TSafeSave& S, int K, const void* Buf, std::uint32_t Count) {
  // A bad index spoils an open save just as a short write does, but sets no result code here; the
  // commit then reports 101.
  if (K < 0 || K >= S.Count || S.Failed) {
    S.Failed = true;
    return false;
  }
  std::uint32_t put = 0;
  const int e = Platform::FileWrite(S.Handles[K], Buf, Count, put);
  if (e != 0 || put != Count) {
    S.Failed = true;
    SetIOResult(e != 0 ? e : 101);
    return false;
  }
  return true;
}

Boolean CommitSave(TSafeSave& S) {
  if (S.Count == 0) {
    SetIOResult(103);
    return false;
  }
  if (S.Failed) {
    AbortSave(S);
    SetIOResult(101);
    return false;
  }
  const int e = Platform::SaveCommit(HandlesOf(S));
  // Done even when the commit failed, so the same save cannot be committed twice; the caller has
  // to begin again.
  Forget(S);
  SetIOResult(e);
  return e == 0;
}

void AbortSave(TSafeSave& S) {
  if (S.Count > 0) Platform::SaveAbort(HandlesOf(S));
  Forget(S);
}

}  // namespace Rtl
