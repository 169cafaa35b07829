/*
 * Turns a document's messages, counters and engine result into rows and trees that the results
 * models can take over. The message lists, the Line list and the category trees walk the same
 * message array through forEachMessage and differ in their filters and texts. Rows and nodes keep
 * plain pointers to the messages or the document, so they must be replaced before those objects go
 * away. The tag counts come from the engine's function table instead, and the remaining functions
 * derive one row or one image from a document.
 */
#include "documents/results/resultrows.h"

#include "core/engine/engineentrypoints.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"

namespace id = qx::engine::id;

namespace resultrows {

namespace {

// A tree kind: the category mask it shows and the messages it takes.
struct TreeKind {
    int32_t categoryMask;
    bool (*takes)(const msginfoclass &m);
};

// Indexed by the kind number of groupTree, so the order matters. The first kind takes messages
// with no group flag at all; a message with both the accessibility and the styles flag appears in
// both of those trees.
const TreeKind kTreeKinds[] = {
    {msginfoclass::kGroupKindOther, [](const msginfoclass &m) { return m.groupFlags == 0; }},
    {msginfoclass::kGroupKindAccessibility,
     [](const msginfoclass &m) { return (m.groupFlags & msginfoclass::kGroupAccessibility) != 0; }},
    {msginfoclass::kGroupKindStyles,
     [](const msginfoclass &m) { return (m.groupFlags & msginfoclass::kGroupStyles) != 0; }},
};

// Calls f for each message in array order. A document without a message array gives no calls, and
// null entries are skipped.
template <class F>
void forEachMessage(const fileinfoclass &doc, F f)
{
    if (!doc.messages)
        return;
    for (uint32_t i = 0; i < doc.messages->logicalLength(); ++i) {
        if (msginfoclass *m = doc.messages->items[i])
            f(*m);
    }
}

// The text is passed in because the message lists show the plain text and the Line list the one
// with the group. Any negative image number becomes -1, meaning no image.
ResultRow messageRow(msginfoclass &m, QString text)
{
    ResultRow row;
    row.texts[0] = m.kindName.toQString();
    row.texts[1] = m.lineText.toQString();
    row.texts[2] = std::move(text);
    row.image = m.imageIndex >= 0 ? m.imageIndex : -1;
    row.data = &m;
    return row;
}

// Whether image g is more severe than l (0 error .. 3 message; a message
// never replaces another image).
bool moreSevere(int g, int l) { return g < l; }

} // namespace

std::vector<ResultRow> messageListRows(const fileinfoclass &doc, uint32_t options)
{
    std::vector<ResultRow> rows;
    if (doc.messages)
        rows.reserve(doc.messages->logicalLength());
    forEachMessage(doc, [&](msginfoclass &m) {
        // With both options set, errors only wins. Either option replaces the shownInResults test,
        // so a hidden error is still listed under errors only.
        if (options & kErrorsOnly) {
            if (m.kind != msginfoclass::kError)
                return;
        } else if (options & kWarningsOnly) {
            if (m.kind != msginfoclass::kWarning)
                return;
        } else if (!m.shownInResults) {
            return;
        }
        rows.push_back(messageRow(m, m.text.toQString()));
    });
    return rows;
}

LineRows lineListRows(const fileinfoclass &doc, int32_t line)
{
    LineRows out;
    forEachMessage(doc, [&](msginfoclass &m) {
        if (m.line != line)
            return;
        StrStoreW text;
        m.getTextWithGroup(text, false);
        // The message window gets the first matching message's text without the group prefix that
        // the row shows.
        if (!out.hasMessages)
            out.messageWindowText = m.text.toQString();
        out.hasMessages = true;
        out.rows.push_back(messageRow(m, text.toQString()));
    });
    // The placeholder row leaves data unset, so looking up its message in the model gives null.
    if (!out.hasMessages) {
        ResultRow row;
        row.texts[0] = QStringLiteral("Message");
        row.texts[1] = QString::number(line);
        row.texts[2] = QString::fromUtf16(kNoMessagesForLine);
        row.image = kImageComment;
        out.rows.push_back(std::move(row));
        out.messageWindowText = QString::fromUtf16(kNoMessagesForLine);
    }
    return out;
}

std::optional<std::vector<MessageTreeModel::Category>> groupTree(const fileinfoclass &doc, int kind)
{
    // The upper limit has to follow the size of kTreeKinds.
    if (kind < 0 || kind > 2)
        return std::nullopt;
    const TreeKind &k = kTreeKinds[kind];
    std::vector<MessageTreeModel::Category> tree;
    // Runs parallel to tree: names[i] is the caption of tree[i], so both are extended together.
    std::vector<QString> names;
    if (doc.categories) {
        for (uint32_t i = 0; i < doc.categories->logicalLength(); ++i) {
            const StrStoreExW *c = doc.categories->items[i];
            // Entry 3 of a category's number list holds the mask of the trees it belongs to, so a
            // list with fewer than four entries cannot qualify.
            if (!c || !c->numberList() || c->numberList()->getCount() <= 3 || !((*c->numberList())[3] & k.categoryMask))
                continue;
            MessageTreeModel::Category category;
            category.node.text = c->toQString();
            tree.push_back(std::move(category));
            names.push_back(c->toQString());
        }
    }
    forEachMessage(doc, [&](msginfoclass &m) {
        if (m.category.isEmpty() || !k.takes(m))
            return;
        const QString name = m.category.toQString();
        for (size_t i = 0; i < names.size(); ++i) {
            // The cheap length test comes first. The first category with the name takes the
            // message; a message whose category is not in this tree is left out.
            if (names[i].size() != name.size() || names[i].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            MessageTreeModel::Category &category = tree[i];
            category.children.push_back({m.text.toQString(), m.imageIndex, &m});
            const int l = category.node.image;
            const int g = m.imageIndex;
            // The category shows the most severe image among its messages. Images 2, 0, 1 in turn
            // set it to 2, then 0, and 1 changes nothing. Messages without an image have no
            // effect.
            if (g >= 0 && (l < 0 || moreSevere(g, l)))
                category.node.image = g;
            return;
        }
    });
    // Categories that received no messages stay in the tree, so this applies just when no category
    // matched the mask.
    if (tree.empty()) {
        MessageTreeModel::Category nothing;
        nothing.node.text = QString::fromUtf16(kNoMessagesHere);
        nothing.node.image = kImageNothing;
        tree.push_back(std::move(nothing));
    }
    return tree;
}

QString percentText(uint32_t ended, uint32_t started)
{
    if (started == 0)
        return QStringLiteral("-");
    // More ends than starts give over 100: 3 of 2 is "150.00". The percent sort parses this text
    // back into a number, so it must remain a plain decimal.
    return QString::asprintf("%.2f", double(ended) / double(started) * 100.0);
}

std::vector<ResultRow> tagCountRows(int32_t result)
{
    std::vector<ResultRow> rows;
    // Without a valid result, or with one of the engine functions absent, the list is simply
    // empty.
    if (result < 0 || !pyx.PYXSetInteger || !pyx.PYXGetIntegerEZ || !pyx.PYXGetString2W || !pyx.PYXGetInteger2EZ)
        return rows;
    // This request precedes reading the count and the element values; keep that order.
    pyx.PYXSetInteger(result, id::kResPrepareElements, 1);
    const int32_t n = pyx.PYXGetIntegerEZ(result, id::kResElementCount);
    for (int32_t i = 0; i < n; ++i) {
        const char16_t *name = pyx.PYXGetString2W(result, id::kElemName, i);
        // Unnamed elements are skipped, so a row number can be lower than the engine's element
        // index.
        if (!name)
            continue;
        ResultRow row;
        row.texts[0] = QString::fromUtf16(name);
        const int32_t used = pyx.PYXGetInteger2EZ(result, id::kElemUsed, i);
        const int32_t started = pyx.PYXGetInteger2EZ(result, id::kElemStarted, i);
        const int32_t ended = pyx.PYXGetInteger2EZ(result, id::kElemEnded, i);
        row.texts[1] = QString::number(used);
        row.texts[2] = QString::number(started);
        row.texts[3] = QString::number(ended);
        row.texts[4] = percentText(uint32_t(ended), uint32_t(started));
        rows.push_back(std::move(row));
    }
    return rows;
}

ResultRow openedDocumentRow(fileinfoclass &doc)
{
    ResultRow row;
    row.texts[0] = doc.getString(0x10).toQString();
    row.texts[1] = doc.getTypeName().toQString();
    const char16_t *results = doc.getExtraString(3);
    // An empty text here is what the sort recognizes as a document without a result.
    row.texts[2] = results ? QString::fromUtf16(results) : QString();
    row.texts[3] = doc.getString(0xA).toQString();
    row.data = &doc;
    return row;
}

int severityImage(const fileinfoclass &doc, int firstCounter)
{
    // The counter offset doubles as the image number, most severe first. Counters 0, 2, 5, 0 give
    // 1, the warning image.
    for (int k = 0; k < 4; ++k) {
        if (doc.counter(firstCounter + k) > 0)
            return k;
    }
    return kImageNothing;
}

} // namespace resultrows
