// The EXIF tool windows used as a user would (offscreen): their start checks and messages, runs
// over small pictures built for each case, the error list, the orientation preview and the
// settings each window writes.
#include "support/ExifFixtures.h"
#include "support/ModalResponder.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "support/WindowRun.h"

#include "settings/VxRegistryControl.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/ConfimOverwriteDlg.h"
#include "common/ui/KLX_DataModule.h"
#include "common/ui/ProcessHintDialog.h"
#include "exif/ExifInfo.h"
#include "exiftools/ui/FrmAutoRotateImage.h"
#include "exiftools/ui/FrmAutoRotateImage_Process.h"
#include "exiftools/ui/FrmExportExifInfo.h"
#include "exiftools/ui/FrmExportExifInfo_Process.h"
#include "exiftools/ui/FrmInportExifInfo.h"
#include "exiftools/ui/FrmInportExifInfo_Process.h"
#include "exiftools/ui/FrmModifyDateTime.h"
#include "exiftools/ui/FrmModifyExif.h"
#include "exiftools/ui/FrmModifyImageOrientation.h"
#include "exiftools/ui/FrmRebuildThumb.h"
#include "exiftools/ui/FrmShiftDateTime.h"
#include "platform/MemoryRegistryBackend.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace kx::exiftools;
using kx::test::Bytes;

namespace {

// Message boxes get No (or their only button), the overwrite question No, and a start dialog goes
// to the test's handler with how many times it has been seen.
struct ModalAnswerer : kx::test::ModalResponder {
    // Without a handler onDialog stays unset; with one, every start dialog goes to it with its
    // count and is reported as handled.
    explicit ModalAnswerer(std::function<void(QDialog*, int)> handle = {})
    {
        boxDefault = QMessageBox::No;
        if (handle)
            onDialog = [handle](QDialog* d, int seen) {
                handle(d, seen);
                return true;
            };
    }
};

// Looks a child up by object name anywhere below the widget; a missing one fails the test and
// returns null, which click() checks before use.
template <class T> T* child(QWidget* w, const QString& name)
{
    T* c = w->findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

void click(QWidget* w, const QString& name)
{
    if (auto* b = child<QAbstractButton>(w, name))
        b->click();
}

// A JPEG with an EXIF block; the picture is `image` (or a small grey one).
Bytes Picture(const kx::test::ExifLayout& layout, const QImage& image = {})
{
    // Encodes the picture as JPEG at quality 95 in memory, then puts the EXIF block right after
    // SOI.
    QImage picture = image;
    if (picture.isNull()) {
        picture = QImage(16, 8, QImage::Format_RGB32);
        picture.fill(Qt::gray);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 95);
    return kx::test::InsertAfterSoi(Bytes(jpeg.begin(), jpeg.end()), {kx::test::MakeExifSegment(layout)});
}

Bytes PlainJpeg()
{
    return kx::test::MakeJpeg(16, 8);
}

// Fields follow the brace order used below: Layout({"", {}, {}, 6}) gives a picture with
// orientation 6 and no date.
struct Tags {
    std::string date;               // DateTimeOriginal; empty: none
    std::optional<std::string> offset;          // OffsetTime
    std::optional<std::string> offsetOriginal;  // OffsetTimeOriginal
    std::optional<int> orientation;
};

// Orientation goes into IFD0 under 0x0112; the date and the two offset tags go into the EXIF IFD,
// each only when set.
kx::test::ExifLayout Layout(const Tags& t)
{
    kx::test::TiffValues v(false);
    kx::test::ExifLayout layout;
    if (t.orientation)
        layout.ifd0.push_back(v.shortEntry(0x0112, std::uint16_t(*t.orientation)));
    std::vector<kx::test::TiffEntry> exif;
    if (!t.date.empty())
        exif.push_back(v.asciiEntry(0x9003, t.date));
    if (t.offset)
        exif.push_back(v.asciiEntry(0x9010, *t.offset));
    if (t.offsetOriginal)
        exif.push_back(v.asciiEntry(0x9011, *t.offsetOriginal));
    layout.exifIfd = exif;
    return layout;
}

class ExifWindowTest : public ::testing::Test {
protected:
    // Settings go to an in-memory backend, so windows read and write only what a test puts there.
    // services refers to store, engine and dataModule, which are declared before it and so are
    // built first.
    ExifWindowTest()
        : store(std::make_unique<kx::platform::MemoryRegistryBackend>()),
          services{store, engine, dataModule, nullptr, nullptr, QStringLiteral("/opt/kaleidopix/")}
    {
    }
    QTemporaryDir tmp;
    kx::settings::TVxRegistryControl store;
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services;

    QString path(const QString& name) const { return tmp.path() + QLatin1Char('/') + name; }
    QString write(const QString& name, const Bytes& bytes) const
    {
        kx::test::WriteAll(path(name), bytes);
        return path(name);
    }
    QString shotDate(const QString& file)
    {
        kx::exif::CExifInfo reader;
        std::string date;
        reader.GetShotDateTime(kx::test::Native(file), false, date);
        return QString::fromStdString(date);
    }
    int orientation(const QString& file)
    {
        kx::exif::CExifInfo reader;
        return reader.GetOrientation(kx::test::Native(file));
    }
    // A key counts as stored when either a string read or an integer read returns something other
    // than its sentinel default.
    bool hasValue(const QString& section, const QString& name)
    {
        return store.ReadString(section, name, QStringLiteral("<none>")) != QStringLiteral("<none>")
            || store.ReadInteger(section, name, -12345) != -12345;
    }
    // Collects the status column of every row in list order.
    static QStringList results(TExifToolWindow& w)
    {
        QStringList out;
        for (int i = 0; i < w.List().Count(); ++i)
            out << w.List().Status(i);
        return out;
    }
};

// The closing message expected after every run where some row did not end in 'v', a stopped run
// included.
const QString kFailed = QStringLiteral("有文件操作未获成功, 请检查失败原因!");
// Shown when a run is started with an empty file list.
const QString kListEmpty = QStringLiteral("请先在文件列表中添加你准备处理的文件!");

// ---- Date set -------------------------------------------------------------------------------

TEST_F(ExifWindowTest, SetDateChecksTheListWritesTheGivenDateAndStoresItOnlyWhenRunning)
{
    TFrmModifyDateTime w(services);
    w.show();
    {
        ModalAnswerer answers;
        // With no files the run stops at the list check with one prompt box.
        kx::test::StartAndWaitForRun(w);
        ASSERT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("提 示"));
        EXPECT_EQ(answers.boxes[0].text, kListEmpty);
    }
    const QString dated = write("a.jpg", Picture(Layout({"2001:01:01 00:00:00"})));
    const QString bare = write("b.jpg", PlainJpeg());
    const QString text = write("c.txt", Bytes{'x'});
    w.List().AddRows({dated, bare, text}, false);
    child<QSpinBox>(&w, "Edit_Year")->setValue(2010);
    child<QSpinBox>(&w, "Edit_Day")->setValue(31);
    // Only year and day are set here; month and time stay as the window shows them, and setting
    // fields stores nothing until a run starts.
    EXPECT_FALSE(hasValue("ModifyDateTime", "Year"));
    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    EXPECT_EQ(answers.texts(), QStringList{kFailed});
    EXPECT_EQ(results(w), (QStringList{"v", "v", QStringLiteral("不支持的文件类型")}));
    // The fields are written as given, day 31 with month 2 included; the picture without EXIF gets
    // the same date through the template segment.
    EXPECT_EQ(shotDate(dated), "2010/02/31 18:30:00");
    EXPECT_EQ(shotDate(bare), "2010/02/31 18:30:00");  // the template took the date
    // The run stores the fields it used.
    EXPECT_EQ(store.ReadInteger("ModifyDateTime", "Year", 0), 2010);
    EXPECT_EQ(store.ReadInteger("ModifyDateTime", "Day", 0), 31);
}

TEST_F(ExifWindowTest, AStoppedRunShowsWhatItReachedAndTheSummary)
{
    TFrmModifyDateTime w(services);
    w.show();
    const Bytes picture = Picture(Layout({"2001:01:01 00:00:00"}));
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files << write(QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), picture);
    w.List().AddRows(files, false);
    ModalAnswerer answers;
    // The start click returns while the run goes on, so Escape can stop it.
    w.Button_StartOperateClick();
    ASSERT_TRUE(w.Running());
    QTest::keyClick(&w, Qt::Key_Escape);  // at once: the worker is at most a few files in
    kx::test::WaitForRunEnd(w);
    const QStringList got = results(w);
    // The stop point is read from the results: rows before it are 'v' and rows after it are empty,
    // so rows were done in order and none after the stop.
    const int reached = int(got.count(QStringLiteral("v")));
    ASSERT_LT(reached, files.size()) << "the run was stopped";
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i], i < reached ? QStringLiteral("v") : QString());
        // Files never reached keep their date.
        if (i >= reached)
            EXPECT_EQ(shotDate(files[i]), QStringLiteral("2001/01/01 00:00:00"));
    }
    EXPECT_EQ(answers.texts(), QStringList{kFailed});
    // Escape stopped the run without closing the window.
    EXPECT_TRUE(w.isVisible());
}

TEST_F(ExifWindowTest, SetDateModeIsStoredOnClickAndZomaModeNeedsARecordDate)
{
    TFrmModifyDateTime w(services);
    const QString file = write("a.jpg", Picture(Layout({"2001:01:01 00:00:00"})));
    w.List().AddRow(file, false);
    const Bytes before = kx::test::ReadAll(file);
    // Choosing the Zoma mode stores ModeIndex 0 at once and disables the date fields, which this
    // mode does not use.
    child<QRadioButton>(&w, "RadioButton_ZomaDateTime")->click();
    EXPECT_EQ(store.ReadInteger("ModifyDateTime", "ModeIndex", -1), 0);
    EXPECT_FALSE(child<QSpinBox>(&w, "Edit_Year")->isEnabled());
    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    // The file has no Zoma record, so it fails with that status and keeps its bytes.
    EXPECT_EQ(results(w), QStringList{QStringLiteral("无Zoma时间信息")});
    EXPECT_EQ(kx::test::ReadAll(file), before);
    EXPECT_FALSE(hasValue("ModifyDateTime", "Year"));  // the given date is stored only in its mode
}

// ---- Date shift and time zones ----------------------------------------------------------------

struct ZoneCase {
    const char* what;
    std::string date;
    int from, to;  // minutes east of UTC
    QString expected;
};

class ShiftWindowTest : public ExifWindowTest {
protected:
    // Runs the shift window with a zero distance and the zone shift on.
    QStringList shiftZones(const QStringList& files, int from, int to, int days = 0)
    {
        TFrmShiftDateTime w(services);
        w.List().AddRows(files, false);
        for (const char* name : {"Edit_Year", "Edit_Month", "Edit_Day", "Edit_Hour", "Edit_Min", "Edit_Sec"})
            child<QSpinBox>(&w, name)->setValue(0);
        child<QSpinBox>(&w, "Edit_Day")->setValue(days);
        child<QCheckBox>(&w, "CheckBox_ShiftTimeZone")->setChecked(true);
        auto* fromBox = child<QComboBox>(&w, "ComboBox_TimeZoneFrom");
        auto* toBox = child<QComboBox>(&w, "ComboBox_TimeZoneTo");
        // Zones are chosen by their item data, minutes east of UTC, after all distance fields were
        // zeroed and the day set to `days`.
        fromBox->setCurrentIndex(fromBox->findData(from));
        toBox->setCurrentIndex(toBox->findData(to));
        ModalAnswerer answers;
        kx::test::StartAndWaitForRun(w);
        return results(w);
    }
};

TEST_F(ShiftWindowTest, ZoneShiftCrossesDayMonthAndYearBoundaries)
{
    // Each expected date is the old one moved by (to − from) minutes: −330 to 0 adds 5 h 30 and
    // takes 23:30 past midnight to 05:00; 480 to 60 takes 7 hours off 05:00 on the first of March
    // and lands on February 29th of a leap year.
    const ZoneCase cases[] = {
        {"day forward", "2004:05:06 23:30:00", -330, 0, "2004/05/07 05:00:00"},
        {"year forward", "2004:12:31 20:00:00", 60, 480, "2005/01/01 03:00:00"},
        {"leap month back", "2004:03:01 05:00:00", 480, 60, "2004/02/29 22:00:00"},
        {"year back", "2005:01:01 00:10:00", 0, -45, "2004/12/31 23:25:00"},
        {"same zone", "2004:01:01 00:00:00", 540, 540, "2004/01/01 00:00:00"},
    };
    for (const ZoneCase& c : cases) {
        const QString file = write("z.jpg", Picture(Layout({c.date})));
        EXPECT_EQ(shiftZones({file}, c.from, c.to), QStringList{"v"}) << c.what;
        EXPECT_EQ(shotDate(file), c.expected) << c.what;
    }
}

TEST_F(ShiftWindowTest, ZoneShiftTakesTheZonesDistanceAloneAndSetsOnlyOffsetTagsThatExist)
{
    const QString tagged = write("t.jpg", Picture(Layout({"2004:05:06 10:00:00", "+01:00", "+01:00"})));
    const QString originalOnly = write("o.jpg", Picture(Layout({"2004:05:06 10:00:00", std::nullopt, "+01:00"})));
    const QString untagged = write("u.jpg", Picture(Layout({"2004:05:06 10:00:00"})));
    const QString odd = write("x.jpg", Picture(Layout({"2004:05:06 10:00:00", std::nullopt, "+01"})));
    const Bytes untaggedBefore = kx::test::ReadAll(untagged);
    // The day typed before the zone pair was chosen is not added to it.
    EXPECT_EQ(shiftZones({tagged, originalOnly, untagged, odd}, 60, 480, 1), (QStringList{"v", "v", "v", "v"}));
    for (const QString& f : {tagged, originalOnly, untagged, odd})
        EXPECT_EQ(shotDate(f), "2004/05/06 17:00:00") << f.toStdString();

    auto count = [](const QString& file, const char* text) {
        return QByteArray(reinterpret_cast<const char*>(kx::test::ReadAll(file).data()),
                          qsizetype(kx::test::ReadAll(file).size()))
            .count(text);
    };
    EXPECT_EQ(count(tagged, "+08:00"), 1);
    EXPECT_EQ(count(tagged, "+01:00"), 1) << "OffsetTime goes with DateTime, which is not moved";
    // A picture with only OffsetTimeOriginal gets it set; the untagged one keeps its size, so no
    // tag was added.
    EXPECT_EQ(count(originalOnly, "+08:00"), 1);
    EXPECT_EQ(count(untagged, "+08:00"), 0);
    EXPECT_EQ(kx::test::ReadAll(untagged).size(), untaggedBefore.size());  // no tag was added
    EXPECT_EQ(count(odd, "+08"), 0);  // a value of another length is left alone
    EXPECT_EQ(count(odd, "+01"), 1);

    // The zone choice and the typed day are stored, though the day was not applied.
    EXPECT_TRUE(store.ReadBool("ShiftDateTime", "TimeZoneShift", false));
    EXPECT_EQ(store.ReadInteger("ShiftDateTime", "TimeZoneFrom", 0), 60);
    EXPECT_EQ(store.ReadInteger("ShiftDateTime", "TimeZoneTo", 0), 480);
    EXPECT_EQ(store.ReadInteger("ShiftDateTime", "Day", -1), 1);
}

TEST_F(ShiftWindowTest, TheZonePairSetsTheDistanceTheWindowShows)
{
    // A fresh window offers the default distance, 8 hours forward.
    TFrmShiftDateTime w(services);
    w.show();
    const QString file = write("a.jpg", Picture(Layout({"2004:05:06 10:00:00", "+08:00", "+08:00"})));
    w.List().AddRow(file, false);
    auto* hour = child<QSpinBox>(&w, "Edit_Hour");
    auto* direction = child<QComboBox>(&w, "ComboBox_ShiftDirect");
    // The defaults before any setting is stored: 8 hours forward.
    ASSERT_EQ(hour->value(), 8);
    ASSERT_EQ(direction->currentText(), "+");

    QTest::mouseClick(child<QCheckBox>(&w, "CheckBox_ShiftTimeZone"), Qt::LeftButton);
    auto* fromBox = child<QComboBox>(&w, "ComboBox_TimeZoneFrom");
    auto* toBox = child<QComboBox>(&w, "ComboBox_TimeZoneTo");
    fromBox->setCurrentIndex(fromBox->findText("UTC+08:00"));
    toBox->setCurrentIndex(toBox->findText("UTC+01:00"));
    // What the run will do is what the distance row says: 7 hours back, not to be edited.
    EXPECT_EQ(direction->currentText(), "-");
    EXPECT_EQ(hour->value(), 7);
    for (const char* name : {"Edit_Year", "Edit_Month", "Edit_Day", "Edit_Min", "Edit_Sec"})
        EXPECT_EQ(child<QSpinBox>(&w, name)->value(), 0) << name;
    EXPECT_FALSE(hour->isEnabled());
    EXPECT_FALSE(direction->isEnabled());
    toBox->setCurrentIndex(toBox->findText("UTC+09:30"));
    // +08:00 to +09:30 is 1 hour 30 forward: '+', hour 1, minute 30.
    EXPECT_EQ(direction->currentText(), "+");
    EXPECT_EQ(hour->value(), 1);
    EXPECT_EQ(child<QSpinBox>(&w, "Edit_Min")->value(), 30);
    toBox->setCurrentIndex(toBox->findText("UTC+01:00"));

    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(results(w), QStringList{"v"});
    EXPECT_EQ(shotDate(file), "2004/05/06 03:00:00");

    // Off again, the user's own distance comes back, and it is what was stored.
    QTest::mouseClick(child<QCheckBox>(&w, "CheckBox_ShiftTimeZone"), Qt::LeftButton);
    // Unchecking brings back the distance typed before, and the stored Hour and Direct hold that
    // distance (8 hours, index 0), not the zones' one.
    EXPECT_EQ(hour->value(), 8);
    EXPECT_EQ(child<QSpinBox>(&w, "Edit_Min")->value(), 0);
    EXPECT_EQ(direction->currentText(), "+");
    EXPECT_TRUE(hour->isEnabled());
    EXPECT_TRUE(direction->isEnabled());
    EXPECT_EQ(store.ReadInteger("ShiftDateTime", "Hour", -1), 8);
    EXPECT_EQ(store.ReadInteger("ShiftDateTime", "Direct", 0), 0);

    // A window opened with the zone shift on shows the zones' distance at once.
    TFrmShiftDateTime again(services);
    // The stored zone shift, +08:00 to +01:00, shows '-' and 7 as soon as the window is built,
    // before any show().
    EXPECT_EQ(child<QComboBox>(&again, "ComboBox_ShiftDirect")->currentText(), "-");
    EXPECT_EQ(child<QSpinBox>(&again, "Edit_Hour")->value(), 7);
}

TEST_F(ShiftWindowTest, CameraPicturesMoveByTheZoneDifference)
{
    KX_REQUIRE_CORPUS();
    const QDir corpus(kx::test::corpusDir());
    QStringList copies;
    // Up to three camera pictures from the corpus in name order, copied so the corpus files stay
    // untouched.
    for (const QFileInfo& f : corpus.entryInfoList({"canon_*.jpg", "nikon_*.jpg"}, QDir::Files, QDir::Name)) {
        if (copies.size() == 3)
            break;
        const QString copy = path(f.fileName());
        if (QFile::copy(f.absoluteFilePath(), copy))
            copies << copy;
    }
    ASSERT_FALSE(copies.isEmpty());
    QStringList before;
    for (const QString& f : copies)
        before << shotDate(f);
    const QStringList done = shiftZones(copies, 540, 60);  // 8 hours back
    int changed = 0;
    for (int i = 0; i < copies.size(); ++i) {
        // Only rows the run reports as done are checked, each against its own date read before the
        // run less 8 hours.
        if (done[i] != "v")
            continue;
        ++changed;
        const QDateTime was = QDateTime::fromString(before[i], QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        EXPECT_EQ(shotDate(copies[i]), was.addSecs(-8 * 3600).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")))
            << copies[i].toStdString();
    }
    EXPECT_GT(changed, 0);
}

TEST_F(ShiftWindowTest, DirectionIsStoredOnChangeAndBackwardShiftFailsBeforeYear1000)
{
    TFrmShiftDateTime w(services);
    // Nothing is stored at opening; changing the direction to index 1 stores it at once.
    EXPECT_FALSE(hasValue("ShiftDateTime", "Direct"));
    EXPECT_FALSE(hasValue("ShiftDateTime", "Hour"));
    child<QComboBox>(&w, "ComboBox_ShiftDirect")->setCurrentIndex(1);
    EXPECT_EQ(store.ReadInteger("ShiftDateTime", "Direct", -1), 1);
    const QString undated = write("u.jpg", PlainJpeg());
    const QString dated = write("d.jpg", Picture(Layout({"2004:01:01 00:00:10"})));
    w.List().AddRows({undated, dated}, false);
    child<QSpinBox>(&w, "Edit_Hour")->setValue(0);
    child<QSpinBox>(&w, "Edit_Sec")->setValue(30);
    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    EXPECT_EQ(answers.texts(), QStringList{kFailed});
    // Index 1 shifts backward: 30 seconds off 00:00:10 on New Year's Day goes into the previous
    // year at 23:59:40, while the picture without a date fails with the shift-error status.
    EXPECT_EQ(results(w), (QStringList{QStringLiteral("拍摄时间平移后有误"), "v"}));
    EXPECT_EQ(shotDate(dated), "2003/12/31 23:59:40");
    EXPECT_EQ(store.ReadInteger("ShiftDateTime", "Sec", -1), 30);
}

// ---- Write failures ---------------------------------------------------------------------------

TEST_F(ExifWindowTest, AWriteFailureShowsTheSystemsReasonInTheRow)
{
    struct Case {
        const char* tool;
        std::function<std::unique_ptr<TExifToolWindow>()> open;
    };
    // The four windows that write EXIF in place; the comment window needs its memo mode chosen and
    // a text before it writes.
    const Case cases[] = {
        {"set date", [&] { return std::make_unique<TFrmModifyDateTime>(services); }},
        {"shift date", [&] { return std::make_unique<TFrmShiftDateTime>(services); }},
        {"rebuild thumbnail", [&] { return std::make_unique<TFrmRebuildThumb>(services); }},
        {"comment", [&] {
             auto w = std::make_unique<TFrmModifyExif>(services);
             click(w.get(), "RadioButton_ChangeMemo");
             child<QPlainTextEdit>(w.get(), "Memo_NewMemo")->setPlainText(QStringLiteral("memo"));
             return w;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        const QString file = write("ro.jpg", Picture(Layout({"2001:01:01 00:00:00"})));
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        const Bytes before = kx::test::ReadAll(file);
        std::unique_ptr<TExifToolWindow> w = c.open();
        w->show();
        w->List().AddRow(file, false);
        ModalAnswerer answers;
        kx::test::StartAndWaitForRun(*w);
        EXPECT_EQ(answers.texts(), QStringList{kFailed});
        const QString status = w->List().Status(0);
        // The status is a short result followed by the system's reason in brackets, and the row's
        // hint on the status column repeats the whole status.
        EXPECT_TRUE(status.endsWith(QStringLiteral(" (文件为只读文件)"))) << status.toStdString();
        EXPECT_FALSE(status.startsWith(QLatin1Char(' ')));
        EXPECT_EQ(w->List().HintAt(0, w->List().StatusColumn()), status);
        EXPECT_EQ(kx::test::ReadAll(file), before);
        // Write permission comes back before removal so the next case can write ro.jpg again.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(file);
    }
}

// ---- Orientation ------------------------------------------------------------------------------

// Left half red, right half blue, twice as wide as high: every turn shows where the red went.
QImage HalfRedHalfBlue()
{
    // 64x32 with columns 0 to 31 red: after a quarter turn the picture is tall and the red half
    // sits at the top or the bottom.
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    return image;
}

bool reddish(QRgb c)
{
    // Loose bounds, because JPEG encoding shifts the colours.
    return qRed(c) > 180 && qBlue(c) < 90;
}

TEST_F(ExifWindowTest, OrientationPreviewIsTurnedByTheValueToBeWritten)
{
    // Global value 1 is stored before the window reads its settings.
    store.WriteInteger("ModifyImageOrientation", "ImageOrientation", 1);
    TFrmModifyImageOrientation w(services);
    w.show();
    w.List().AddRow(write("p.jpg", Picture(Layout({"2004:05:06 10:00:00", {}, {}, 1}), HalfRedHalfBlue())), false);
    w.Panel()->SelectRow(0);
    QLabel* preview = w.Panel()->PreviewImage();
    // The preview is made on a worker; the date comes with it.
    KX_WAIT_TRUE(!w.Panel()->DatePanel()->text().isEmpty(), 5000);

    struct Case {
        const char* button;
        bool tall;
        bool redFirst;  // red at the top (tall) or at the left (wide)
    };
    // By the EXIF orientation values: 1 shows as stored, 2 mirrors left and right, 3 turns by
    // half, 6 turns a quarter clockwise so the left red goes to the top, 8 a quarter anticlockwise
    // so it goes to the bottom.
    const Case cases[] = {
        {"Button_Orientation1_Global", false, true}, {"Button_Orientation2_Global", false, false},
        {"Button_Orientation6_Global", true, true},  {"Button_Orientation8_Global", true, false},
        {"Button_Orientation3_Global", false, false},
    };
    for (const Case& c : cases) {
        click(&w, c.button);
        const QImage shown = preview->pixmap().toImage();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.height() > shown.width(), c.tall) << c.button;
        // Sampled two pixels in from where red would lie: top middle for a tall preview, left
        // middle for a wide one.
        const QRgb first = c.tall ? shown.pixel(shown.width() / 2, 2) : shown.pixel(2, shown.height() / 2);
        EXPECT_EQ(reddish(first), c.redFirst) << c.button;
    }
    // The file's own value wins over the global one.
    click(&w, "Button_Orientation8_Single");
    // '*' in the row's tool column marks a file with its own value.
    EXPECT_EQ(w.List().ToolText(0, 0), "*");
    const QImage own = preview->pixmap().toImage();
    EXPECT_TRUE(own.height() > own.width());
    // The row's own 8 gives the same tall preview with red at the bottom as the global 8 did.
    EXPECT_FALSE(reddish(own.pixel(own.width() / 2, 2)));
}

TEST_F(ExifWindowTest, OrientationMouseClickShowsTheClickedRowAndItsOwnValue)
{
    // Row 0 is wide and has its own value 6 (shown tall); row 1 keeps the global 1 (shown wide).
    store.WriteInteger("ModifyImageOrientation", "ImageOrientation", 1);
    TFrmModifyImageOrientation w(services);
    const QString a = write("a.jpg", Picture(Layout({"2004:05:06 10:00:00", {}, {}, 1}), HalfRedHalfBlue()));
    const QString b = write("b.jpg", Picture(Layout({"2004:05:06 10:00:00", {}, {}, 1}), HalfRedHalfBlue()));
    w.List().AddRows({a, b}, false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // lastShown is reset to −2 before each click, so waiting on it sees the preview of that click
    // and not an earlier one.
    int lastShown = -2;
    QObject::connect(w.Panel(), &kx::common::TBatchFileListPanel::previewShown, [&](int row) { lastShown = row; });
    QTreeView* view = w.Panel()->View();
    const auto clickRow = [&](int row) {
        // Clicks the middle of the row's name cell through the viewport, as a mouse would.
        const QRect cell = view->visualRect(view->model()->index(row, kx::common::TBatchFileList::ColumnName));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    };
    clickRow(0);
    KX_WAIT_EQ(lastShown, 0, 5000);
    click(&w, "Button_Orientation6_Single");
    ASSERT_EQ(w.OwnValue(0), 6);
    for (int row : {1, 0, 1, 0}) {
        SCOPED_TRACE(row);
        lastShown = -2;
        clickRow(row);
        KX_WAIT_EQ(lastShown, row, 5000);
        const QImage shown = w.Panel()->PreviewImage()->pixmap().toImage();
        // Row 0 with its own 6 previews tall and checks the single-file 6 button; row 1 falls back
        // to the global 1, wide, with the button unchecked.
        EXPECT_EQ(shown.height() > shown.width(), row == 0);
        EXPECT_EQ(child<QToolButton>(&w, "Button_Orientation6_Single")->isChecked(), row == 0);
    }
}

TEST_F(ExifWindowTest, OrientationRunWritesOwnAndGlobalValuesAndStoresTheGlobalOne)
{
    TFrmModifyImageOrientation w(services);
    w.show();
    const QString a = write("a.jpg", Picture(Layout({"", {}, {}, 1})));
    const QString b = write("b.jpg", Picture(Layout({"", {}, {}, 1})));
    const QString none = write("c.jpg", Picture(Layout({"2004:05:06 10:00:00"})));
    w.List().AddRows({a, b, none}, false);
    {
        ModalAnswerer answers;
        click(&w, "Button_Orientation3_Single");
        // Without a selected row the single-file button answers with one error box and stays
        // unchecked.
        EXPECT_EQ(answers.boxes.size(), 1u);
        EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(answers.boxes[0].text, QStringLiteral("请先选定文件!"));
        EXPECT_FALSE(child<QToolButton>(&w, "Button_Orientation3_Single")->isChecked());
    }
    w.Panel()->SelectRow(1);
    click(&w, "Button_Orientation3_Single");
    click(&w, "Button_Orientation6_Global");
    // Row 1 got its own 3 and the global value became 6; neither is stored before the run.
    EXPECT_FALSE(hasValue("ModifyImageOrientation", "ImageOrientation"));
    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    // a takes the global 6, b keeps its own 3, and the picture without an orientation tag fails
    // with that status.
    EXPECT_EQ(results(w), (QStringList{"v", "v", QStringLiteral("原文件无拍摄方向标志")}));
    EXPECT_EQ(orientation(a), 6);
    EXPECT_EQ(orientation(b), 3);
    EXPECT_EQ(store.ReadInteger("ModifyImageOrientation", "ImageOrientation", 0), 6);

    // Selecting a row shows its own value; releasing it clears the mark.
    w.Panel()->SelectRow(0);
    EXPECT_FALSE(child<QToolButton>(&w, "Button_Orientation3_Single")->isChecked());
    w.Panel()->SelectRow(1);
    EXPECT_TRUE(child<QToolButton>(&w, "Button_Orientation3_Single")->isChecked());
    // Row 0 has no own value, row 1 shows its 3; clicking it again removes the value and the '*'
    // mark.
    click(&w, "Button_Orientation3_Single");
    EXPECT_EQ(w.List().ToolText(1, 0), "");
}

TEST_F(ExifWindowTest, OrientationRunNeedsAGlobalValue)
{
    // A stored global value of 0 leaves no orientation chosen, so the run stops with one prompt
    // and the file keeps orientation 1.
    store.WriteInteger("ModifyImageOrientation", "ImageOrientation", 0);
    TFrmModifyImageOrientation w(services);
    w.List().AddRow(write("a.jpg", Picture(Layout({"", {}, {}, 1}))), false);
    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("提 示"));
    EXPECT_EQ(answers.boxes[0].text, QStringLiteral("请选择新的拍摄方向!"));
    EXPECT_EQ(orientation(w.List().FullPath(0)), 1);
}

// ---- Automatic rotation ----------------------------------------------------------------------

TEST_F(ExifWindowTest, AutoRotateChecksTheNewFolderThenRotatesIntoIt)
{
    TFrmAutoRotateImage w(services);
    const QString six = write("six.jpg", Picture(Layout({"", {}, {}, 6}), HalfRedHalfBlue()));
    const QString one = write("one.jpg", Picture(Layout({"", {}, {}, 1})));
    const QString none = write("none.jpg", Picture(Layout({"2004:05:06 10:00:00"})));
    w.List().AddRows({six, one, none}, false);
    EXPECT_FALSE(hasValue("AutoRotate", "NewExtIndex"));
    EXPECT_TRUE(child<QWidget>(&w, "ScrollBar_JPEGFileSaveQuality")->isEnabled());
    // Opening stored nothing; index 0 (.BMP) disables JPEG quality, and index 4 is stored at once.
    child<QComboBox>(&w, "ComboBox_NewFileExt")->setCurrentIndex(0);  // ".BMP"
    EXPECT_FALSE(child<QWidget>(&w, "ScrollBar_JPEGFileSaveQuality")->isEnabled());
    child<QComboBox>(&w, "ComboBox_NewFileExt")->setCurrentIndex(4);  // ".jpg"
    EXPECT_EQ(store.ReadInteger("AutoRotate", "NewExtIndex", -1), 4);

    const QString target = path("out/sub");
    // The first showing enters blanks as the new folder, which is refused and the dialog comes
    // back; the second enters out/sub, which does not exist yet and is made by the run.
    ModalAnswerer answers([&](QDialog* d, int seen) {
        child<QCheckBox>(d, "CheckBox_UseNewPath")->setChecked(true);
        auto* folder = child<QComboBox>(d, "ComboBox_NewFileSavePath");
        folder->setEditText(seen == 1 ? QStringLiteral("   ") : target);
        click(d, "Button_OK");
    });
    kx::test::StartAndWaitForRun(w);
    EXPECT_EQ(answers.texts(), (QStringList{QStringLiteral("保存文件的新路径名不能为空!"), kFailed}));
    EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("提 示"));
    // six is turned; one already has orientation 1 and needs no turn; none lacks the orientation
    // field. Those two rows count as failures, so the summary box appears.
    EXPECT_EQ(results(w), (QStringList{"v", QStringLiteral("照片不需要旋转"),
                                       QStringLiteral("照片的Exif信息中没有拍摄方向字段")}));
    const QString rotated = target + "/Rotate_six.jpg";
    ASSERT_TRUE(QFile::exists(rotated));
    const QImage turned(rotated);
    // The output is tall with red at the top and carries orientation 1, since its pixels are
    // turned; the source keeps 6.
    EXPECT_GT(turned.height(), turned.width());
    EXPECT_TRUE(reddish(turned.pixel(turned.width() / 2, 2)));
    EXPECT_EQ(orientation(rotated), 1);
    EXPECT_EQ(orientation(six), 6);
    EXPECT_TRUE(store.ReadBool("AutoRotate", "UseNewPath", false));
    // The folder is stored with a trailing slash as the first history entry.
    EXPECT_EQ(store.ReadString("AutoRotate", "FileSavePath01"), target + "/");
    EXPECT_FALSE(hasValue("AutoRotate", "PreRotateStrFlag"));  // unchanged: not written
}

// ---- Comment and copyright ---------------------------------------------------------------------

TEST_F(ExifWindowTest, ModifyExifWritesTheRecordAndStoresWhatItsModesUse)
{
    TFrmModifyExif w(services);
    w.show();
    const QString file = write("a.jpg", Picture(Layout({"2001:01:01 00:00:00"})));
    w.List().AddRow(file, false);
    auto* memo = child<QPlainTextEdit>(&w, "Memo_NewMemo");
    // The memo box stays disabled until its mode is chosen, which stores MemoMode 2 at once.
    EXPECT_FALSE(memo->isEnabled());
    click(&w, "RadioButton_ChangeMemo");
    EXPECT_EQ(store.ReadInteger("ModifyExif", "MemoMode", -1), 2);
    EXPECT_TRUE(memo->isEnabled());
    memo->setPlainText(QString(300, QLatin1Char('m')));
    // 300 Latin letters are cut to kMemoMaxLength; 200 and 190 Chinese characters are both cut to
    // 127.
    EXPECT_EQ(memo->toPlainText().size(), TFrmModifyExif::kMemoMaxLength);
    // Chinese text is held to what the record keeps: whole characters within its bytes.
    memo->setPlainText(QString(200, QChar(0x4E2D)));
    EXPECT_EQ(memo->toPlainText(), QString(127, QChar(0x4E2D)));
    auto* copyrightBox = child<QComboBox>(&w, "ComboBox_NewCopyright");
    copyrightBox->setEditText(QString(190, QChar(0x4E2D)));
    EXPECT_EQ(copyrightBox->currentText(), QString(127, QChar(0x4E2D)));
    memo->setPlainText(QStringLiteral("第一行\n第二行"));
    click(&w, "RadioButton_ChangeCopyright");
    child<QComboBox>(&w, "ComboBox_NewCopyright")->setEditText(QStringLiteral("© Kaleidopix"));
    EXPECT_FALSE(hasValue("ModifyExif", "DateMode"));

    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(results(w), QStringList{"v"});
    // Line breaks are stored, and written into the record, as \r\n.
    EXPECT_EQ(store.ReadString("ModifyExif", "Memo"), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(store.ReadString("ModifyExif", "Copyright01"), QStringLiteral("© Kaleidopix"));
    EXPECT_FALSE(hasValue("ModifyExif", "Year"));  // the date was not changed

    kx::exif::CExifInfo reader;
    ASSERT_GT(reader.LoadExifSegment(kx::test::Native(file)), 0);
    kx::exif::ZomaRecord record;
    // The fields are read only after ReadOwnRecord found the program's own record in the loaded
    // segment.
    ASSERT_GT(reader.ReadOwnRecord(record, reader.Segment, reader.LoadedSize), 0);
    EXPECT_EQ(QString::fromStdString(record.Comment), QStringLiteral("第一行\r\n第二行"));
    EXPECT_EQ(QString::fromStdString(record.Copyright), QStringLiteral("© Kaleidopix"));
    EXPECT_EQ(shotDate(file), "2001/01/01 00:00:00");

    // A new window shows the latest copyright first.
    TFrmModifyExif again(services);
    EXPECT_EQ(child<QComboBox>(&again, "ComboBox_NewCopyright")->currentText(), QStringLiteral("© Kaleidopix"));
}

// ---- Thumbnail -------------------------------------------------------------------------------------

TEST_F(ExifWindowTest, RebuildThumbReportsEachFile)
{
    TFrmRebuildThumb w(services);
    const QString bare = write("a.jpg", PlainJpeg());
    const QString text = write("b.txt", Bytes{'x'});
    w.List().AddRows({bare, text}, false);
    ModalAnswerer answers;
    kx::test::StartAndWaitForRun(w);
    EXPECT_EQ(answers.texts(), QStringList{kFailed});
    EXPECT_EQ(results(w), (QStringList{"v", QStringLiteral("不支持的文件类型")}));
    kx::exif::CExifInfo reader;
    // The bare JPEG now has an EXIF segment, made by the thumbnail rebuild.
    EXPECT_GT(reader.LoadExifSegment(kx::test::Native(bare)), 0);
}

// ---- EXIF info files ---------------------------------------------------------------------------

TEST_F(ExifWindowTest, ExportRangeChecksComeBeforeTheStartDialog)
{
    struct Case {
        int range;
        QString folder;
        QString message;
    };
    QDir().mkpath(path("empty"));
    // Range 0 is the selected files, 1 a folder: no files, a blank folder, a missing folder and an
    // empty one, each refused with an error box before the start dialog.
    const Case cases[] = {
        {0, {}, QStringLiteral("无选定文件，不能为选定文件导出!")},
        {1, QStringLiteral("  "), QStringLiteral("指定处理路径不能为空!")},
        {1, path("missing"), QStringLiteral("指定处理路径不存在!")},
        {1, path("empty"), QStringLiteral("指定处理路径内没有文件!")},
    };
    for (const Case& c : cases) {
        store.WriteInteger("ExportExif", "Range", c.range);
        TFrmExportExifInfo w(services);
        child<QLineEdit>(&w, "Edit_ExportPath")->setText(c.folder);
        bool dialogShown = false;
        ModalAnswerer answers([&](QDialog* d, int) {
            dialogShown = true;
            d->reject();
        });
        kx::test::StartAndWaitForRun(w);
        ASSERT_EQ(answers.boxes.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(answers.boxes[0].text, c.message);
        EXPECT_FALSE(dialogShown);
    }
    // The range is stored when a range button is clicked, not when the window opens.
    store.WriteInteger("ExportExif", "Range", 1);
    TFrmExportExifInfo w(services);
    w.AddFiles({path("a.jpg")});
    EXPECT_EQ(store.ReadInteger("ExportExif", "Range", -1), 1);
    click(&w, "RadioButton_ExportFile");
    EXPECT_EQ(store.ReadInteger("ExportExif", "Range", -1), 0);
    // AddFiles leaves the stored range alone; clicking the file range stores 0 and makes
    // CurrentRange RangeFiles.
    EXPECT_EQ(w.CurrentRange(), TExifInfoFileWindow::RangeFiles);
}

TEST_F(ExifWindowTest, ExportErrorListIsSortedAndCappedAt40Lines)
{
    store.WriteInteger("ExportExif", "Range", 0);
    TFrmExportExifInfo w(services);
    QStringList files;
    // Added from 45 down to 1; none of them exists.
    for (int i = 45; i >= 1; --i)
        files << path(QStringLiteral("gone_%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
    w.AddFiles(files);
    ModalAnswerer answers([](QDialog* d, int) { click(d, "Button_OK"); });
    kx::test::StartAndWaitForRun(w);
    const QStringList lines = w.ErrorLines();
    // 40 failures and one overflow line: the first 40 reached are 45 down to 06 (45 − 40 + 1 = 6),
    // then sorted by name.
    ASSERT_EQ(lines.size(), 41);
    // The first 40 failures reached (names 45 down to 06), sorted by name.
    EXPECT_EQ(lines.first(), QStringLiteral("gone_06.jpg;文件不存在"));
    EXPECT_EQ(lines[39], QStringLiteral("gone_45.jpg;文件不存在"));
    EXPECT_EQ(lines.last(), QStringLiteral("...;容纳不下更多错误项"));
    EXPECT_FALSE(hasValue("ExportExif", "NewPathFlag"));
}

TEST_F(ExifWindowTest, ExportIntoANewFolderThenImportRestoresTheStrippedBlock)
{
    store.WriteInteger("ExportExif", "Range", 0);
    const Bytes original = Picture(Layout({"2004:05:06 07:08:09", {}, {}, 6}));
    const QString file = write("IMG_1.JPG", original);
    const QString info = path("infos");
    {
        TFrmExportExifInfo w(services);
        w.AddFiles({file, write("notes.txt", Bytes{'x'})});
        // The first showing leaves the new folder empty and is refused; the second sets infos,
        // under which the export makes an 'Exif Info' folder.
        ModalAnswerer answers([&](QDialog* d, int seen) {
            child<QCheckBox>(d, "CheckBox_UseNewPath")->setChecked(true);
            child<QLineEdit>(d, "Edit_ExifInfoSavePath")->setText(seen == 1 ? QString() : info);
            click(d, "Button_OK");
        });
        kx::test::StartAndWaitForRun(w);
        EXPECT_EQ(answers.texts(), QStringList{QStringLiteral("保存文件的新路径名不能为空!")});
        // The text file is listed as not JPEG while the picture is exported.
        EXPECT_EQ(w.ErrorLines(), QStringList{QStringLiteral("notes.txt;不是JPEG文件")});
        EXPECT_TRUE(QFile::exists(info + "/Exif Info/IMG_1.JPG.DEI"));
        EXPECT_TRUE(store.ReadBool("ExportExif", "NewPathFlag", false));
        EXPECT_EQ(store.ReadString("ExportExif", "NewPath"), info + "/");
    }
    // Strip the block, then import from that folder.
    kx::test::WriteAll(file, PlainJpeg());
    {
        store.WriteInteger("InportExif", "Range", 0);
        TFrmInportExifInfo w(services);
        w.AddFiles({file});
        ModalAnswerer answers([&](QDialog* d, int) {
            // Imports from another folder: the 'Exif Info' folder the export made.
            child<QRadioButton>(d, "RadioButton_AnotherExifFolder")->setChecked(true);
            child<QLineEdit>(d, "Edit_AnotherExifFolder")->setText(info + "/Exif Info");
            click(d, "Button_OK");
        });
        kx::test::StartAndWaitForRun(w);
        EXPECT_TRUE(answers.boxes.empty());
        EXPECT_TRUE(w.ErrorLines().isEmpty());
        EXPECT_EQ(results(w), QStringList{"v"});
        EXPECT_EQ(shotDate(file), "2004/05/06 07:08:09");
        // The date and orientation 6 come back from the info file.
        EXPECT_EQ(orientation(file), 6);
        EXPECT_EQ(store.ReadInteger("InportExif", "InfoSource", -1), 1);
        EXPECT_EQ(store.ReadString("InportExif", "ExifFolder"), info + "/Exif Info");
        EXPECT_FALSE(hasValue("InportExif", "OPNExif"));  // unchanged: not written
    }
}

TEST_F(ExifWindowTest, ExportingTwiceAndAnsweringNoKeepsBothInfoFiles)
{
    store.WriteInteger("ExportExif", "Range", 0);
    const QString file = write("IMG_1.JPG", Picture(Layout({"2004:05:06 07:08:09"})));
    TFrmExportExifInfo w(services);
    w.AddFiles({file});
    for (int run = 0; run < 2; ++run) {
        // ModalAnswerer answers No to the overwrite question, so the second export keeps the first
        // file and writes a numbered one beside it.
        ModalAnswerer answers([](QDialog* d, int) { click(d, "Button_OK"); });
        kx::test::StartAndWaitForRun(w);
        EXPECT_TRUE(w.ErrorLines().isEmpty());
        EXPECT_EQ(results(w), QStringList{"v"});
    }
    EXPECT_TRUE(QFile::exists(path("Exif Info/IMG_1.JPG.DEI")));
    EXPECT_TRUE(QFile::exists(path("Exif Info/IMG_1.JPG_(001).DEI")));
}

TEST_F(ExifWindowTest, ImportSourceChecksKeepTheStartDialogOpen)
{
    store.WriteInteger("InportExif", "Range", 0);
    const QString bad = path("bad.DEI");
    // 40 'x' bytes: a file that exists but is no info file.
    kx::test::WriteAll(bad, Bytes(40, 'x'));
    struct Case {
        const char* radio;
        const char* edit;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"RadioButton_AnotherExifFolder", "Edit_AnotherExifFolder", " ", QStringLiteral("指定Exif信息文件路径不能为空!")},
        {"RadioButton_SingleExifInfoFile", "Edit_SingleExifInfoFile", "", QStringLiteral("指定的Exif信息文件名不能为空!")},
        {"RadioButton_SingleExifInfoFile", "Edit_SingleExifInfoFile", path("none.DEI"), QStringLiteral("指定Exif信息文件不存在!")},
        {"RadioButton_SingleExifInfoFile", "Edit_SingleExifInfoFile", bad, QStringLiteral("指定信息文件格式无效!")},
    };
    for (const Case& c : cases) {
        TFrmInportExifInfo w(services);
        const QString file = write("a.jpg", PlainJpeg());
        w.AddFiles({file});
        int shown = 0;
        ModalAnswerer answers([&](QDialog* d, int seen) {
            shown = seen;
            // A second showing proves the error left the dialog open; rejecting it then ends the
            // run.
            if (seen > 1) {
                d->reject();
                return;
            }
            child<QRadioButton>(d, c.radio)->setChecked(true);
            child<QLineEdit>(d, c.edit)->setText(c.text);
            click(d, "Button_OK");
        });
        kx::test::StartAndWaitForRun(w);
        EXPECT_EQ(answers.texts(), QStringList{c.message});
        EXPECT_EQ(answers.boxes[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(shown, 2) << "the dialog stayed open after " << c.message.toStdString();
        // No source is stored when the checks refuse it.
        EXPECT_FALSE(hasValue("InportExif", "InfoSource"));
    }
}

} // namespace
