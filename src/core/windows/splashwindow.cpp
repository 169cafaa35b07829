#include "core/windows/splashwindow.h"

#include "core/mainwindowport.h"
#include "core/prgclass.h"
#include "core/productinfo.h"
#include "core/windows/desktopdocuments.h"
#include "core/windows/windowplacement.h"
#include "support/proxysettings.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

TSplashForm *SplashForm = nullptr;

namespace {

constexpr const char16_t *kLoadingPrefix = u"Loading ";
constexpr const char16_t *kLoadingStatus = u"Loading...";
constexpr const char16_t *kLogPrefix = u"setSplashStatus(): ";
constexpr int32_t kFontHeight = 13;

QLabel *plainLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void colourLabel(QLabel *label, const QColor &colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

void styleLabel(QLabel *label, bool bold, bool underline, bool scaledHeight)
{
    QFont font = label->font();
    font.setBold(bold);
    font.setUnderline(underline);
    if (scaledHeight)
        font.setPixelSize(scaleByScreenDPI(kFontHeight));
    label->setFont(font);
}

bool splashWanted()
{
    if (!prg || !prg->ifc || !(prg->ifc->flags5 & interfaceclass::kFlags5ShowSplash))
        return false;
    return !prg->vol || !(prg->vol->runFlags & volatileclass::kStartMinimised);
}

} // namespace

TSplashForm::TSplashForm(QWidget *owner)
    : QFrame(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Made with the texts it shows first, so that it is laid out once.
    const QString product = QString::fromUtf16(productinfo::kProductLine);
    setWindowTitle(product);
    setFrameShape(QFrame::Box);
    LoadingLabel = plainLabel(this, QString::fromUtf16(kLoadingPrefix) + product);
    colourLabel(LoadingLabel, QColor(0, 0, 128));
    styleLabel(LoadingLabel, true, false, true);
    Copyright = plainLabel(this, QString::fromUtf16(productinfo::kNoticeText));
    PYXHomeLinkLabel = plainLabel(this, QString::fromUtf16(kMakerWebSite));
    colourLabel(PYXHomeLinkLabel, QColor(0, 0, 128));
    styleLabel(PYXHomeLinkLabel, false, true, true);
    PYXHomeLinkLabel->setCursor(Qt::PointingHandCursor);
    PYXHomeLinkLabel->installEventFilter(this);
    StatusLabel = plainLabel(this, QString::fromUtf16(kLoadingStatus));
    styleLabel(StatusLabel, true, false, false);
    StatusLabel->setAlignment(Qt::AlignCenter);

    // Laid out rather than placed: the fonts follow the screen's DPI, and
    // the window grows to its widest text (a status may be longer than the
    // last one) but never below its usual size.
    auto *bottom = new QHBoxLayout();
    bottom->addWidget(PYXHomeLinkLabel, 0, Qt::AlignBottom);
    bottom->addWidget(StatusLabel, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(2);
    layout->addWidget(LoadingLabel);
    layout->addWidget(Copyright);
    layout->addStretch(1);
    layout->addLayout(bottom);
    layout->activate();
    resize(minimumSize().expandedTo(QSize(kClientWidth, kClientHeight)));

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TSplashForm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPosition().toPoint() - pos();
    QFrame::mousePressEvent(event);
}

void TSplashForm::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QFrame::mouseMoveEvent(event);
}

bool TSplashForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PYXHomeLinkLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openDocumentWithShell(this, StrStoreW(kMakerWebSite), 0);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

void showSplash()
{
    if (SplashForm || !splashWanted())
        return;
    // Owned by this module until closeSplash; the program's run closes it
    // before the application object goes (SplashScope).
    SplashForm = new TSplashForm();
    setSplashStatus(kLoadingStatus);
    SplashForm->show();
    SplashForm->repaint();
}

void closeSplash()
{
    delete std::exchange(SplashForm, nullptr);
}

SplashScope::~SplashScope()
{
    closeSplash();
}

void setSplashStatus(const char16_t *text, uint32_t flags)
{
    (void)flags; // the status bar shows start-up texts in green either way
    if (prg) {
        StrStoreW line(kLogPrefix);
        line.append(text ? text : u"");
        prg->global.appendDebugLogLine(line);
    }
    if (!text)
        return;
    const QString status = QString::fromUtf16(text);
    if (SplashForm) {
        QLabel *label = SplashForm->StatusLabel;
        label->setText(status);
        // A longer status widens the window now; one that fits the label
        // leaves every place as it is, and laying out again costs text
        // measures of every label.
        if (label->fontMetrics().horizontalAdvance(status) > label->contentsRect().width())
            SplashForm->layout()->activate();
        if (SplashForm->isVisible()) {
            // Only the status changed; painting its label shows it at once.
            SplashForm->StatusLabel->repaint();
        } else {
            SplashForm->show();
            SplashForm->repaint();
        }
    }
    if (prg && prg->vol && prg->vol->mainWindowReady)
        if (MainWindowPort *port = prg->vol->mainWindowPort())
            port->setStatusText(status, QColor(Qt::darkGreen));
}
