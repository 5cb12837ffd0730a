#pragma once
// The stamping settings name Windows fonts ("Times New Roman", "宋体"); here they become families
// installed on this machine. Needs a QGuiApplication.
#include <QFont>
#include <QString>

namespace kx::exporter {

// The installed family for a font name of the settings. cjk: the font is used for characters of
// code 256 and above, so the family must cover Simplified Chinese; the Windows CJK names map to
// the Noto CJK families (Song/Fangsong/Kai to the serif, Hei/YaHei to the sans), and any other
// name that cannot write Chinese falls back to an installed family that can.
// Latin names go through fontconfig's own substitutes (Liberation for Times New Roman, Arial
// and Courier New).
QString InstalledFontFamily(const QString& name, bool cjk);

// The font a stamp measures and draws one character with: family by the character's code,
// size in points converted at 96 pixels per inch (so the text's pixel height does not depend on
// the export resolution or on the screen), style from the effect.
QFont StampFont(const QString& family, int points, unsigned style);

// The pixel height of a point size at 96 pixels per inch, rounded as the system does.
int PointsToPixels(int points);

} // namespace kx::exporter
