/*
 * The parser options dialog: the options of one file type (its extensions,
 * its delimiters, syntax highlighting and live spelling), edited in place on
 * the live file type when OK is pressed. The editor options dialog opens it
 * for a row of its File Types page and frees it afterwards.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class parserclass;

class TEditParserForm : public QDialog {
public:
    explicit TEditParserForm(QWidget *owner);

    // The file type to edit (not owned); fill() reads it.
    void setParser(parserclass *parser) { m_parser = parser; }
    parserclass *parser() const { return m_parser; }
    // Caption and fields from the file type; nothing without one.
    void fill();
    // Writes the fields into the file type as typed (OK).
    void OKBtnClick();

    // The width the dialog last had while visible in this run (0: none yet).
    static int rememberedWidth();
    static void setRememberedWidthForTests(int width);

    QLineEdit *ExtensionsEdit = nullptr;
    QLineEdit *DelimitersEdit = nullptr;
    QCheckBox *SyntaxHighlightingCheckBox = nullptr;
    QCheckBox *LiveSpellingCheckBox = nullptr; // hidden; keeps the value it was filled with

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    parserclass *m_parser = nullptr;
};

// Edits parser over owner (centred on it): 1 after OK, 2 after Cancel.
int editParserOptions(QWidget *owner, parserclass *parser);
