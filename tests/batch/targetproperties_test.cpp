// The target properties window: its pages per kind, what OK writes into the
// target and the list, the 'limit to' question and the spider question.
#include "batchfixture.h"
#include "modal_answer.h"

#include "batch/targets/targetlistmodel.h"
#include "batch/windows/twizardpropertiesform.h"
#include "documents/web/fileinfoextraclass.h"

#include <QCheckBox>
#include "batch/targets/batchwiztargetextraclass.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <functional>

namespace qxtest {
namespace {

using T = BatchWizTargetClass;
using F = TWizardPropertiesForm;

// Runs the window through its real entry point: edit() calls editTargetProperties, which blocks,
// and the given answer works the fields from inside. The result is 0 for OK and 1 for Cancel.
// Tests that only look at the fields use shown() and need no modal loop. Targets from addTo()
// belong to the wizard's list, so changes to them also show in the list and its rows.
class TargetPropertiesTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        m_owner = std::make_unique<QWidget>();
        m_view = std::make_unique<TargetListModel>();
        setWizardTargetListView(m_view.get());
    }
    void TearDown() override
    {
        // The targets go while the window's owner and the view still exist, since both may refer
        // to them.
        deleteWizardTargetList();
        m_owner.reset(); // the properties window with it
        m_view.reset();
        BatchTest::TearDown();
    }

    BatchWizTargetClass *addTo(const char16_t *text, uint32_t kind)
    {
        const StrStoreW value(text);
        BatchWizTargetClass *target = addTarget(nullptr, &list(), &value, kind).target;
        // The mark is reset after adding, so that a false value later in the test comes from the
        // window.
        list().isUnchanged = true;
        return target;
    }
    // Shows the window for target; answer runs inside it (it presses OK or
    // Cancel itself, or the test's fallback closes it with Cancel).
    int edit(BatchWizTargetClass *target, uint32_t flags, std::function<void(F *)> answer)
    {
        ModalAnswer<F> modal([answer](F *form) {
            answer(form);
            // If the answer left the window open, it is closed here; without this the modal call
            // would not return and the test would hang. Such a test gets 1 as its result.
            if (form->isVisible())
                form->reject();
        });
        const int result = editTargetProperties(m_owner.get(), target, flags);
        // The checks inside an answer run only if the window came up, so a window that was not
        // shown must fail the test here instead of passing unnoticed.
        EXPECT_TRUE(modal.answered());
        return result;
    }
    // Shows the window's values for target without showing it.
    F *shown(BatchWizTargetClass *target)
    {
        F *form = wizardPropertiesForm(m_owner.get());
        // The target has to be set before FormShow(), which fills the fields from it. The window
        // belongs to m_owner and outlives a target held by the test, so the caller sets
        // form->target back to null before that target is deleted.
        form->target = target;
        form->FormShow();
        return form;
    }
    static bool pageShown(F *form, QWidget *page)
    {
        return form->PageControl->isTabVisible(form->PageControl->indexOf(page));
    }

    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<TargetListModel> m_view;
};

TEST_F(TargetPropertiesTest, PagesFollowTheKindOfTarget)
{
    struct Row {
        const char *name;
        const char16_t *text;
        uint32_t kind;
        bool folder, url;
    };
    // Folder options and the age limit belong to folders, and the URL page to URLs. A file target
    // has just the two common pages, and the File page stays hidden for all three kinds.
    const Row rows[] = {
        {"file", u"/srv/site/a.html", T::kMakeFile, false, false},
        {"folder", u"/srv/site", T::kMakeFolder, true, false},
        {"url", u"http://example.com/", T::kMakeUrl, false, true},
    };
    for (const Row &row : rows) {
        std::unique_ptr<T> target = make(row.text, row.kind);
        F *form = shown(target.get());
        EXPECT_TRUE(pageShown(form, form->GeneralSheet)) << row.name;
        EXPECT_TRUE(pageShown(form, form->FollowLinksSheet)) << row.name;
        EXPECT_FALSE(pageShown(form, form->FileSheet)) << row.name;
        EXPECT_EQ(pageShown(form, form->FolderSheet), row.folder) << row.name;
        EXPECT_EQ(pageShown(form, form->LimitAgeSheet), row.folder) << row.name;
        EXPECT_EQ(pageShown(form, form->URLSheet), row.url) << row.name;
        EXPECT_EQ(form->windowTitle(), u"Target Properties for "_qs + QString::fromUtf16(row.text)) << row.name;
        form->target = nullptr;
    }
}

TEST_F(TargetPropertiesTest, ListFieldsShowDefaultsAndTheirHintsNameTheWizardLists)
{
    std::unique_ptr<T> target = make(u"http://example.com/", T::kMakeUrl);
    F *form = shown(target.get());
    EXPECT_EQ(form->ExtensionsEdit->text(), u"(default)"_qs);
    EXPECT_EQ(form->MIMETypesEdit->text(), u"(default)"_qs);
    // The field shows only the placeholder; the hint spells out the wizard's own extension list
    // that the placeholder stands for.
    EXPECT_EQ(form->ExtensionsEdit->toolTip(),
              u"Use \"(default)\" for \""_qs + prg->batch->followExtensions.toQString() + u'"');
    EXPECT_EQ(form->Extensions_NoFollowEdit->statusTip(), u"Extensions NOT to follow (comma separated list)"_qs);
    EXPECT_EQ(form->PostDataEdit->text(), u"(none)"_qs);
    EXPECT_EQ(form->DepthEdit->text(), u"-1"_qs);
    EXPECT_FALSE(form->LimitToEdit->isEnabled()) << "follow links is off";
    form->target = nullptr;
}

TEST_F(TargetPropertiesTest, PasswordIsNeverShownInTheClearAndCaseOnlyChangesCountForCredentials)
{
    BatchWizTargetClass *target = addTo(u"http://example.com/a", T::kMakeUrl);
    target->webRequest->setUserName(StrStoreW(u"Admin"));
    target->webRequest->setPassword(StrStoreW(u"secret"));
    target->webRequest->setAgent(u"Agent/1");
    // These values differ from the ones typed below only in case, which separates the fields
    // compared without regard to case from those where case counts.
    target->webRequest->acceptLanguage = StrStoreW(u"en");
    target->webRequest->flags |= fileinfoextraclass::kSendCredentials;
    const int result = edit(target, 0, [](F *form) {
        EXPECT_EQ(form->PasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(form->UsernameEdit->isEnabled());
        form->AgentEdit->setText(u"AGENT/1"_qs);  // case only: kept
        form->LangEdit->setText(u"EN"_qs);        // case only: kept
        form->PasswordEdit->setText(u"SECRET"_qs); // case only: another password
        form->OKBtn->click();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(target->webRequest->agentText().toQString(), u"Agent/1"_qs);
    EXPECT_EQ(target->webRequest->acceptLanguage.toQString(), u"en"_qs);
    EXPECT_EQ(target->webRequest->userName().toQString(), u"Admin"_qs);
    EXPECT_EQ(target->webRequest->password().toQString(), u"SECRET"_qs);
    // The new password is the only real change, and it alone has to mark the list as changed.
    EXPECT_FALSE(list().isUnchanged);
}

TEST_F(TargetPropertiesTest, CredentialsAreStoredOnlyWithThePFlag)
{
    BatchWizTargetClass *target = addTo(u"http://example.com/a", T::kMakeUrl);
    edit(target, 0, [](F *form) {
        EXPECT_FALSE(form->UsernameEdit->isEnabled());
        // setText() also works on a disabled field, so OK cannot go by the text alone: with the
        // check box off the user name is dropped, while the post data, which does not depend on
        // it, is stored.
        form->UsernameEdit->setText(u"user"_qs);
        form->PostDataEdit->setText(u"a=1"_qs);
        form->OKBtn->click();
    });
    EXPECT_TRUE(target->webRequest->userName().isEmpty());
    EXPECT_EQ(target->webRequest->postData->toQString(), u"a=1"_qs);

    // The same name is typed again, this time with the check box on, and is stored along with its
    // flag. The text (none) removes the post data, so the request is no longer a POST.
    edit(target, 0, [](F *form) {
        form->UseUPCheckBox->click();
        EXPECT_TRUE(form->UsernameEdit->isEnabled());
        form->UsernameEdit->setText(u"user"_qs);
        form->PostDataEdit->setText(u"(none)"_qs);
        form->OKBtn->click();
    });
    EXPECT_EQ(target->webRequest->userName().toQString(), u"user"_qs);
    EXPECT_TRUE(target->webRequest->flags & fileinfoextraclass::kSendCredentials);
    EXPECT_FALSE(target->webRequest->isPost());
}

TEST_F(TargetPropertiesTest, LimitToQuestion)
{
    struct Row {
        const char *name;
        const char16_t *target;
        const char16_t *limit;
        bool asks;
    };
    // The question comes up only when the target lies outside the limit. The test for this is a
    // prefix comparison without regard to case, with one exception: in the third row the limit is
    // one character longer than the target, so it cannot be a prefix, yet the two differ only in
    // the final slash and count as equal.
    const Row rows[] = {
        {"prefix", u"http://example.com/docs/a.html", u"http://example.com/docs/", false},
        {"prefix in other case", u"http://EXAMPLE.com/docs/a.html", u"http://example.com/DOCS/", false},
        {"equal without its slash", u"http://example.com/docs", u"http://example.com/docs/", false},
        {"other host", u"http://example.com/docs/a.html", u"http://other.org/", true},
    };
    for (const Row &row : rows) {
        deleteWizardTargetList();
        BatchWizTargetClass *target = addTo(row.target, T::kMakeUrl);
        m_boxes.clear();
        m_boxes.script(JyxID::kYes);
        const int result = edit(target, 0, [&](F *form) {
            // The click has to come before the text is set, because switching follow links on
            // fills the field with the target's own folder and would overwrite the limit.
            form->FollowLinksCheckBox->click();
            form->LimitToEdit->setText(QString::fromUtf16(row.limit));
            form->OKBtn->click();
        });
        EXPECT_EQ(result, 0) << row.name;
        // An answer is queued for each row, but only the last one may use it; the count shows that
        // the other three went through without a question.
        EXPECT_EQ(m_boxes.count(), row.asks ? 1 : 0) << row.name;
        ASSERT_TRUE(target->limitTo) << row.name;
        EXPECT_EQ(target->limitTo->toQString(), QString::fromUtf16(row.limit)) << row.name;
    }
    EXPECT_EQ(m_boxes.last().title, u"PYX Quillox: Continue?"_qs);
}

TEST_F(TargetPropertiesTest, NoToTheLimitToQuestionKeepsTheWindowOpenOnFollowLinks)
{
    BatchWizTargetClass *target = addTo(u"http://example.com/a.html", T::kMakeUrl);
    m_boxes.script(JyxID::kNo);
    const int result = edit(target, 0, [](F *form) {
        form->FollowLinksCheckBox->click();
        form->LimitToEdit->setText(u"http://other.org/"_qs);
        // The question is asked inside this click. After No the window is still open on the page
        // with the doubtful field, and nothing has been stored, not even the check box that was
        // already on, so the checks after the call find the flag off and the list unchanged.
        form->OKBtn->click();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->PageControl->currentWidget(), form->FollowLinksSheet);
    });
    EXPECT_EQ(result, 1) << "closed with Cancel afterwards";
    EXPECT_FALSE(target->flags & T::kFollowLinks);
    EXPECT_TRUE(list().isUnchanged);
}

TEST_F(TargetPropertiesTest, FollowLinksFillsLimitToAndUncheckedStoresOnlyTheFlag)
{
    BatchWizTargetClass *target = addTo(u"http://example.com/docs/a.html", T::kMakeUrl);
    edit(target, 0, [](F *form) {
        form->FollowLinksCheckBox->click();
        // The proposed limit is the target up to its last slash: a.html is cut off and the docs
        // folder remains.
        EXPECT_EQ(form->LimitToEdit->text(), u"http://example.com/docs/"_qs);
        EXPECT_TRUE(form->DepthEdit->isEnabled());
        form->ExtensionsEdit->setText(u"html,php"_qs);
        form->MIMETypesEdit->setText(u"(DEFAULT)"_qs); // the same as the default, any case
        form->DepthEdit->setText(u"3"_qs);
        form->OKBtn->click();
    });
    EXPECT_TRUE(target->flags & T::kFollowLinks);
    ASSERT_TRUE(target->followExtensions);
    EXPECT_EQ(target->followExtensions->toQString(), u"html,php"_qs);
    // A text equal to the default in any case is stored as a null pointer, so the target goes on
    // following the wizard's own list.
    EXPECT_EQ(target->mimeTypes, nullptr);
    EXPECT_EQ(target->depthLimit, 3);

    // With the box unchecked the fields are disabled but keep their texts, and OK stores only the
    // flag. The new extensions text and the depth of 9 typed here are therefore dropped, and
    // html,php and 3 are still there when the box is checked again.
    edit(target, 0, [](F *form) {
        form->FollowLinksCheckBox->click();
        EXPECT_FALSE(form->ExtensionsEdit->isEnabled());
        EXPECT_EQ(form->ExtensionsEdit->text(), u"html,php"_qs) << "texts are kept";
        form->ExtensionsEdit->setText(u"(default)"_qs);
        form->DepthEdit->setText(u"9"_qs);
        form->OKBtn->click();
    });
    EXPECT_FALSE(target->flags & T::kFollowLinks);
    EXPECT_TRUE(target->followExtensions) << "only the L flag is stored while unchecked";
    EXPECT_EQ(target->depthLimit, 3);

    // With the box on again the same (default) text is taken and removes the target's own list. A
    // depth that is not a number leaves the old value of 3 in place.
    edit(target, 0, [](F *form) {
        form->FollowLinksCheckBox->click();
        form->ExtensionsEdit->setText(u"(default)"_qs);
        form->DepthEdit->setText(u"deep"_qs); // ignored
        form->OKBtn->click();
    });
    EXPECT_EQ(target->followExtensions, nullptr);
    EXPECT_EQ(target->depthLimit, 3);
}

TEST_F(TargetPropertiesTest, FolderOptionsAndDaysLimit)
{
    BatchWizTargetClass *target = addTo(u"/srv/site", T::kMakeFolder);
    target->daysLimit = 0.5;
    edit(target, 0, [](F *form) {
        EXPECT_EQ(form->DaysLimitEdit->text(), u"0.5"_qs);
        form->IncludeSubdirectoriesCheckBox->click();
        form->ExcludeUnderscoreDirsCheckBox->setChecked(false);
        // A number without a leading zero is accepted and read as 0.042.
        form->DaysLimitEdit->setText(u".042"_qs);
        form->OKBtn->click();
    });
    EXPECT_TRUE(target->flags & T::kIncludeSubfolders);
    EXPECT_FALSE(target->flags & T::kSkipSpecialFolders);
    EXPECT_DOUBLE_EQ(target->daysLimit, 0.042);

    // This differs from the depth field: a text that is not a number does not keep the old days
    // limit but sets it to 0, which means no limit.
    edit(target, 0, [](F *form) {
        form->DaysLimitEdit->setText(u"soon"_qs);
        form->OKBtn->click();
    });
    EXPECT_EQ(target->daysLimit, 0) << "not a number: no limit";
}

TEST_F(TargetPropertiesTest, OkWithoutChangesLeavesTheListAndAChangedTextMovesTheTarget)
{
    addTo(u"/srv/b.html", T::kMakeFile);
    BatchWizTargetClass *target = addTo(u"/srv/c.html", T::kMakeFile);
    // Pressing OK alone must not count as a change, or merely looking at a target would make its
    // list appear unsaved.
    EXPECT_EQ(edit(target, 0, [](F *form) { form->OKBtn->click(); }), 0);
    EXPECT_TRUE(list().isUnchanged);
    EXPECT_EQ(texts(list()), (QStringList{u"/srv/b.html"_qs, u"/srv/c.html"_qs}));

    // A new text can change the target's place in the sorted list: c.html becomes a.html and moves
    // in front of b.html. The object stays the same, so the pointer held by the test remains
    // valid, and its row shows the new text.
    EXPECT_EQ(edit(target, 0,
                   [](F *form) {
                       form->TargetEdit->setText(u"/srv/a.html"_qs);
                       form->NeverValidateCheckBox->click();
                       form->OKBtn->click();
                   }),
              0);
    EXPECT_FALSE(list().isUnchanged);
    EXPECT_EQ(texts(list()), (QStringList{u"/srv/a.html"_qs, u"/srv/b.html"_qs}));
    EXPECT_TRUE(target->flags & T::kNeverValidate);
    ASSERT_TRUE(target->listEntry && target->listEntry->listItem);
    EXPECT_EQ(target->listEntry->listItem->texts[TargetListModel::kColumnFullTarget], u"/srv/a.html"_qs);
}

TEST_F(TargetPropertiesTest, CancelAppliesNothing)
{
    BatchWizTargetClass *target = addTo(u"/srv/a.html", T::kMakeFile);
    // Both a text and a flag are altered in the window before Cancel, so either one written early,
    // before OK, would be caught.
    const int result = edit(target, 0, [](F *form) {
        form->TargetEdit->setText(u"/srv/z.html"_qs);
        form->ProcessTargetCheckBox->click();
        form->CancelBtn->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(target->targetText.toQString(), u"/srv/a.html"_qs);
    EXPECT_TRUE(target->flags & T::kProcess);
    EXPECT_TRUE(list().isUnchanged);
}

TEST_F(TargetPropertiesTest, SpiderQuestionOfANewUrlTarget)
{
    std::unique_ptr<T> target = make(u"http://example.com/docs/a.html", T::kMakeUrl);
    const uint32_t newUrl = kPropertiesFollowLinksPage | kPropertiesNewUrlTarget;

    // Cancel at the question ends the call with 1 before the window is shown. The function is
    // called directly here, because edit() would fail for want of a window to answer.
    m_boxes.script(JyxID::kCancel);
    EXPECT_EQ(editTargetProperties(m_owner.get(), target.get(), newUrl), 1);
    EXPECT_EQ(m_boxes.last().title, u"Quillox: Spider (Crawl) Target?"_qs);
    EXPECT_FALSE(m_boxes.last().footer.isEmpty());

    // Yes opens the window on the Follow Links page with the box already checked and the limit
    // filled in, just as a click on the box would have done.
    m_boxes.script(JyxID::kYes);
    EXPECT_EQ(edit(target.get(), newUrl,
                   [](F *form) {
                       EXPECT_EQ(form->PageControl->currentWidget(), form->FollowLinksSheet);
                       EXPECT_TRUE(form->FollowLinksCheckBox->isChecked());
                       EXPECT_EQ(form->LimitToEdit->text(), u"http://example.com/docs/"_qs);
                       form->OKBtn->click();
                   }),
              0);
    EXPECT_TRUE(target->flags & T::kFollowLinks);

    // No leaves the box as the target has it. It is checked here only because the previous step
    // stored the flag; the click then switches it off, so this step depends on the one before.
    m_boxes.script(JyxID::kNo);
    edit(target.get(), newUrl, [](F *form) {
        EXPECT_EQ(form->PageControl->currentWidget(), form->FollowLinksSheet);
        EXPECT_TRUE(form->FollowLinksCheckBox->isChecked()) << "the target's own L flag";
        form->FollowLinksCheckBox->click();
        form->OKBtn->click();
    });
    EXPECT_FALSE(target->flags & T::kFollowLinks);
    // The window stays with its owner, so flags left set would bring the spider question up again
    // for the next target.
    EXPECT_EQ(wizardPropertiesForm(m_owner.get())->openFlags, 0u) << "each request lasts one showing";
}

TEST_F(TargetPropertiesTest, HelpTopicFollowsThePage)
{
    // A folder is used because the age page is shown only for folders. The topic is asked for
    // twice on the same window, so it has to follow the current page and not the one it opened
    // with.
    std::unique_ptr<T> target = make(u"/srv/site", T::kMakeFolder);
    F *form = shown(target.get());
    EXPECT_EQ(form->helpTopic(), u"wizard_target_properties_general.htm"_qs);
    form->PageControl->setCurrentWidget(form->LimitAgeSheet);
    EXPECT_EQ(form->helpTopic(), u"wizard_target_properties_limit_to_age.htm"_qs);
    form->target = nullptr;
}

} // namespace
} // namespace qxtest
