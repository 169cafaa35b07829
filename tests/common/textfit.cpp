#include "textfit.h"

#include "childtest.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>

namespace qxtest {
namespace {

constexpr char kDpiVariable[] = "QX_TEST_TEXT_DPI";

// The text a widget shows; empty for one that shows none.
QString shownText(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->pixmap().isNull() ? label->text() : QString();
    if (const auto *tool = qobject_cast<const QToolButton *>(w)) {
        const bool iconOnly = tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
        return iconOnly ? QString() : tool->text();
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return {};
}

QString describe(const QWidget *w, const QString &text, const QString &problem)
{
    return QStringLiteral("%1 %2 \"%3\": %4")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(60), problem);
}

QString sizeText(const QSize &s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); }

// What the widget's text needs. A label is measured by the text it shows,
// whatever size a subclass asks the layout for (a label that shortens its
// text asks for room for the whole); a group box holds other widgets and
// needs its smallest size for its title.
QSize neededSize(const QWidget *w)
{
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->QLabel::sizeHint();
    if (const auto *group = qobject_cast<const QGroupBox *>(w))
        return group->minimumSizeHint();
    return w->sizeHint();
}

// Empty when the widget is at least as large as its text needs.
QString sizeProblem(const QWidget *w)
{
    const QSize size = w->size();
    if (const auto *label = qobject_cast<const QLabel *>(w); label && label->wordWrap()) {
        const int need = label->heightForWidth(size.width());
        return size.height() >= need ? QString()
                                     : QStringLiteral("%1 high, needs %2").arg(size.height()).arg(need);
    }
    const QSize hint = neededSize(w);
    if (size.width() >= hint.width() && size.height() >= hint.height())
        return {};
    return QStringLiteral("is %1, needs %2").arg(sizeText(size), sizeText(hint));
}

// Empty unless an ancestor up to the window cuts the widget. Scrolled
// contents are left alone: their viewport shows them part by part.
QString edgeProblem(const QWidget *w, const QWidget *window)
{
    for (const QWidget *a = w->parentWidget(); a; a = a->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea *>(a->parentWidget()))
            return {};
        const QRect inside(w->mapTo(a, QPoint(0, 0)), w->size());
        if (!a->rect().contains(inside))
            return QStringLiteral("cut by %1 %2 (%3 inside %4)")
                .arg(QString::fromLatin1(a->metaObject()->className()), a->objectName(), sizeText(inside.size()),
                     sizeText(a->size()));
        if (a == window)
            break;
    }
    return {};
}

} // namespace

QStringList clippedTexts(QWidget *window)
{
    QStringList out;
    if (!window)
        return out;
    if (!window->isVisible()) {
        window->show();
        QCoreApplication::processEvents();
    }
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (w->window() != window || !w->isVisible())
            continue;
        const QString text = shownText(w);
        if (text.trimmed().isEmpty())
            continue;
        QString problem = sizeProblem(w);
        if (problem.isEmpty())
            problem = edgeProblem(w, window);
        if (!problem.isEmpty())
            out.append(describe(w, text, problem));
    }
    return out;
}

int runTestAtDpi(const QString &test, int dpi, QString *output)
{
    QTemporaryDir folder;
    const QString screens = folder.filePath(QStringLiteral("screens.json"));
    QFile file(screens);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": 2560, "
                              "\"height\": 1600, \"logicalDpi\": %1, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(dpi)
                   .toUtf8());
    file.close();
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screens);
    // Without this Qt turns the DPI into a device pixel ratio and lays out
    // as at 96; desktops that enlarge fonts lay out in the larger font.
    env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
    env.insert(QString::fromLatin1(kDpiVariable), QString::number(dpi));
    return runTestInChild(test, env, output);
}

int childDpi() { return qEnvironmentVariableIntValue(kDpiVariable); }

} // namespace qxtest
