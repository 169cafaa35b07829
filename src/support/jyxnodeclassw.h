/*
 * JyxNodeClassW: the in-memory tree of the program's own XML node files
 * (batch target lists, tag-inserter configurations, web-request records).
 * A small, tolerant model of XML: elements with attributes, text that keeps
 * its line structure, comments and CDATA sections, and xmlns declarations
 * recorded per element. Nothing here validates; the tree reads back what the
 * writer writes and what users typically type into these files.
 *
 * Kinds of node: 0 empty (a fresh node, or the unnamed container whose
 * children are a file's top-level nodes), 1 one-line text, 2 multi-line text
 * (a FileStoreW of lines), 3 tag (element), 4 discarded text (only while
 * reading with kLoadDropText).
 *
 * Attribute 0 of a tag is its name and has no value; real attributes start
 * at index 1, so lookups by name either skip index 0 (kSkipName) or can find
 * the tag name itself.
 *
 * The reader (jyxnodereader.cpp) and writer (jyxnodewriter.cpp) are members
 * declared in their own sections below. A tree belongs to one thread.
 */
#pragma once

#include "support/errorstorew.h"
#include "support/filestorew.h"
#include "support/pointerarraymanager.h"
#include "support/specificlocationw.h"
#include "support/strstoreexw.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

// One attribute: its name is the rich-string text; the value as it stood in
// the file (references not yet decoded) and/or the decoded value.
class JyxNodeAttributeStoreW : public StrStoreExW {
public:
    JyxNodeAttributeStoreW() = default;
    // Named name (exact capacity), no values.
    explicit JyxNodeAttributeStoreW(std::u16string_view name) : StrStoreExW(name) {}
    // Deep copy of name and values (not the has-no-value flag's owner state).
    JyxNodeAttributeStoreW(const JyxNodeAttributeStoreW &other);
    JyxNodeAttributeStoreW &operator=(const JyxNodeAttributeStoreW &) = delete;

    // The value by the value-read rule: the source value once it is known to
    // hold no '&'; else the decoded value (made from the source value on the
    // first read, references decoded once); null when there is none.
    const StrStoreW *readValue();

    // As in the file, optional; held in place, as nearly every attribute
    // read from a file has one.
    std::optional<StrStoreW> sourceValue;
    std::unique_ptr<StrStoreW> decodedValue;  // decoded copy of the source value
    bool sourceIsFinal = false;               // the source value is read as it is: it holds
                                              // no '&', or was set as a literal value
    bool hasNoValue = false;                  // a bare name without '='
};

// One xmlns declaration of an element.
struct JyxNodeNamespaceW {
    const JyxNodeAttributeStoreW *attribute = nullptr; // the declaring attribute, not owned
    StrStoreW_NoPreAlloc prefix;                       // empty for the default namespace
    StrStoreW_NoPreAlloc name;                         // the declared namespace name
};

class JyxNodeClassW {
public:
    // Kinds.
    static constexpr int32_t kKindEmpty = 0;
    static constexpr int32_t kKindTextOne = 1;
    static constexpr int32_t kKindTextMulti = 2;
    static constexpr int32_t kKindTag = 3;
    static constexpr int32_t kKindDiscarded = 4;

    // Node flags.
    static constexpr uint32_t kFlagInline = 0x1;          // children written without line breaks
    static constexpr uint32_t kFlagComment = 0x2;         // the text is a comment
    static constexpr uint32_t kFlagCData = 0x4;           // the text is a CDATA section
    static constexpr uint32_t kFlagBareDeclaration = 0x8; // comment written "<" text ">"
    static constexpr uint32_t kFlagBareCData = 0x20;      // CDATA written "<" text ">"
    static constexpr uint32_t kFlagHasContent = 0x40;     // counts as content for hasContent
    static constexpr uint32_t kFlagDumpAnnotation = 0x80; // dump annotation of a tag
    static constexpr uint32_t kFlagEndTag = 0x100;        // '<name></name>' when empty
    static constexpr uint32_t kFlagEndTag2 = 0x200;       // the same (another dump annotation)

    // clear() modes.
    static constexpr uint32_t kClearNode = 2;
    static constexpr uint32_t kClearDetach = 4;
    // addChildTag: return an existing child tag of that name.
    static constexpr uint32_t kReuseChild = 1;
    // addAttribute flags.
    static constexpr uint32_t kAttrNoValue = 1;
    static constexpr uint32_t kAttrLiteral = 8;
    // Lookup flags.
    static constexpr uint32_t kSkipName = 1;          // skip attribute 0 (the tag name)
    static constexpr uint32_t kLookupNoCase = 2;      // getAttributeValue: findAttributeNoCase
    static constexpr uint32_t kValueDigitsOnly = 4;   // getAttributeValue: decimal digits only
    static constexpr uint32_t kNeedNonBlankValue = 8; // findAttributeNoCase: a non-blank value
    // setAttributeValue: add the attribute when missing.
    static constexpr uint32_t kAddMissing = 1;

    // Kind parts.
    struct JyxNodeStuff {
        virtual ~JyxNodeStuff() = default;
    };
    struct JyxNodeStuff_Text_One : JyxNodeStuff {
        JyxNodeStuff_Text_One() = default;
        // Holding the text (exact capacity).
        explicit JyxNodeStuff_Text_One(std::u16string_view t) : text(t) {}
        StrStoreExW text; // references already decoded
    };
    struct JyxNodeStuff_Text_Multi : JyxNodeStuff {
        FileStoreW lines; // decoded; an open last line ends without a line break
    };
    struct JyxNodeStuff_Tag : JyxNodeStuff {
        std::unique_ptr<PointerArrayManagerT<JyxNodeAttributeStoreW>> attributes;
        std::optional<SpecificLocationW> sourceLocation; // of the start tag (the dump shows it)
        std::unique_ptr<PointerArrayManagerT<JyxNodeNamespaceW>> namespaces;
        JyxNodeAttributeStoreW *name = nullptr; // attribute 0
    };

    // Kind 0, flags 0, no children, parent, kind part or errors; index -1.
    JyxNodeClassW();
    // Deletes the children, the kind part and the errors.
    ~JyxNodeClassW();
    JyxNodeClassW(const JyxNodeClassW &) = delete;
    // Deep copy: the target is cleared (kClearDetach), then children (each
    // with the target as parent), errors, flags, kind, attributes or text
    // are copied. Namespace declarations are not copied.
    JyxNodeClassW &operator=(const JyxNodeClassW &other);

    // kClearNode (0 means the same): kind 0, flags 0, children and errors
    // deleted. kClearDetach: also parent null and index -1.
    void clear(uint32_t mode = 0);
    // Replaces the kind part by an empty one of the kind (none for 0 and 4).
    void setKind(int32_t kind);

    // ---- state ----
    int32_t getKind() const noexcept { return m_kind; }
    bool isTag() const noexcept { return m_isTag; }
    uint32_t getFlags() const noexcept { return m_flags; }
    void setFlags(uint32_t flags) noexcept { m_flags = flags; }
    JyxNodeClassW *getParent() const noexcept { return m_parent; }
    int32_t getIndexInParent() const noexcept { return m_indexInParent; }
    // Children (0 when none).
    int getChildCount() const noexcept { return m_children ? int(m_children->inarray) : 0; }
    JyxNodeClassW *getChild(int index) const noexcept;
    // The tag name (attribute 0), empty for other kinds.
    std::u16string_view getName() const noexcept;
    // The kind parts, null unless the node is of that kind.
    JyxNodeStuff_Text_One *textOne() const noexcept;
    JyxNodeStuff_Text_Multi *textMulti() const noexcept;
    JyxNodeStuff_Tag *tag() const noexcept;
    // Attributes of a tag (the name included), 0 for other kinds.
    int getAttributeCount() const noexcept;
    JyxNodeAttributeStoreW *getAttribute(int index) const noexcept;
    // The errors, null until the first one.
    ErrorStoreW *getErrors() const noexcept { return m_errors.get(); }

    // ---- children ----

    // Appends a new child tag named name (null: an empty kind-0 child) and
    // returns it; with kReuseChild and a name, the first child tag of that
    // name (case-sensitive) instead when there is one.
    JyxNodeClassW *addChildTag(const char16_t *name, uint32_t flags = 0);
    // Appends a node (owned from now on), setting its parent and index.
    JyxNodeClassW *appendChild(std::unique_ptr<JyxNodeClassW> child);
    // The first child tag named name (exactly, or without regard to case).
    JyxNodeClassW *findChildTag(std::u16string_view name, bool caseSensitive) const;
    // Deletes the child and closes the gap (later indices lowered).
    void removeChild(JyxNodeClassW *child);
    // Removes every child tag named name (case-sensitive).
    void removeChildTags(std::u16string_view name);
    // The child's position (stored into the child), -1 when absent.
    int indexOfChild(JyxNodeClassW *child) const;
    // Detaches every child and hands them over in order (no copies: a large
    // tree is taken apart without allocating); this node keeps none.
    std::vector<std::unique_ptr<JyxNodeClassW>> detachChildren();

    // ---- attributes ----

    // Appends an attribute (the node becomes a tag first). value null implies
    // kAttrNoValue; kAttrLiteral stores the value as decoded (never decoded
    // again), otherwise it is the source value, decoded on the first read.
    // At index 0 it becomes the tag name. A name starting "xmlns" (first
    // unit 'x') registers a namespace. Returns the attribute.
    JyxNodeAttributeStoreW *addAttribute(std::u16string_view name, const char16_t *value, uint32_t flags = 0);
    JyxNodeAttributeStoreW *addAttribute(const StrStoreW &name, const StrStoreW *value, uint32_t flags = 0);
    // Records the attribute's xmlns declaration ("xmlns" the default,
    // "xmlns:p" the prefix p; other names nothing).
    void registerNamespace(const JyxNodeAttributeStoreW *attribute);
    // Exact match; kSkipName skips attribute 0.
    JyxNodeAttributeStoreW *findAttribute(std::u16string_view name, uint32_t flags = kSkipName) const;
    // Match without regard to case; kSkipName; with kNeedNonBlankValue the
    // first match is returned only when its value holds a non-white-space
    // character (null otherwise, the search does not go on).
    JyxNodeAttributeStoreW *findAttributeNoCase(std::u16string_view name, uint32_t flags = kSkipName) const;
    // Exact match of length units of name; null or empty names find nothing.
    JyxNodeAttributeStoreW *findAttributeWithLength(const char16_t *name, int length, uint32_t flags) const;
    // The attribute's value by the value-read rule (kLookupNoCase,
    // kValueDigitsOnly: only a value of decimal digits, "" passing); null
    // when there is none. Valid until the attribute changes.
    const char16_t *getAttributeValue(std::u16string_view name, uint32_t flags = kSkipName) const;
    // The value of a real attribute found by findAttributeWithLength.
    const StrStoreW *getAttributeValueStore(const char16_t *name, int nameLength) const;
    // The value as a base-10 integer (leading digits, sign allowed); -1 when
    // there is no such attribute or no value.
    int32_t getAttributeValueInt(std::u16string_view name, uint32_t flags = kSkipName) const;
    // Sets a real attribute's value literally (an equal value is left as it
    // is): 1 set, 2 added (kAddMissing), 0 missing and not added.
    int setAttributeValue(std::u16string_view name, const char16_t *value, uint32_t flags = 0);
    // Removes and deletes the real attribute of that name (exact match);
    // namespace declarations ("xmlns...") stay. True when one was removed.
    bool removeAttribute(std::u16string_view name);
    // Whether attribute index was written as a bare name.
    bool attributeHasNoValue(int index) const noexcept;

    // ---- errors ----
    void addError(int32_t code, const char16_t *text);
    // Adds the other store's code and message when it holds an error.
    void addErrors(const ErrorStoreW &other);

    // ---- content tests (used by the writer) ----

    // Every child is one-line text (also true without children).
    bool allChildrenAreOneLineText() const noexcept;
    // Text other than white space (not comments), or (allowFlag) a tag with
    // kFlagHasContent, anywhere in this subtree.
    bool hasContent(bool allowFlag = true) const noexcept;

    // ---- reading (jyxnodereader.cpp) ----

    // Results of reading one node.
    static constexpr int kReadNode = 0;
    static constexpr int kReadEndTagAhead = 1;
    static constexpr int kReadEndOfSource = 2;
    static constexpr int kReadChildFailed = -2;
    static constexpr int kReadBadEndTag = -3;
    static constexpr int kReadBadDeclaration = -4;
    static constexpr int kReadNoChild = -5;
    static constexpr int kReadUnclosedElement = -6;
    static constexpr int kReadMissingEquals = -7;
    static constexpr int kReadUnclosedComment = -8;
    static constexpr int kReadUnclosedCData = -9;
    static constexpr int kReadCannotOpen = -100;
    // Reading flags.
    static constexpr uint32_t kLoadFromStart = 1;  // start of the source; skip the prolog
    static constexpr uint32_t kLoadAsChildren = 2; // every node as a child of this one
    static constexpr uint32_t kLoadDropText = 4;   // text nodes are not kept
    static constexpr uint32_t kLoadDropBlankText = 8; // text of white space only is not kept
    // Elements may nest this deep; deeper input fails with kReadNoChild
    // (the reader recurses once per level).
    static constexpr int kMaxDepth = 256;

    // Loads the file ("rb", encoding detected by the store) and reads it with
    // loadNodeTree(flags | kLoadFromStart). kReadCannotOpen when it cannot be
    // loaded (this node unchanged).
    int loadNodeTreeFromFile(const char16_t *fileName, uint32_t flags);
    // Reads one node (or with kLoadAsChildren every node) from the source's
    // cursor into this node. Results kRead*; errors stand in getErrors().
    int loadNodeTree(FileStoreW &source, uint32_t flags);
    // Reads every node up to the end of the source as children of this
    // unnamed node: kReadEndOfSource normally, kReadEndTagAhead at an end tag
    // of no element (nodes before it kept), or the failing node's result.
    int loadNodeTreeAsChildren(FileStoreW &source, uint32_t flags);

    // ---- writing (jyxnodewriter.cpp) ----

    // Flags of a writing walk.
    static constexpr uint32_t kPrintUtf8Declaration = 0x1;
    static constexpr uint32_t kPrintHeader = 0x2;
    static constexpr uint32_t kPrintDump = 0x4;
    static constexpr uint32_t kPrintDumpLines = 0x8;
    static constexpr uint32_t kPrintDumpEndTagOnLine = 0x10;
    static constexpr uint32_t kPrintDumpMark = 0x20; // " (i)" after tags with kFlagDumpAnnotation
    // What getNodeText returns.
    static constexpr int kTextTagName = 1;
    static constexpr int kTextAttributeName = 2;
    static constexpr int kTextAttributeValue = 3;

    // The state of one writing walk.
    struct JyxNodeprintNodeTreeArgs {
        FileStoreW *target = nullptr;      // the lines being filled, not owned
        int32_t level = 0;                 // indentation level; -1 inline
        uint32_t flags = 0;                // kPrint*
        StrStoreW indentation;             // reused for each line break
        std::unique_ptr<StrStoreW> header; // optional first line
        // Where each start tag landed (dump mode), when given; not owned.
        PointerArrayManagerT<SpecificLocationW> *locations = nullptr;
        bool bodyStarted = false; // a node has been written after the header
    };

    // Writes this tree to a file: with flags & 3 a declaration line for the
    // code page first (encoding="UTF-8" for 65001), then the nodes from
    // level. writeMode goes to FileStoreW::writeToFile as its options; a
    // file that may hold credentials (a target list with web requests) is
    // saved with FileStoreW::kWritePrivate (mode 0600).
    // Returns 0, or kReadCannotOpen (-100) when the file cannot be written
    // (the reason then stands in getErrors()).
    int saveNodeTreeToFile(const char16_t *fileName, int32_t codePage, uint32_t writeMode, int32_t level,
                           uint32_t flags);
    // 1 "<?xml version="1.0"?>", 2 the same with encoding="UTF-8", else null.
    static const char16_t *getXmlDeclaration(int kind) noexcept;
    // Writes this node and its subtree into args.target.
    void printNodeTree(JyxNodeprintNodeTreeArgs &args) const;
    // Writes this node's own markup: a start tag or a text.
    void printNode(JyxNodeprintNodeTreeArgs &args) const;
    // out becomes the tag name (kTextTagName), attribute index's name or its
    // escaped value; quote adds double quotes. 0, or -1 for no such
    // attribute.
    int getNodeText(StrStoreW &out, int what, int index, bool quote) const;
    // Fills args.indentation for args.level: "\n" and one space per level,
    // or in dump mode "\n" and one "| " per level.
    static void makeIndentation(JyxNodeprintNodeTreeArgs &args);

private:
    // Scratch strings and pending nodes shared by one read.
    struct ReadScratch;
    // Reading one node at a nesting depth (steps of loadNodeTree).
    int readNode(FileStoreW &source, uint32_t flags, int depth, ReadScratch &scratch);
    int readDelimited(FileStoreW &source, const char16_t *close, uint32_t flag, int32_t code,
                      const char16_t *message, int result, ReadScratch &scratch);
    void readText(FileStoreW &source, uint32_t flags, ReadScratch &scratch);
    int readElement(FileStoreW &source, uint32_t flags, int depth, ReadScratch &scratch);
    int readContent(FileStoreW &source, uint32_t flags, int depth, ReadScratch &scratch);
    int readEndTag(FileStoreW &source, ReadScratch &scratch);
    // Kind 1 holding the text.
    void setTextOne(std::u16string_view text);
    // Moves the attributes read into scratch into the attribute array.
    void takeAttributes(ReadScratch &scratch);
    // Appends the children pending in scratch from index first on.
    void takeChildren(ReadScratch &scratch, size_t first);
    // Puts a new attribute at the end (name taken over, value taken over);
    // an xmlns attribute registers its namespace.
    JyxNodeAttributeStoreW *appendAttribute(std::unique_ptr<JyxNodeAttributeStoreW> attribute);
    // The same without registering a namespace.
    JyxNodeAttributeStoreW *storeAttribute(std::unique_ptr<JyxNodeAttributeStoreW> attribute);
    PointerArrayManagerT<JyxNodeClassW> &childArray();
    // The attribute array of this tag node, made on first use.
    PointerArrayManagerT<JyxNodeAttributeStoreW> &attributeArray();
    JyxNodeClassW *detachLastChild();
    // Writer helpers.
    void printStartTag(JyxNodeprintNodeTreeArgs &args) const;
    void printEndTag(JyxNodeprintNodeTreeArgs &args) const;
    void printText(JyxNodeprintNodeTreeArgs &args, bool first) const;

    bool m_isTag = false;
    int32_t m_kind = kKindEmpty;
    uint32_t m_flags = 0;
    std::unique_ptr<PointerArrayManagerT<JyxNodeClassW>> m_children;
    JyxNodeClassW *m_parent = nullptr;
    int32_t m_indexInParent = -1;
    std::unique_ptr<JyxNodeStuff> m_stuff;
    std::unique_ptr<ErrorStoreW> m_errors;
};

// Whether the text holds a character that is not white space (the C
// library's wide white space). False for null.
bool hasNonWhiteSpace(const char16_t *text);
// Whether the text is not empty and all white space.
bool isOnlyWhiteSpace(const char16_t *text);
