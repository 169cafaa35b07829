/*
 * Builds a complete program and main form for a test and replaces the clock, the file dialogs and,
 * on request, the web fetch. SetUp creates the program and installs the replacements; the test
 * then calls build(), which needs prg and so cannot come first. The choosers take scripted answers
 * from the front of saveAnswers and openAnswers and record each request. TearDown destroys the
 * form before the program it works on.
 */
#include "documentsfixture.h"
#include "buildpaths.h"

#include "core/globalconfigclass.h"
#include "core/updatecheck.h"
#include "mainwindow/statusbarmessages.h"

#include "documents/web/fileinfoextraclass.h"

#include <QFile>
#include <QLabel>

namespace qxtest {

namespace {
// Every look at the clock is five seconds later: coloured status texts never
// hold the item and every on-disk check may look again.
uint64_t g_tick = 0;
// Returns 5000, then 10000 and so on. The count is not reset between tests, so the clock never
// runs backwards.
uint64_t steppingTick() { return g_tick += 5000; }
} // namespace

int FetchingForm::fetchFromWeb(fileinfoclass *doc, const QString &outputPath)
{
    if (!fetch)
        return TPYXQEForm::fetchFromWeb(doc, outputPath);
    QByteArray body;
    // Checked from left to right, so the request is read only when there is one. The output file
    // is opened only after a successful fetch, so a failed one leaves it untouched.
    if (!doc || !doc->webRequest || fetch(doc->webRequest->url.toQString(), body) < 0)
        return -1;
    QFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly))
        return -1;
    out.write(body);
    return 0;
}

void DocumentsTest::SetUp()
{
    QxTest::SetUp();
    setTickSourceForTests(&steppingTick);
    program = std::make_unique<prgclass>(&prg);
    setSaveChooserForTests([this](QWidget *, const FileChooserRequest &request) {
        ++saveDialogs;
        lastSaveRequest = request;
        FileChoice choice;
        // Either an empty script or an empty name cancels. The empty name is used up: with "" and
        // then "b.html", the first dialog cancels and the second answers b.html.
        if (saveAnswers.isEmpty() || saveAnswers.first().isEmpty()) {
            if (!saveAnswers.isEmpty())
                saveAnswers.removeFirst();
            return choice;
        }
        choice.accepted = true;
        choice.files = {saveAnswers.takeFirst()};
        choice.codePage = 65001;
        return choice;
    });
    setOpenChooserForTests([this](QWidget *, const FileChooserRequest &request) {
        ++openDialogs;
        lastOpenRequest = request;
        FileChoice choice;
        if (openAnswers.isEmpty())
            return choice;
        choice.files = openAnswers.takeFirst();
        choice.accepted = !choice.files.isEmpty();
        choice.filterIndex = 3;
        return choice;
    });
}

void DocumentsTest::TearDown()
{
    form.reset();
    program.reset();
    prg = nullptr;
    // The choosers capture this fixture, so they must not outlive it.
    setSaveChooserForTests({});
    setOpenChooserForTests({});
    setTickSourceForTests(nullptr);
    QxTest::TearDown();
}

bool DocumentsTest::build()
{
    prg->vol->engineLibraryName.setQString(QString::fromUtf8(QX_ENGINE_LIBRARY));
    prg->vol->secondEngineLibraryName.setQString(QString::fromUtf8(QX_ENGINE_LIBRARY));
    prg->vol->userTemplatesFolder.setQString(tempPath(u"usertemplates"_qs));
    prg->vol->templatesFolder.setQString(tempPath(u"alltemplates"_qs));
    // The tenth idle pass runs the quick update check: no question goes out
    // from a test.
    prg->ifc->flags4 &= ~qx::core::update::kFlags4QuickChecks;
    // A later start unless a test says otherwise: no welcome dialog for the
    // one-time tips to wait for.
    prg->ifc->flags5 &= ~0x40000u;
    form = std::make_unique<FetchingForm>();
    // On failure the form stays in place without its idle pass, so callers must check the result.
    if (!form->construct())
        return false;
    form->idlePass();
    return true;
}

bool DocumentsTest::restart()
{
    // The same order as in TearDown. The choosers and the clock stay installed, and build()
    // applies its settings to the new program.
    form.reset();
    program.reset();
    prg = nullptr;
    program = std::make_unique<prgclass>(&prg);
    return build();
}

int DocumentsTest::open(const QString &path, uint32_t flags)
{
    return form->openFileWithFlags(path, -1, flags);
}

QList<fileinfoclass *> DocumentsTest::tabs() const
{
    QList<fileinfoclass *> out;
    for (int i = 0; i < form->LMDTabControl1->count(); ++i)
        out.append(tabDocument(form->LMDTabControl1, i));
    return out;
}

QString DocumentsTest::status() const { return form->StatusTextStatusBarLabel->text(); }

QStringList DocumentsTest::titles() const
{
    QStringList out;
    for (const BoxDescription &b : boxes.boxes())
        out.append(b.title);
    return out;
}

QStringList DocumentsTest::captions(const BoxDescription &box)
{
    QStringList out;
    for (const BoxButton &b : box.buttons)
        out.append(b.caption);
    return out;
}

} // namespace qxtest
