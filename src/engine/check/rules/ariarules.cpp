/*
 * Checks an element's role and "aria-" attributes against what its HTML markup already says, and
 * reports conflicts and repetitions. describe() picks a table row for the element from its name,
 * attributes and open ancestors, and records its effective role; it expects the stack before the
 * element is pushed. check() then takes the stack with that element on top and runs the role,
 * context and attribute checks in turn. The stored row and role link the two steps, and the
 * ancestors' roles also decide the context check. The lookup indexes are built on first use and
 * only read afterwards.
 */
#include "engine/check/rules/ariarules.h"

#include "engine/check/values/attributesyntax.h"
#include "engine/check/textmap.h"

#include "support/asciitext.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace qx::engine {

namespace {

using qx::support::ascii::lowerAscii;

// One kind of element and the roles it may carry. The key is a plain tag name or a name with a
// case, such as "img[noalt]" or "input:checkbox", and its spelling must agree with the strings
// that rowFor(), inputRow() and described() compare.
struct AriaRow {
    std::string_view element;
    std::string_view implicit;
    std::string_view allowed; ///< "*" any role, "" none
    bool namingProhibited;
};

// Must be defined before the include below, where it turns each table entry into an AriaRow; the
// entry's naming number becomes a bool.
#define QX_ARIA(element, implicit, allowed, naming) AriaRow{element, implicit, allowed, naming != 0},
constexpr AriaRow kRows[] = {
#include "engine/check/rules/aria_table.inc"
};
#undef QX_ARIA

/// Roles that need one of these roles on an ancestor (WAI-ARIA's required context).
struct ContextRow {
    std::string_view role;
    std::string_view context; ///< roles separated by spaces
};
constexpr ContextRow kContexts[] = {
    {"cell", "row"},
    {"columnheader", "row"},
    {"gridcell", "row"},
    {"listitem", "list group directory"},
    {"menuitem", "menu menubar group"},
    {"menuitemcheckbox", "menu menubar group"},
    {"menuitemradio", "menu menubar group"},
    {"option", "listbox group"},
    {"row", "table grid treegrid rowgroup"},
    {"rowgroup", "table grid treegrid"},
    {"rowheader", "row"},
    {"tab", "tablist"},
    {"treeitem", "tree group"},
};

// Roles that take no name from "aria-label": an element the rules bar from
// naming may be named once it is given a role that is none of these.
constexpr std::string_view kNamelessRoles[] = {"caption", "code", "deletion", "emphasis", "generic", "insertion",
    "none", "paragraph", "presentation", "strong", "subscript", "superscript"};

// checkRole() reports these as deprecated and for that reason leaves them out of its not-allowed
// message.
constexpr std::string_view kDeprecatedRoles[] = {"directory"};
constexpr std::string_view kDeprecatedAttributes[] = {"aria-dropeffect", "aria-grabbed"};

// Input types whose implicit role turns into "combobox" with a "list".
constexpr std::string_view kListTypes[] = {"text", "search", "tel", "url", "email"};

constexpr std::string_view kInputTypes[] = {"button", "checkbox", "color", "date", "datetime-local", "email", "file",
    "hidden", "image", "month", "number", "password", "radio", "range", "reset", "search", "submit", "tel", "text",
    "time", "url", "week"};

/// An attribute, or the counterpart of one, that the native semantics and ARIA both say.
struct PairRow {
    std::string_view aria;
    std::string_view native;
    // SameWhenTrue counts as a repetition if the ARIA value is "true" and as a contradiction
    // otherwise. NeverBoth is a contradiction whatever the values are. SameValue compares the two
    // trimmed texts.
    enum Kind { SameWhenTrue, NeverBoth, SameValue } kind;
};
constexpr PairRow kPairs[] = {
    {"aria-disabled", "disabled", PairRow::SameWhenTrue},
    {"aria-required", "required", PairRow::SameWhenTrue},
    {"aria-readonly", "readonly", PairRow::SameWhenTrue},
    {"aria-hidden", "hidden", PairRow::SameWhenTrue},
    {"aria-placeholder", "placeholder", PairRow::NeverBoth},
    {"aria-valuemax", "max", PairRow::NeverBoth},
    {"aria-valuemin", "min", PairRow::NeverBoth},
    {"aria-colspan", "colspan", PairRow::SameValue},
    {"aria-rowspan", "rowspan", PairRow::SameValue},
};

template <size_t N> bool among(const std::string_view (&list)[N], std::string_view value)
{
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Compares whole tokens, so "row" is not found in "rowgroup". An empty list matches nothing, which
// is how an allowed field of "" bars every role.
bool inWords(std::string_view words, std::string_view word)
{
    bool found = false;
    forEachToken(words, [&](std::string_view token) { found = found || token == word; });
    return found;
}

// Gives null for a key without a row, and callers then skip the rules that need one. The map's
// keys are views into kRows, which outlives it. If a key occurred twice, the first row would stay,
// as emplace() does not overwrite.
const AriaRow *rowOf(std::string_view key)
{
    static const std::unordered_map<std::string_view, const AriaRow *> index = [] {
        std::unordered_map<std::string_view, const AriaRow *> map;
        for (const AriaRow &row : kRows)
            map.emplace(row.element, &row);
        return map;
    }();
    const auto it = index.find(key);
    return it == index.end() ? nullptr : it->second;
}

// Restores the type of the pointer that describe() stored; null when no row was found.
const AriaRow *row(const AriaElement &element)
{
    return static_cast<const AriaRow *>(element.row);
}

// The node must be an element: v is a union, and its element member is read here without a test.
const GumboAttribute *attributeOf(const GumboNode *node, const char *name)
{
    return gumbo_get_attribute(&node->v.element.attributes, name);
}

bool has(const GumboNode *node, const char *name)
{
    return attributeOf(node, name) != nullptr;
}

std::string lowered(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view kSpaces = " \t\n\f\r";
    const size_t begin = text.find_first_not_of(kSpaces);
    // Text of nothing but spaces ends here, since npos must not enter the length computed below.
    // For " true " begin is 1 and the last position 4, which gives a length of 4.
    if (begin == std::string_view::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(kSpaces) - begin + 1);
}

/// The input's type as the browser reads it: lower case, "text" when missing or unknown.
std::string_view inputType(const GumboNode *node)
{
    const GumboAttribute *type = attributeOf(node, "type");
    if (!type)
        return "text";
    // This string is local, so the loop returns the equal entry of kInputTypes rather than a view
    // of it, which would dangle. " CheckBox " thus yields the constant "checkbox".
    const std::string value = lowered(trimmed(type->value));
    for (const std::string_view known : kInputTypes)
        if (known == value)
            return known;
    return "text";
}

// An explicit role replaces the tag's meaning in both directions: a "section" with role
// "presentation" is no scope, while a "div" with role "region" is one.
bool isSectioningScope(const AriaElement &open)
{
    static constexpr std::string_view kScopes[] = {"article", "aside", "main", "nav", "section"};
    static constexpr std::string_view kScopeRoles[] = {"article", "complementary", "main", "navigation", "region"};
    return (!open.explicitRole && among(kScopes, open.name)) || (open.explicitRole && among(kScopeRoles, open.role));
}

/// The rows of the input types, by type.
const AriaRow *inputRow(std::string_view type)
{
    // The prefix "input:" is six characters long, so "input:checkbox" is filed under "checkbox".
    // The row "input[list]" lacks the prefix and is reached through rowOf() instead.
    static const std::unordered_map<std::string_view, const AriaRow *> rows = [] {
        std::unordered_map<std::string_view, const AriaRow *> map;
        for (const AriaRow &row : kRows)
            if (row.element.starts_with("input:"))
                map.emplace(row.element.substr(6), &row);
        return map;
    }();
    const auto it = rows.find(type);
    return it == rows.end() ? nullptr : it->second;
}

/// The rows of the elements whose row is their name, by tag: most elements are looked up here.
const AriaRow *tagRow(GumboTag tag)
{
    // Each tag's name is resolved once, so later lookups only index an array. The slot of the
    // unknown tag stays null, so such elements get no row.
    static const std::array<const AriaRow *, GUMBO_TAG_LAST> rows = [] {
        std::array<const AriaRow *, GUMBO_TAG_LAST> table{};
        for (int tag = 0; tag < GUMBO_TAG_LAST; ++tag)
            if (tag != GUMBO_TAG_UNKNOWN)
                table[tag] = rowOf(gumbo_normalized_tagname(static_cast<GumboTag>(tag)));
        return table;
    }();
    return tag < GUMBO_TAG_LAST ? rows[tag] : nullptr;
}

/// The element's row: by its name, or by its name and the case it stands for.
const AriaRow *rowFor(const GumboNode *node, std::string_view name, const std::vector<AriaElement> &open)
{
    if (name == "a")
        return rowOf(has(node, "href") ? "a[href]" : "a");
    if (name == "area")
        return rowOf(has(node, "href") ? "area[href]" : "area");
    if (name == "img") {
        const GumboAttribute *alt = attributeOf(node, "alt");
        // Only a truly empty value makes the image decorative; alt=" " still selects the plain
        // "img" row.
        return rowOf(!alt ? "img[noalt]" : *alt->value == 0 ? "img[emptyalt]" : "img");
    }
    if (name == "input") {
        const std::string_view type = inputType(node);
        return has(node, "list") && among(kListTypes, type) ? rowOf("input[list]") : inputRow(type);
    }
    if (name == "select") {
        const GumboAttribute *size = attributeOf(node, "size");
        // A "size" that is not a number reads as 0 and leaves a drop-down, as does size="1";
        // size="4" or "multiple" makes a list box.
        const bool listBox = has(node, "multiple") || (size && std::atoi(size->value) > 1);
        return rowOf(listBox ? "select[multiple]" : "select");
    }
    if (name == "header" || name == "footer") {
        // Any open ancestor counts here, not just the parent, unlike the list test for "li" below.
        const bool scoped = std::any_of(open.begin(), open.end(), isSectioningScope);
        if (!scoped)
            return tagRow(node->v.element.tag);
        return rowOf(name == "header" ? "header[scoped]" : "footer[scoped]");
    }
    if (name == "li") {
        // An item keeps its role only in a list that is still a list.
        const AriaElement *parent = open.empty() ? nullptr : &open.back();
        const bool inList = parent && (parent->name == "ul" || parent->name == "ol" || parent->name == "menu") &&
            (!parent->explicitRole || parent->role == "list");
        return rowOf(inList ? "li" : "li[free]");
    }
    return tagRow(node->v.element.tag);
}

/// name in typographic quotes, appended piece by piece (GCC 12 misreads the sum of three strings).
std::u16string quoted(std::string_view name)
{
    std::u16string text(u"\u201C");
    text += utf8ToUtf16(name);
    text += u'\u201D';
    return text;
}

// Names the element for a message, adding the case its row stands for. A case without a phrase
// here, such as "header[scoped]", is given by its name alone.
std::u16string described(const AriaElement &element)
{
    const std::string_view key = row(element) ? row(element)->element : element.name;
    std::u16string text = quoted(element.name);
    if (key.starts_with("input:"))
        return text + u" of type " + quoted(key.substr(6));
    if (key == "input[list]")
        return text + u" with a " + quoted("list");
    if (key.ends_with("[href]"))
        return text + u" with an \u201Chref\u201D";
    // Images with a missing or an empty "alt" have keys of their own, so the plain key means that
    // "alt" has text.
    if (key == "img")
        return text + u" with a non-empty \u201Calt\u201D";
    if (key == "img[noalt]")
        return text + u" without \u201Calt\u201D";
    if (key == "select[multiple]")
        return text + u" that shows a list box";
    return text;
}

std::u16string quotedRoles(std::string_view words)
{
    std::vector<std::string_view> roles;
    forEachToken(words, [&](std::string_view token) { roles.push_back(token); });
    std::u16string text;
    for (size_t i = 0; i < roles.size(); ++i) {
        // The last role is joined by "or" and the earlier ones by commas: "list group directory"
        // becomes “list”, “group” or “directory”.
        if (i > 0)
            text += i + 1 == roles.size() ? u" or " : u", ";
        text += quoted(roles[i]);
    }
    return text;
}

// The length of the start tag as written in the source, so that a message marks the whole tag.
size_t tagSpan(const GumboNode *node)
{
    return node->v.element.original_tag.length;
}

} // namespace

// Call this before the element is pushed: rowFor() takes the last entry of open as the parent. An
// element with an empty name gets no row, but its role is still recorded, so it can serve as
// context for its descendants.
AriaElement AriaRules::describe(const GumboNode *node, std::string_view name, const std::vector<AriaElement> &open)
{
    AriaElement element;
    element.node = node;
    element.name = name;
    const AriaRow *found = name.empty() ? nullptr : rowFor(node, name, open);
    element.row = found;
    if (const GumboAttribute *role = attributeOf(node, "role")) {
        element.role = firstRole(role->value);
        // A "role" attribute from which firstRole() gets nothing does not count as explicit, so
        // the implicit role below still applies.
        element.explicitRole = !element.role.empty();
    }
    if (!element.explicitRole && found)
        element.role = found->implicit;
    return element;
}

// The element must already be on top of open, which therefore may not be empty; the entries below
// it are its ancestors.
void AriaRules::check(const std::vector<AriaElement> &open)
{
    const AriaElement &element = open.back();
    if (element.name.empty())
        return;
    // Tests the attribute rather than explicitRole, because a decorative image is reported for any
    // "role" attribute, even one without a known role.
    if (has(element.node, "role"))
        checkRole(open);
    // Implicit roles are not held to a context, so a bare "li" outside a list gets no message from
    // this check.
    if (element.explicitRole)
        checkContext(open);
    checkAttributes(element);
}

void AriaRules::checkRole(const std::vector<AriaElement> &open)
{
    const AriaElement &element = open.back();
    const GumboNode *node = element.node;
    const size_t at = node->v.element.start_pos.offset;
    const AriaRow *rule = row(element);
    // Nothing else about the role is examined for such an image, so this is its only role message.
    if (rule && rule->element == "img[emptyalt]") {
        out_.add(OwnMessage::RoleOnDecorativeImage, at, tagSpan(node));
        return;
    }
    if (!element.explicitRole)
        return; // no ARIA role: the value's own check reports it
    const std::u16string role = utf8ToUtf16(element.role);
    if (among(kDeprecatedRoles, element.role))
        out_.add(OwnMessage::RoleDeprecated, at, tagSpan(node), role);
    // Only the presence of the naming attributes is tested; an empty "title" is enough to prevent
    // this message.
    if (rule && rule->element == "img[noalt]" && !has(node, "aria-label") && !has(node, "aria-labelledby") &&
        !has(node, "title"))
        out_.add(OwnMessage::ImageRoleWithoutName, at, tagSpan(node));
    // A refusal has already been reported with its reason, so the general rules below would only
    // add a second message on the same role.
    if (!roleFitsPlace(open))
        return;
    if (!rule)
        return;
    if (element.role == rule->implicit) {
        out_.add(OwnMessage::RoleUnnecessary, at, tagSpan(node), role, described(element));
        return;
    }
    // "*" has to be tested apart, because inWords() would look for it as a literal role name.
    if (rule->allowed != "*" && !inWords(rule->allowed, element.role) && !among(kDeprecatedRoles, element.role))
        out_.add(OwnMessage::RoleNotAllowed, at, tagSpan(node), role, described(element));
}

/// Places where an element keeps the role its context gives it; false when one said so.
bool AriaRules::roleFitsPlace(const std::vector<AriaElement> &open)
{
    const AriaElement &element = open.back();
    const GumboNode *node = element.node;
    const AriaElement *parent = open.size() > 1 ? &open[open.size() - 2] : nullptr;
    const size_t at = node->v.element.start_pos.offset;
    const std::u16string role = utf8ToUtf16(element.role);
    const std::u16string name = utf8ToUtf16(element.name);
    // Always gives false, which makes checkRole() stop. Since that also skips its test for a
    // repeated implicit role, the same message is added here: a refused role equal to the implicit
    // one gets both messages.
    const auto refuse = [&](std::u16string why) {
        out_.add(OwnMessage::RoleNotAllowedHere, at, tagSpan(node), role, name, std::move(why));
        if (row(element) && element.role == row(element)->implicit)
            out_.add(OwnMessage::RoleUnnecessary, at, tagSpan(node), role, described(element));
        return false;
    };
    if (!parent)
        return true;
    if (element.name == "li" && !parent->explicitRole &&
        (parent->name == "ul" || parent->name == "ol" || parent->name == "menu")) {
        // Accepted as fitting the place; checkRole() goes on and can still report it as
        // unnecessary.
        if (element.role == "listitem")
            return true;
        return refuse(u"in a list without a role of its own, an item keeps the role \u201Clistitem\u201D.");
    }
    if (element.name == "div" && parent->name == "dl" && element.role != "none" && element.role != "presentation")
        return refuse(u"a group of a \u201Cdl\u201D may only be given \u201Cnone\u201D or \u201Cpresentation\u201D.");
    if (element.name == "summary" && parent->name == "details")
        return refuse(u"it is the summary of its \u201Cdetails\u201D, which gives it its role.");
    if (element.name == "tr" || element.name == "td" || element.name == "th") {
        // The search starts below the element itself and stops at the nearest table, so an outer
        // table has no say. If that nearest table has, for instance, the role "presentation", the
        // row or cell is free to take a role.
        const auto table = std::find_if(open.rbegin() + 1, open.rend(), [](const AriaElement &e) {
            return e.name == "table";
        });
        if (table != open.rend() &&
            (!table->explicitRole || table->role == "table" || table->role == "grid" || table->role == "treegrid"))
            return refuse(u"its \u201Ctable\u201D keeps the semantics of a table.");
    }
    return true;
}

// Looks for the required role on any ancestor, explicit or implicit, not just on the parent. An
// "option" role passes with "listbox" or "group" anywhere above it; a "tab" role without a
// "tablist" above is reported. Roles missing from kContexts need no context.
void AriaRules::checkContext(const std::vector<AriaElement> &open)
{
    const AriaElement &element = open.back();
    const auto context = std::find_if(
        std::begin(kContexts), std::end(kContexts), [&](const ContextRow &row) { return row.role == element.role; });
    if (context == std::end(kContexts))
        return;
    // The last entry is the element itself and is left out, so it cannot supply its own context.
    const bool inside = std::any_of(open.begin(), open.end() - 1, [&](const AriaElement &ancestor) {
        return !ancestor.role.empty() && inWords(context->context, ancestor.role);
    });
    if (!inside)
        out_.add(OwnMessage::RoleNeedsContext, element.node->v.element.start_pos.offset, tagSpan(element.node),
            utf8ToUtf16(element.role), quotedRoles(context->context));
}

void AriaRules::checkAttributes(const AriaElement &element)
{
    const GumboNode *node = element.node;
    const GumboElement &tag = node->v.element;
    if (tag.attributes.length == 0)
        return;
    const size_t at = tag.start_pos.offset;
    const size_t span = tagSpan(node);
    const AriaRow *rule = row(element);
    // Without a row the key is empty, so the comparisons with a key below all fail, while those
    // with the element's name still work.
    const std::string_view key = rule ? rule->element : std::string_view();
    const std::u16string name = utf8ToUtf16(element.name);
    bool anyAria = false;
    for (unsigned i = 0; i < tag.attributes.length && !anyAria; ++i) {
        const auto *attribute = static_cast<const GumboAttribute *>(tag.attributes.data[i]);
        anyAria = std::string_view(attribute->name).starts_with("aria-");
    }
    // The checks below need an "aria-" attribute to report anything, with one exception: a
    // checkbox acting as a button is faulted for lacking "aria-pressed", so it must get past this
    // exit.
    if (!anyAria && !(key == "input:checkbox" && element.role == "button"))
        return;
    if ((key == "input:checkbox" || key == "input:radio") && has(node, "aria-checked"))
        out_.add(OwnMessage::AriaCheckedOnNativeInput, at, span, utf8ToUtf16(key.substr(6)));
    if (key == "input:checkbox" && element.explicitRole && element.role == "button" && !has(node, "aria-pressed"))
        out_.add(OwnMessage::MissingRequiredAttribute, at, span, name, u"aria-pressed");
    // An explicit role outside kNamelessRoles lifts the ban: role "button" allows a name, while
    // role "none" keeps it barred. Each naming attribute present gets its own message.
    if (rule && rule->namingProhibited && !(element.explicitRole && !among(kNamelessRoles, element.role)))
        for (const char *naming : {"aria-label", "aria-labelledby", "aria-braillelabel"})
            if (has(node, naming))
                out_.add(OwnMessage::NamingProhibited, at, span, utf8ToUtf16(naming), name);
    for (const PairRow &pair : kPairs) {
        // The lookup needs a terminated string, which a view does not promise; the temporary
        // string lasts until the call has returned.
        const GumboAttribute *aria = attributeOf(node, std::string(pair.aria).c_str());
        const GumboAttribute *native = aria ? attributeOf(node, std::string(pair.native).c_str()) : nullptr;
        if (!native)
            continue;
        // Stays false for NeverBoth, which is thus reported as a contradiction even when both
        // values agree. For SameValue the text decides: "2" and " 2 " are the same, "2" and "02"
        // are not.
        bool same = false;
        if (pair.kind == PairRow::SameWhenTrue)
            same = lowered(trimmed(aria->value)) == "true";
        else if (pair.kind == PairRow::SameValue)
            same = trimmed(aria->value) == trimmed(native->value);
        out_.add(same ? OwnMessage::AriaRepeatsNative : OwnMessage::AriaContradictsNative, at, span,
            utf8ToUtf16(pair.aria), utf8ToUtf16(pair.native));
    }
    const auto discouraged = [&](const char *attribute, const std::u16string &where) {
        if (has(node, attribute))
            out_.add(OwnMessage::AriaDiscouraged, at, span, utf8ToUtf16(attribute), where);
    };
    // Applies only while the native limit is absent. With "max" present, the pair loop above has
    // already reported "aria-valuemax", so the two never report the same attribute twice.
    if (key == "input:range" || key == "meter" || key == "progress") {
        if (!has(node, "max"))
            discouraged("aria-valuemax", described(element));
        // HTML gives "progress" no "min" attribute, so its "aria-valuemin" is not discouraged
        // here.
        if (key != "progress" && !has(node, "min"))
            discouraged("aria-valuemin", described(element));
    }
    if (key == "input[list]")
        discouraged("aria-haspopup", described(element));
    if (element.name == "select")
        discouraged("aria-multiselectable", u"\u201Cselect\u201D");
    if (element.name == "option")
        discouraged("aria-selected", u"\u201Coption\u201D");
    // Only the value "true" is discouraged on a link; aria-disabled="false" passes without a
    // message.
    if (key == "a[href]") {
        const GumboAttribute *disabled = attributeOf(node, "aria-disabled");
        if (disabled && lowered(trimmed(disabled->value)) == "true")
            out_.add(OwnMessage::AriaDiscouraged, at, span, u"aria-disabled=\"true\"", described(element));
    }
    for (const std::string_view deprecated : kDeprecatedAttributes)
        if (has(node, std::string(deprecated).c_str()))
            out_.add(OwnMessage::AriaDeprecated, at, span, utf8ToUtf16(deprecated));
}

} // namespace qx::engine
