// The editor options dialog opens on its first page, and the texts of every
// page fit at 96 and at 144 DPI: the dialog is opened in a child process at
// that DPI and each page is brought to the front once.
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/schemes/parserclass.h"
#include "qx_test.h"
#include "textfit.h"
#include "tools/teditoroptionsform.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <memory>

namespace {

class EditorOptionsTexts : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        program = std::make_unique<prgclass>(&prg);
        prg->vol->mainWindowReady = true;
        if (parserSchemes().logicalLength() == 0) {
            addDefaultParserSchemes(&parserSchemes());
            addedSchemes = true;
        }
    }
    void TearDown() override
    {
        if (addedSchemes)
            parserSchemes().clear();
        program.reset();
        prg = nullptr;
        QxTest::TearDown();
    }
    std::unique_ptr<prgclass> program;
    bool addedSchemes = false;
};

TEST_F(EditorOptionsTexts, OpensOnItsFirstPage)
{
    TEditorOptionsForm form(nullptr);
    EXPECT_EQ(form.currentPageName(), u"Clipboard"_qs);
    EXPECT_EQ(form.headerText(), u"Clipboard"_qs);
    form.show();
    EXPECT_EQ(form.EditorOptionsTreeView->currentItem()->text(0), u"Clipboard"_qs);
    EXPECT_EQ(form.currentPageName(), u"Clipboard"_qs);
}

TEST_F(EditorOptionsTexts, FitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        EXPECT_EQ(qxtest::runTestAtDpi(u"EditorOptionsTexts.DISABLED_InChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for.
TEST_F(EditorOptionsTexts, DISABLED_InChild)
{
    TEditorOptionsForm form(nullptr);
    form.show();
    for (QTreeWidgetItemIterator it(form.EditorOptionsTreeView); *it; ++it) {
        const QString page = (*it)->text(0);
        ASSERT_TRUE(form.selectPage(page)) << page.toStdString();
        EXPECT_EQ(qxtest::clippedTexts(&form).join(u'\n').toStdString(), "") << "page " << page.toStdString();
    }
}

} // namespace
