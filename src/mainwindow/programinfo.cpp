/*
 * Builds the plain-text report about the program and its surroundings in two separate steps.
 * collectProgramInformation reads the engine, the network module, the system and the program
 * object into a ProgramInfoValues, and formatProgramInformation turns such a value into lines of
 * text. The formatter reads nothing but its argument, so it can be run on made-up values. The
 * collector checks for the engine entry points, the network module and the program object before
 * using them, and leaves the fields concerned at their initial or fallback values when they are
 * absent.
 */
#include "mainwindow/programinfo.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "core/netmoduleloader.h"
#include "core/prgclass.h"
#include "core/startup.h"
#include "core/windows/windowplacement.h"
#include "engine_ids.h"
#include "support/datetimetexts.h"
#include "support/qtext.h"

#include <QSysInfo>

namespace {

// Numbers other than 0, 1 and 2 give "Unknown", among them the -1 that the collector stores when
// there is no network module.
QString connectionTypeText(int type)
{
    switch (type) {
    case 1:
        return u"LAN"_qs;
    case 0:
        return u"Modem"_qs;
    case 2:
        return u"None"_qs;
    default:
        return u"Unknown"_qs;
    }
}

// "major.minor.build" of the kernel release text ("6.1.0-18-amd64").
QString osVersionText()
{
    // The sample splits into "6", "1", "0-18-amd64" and so on; the leading digits of the first
    // three parts give "6.1.0".
    const QStringList parts = QSysInfo::kernelVersion().split(u'.');
    QStringList numbers;
    for (const QString &p : parts) {
        QString digits;
        for (QChar c : p) {
            if (!c.isDigit())
                break;
            digits += c;
        }
        // A part that does not begin with a digit counts as 0, so no number in the result is ever
        // blank.
        numbers.append(digits.isEmpty() ? u"0"_qs : digits);
        if (numbers.size() == 3)
            break;
    }
    // Short releases are padded: "6.8" becomes "6.8.0".
    while (numbers.size() < 3)
        numbers.append(u"0"_qs);
    return numbers.join(u'.');
}


} // namespace

QString formatProgramInformation(const ProgramInfoValues &v)
{
    QString r;
    // Ends every line with a newline, the last one included.
    auto line = [&r](const QString &text) { r += text + u'\n'; };
    line(u"PROGRAM NAME: PYX Quillox Professional"_qs);
    line(u"VERSIONSTRING: 17.04"_qs);
    line(u"VERSIONINTERNALSTRING: 17.0400"_qs);
    line(u"PLATFORM: "_qs + v.platform);
    line(u"DLLVERSIONSTRING: "_qs + v.engineVersion);
    line(u"PYXCFGVERSION: "_qs + v.configurationVersion);
    line(u"DATE: "_qs + v.date);
    line(u"TIME: "_qs + v.time);
    line(u"EUREKALOG: NO"_qs);
    line(u"PORTABLE MODE: NOT AVAILABLE"_qs);
    // Optional lines are left out entirely when they have nothing to say, so a reader of the
    // report must not count on fixed line positions.
    if (v.spellCheckerVersion)
        line(u"Addict: v"_qs + *v.spellCheckerVersion);
    line(u"Overbyte:"_qs + v.networkBanner + u"w/Winsock v"_qs + v.winsockVersion + u" ("_qs + v.winsockDescription +
         u")"_qs);
    line(u"TAdvTaskDialog: v"_qs + v.taskDialogVersion);
    line(u"TBCEditor: 2.0.0 (dev)"_qs);
    line(u"WebConnectionType: "_qs + connectionTypeText(v.connectionType));
    line(u"ComputerName: "_qs + v.computerName);
    line(u"OSVersion: "_qs + v.osVersion);
    if (v.osName != u"Unknown")
        line(u"OSName: "_qs + v.osName);
    line(u"PixelsPerInch: "_qs + QString::number(v.pixelsPerInch));
    line(QString());
    line(u"--- ADVANCED ---"_qs);
    line(u"APP DATA FOLDER: "_qs + v.appDataFolder);
    line(u"DOC FOLDER: "_qs + v.documentationFolder);
    line(u"INSTALL FOLDER: "_qs + v.installFolder);
    line(u"WINDOWS TEMP FOLDER: "_qs + v.tempFolder);
    line(u"MESSAGEWINDOWNAME: "_qs + v.messageWindowName);
    line(u"WB SOURCE FILENAME: (NA)"_qs);
    line(u"ISUPDATEREADYTOINSTALL: "_qs + (v.updateReady ? u"true"_qs : u"false"_qs));
    if (v.updateReady)
        line(u"UPDATEFILENAME: "_qs + v.updateFileName);
    // An unset path means that the debug log is off, which is reported in words instead of an
    // empty value.
    line(u"DEBUG LOG FILENAME: "_qs + v.debugLogPath.value_or(u"(not enabled)"_qs));
    return r;
}

ProgramInfoValues collectProgramInformation()
{
    namespace id = qx::engine::id;
    ProgramInfoValues v;
    v.platform = QString::fromUtf16(platformName());
    // The entry points are function pointers, tested before each use because they are null when
    // the engine does not provide them.
    if (pyx.PYXGetString3W)
        v.engineVersion = qx::support::toQString(pyx.PYXGetString3W(id::kVersionText));
    if (prg && prg->vol && pyx.PYXGetStringW) {
        const int32_t configuration = currentEngineConfiguration();
        // A negative number means there is no configuration to ask about, so the version keeps its
        // initial value.
        if (configuration >= 0)
            v.configurationVersion = qx::support::toQString(pyx.PYXGetStringW(configuration, id::kCfgVersionText));
    }
    // One store serves both calls, so the date is turned into a QString before the time is
    // fetched.
    StrStoreW text;
    v.date = getDateText(&text, nullptr)->toQString();
    v.time = getTimeText(&text, nullptr)->toQString();
    qx::net::NetModule *network = qx::core::netModule();
    // Without a network module the TLS part is empty and the banner begins with its comma.
    const QString tlsVersion = network ? network->tlsLibraryVersion() : QString();
    v.networkBanner = tlsVersion + u","_qs + u"Qt Network "_qs + QString::fromLatin1(qVersion());
    // qVersion names the Qt library loaded at run time, which can differ from the one the program
    // was built with.
    v.taskDialogVersion = QString::fromLatin1(qVersion());
    v.connectionType = network ? network->connectionType() : -1;
    v.computerName = QSysInfo::machineHostName();
    v.osVersion = osVersionText();
    v.osName = QSysInfo::prettyProductName();
    v.pixelsPerInch = screenPixelsPerInch();
    if (prg) {
        v.appDataFolder = prg->global.appDataFolder.toQString();
        v.installFolder = prg->global.programFolder.toQString();
        if (prg->vol) {
            v.documentationFolder = prg->vol->documentationFolder.toQString();
            v.tempFolder = prg->vol->tempFolder.toQString();
            v.messageWindowName = prg->vol->commandWindowCaption
                                      ? prg->vol->commandWindowCaption->toQString()
                                      : QString::fromUtf16(qx::core::startup::kDefaultCommandWindowCaption);
        }
        // The path is filled in only while the debug log bit is set; otherwise it stays unset and
        // the formatter prints "(not enabled)".
        if (prg->global.debugFlags & GlobalConfigClass::kDebugLogOn)
            v.debugLogPath = prg->global.getTempDebugLogPath().toQString();
    }
    return v;
}
