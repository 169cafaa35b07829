// Helpers of the XML node tests: a compact description of a tree.
#pragma once

#include "support/jyxnodeclassw.h"

#include <QString>
#include <string>

namespace nodetest {

inline std::string utf8(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

// Tags as name[attr=value,...](children...), one-line text as 'text',
// multi-line text as ['line',...] with … after an open last line; a comment
// is marked !, a CDATA section #. The children of an unnamed node are joined
// by spaces.
inline std::string describe(const JyxNodeClassW &node)
{
    std::string out;
    const uint32_t flags = node.getFlags();
    const std::string mark = (flags & JyxNodeClassW::kFlagComment) ? "!" : (flags & JyxNodeClassW::kFlagCData) ? "#" : "";
    auto children = [&] {
        std::string list;
        for (int i = 0; i < node.getChildCount(); ++i) {
            if (i)
                list += ' ';
            list += describe(*node.getChild(i));
        }
        return list;
    };
    switch (node.getKind()) {
    case JyxNodeClassW::kKindTextOne:
        return mark + "'" + utf8(node.textOne()->text.view()) + "'";
    case JyxNodeClassW::kKindTextMulti: {
        const FileStoreW &lines = node.textMulti()->lines;
        out = mark + "[";
        for (uint32_t i = 0; i < lines.lines().inarray; ++i) {
            if (i)
                out += ',';
            out += "'" + utf8(lines.lines().items[i]->view()) + "'";
        }
        if (lines.isLastLineOpen())
            out += "…";
        return out + "]";
    }
    case JyxNodeClassW::kKindTag: {
        out = utf8(node.getName());
        if (node.getAttributeCount() > 1) {
            out += '[';
            for (int i = 1; i < node.getAttributeCount(); ++i) {
                JyxNodeAttributeStoreW *attribute = node.getAttribute(i);
                if (i > 1)
                    out += ',';
                out += utf8(attribute->view());
                if (!attribute->hasNoValue) {
                    const StrStoreW *value = attribute->readValue();
                    out += '=' + (value ? utf8(value->view()) : std::string());
                }
            }
            out += ']';
        }
        if (node.getChildCount() > 0)
            out += '(' + children() + ')';
        return out;
    }
    default:
        return children();
    }
}

// The composed errors of a node ("" without errors).
inline std::string errorsOf(const JyxNodeClassW &node)
{
    const ErrorStoreW *errors = node.getErrors();
    if (!errors)
        return {};
    StrStoreW out;
    return errors->getErrorString(out).toQString().toStdString();
}

} // namespace nodetest
