/*
 * Supplies the texts of the start-up tips and a way to find out how many there are. The texts sit
 * in one constant table that ends with an empty text, so no separate length is stored and none has
 * to be kept in step when a tip is added or removed. The counting function takes the table as an
 * argument instead of reading the global, which lets it work on another list of the same form, and
 * it depends on that closing entry to know where to stop.
 */
#include "tools/startuptips.h"

// Each tip is one array element made of adjacent string literals that the compiler joins, so the
// comma after the last piece is what separates two tips. Leaving it out would merge a tip with the
// next one without an error and lower the count by one. The numbers in the comments start at 1
// while array positions start at 0: tip 10 is kStartupTips[9]. New tips go before the closing
// empty text, since anything after it is never counted. A blank line inside a tip is written as
// \n\n.
const char16_t *const kStartupTips[] = {
    // 1
    u"You can re-order the document tabs by dragging them with the mouse.\n\n"
    u"To close a document quickly, click its tab with the middle mouse button.",
    // 2
    u"Quillox can be made the program that opens your web documents. Choose Options > Editor Options and open "
    u"the File Associations page to add the file types you want.",
    // 3
    u"The Message Window shows the full text of the message selected in the results window.\n\n"
    u"Like the other panels, it can be docked beside the editor or float as a window of its own: drag it by its "
    u"title bar.",
    // 4
    u"Press Ctrl+M to jump to the matching start or end tag.\n\n"
    u"For example, with the caret on a <table> start tag, Ctrl+M moves it to the </table> end tag that closes "
    u"it, and pressing it again brings it back.",
    // 5
    u"Use bookmarks to move around long documents. Press Shift+Ctrl and a digit (0 to 9) to set or clear a "
    u"bookmark on the current line, and Ctrl and the same digit to go back to it.",
    // 6
    u"Press F6 to validate the current document and Alt+F6 to validate every open document.\n\n"
    u"Alt and a digit validates the current document in one of the other validation modes.",
    // 7
    u"The Quick Lowercase Tags and Quick Quote Attribute Values tools on the Tools menu tidy up a document in "
    u"one step: the first writes every tag and attribute name in lower case, the second puts quotes around "
    u"attribute values that have none.",
    // 8
    u"The validator engine has many options. Choose Options > Validator Engine Options to decide which checks "
    u"are made, which messages are shown and how links are checked.",
    // 9
    u"Don't want to see a message again? Right-click it in the results window to disable it, or to change its "
    u"type (for example from an error to a warning).",
    // 10
    u"Press Ctrl+G to quickly go to a specific line and character location.",
    // 11
    u"The messages of the results window can be copied to the clipboard as text, CSV or XML: right-click the "
    u"messages and choose Copy Messages to Clipboard.",
    // 12
    u"The Pretty Print/Fix tool (Ctrl+F12) cleans up a document's HTML and indents it. Its dialog version "
    u"(Ctrl+F11) lets you choose a profile of settings first.",
    // 13
    u"The Line tab of the results window lists only the messages for the line the caret is on, so you can fix "
    u"a document line by line.",
    // 14
    u"The integrated web browser (F8) shows documents as a browser renders them. It can also load pages whose "
    u"content is made by a server, and validate the source it receives.",
    // 15
    u"Hold Alt while dragging the mouse to select a rectangular block of text instead of whole lines.",
    // 16
    u"Need more screen real estate? Try editing in full screen mode. You can toggle full screen mode simply by "
    u"pressing F11.",
    // 17
    u"The inserters are toolbars of ready-made snippets: HTML elements, CSS properties, JavaScript and PHP code, "
    u"and a User inserter for your own. Show them from View > Inserters, and change them from Options > "
    u"Inserters.",
    // 18
    u"Parts of an HTML document or style sheet can be kept out of the check with the validator engine's ignore "
    u"comments. See the help for the comments that start and end such a section.",
    // 19
    u"Choose Help > Check for Updates to find out whether a newer version of Quillox is available. The program "
    u"can also check by itself from time to time.",
    // 20
    u"Have a list of links to check? Put them in a text file, one address per line, open it in the editor and "
    u"validate it: the links are checked like those of a web page.",
    // 21
    u"Link checking can leave out links you are not interested in. Filters in the link checking options say "
    u"which addresses are checked and which are skipped.",
    // 22
    u"PHP documents can be checked for syntax errors too. Switch on Options > Validator Engine > Enable PHP "
    u"Syntax Messages.",
    // 23
    u"Documents with an older document type declaration (HTML 4.01, XHTML 1.0) can be validated against their "
    u"DTD as well as checked by the engine's own rules.",
    // 24
    u"Open files by dragging them from your file manager onto the editor window.",
    // 25
    u"The validator engine's options can be exported to a file and imported again, to move them to another "
    u"computer or to keep a copy of them.",
    // 26
    u"The spell checker can use more than one dictionary. Choose Tools > Spelling Options to add dictionaries "
    u"for other languages.",
    // 27
    u"Press Ctrl+Tab and Shift+Ctrl+Tab to move to the next and previous document.\n\n"
    u"The back and forward buttons of the mouse do the same while Ctrl is held.",
    // 28
    u"You can middle-click on a document tab to close it.",
    // 29
    u"Press Ctrl+D to duplicate the current line: the copy goes above it.",
    // 30
    u"The back and forward buttons of the mouse act on the control under the focus: in the editor they move "
    u"between documents, in the web browser between pages.",
    // 31
    u"Move between messages with Alt+Up and Alt+Down, and between the tabs of the results window with "
    u"Alt+Left and Alt+Right.",
    // 32
    u"Press F4 to repeat the last text insertion, text selection or text sort command.",
    // 33
    u"Quillox can watch the clipboard: when you copy the source of a web page in another program, it opens in "
    u"a new tab and is validated. Switch it on in the Editor Options.",
    // 34
    u"Selected text can be URL encoded and decoded: right-click the selection and look in the Selection "
    u"submenu.",
    // 35
    u"The extended information of messages can be switched off (Options > Validator Engine > Enable Extended "
    u"Messages) when you prefer shorter messages.",
    // 36
    u"Documents are checked on your own computer: nothing is sent anywhere to validate them, so private "
    u"documents stay private.",
    // 37
    u"Right-click an address in a document to open the link it names.",
    // 38
    u"The Open Documents window (View > Windows > Open Documents) lists every open document with its type, "
    u"results and path. Click a row to switch to it.",
    // 39
    u"Selected lines can be sorted: right-click the selection and choose a sort order from Selection > Sort "
    u"Lines.",
    u"",
};

// Walks the list from the front until it meets an end mark, so the time taken grows with the
// number of tips and the result is worked out anew on every call. The list is only read. For
// kStartupTips the result is 39, the number in the comment of the last tip.
int startupTipCount(const char16_t *const *tips)
{
    // Serves as both the position being looked at and the number of tips passed so far. The two
    // agree because positions start at 0: when position n holds the end mark, exactly n tips lie
    // before it.
    int n = 0;
    // The order of the three tests matters, as each one makes the next possible: the list itself
    // must exist, then the entry must be a pointer that is not null, and then its first character
    // can be read. A list may therefore end with a null pointer as well as with an empty text. An
    // array with neither would be read past its end.
    while (tips && tips[n] && tips[n][0])
        ++n;
    // Zero for a null list and for one whose first entry is already the end mark, so a caller that
    // picks a tip by its number has to allow for having none.
    return n;
}
