#include "browse/KeyScanCodes.h"

#include <Qt>

namespace kx::browse {

namespace {

// The keys the dispatcher serves, by the scan code the keyboard sends for them.
const KeyScanCode kKeyScanCodes[] = {
    {Qt::Key_Escape, kScanEsc},     {Qt::Key_T, kScanT},
    {Qt::Key_S, kScanS},            {Qt::Key_F, kScanF},
    {Qt::Key_Space, kScanSpace},    {Qt::Key_Down, kScanDown},
    {Qt::Key_PageDown, kScanPageDown}, {Qt::Key_Right, kScanRight},
    {Qt::Key_Up, kScanUp},          {Qt::Key_PageUp, kScanPageUp},
    {Qt::Key_Left, kScanLeft},      {Qt::Key_Home, kScanHome},
    {Qt::Key_End, kScanEnd},        {Qt::Key_A, kScanA},
    {Qt::Key_E, kScanE},            {Qt::Key_Slash, kScanSlash},
    {Qt::Key_F1, kScanF1},          {Qt::Key_F2, kScanF2},
    {Qt::Key_Delete, kScanDelete},
    // The main keyboard's plus (on the equals key) and minus zoom like the keypad's.
    {Qt::Key_Plus, kScanPlus},      {Qt::Key_Equal, kScanPlus},
    {Qt::Key_Minus, kScanMinus},
};

// The keypad's keys share their scan codes with the navigation keys.
const KeyScanCode kKeypadScanCodes[] = {
    {Qt::Key_Asterisk, kScanAsterisk}, {Qt::Key_7, kScanHome},
    {Qt::Key_8, kScanUp},              {Qt::Key_9, kScanPageUp},
    {Qt::Key_4, kScanLeft},            {Qt::Key_6, kScanRight},
    {Qt::Key_1, kScanEnd},             {Qt::Key_2, kScanDown},
    {Qt::Key_3, kScanPageDown},
};

} // namespace

int ScanCodeOf(int qtKey, bool keypad)
{
    for (const KeyScanCode& k : kKeyScanCodes)
        if (k.qtKey == qtKey)
            return k.code;
    if (keypad)
        for (const KeyScanCode& k : kKeypadScanCodes)
            if (k.qtKey == qtKey)
                return k.code;
    return kScanNone;
}

} // namespace kx::browse
