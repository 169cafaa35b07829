#include "core/windows/fixedfont.h"

#include <QFontDatabase>
#include <QGuiApplication>

namespace {

constexpr const char16_t *kGenericFixedFamily = u"monospace";

bool guiApplication() { return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr; }

QFont systemFixedFont()
{
    if (guiApplication())
        return QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QFont font(QString::fromUtf16(kGenericFixedFamily));
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

QString systemFixedFontFamily() { return systemFixedFont().family(); }

bool fontFamilyAvailable(const QString &family)
{
    if (family.isEmpty())
        return false;
    if (family.compare(systemFixedFontFamily(), Qt::CaseInsensitive) == 0)
        return true;
    // The font list needs the GUI application; a generic name is not in it.
    if (!guiApplication())
        return false;
    // Every editor view asks for the same family: the last answer is kept.
    static QString lastFamily;
    static bool lastAnswer = false;
    if (family != lastFamily) {
        lastAnswer = QFontDatabase::hasFamily(family);
        lastFamily = family;
    }
    return lastAnswer;
}

QFont fixedWidthFont(const QString &family, int pointSize)
{
    QFont font = systemFixedFont();
    if (fontFamilyAvailable(family))
        font.setFamily(family);
    font.setStyleHint(QFont::Monospace);
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}
