// The mouse buttons as a backend feeds them to the driver.
#pragma once

#include <cstdint>

// Buttons as a backend feeds them to the driver. A press counts at once; a
// release is held until the press has been reported by reportsBeforeRelease
// position queries (function 3), so that a quick click is not lost between
// two looks at the buttons (0: at once). A new press drops a held release.
void PressButton(uint8_t button);
void ReleaseButton(uint8_t button, uint32_t reportsBeforeRelease);
// Lets go of the held releases whose press has now been reported often enough.
void ApplyDueReleases(uint32_t reportsBeforeRelease);
bool ReleasePending();
void ClearPendingReleases();
