/*
 * Checks the program information text and a set of small helpers of the main window. The text
 * tests share one set of sample values: one compares the whole output line by line, the other
 * changes a single thing per row and looks for the lines that should come or go. The helper tests
 * stand alone and cover error boxes, show flags, window state, list items, text file listing and
 * the TLS context. The error box test needs its recording responder in place before the first
 * call, since it reads the boxes from there.
 */
#include "mainwindow/mainwindowhelpers.h"
#include "mainwindow/programinfo.h"
#include "netmodule/sslcontext.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QDir>
#include <QTreeWidgetItem>

namespace {

// The spell checker version, the update fields and the debug log path are left at their defaults,
// so the full listing has no line for the first and the "false" and "(not enabled)" forms for the
// others.
ProgramInfoValues sampleValues()
{
    ProgramInfoValues v;
    v.platform = u"Linux"_qs;
    v.engineVersion = u"17.0400"_qs;
    v.configurationVersion = u"cfg 3"_qs;
    v.date = u"Monday, 1 June 2026"_qs;
    v.time = u"10:00:00"_qs;
    v.networkBanner = u"OpenSSL 3,Qt"_qs;
    v.winsockVersion = u"2.2"_qs;
    v.winsockDescription = u"sockets"_qs;
    v.taskDialogVersion = u"6.4"_qs;
    // Shown as "LAN". A number without a name, such as the 7 used further down, is shown as
    // "Unknown".
    v.connectionType = 1;
    v.computerName = u"host"_qs;
    v.osVersion = u"6.1.0"_qs;
    v.osName = u"Debian GNU/Linux 12"_qs;
    v.pixelsPerInch = 96;
    v.appDataFolder = u"/data"_qs;
    v.documentationFolder = u"/doc"_qs;
    v.installFolder = u"/bin"_qs;
    v.tempFolder = u"/tmp/q"_qs;
    v.messageWindowName = u"PYX Editor Message Window"_qs;
    return v;
}

TEST(ProgramInformation, LinesInTheirOrder)
{
    // The split keeps empty parts. The empty string in the middle of the expected list is the
    // blank line before the advanced section, and the one at the end comes from the text's closing
    // newline. The banner "OpenSSL 3,Qt" is joined to "w/Winsock" without a space, hence
    // "Qtw/Winsock".
    const QStringList lines = formatProgramInformation(sampleValues()).split(u'\n');
    const QStringList expected{
        u"PROGRAM NAME: PYX Quillox Professional"_qs, u"VERSIONSTRING: 17.04"_qs, u"VERSIONINTERNALSTRING: 17.0400"_qs,
        u"PLATFORM: Linux"_qs, u"DLLVERSIONSTRING: 17.0400"_qs, u"PYXCFGVERSION: cfg 3"_qs,
        u"DATE: Monday, 1 June 2026"_qs, u"TIME: 10:00:00"_qs, u"EUREKALOG: NO"_qs, u"PORTABLE MODE: NOT AVAILABLE"_qs,
        u"Overbyte:OpenSSL 3,Qtw/Winsock v2.2 (sockets)"_qs, u"TAdvTaskDialog: v6.4"_qs, u"TBCEditor: 2.0.0 (dev)"_qs,
        u"WebConnectionType: LAN"_qs, u"ComputerName: host"_qs, u"OSVersion: 6.1.0"_qs,
        u"OSName: Debian GNU/Linux 12"_qs, u"PixelsPerInch: 96"_qs, QString(), u"--- ADVANCED ---"_qs,
        u"APP DATA FOLDER: /data"_qs, u"DOC FOLDER: /doc"_qs, u"INSTALL FOLDER: /bin"_qs,
        u"WINDOWS TEMP FOLDER: /tmp/q"_qs, u"MESSAGEWINDOWNAME: PYX Editor Message Window"_qs,
        u"WB SOURCE FILENAME: (NA)"_qs, u"ISUPDATEREADYTOINSTALL: false"_qs, u"DEBUG LOG FILENAME: (not enabled)"_qs,
        QString()};
    EXPECT_EQ(lines, expected);
}

TEST(ProgramInformation, OptionalLines)
{
    // Most fragments in "present" span several lines, so they check where a line stands as well as
    // its wording. "absentPrefix" names the start of a line that must not appear.
    struct Row {
        const char *name;
        std::function<void(ProgramInfoValues &)> change;
        QString present;
        QString absentPrefix;
    } rows[] = {
        {"SpellChecker", [](ProgramInfoValues &v) { v.spellCheckerVersion = u"4.1"_qs; },
         u"PORTABLE MODE: NOT AVAILABLE\nAddict: v4.1\nOverbyte:"_qs, QString()},
        {"UnknownOsName", [](ProgramInfoValues &v) { v.osName = u"Unknown"_qs; }, u"OSVersion: 6.1.0\nPixelsPerInch"_qs,
         u"OSName:"_qs},
        {"UpdateReady", [](ProgramInfoValues &v) { v.updateReady = true; v.updateFileName = u"/u/setup"_qs; },
         u"ISUPDATEREADYTOINSTALL: true\nUPDATEFILENAME: /u/setup\n"_qs, QString()},
        {"DebugLog", [](ProgramInfoValues &v) { v.debugLogPath = u"/tmp/q/PYXDebugLog.txt"_qs; },
         u"DEBUG LOG FILENAME: /tmp/q/PYXDebugLog.txt\n"_qs, u"UPDATEFILENAME"_qs},
        {"ConnectionUnknown", [](ProgramInfoValues &v) { v.connectionType = 7; }, u"WebConnectionType: Unknown\n"_qs,
         u"Addict"_qs},
    };
    for (const Row &r : rows) {
        // A fresh copy for each row, so that one row's change does not reach the next.
        ProgramInfoValues v = sampleValues();
        r.change(v);
        const QString text = formatProgramInformation(v);
        EXPECT_TRUE(text.contains(r.present)) << r.name << "\n" << text.toStdString();
        // An empty prefix means there is nothing to rule out. Searching for it would look for a
        // bare newline, which the text always has.
        if (!r.absentPrefix.isEmpty()) {
            EXPECT_FALSE(text.contains(u'\n' + r.absentPrefix)) << r.name;
        }
    }
}

TEST(MainWindowHelpers, FunctionErrorShowsTheBoxAndReturnsTheCode)
{
    qxtest::RecordingResponder boxes;
    EXPECT_EQ(reportFunctionError(-4, u"selectTabWork", u"filearray is NULL"), -4);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().title, u"PYX Quillox Error"_qs);
    EXPECT_EQ(boxes.last().instruction, u"Error in function or function call."_qs);
    EXPECT_EQ(boxes.last().content,
              u"PYX Quillox error in function or function call for selectTabWork(): filearray is NULL"_qs);
    EXPECT_EQ(boxes.last().icon, BoxIcon::Error);
    // The caller's code comes back whatever the error number is. Number 1 picks the NULL text,
    // while 5 leads to the message about PYXError() itself, yet -3 is still returned.
    EXPECT_EQ(PYXError(-2, u"f", 1), -2);
    EXPECT_TRUE(boxes.last().content.endsWith(u"f(): NULL passed for needed parameter"_qs));
    EXPECT_EQ(PYXError(-3, u"f", 5), -3);
    EXPECT_TRUE(boxes.last().content.endsWith(
        u"PYXError(): internal error in PYXError(); an error generated another error"_qs));
}

TEST(MainWindowHelpers, ShowFlagsShorthand)
{
    // Bit 0x1 is a shorthand that brings in 0x2, 0x4, 0x8, 0x20 and 0x40, which makes 0x6F. With
    // 0x80 set as well, 0x40 is left out and the result is 0xAF. Without 0x1 the flags stay as
    // they are.
    EXPECT_EQ(expandShowFlags(0x1), 0x6Fu);
    // Restores, shows, raises and activates, but leaves the application.
    EXPECT_EQ(expandShowFlags(0x81), 0xAFu);
    EXPECT_FALSE(expandShowFlags(0x81) & ShowFlags::kRestoreApplication);
    EXPECT_EQ(expandShowFlags(0x4), 0x4u);
}

TEST(MainWindowHelpers, NormalWindowIsNotRestored)
{
    QWidget w;
    w.show();
    EXPECT_EQ(setFormWindowState(&w, 0), 0);
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(setFormWindowState(nullptr, 0), -1);
}

TEST(MainWindowHelpers, ThirdColumnOfAListItem)
{
    QTreeWidgetItem item(QStringList{u"a"_qs, u"b"_qs, u"c"_qs});
    QString text = u"old"_qs;
    // A last argument of 0 leaves the text untouched; with 1 it is replaced by column index 2, the
    // "c".
    copyListItemThirdColumn(text, &item, 0);
    EXPECT_EQ(text, u"old"_qs);
    copyListItemThirdColumn(text, &item, 1);
    EXPECT_EQ(text, u"c"_qs);
}

using ListFilesTest = qxtest::QxTest;

TEST_F(ListFilesTest, TextFilesSortedWithoutCase)
{
    for (const char *name : {"charlie.txt", "Bravo.TXT", "alpha.txt", "notes.md"})
        writeFile(QString::fromUtf8(name), "x");
    // A folder whose name ends in .txt must not be listed as a file.
    QDir(tempDir()).mkdir(u"folder.txt"_qs);
    // The extension matches in either case and is cut from the result. Sorting by character code
    // would put "Bravo" first, because capitals come before small letters.
    EXPECT_EQ(listTextFilesSorted(tempDir() + u"/*"_qs), (QStringList{u"alpha"_qs, u"Bravo"_qs, u"charlie"_qs}));
}

TEST(MainWindowHelpers, TlsContextOffersTlsOnly)
{
    EXPECT_EQ(getSslContext().protocol(), QSsl::TlsV1_2OrLater);
    // The call after this has to set up a context again, with the same protocol limit as the
    // first.
    forgetSslContext();
    EXPECT_EQ(getSslContext().protocol(), QSsl::TlsV1_2OrLater);
}

} // namespace
