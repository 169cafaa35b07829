#include "documents/schemes/highlightnames.h"

#include "core/engine/engineentrypoints.h"
#include "engine_ids.h"

#include <Qsci/qscilexercss.h>

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>

namespace {

namespace id = qx::engine::id;

// The CSS lexer's lists of properties, by QScintilla's numbers.
constexpr int kCssLists[4] = {1, 3, 4, 6};

// The names of a kind, lowered (Scintilla's HTML lexer lowers what it
// looks up), "name*" as Scintilla's prefix "^name"; empty without an answer.
QList<QByteArray> engineNames(int32_t kind)
{
    const char16_t *text = pyx.PYXGetString6W(id::kKnownNames, kind);
    if (!text)
        return {};
    QList<QByteArray> names = QString::fromUtf16(text).toLower().toUtf8().split(' ');
    for (QByteArray &name : names) {
        if (name.endsWith('*'))
            name = '^' + name.chopped(1);
    }
    names.removeAll(QByteArray());
    return names;
}

QByteArray joined(QList<QByteArray> names)
{
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names.join(' ');
}

QSet<QByteArray> wordsOf(const char *list)
{
    QSet<QByteArray> words;
    for (const QByteArray &word : QByteArray(list ? list : "").split(' '))
        if (!word.isEmpty())
            words.insert(word);
    return words;
}

} // namespace

HighlightNames &HighlightNames::instance()
{
    static HighlightNames names;
    return names;
}

const char *HighlightNames::markupKeywords()
{
    return fromBoundEngine(m_markupSource, [this] { return loadMarkup(); }) ? m_markup.constData() : nullptr;
}

const char *HighlightNames::cssKeywords(int set)
{
    const int *list = std::find(std::begin(kCssLists), std::end(kCssLists), set);
    if (list == std::end(kCssLists) || !fromBoundEngine(m_cssSource, [this] { return loadCss(); }))
        return nullptr;
    return m_css[list - kCssLists].constData();
}

template <typename Load> bool HighlightNames::fromBoundEngine(Source &source, Load load)
{
    // Lists belong to the engine that gave them: another one bound (or none)
    // is asked again, one that gave none is not asked twice. The markup and
    // the CSS lists are asked apart, so that a page alone does not gather
    // the CSS names.
    const void *engine = reinterpret_cast<const void *>(pyx.PYXGetString6W);
    if (engine != source.engine) {
        source.engine = engine;
        source.answered = engine && load();
    }
    return source.answered;
}

bool HighlightNames::loadMarkup()
{
    const QList<QByteArray> elements = engineNames(id::kKnownElements);
    const QList<QByteArray> attributes = engineNames(id::kKnownAttributes);
    if (elements.isEmpty() || attributes.isEmpty())
        return false;
    m_markup = joined(elements + attributes);
    return true;
}

bool HighlightNames::loadCss()
{
    const QList<QByteArray> properties = engineNames(id::kKnownCssProperties);
    if (properties.isEmpty())
        return false;
    // A property keeps the level QScintilla gives it, and with it its colour.
    const QsciLexerCSS own;
    const QSet<QByteArray> css1 = wordsOf(own.keywords(1)), css2 = wordsOf(own.keywords(3));
    QList<QByteArray> lists[4];
    for (const QByteArray &name : properties) {
        const int at = name.startsWith('^') ? 3 : css1.contains(name) ? 0 : css2.contains(name) ? 1 : 2;
        lists[at].append(name);
    }
    for (int i = 0; i < 4; ++i)
        m_css[i] = joined(lists[i]);
    return true;
}
