// Private to the run-time library: start values of the state the files keep to themselves.
#pragma once

namespace Rtl {
void ResetFiles();     // the I/O result
void SetIOResult(int Code);  // the code the next IOResult returns
void ResetSearches();  // open directory searches and DosError
}  // namespace Rtl
