// The run time's own error codes, and how the platform's calls return them
// beside the system's error numbers.
#pragma once

// The number the run time's report shows, and the program's exit code.
enum class RunErrorCode : int {
  DiskRead = 100,       // a read found fewer bytes than asked: the end of a file or of the input
  DiskWrite = 101,      // a write moved fewer bytes than asked
  InvalidNumber = 106,  // a number in a form the reader does not take
  HeapOverflow = 203,   // no block of memory could be had
};

// A platform call's result is 0 for success, the system's error number (errno,
// 1 to 4095 on Linux), or one of the codes above lifted clear of every errno,
// so that neither is taken for the other (errno 100 is ENETDOWN).
constexpr int kRunErrorResultBase = 0x10000;
constexpr int IoResultOf(RunErrorCode code) { return kRunErrorResultBase + static_cast<int>(code); }
constexpr int kShortReadResult = IoResultOf(RunErrorCode::DiskRead);
constexpr int kShortWriteResult = IoResultOf(RunErrorCode::DiskWrite);
constexpr int kBadNumberResult = IoResultOf(RunErrorCode::InvalidNumber);

// The number the report shows for a failed result: the run time's code, or the errno itself.
constexpr int ReportCodeOf(int ioResult) {
  return ioResult > kRunErrorResultBase ? ioResult - kRunErrorResultBase : ioResult;
}
