// Keyboard and delay. Both keep the window live while they run.
#pragma once

#include <cstdint>

constexpr char kEscapeKey = 27;
constexpr char kTabKey = 9;
// An extended key reads as this, then its scan code.
constexpr char kExtendedKey = 0;
constexpr char kHomeScanCode = 71;
constexpr char kPageUpScanCode = 73;
constexpr char kPageDownScanCode = 81;
constexpr char kEnterKey = 13;
constexpr char kUpScanCode = 72;
constexpr char kLeftScanCode = 75;
constexpr char kRightScanCode = 77;
constexpr char kDownScanCode = 80;
constexpr char kInsertScanCode = 82;
constexpr char kDeleteScanCode = 83;
constexpr char kBackspaceKey = 8;
constexpr char kF9ScanCode = 67;
constexpr char kF1ScanCode = 59;

bool KeyPressed();
char ReadKey();  // waits for a key
void Delay(uint16_t milliseconds);
// The polling loop's one wait (interrupt 2Fh function 1680h): returns at once
// after input the loop may not have seen whole, else once there is more.
void ReleaseTimeSlice();

// Whether Shift was held at the last button press (the shift flags of
// interrupt 16h function 02h, as the press found them).
bool ShiftKeyHeld();
void SetShiftHeld(bool held);

// The keyboard queue that KeyPressed and ReadKey read.
void QueueKey(char key);
// A key read and handed back: the next ReadKey reads it first.
void PutBackKey(char key);
bool KeysQueued();  // without a look at the backend
void ClearKeyQueue();
