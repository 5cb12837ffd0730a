#pragma once

namespace kx::browse {

// The keyboard scan codes the main window's key dispatcher works on. Only the scan code counts,
// so keys that share one act alike (the keypad's digits as the navigation keys).
enum ScanCode : int {
    kScanNone = 0,
    kScanEsc = 1,
    kScanE = 18,
    kScanT = 20,
    kScanA = 30,
    kScanS = 31,
    kScanF = 33,
    kScanSlash = 53,
    kScanAsterisk = 55,
    kScanSpace = 57,
    kScanF1 = 59,
    kScanF2 = 60,
    kScanHome = 71,
    kScanUp = 72,
    kScanPageUp = 73,
    kScanMinus = 74,
    kScanLeft = 75,
    kScanRight = 77,
    kScanPlus = 78,
    kScanEnd = 79,
    kScanDown = 80,
    kScanPageDown = 81,
    kScanDelete = 83,
};

// A key and the scan code it is dispatched as.
struct KeyScanCode {
    int qtKey;
    ScanCode code;
};

// The scan code of a key (kScanNone when it is none of the dispatcher's).
int ScanCodeOf(int qtKey, bool keypad);

} // namespace kx::browse
