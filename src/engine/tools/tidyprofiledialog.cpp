/*
 * Profile dialog. Widgets exist only on the GUI thread, so a call from
 * another thread hands the whole dialog over with a blocking queued call;
 * the engine holds no lock while a tool runs, so the GUI thread is free to
 * call into the engine meanwhile.
 */
#include "engine/tools/tidyprofiledialog.h"
#include "support/qtext.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QThread>
#include <QVBoxLayout>

namespace qx::engine::tools {

namespace {

constexpr const char *kTitle = "Pretty Print/Fix";
constexpr const char *kProfileLabel = "&Profile:";
constexpr const char *kNoHint = "(not available)";


// Must run on the GUI thread, because it calls lookup and creates widgets. exec() returns only
// when the dialog closes; a cancelled dialog reports current, not the entry last selected.
ProfileChoice showOnThisThread(const ParentLookup &lookup, const std::vector<TidyProfile> &profiles, size_t current)
{
    QWidget *parent = lookup ? lookup() : nullptr;
    TidyProfileDialog dialog(profiles, current, parent);
    // Without a parent there is no window to be modal to, so the dialog blocks the whole
    // application instead.
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return {true, current};
    return {false, dialog.chosenProfile()};
}

} // namespace

// The dialog keeps a reference to profiles, not a copy, so the caller's vector must stay alive and
// unchanged while the dialog exists.
TidyProfileDialog::TidyProfileDialog(const std::vector<TidyProfile> &profiles, size_t current, QWidget *parent)
    : QDialog(parent), m_profiles(profiles)
{
    setObjectName(QStringLiteral("TidyProfileDialog"));
    setWindowTitle(QString::fromLatin1(kTitle));
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("profileCombo"));
    for (const TidyProfile &p : profiles)
        m_combo->addItem(qx::support::toQString(p.name));
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("profileHint"));
    // Hints are free text, so characters such as "<" must show as written and not be read as rich
    // text.
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *form = new QFormLayout;
    form->addRow(QString::fromLatin1(kProfileLabel), m_combo);
    form->addRow(QString(), m_hint);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int i) { showHint(i); });
    // An index beyond the list falls back to the first entry: with three profiles, 7 selects 0.
    m_combo->setCurrentIndex(current < profiles.size() ? int(current) : 0);
    // Adding the first item already selected index 0, so setting 0 again sends no signal; without
    // this call the hint would stay empty.
    showHint(m_combo->currentIndex());
}

// An empty combo box reports -1, which would turn into a huge index without the lower bound.
size_t TidyProfileDialog::chosenProfile() const { return size_t(std::max(0, m_combo->currentIndex())); }

void TidyProfileDialog::showHint(int index)
{
    // The index may be -1 when nothing is selected, so its range is checked before the profile is
    // read. An empty hint shows the replacement text too.
    const bool has = index >= 0 && size_t(index) < m_profiles.size() && !m_profiles[size_t(index)].hint.empty();
    m_hint->setText(has ? qx::support::toQString(m_profiles[size_t(index)].hint) : QString::fromLatin1(kNoHint));
}

ProfileChoice chooseTidyProfile(const ParentLookup &lookup, const std::vector<TidyProfile> &profiles, size_t current)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    // Not reported as cancelled, so a caller without a GUI can go on with the current profile.
    if (!app || profiles.empty())
        return {false, current};
    // The direct call is required here: a blocking queued call to the thread's own event loop
    // would wait for itself forever.
    if (QThread::currentThread() == app->thread())
        return showOnThisThread(lookup, profiles, current);
    ProfileChoice choice;
    // The lambda may capture by reference because this function waits until it has finished, and
    // choice is filled by then. The GUI thread must be processing events, or the wait does not
    // end.
    QMetaObject::invokeMethod(
        app, [&] { choice = showOnThisThread(lookup, profiles, current); }, Qt::BlockingQueuedConnection);
    return choice;
}

} // namespace qx::engine::tools
