/*
 * Collects the messages of one check. Every message passes the options'
 * message-ID configuration (enabled ids, type overrides) and the reported
 * kinds before its text is built, so filtered messages cost little. The
 * engine's own checks (CSS, scripts, spelling) use the OwnMessage table.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/checker.h"
#include "engine/check/textmap.h"

#include <initializer_list>

namespace qx::engine {

/// Messages of the engine's own checks; the value is the stable message id.
enum class OwnMessage : int {
    CssUnterminatedComment = 5001,
    CssUnterminatedString = 5002,
    CssUnexpectedCloseBrace = 5003,
    CssMissingCloseBrace = 5004,
    CssUnexpectedClose = 5005,
    CssMissingClose = 5006,
    CssMissingColon = 5007,
    CssUnknownProperty = 5008,
    CssDuplicateProperty = 5009,
    CssMissingValue = 5010,
    CssSelectorWithoutBlock = 5011,
    CssUnterminatedUrl = 5012,
    CssValueInvalid = 5013,
    CssValueUnknownKeyword = 5014,
    CssValueMissingUnit = 5015,
    CssValueTooMany = 5016,
    CssValueBadColour = 5017,
    CssValueOutOfRange = 5018,
    CssValueNotChecked = 5019,
    CssValueReservedWord = 5020,
    CssValueBadFeatureTag = 5021,
    CssValueBadLanguageTag = 5022,
    CssValueBadAreaRow = 5023,
    CssValueUnevenAreaRows = 5024,
    CssValueAreaNotRectangle = 5025,
    CssValueBadPathData = 5026,
    CssNotADescriptor = 5027,
    CssUnknownAtRule = 5028,
    CssImportNotFirst = 5029,
    CssBadMediaQuery = 5030,
    CssBadPrelude = 5031,
    CssMissingDescriptor = 5032,
    CssUnknownPseudo = 5033,
    CssBadSelector = 5034,
    CssValueObsolete = 5035,
    CssObsoleteDescriptor = 5036,
    // 6001-6007 were the bracket matcher's messages; the compiler replaced them.
    JsSyntaxError = 6008,
    JsCompilerUnavailable = 6009,
    SpellingUnknownWord = 7001,
    DuplicateId = 8001,
    SecondTitle = 8002,
    HeadingLevelSkipped = 8003,
    // Description list groups, what a style sheet in the body may follow.
    ListTextNotAllowed = 8601,
    ListTermWithoutDescription = 8602,
    ListDescriptionWithoutTerm = 8603,
    ListEmptyGroup = 8604,
    StyleNotFirstChild = 8605,
    StyleScoped = 8606,
    DuplicateTerm = 8607,
    // ARIA roles and states beside the elements' own semantics.
    RoleNotAllowed = 8611,
    RoleUnnecessary = 8612,
    RoleNeedsContext = 8613,
    AriaCheckedOnNativeInput = 8614,
    RoleOnDecorativeImage = 8615,
    ImageRoleWithoutName = 8616,
    NamingProhibited = 8617,
    AriaContradictsNative = 8618,
    AriaRepeatsNative = 8619,
    AriaDiscouraged = 8620,
    AriaDeprecated = 8621,
    RoleDeprecated = 8622,
    RoleNotAllowedHere = 8623,
    AriaOnLabelOfControl = 8624,
    // Warnings on valid pages.
    NoFirstLevelHeading = 8632,
    EmptyHeading = 8633,
    SectionWithoutHeading = 8634,
    HtmlWithoutLang = 8635,
    ScriptTypeNotNeeded = 8636,
    StyleTypeNotNeeded = 8637,
    TextNotNfc = 8638,
    // The page's bytes and characters.
    MalformedBytes = 8641,
    NulCharacters = 8642,
    // XHTML and SVG documents read as XML.
    XmlNotWellFormed = 8651,
    XhtmlRootNotInNamespace = 8652,
    XhtmlUnknownElement = 8653,
    XhtmlAttributeCase = 8654,
    XhtmlNoscript = 8655,
    SvgRootNotInNamespace = 8656,
    // A page held against the older document type it declares.
    ElementNotDeclared = 8801,
    AttributeNotDeclared = 8802,
    // Scripts that hold data: JSON, import maps.
    JsonNotValid = 8811,
    ImportMapNotObject = 8812,
    ImportMapUnknownKey = 8813,
    ImportMapValueNotObject = 8814,
    ImportMapEmptySpecifier = 8815,
    ImportMapAddressNotString = 8816,
    ImportMapAddressNotUrl = 8817,
    ImportMapSlashMismatch = 8818,
    ImportMapKeyNotUrl = 8819,
    ImportMapIntegrityNotString = 8820,
    ImportMapWithSrc = 8821,
    // A URL that its scheme's own grammar questions.
    UrlDataFragment = 8822,
    // What an element needs beside its own attribute values.
    SourceMediaMatchesAll = 8823,
    OneOfAttributesRequired = 8824,
    RubyWithoutAnnotation = 8825,
    TitleEmpty = 8826,
    OptionEmpty = 8827,
    ObsoleteAttributeNotConforming = 8828,
    ValueAboveLimit = 8829,
    RubyTextAfterAnnotation = 8830,
    // The table model.
    TableCellsOverlap = 8831,
    TableCellPastRowGroup = 8832,
    TableRowEmpty = 8833,
    TableColumnEmpty = 8834,
    TableRowNarrower = 8835,
    TableRowWider = 8836,
    // Warnings a valid page may still earn.
    HeadingOneNotTopLevel = 8851,
    ViewportPreventsZoom = 8852,
    PrivateUseCharacters = 8853,
    CommentNotXml = 8854,
    TextStartsWithCombining = 8855,
    // Parse errors of the HTML standard's tokenizer and tree construction.
    ParseStrayEndTag = 8101,
    ParseNoElementInScope = 8102,
    ParseEndTagViolatesNesting = 8103,
    ParseEndTagWithOpenElements = 8104,
    ParseEofWithOpenElements = 8105,
    ParseSameTypeOpen = 8106,
    ParseStrayStartTag = 8107,
    ParseStartTagInTable = 8108,
    ParseTextInTable = 8109,
    ParseTextAfterBody = 8110,
    ParseDuplicateAttribute = 8111,
    ParseNoSpaceBetweenAttributes = 8112,
    ParseBadCharInUnquotedValue = 8113,
    ParseRefSurrogate = 8114,
    ParseRefZero = 8115,
    ParseRefC1 = 8116,
    ParseRefOutOfRange = 8117,
    ParseRefNoSemicolon = 8118,
    ParseRefNoDigits = 8119,
    ParseNamedRefNoSemicolon = 8120,
    ParseProcessingInstruction = 8121,
    ParseEmptyEndTag = 8122,
    ParseSelfClosingNonVoid = 8123,
    ParseForbiddenCodePoint = 8124,
    ParseEofInTag = 8125,
    ParseEofInComment = 8126,
    ParseEofInDoctype = 8127,
    ParseEofInRawText = 8128,
    ParseBadDoctype = 8129,
    ParseBadTagName = 8130,
    ParseBadAttributeName = 8131,
    ParseIncorrectComment = 8132,
    ParseUnexpectedStartTag = 8133,
    ParseUnexpectedEndTag = 8134,
    ParseUnexpectedText = 8135,
    ParseNullCharacter = 8136,
    ParseCellInTableBody = 8137,
    ParseUnclosedElement = 8138,
    ParseEndTagWithAttributes = 8139,
    ParseTextFosterParented = 8140,
    ParseStrayDoctype = 8141,
    // Conformance beyond parsing: content models, attributes, obsolete markup.
    ElementNotAllowedAsChild = 8201,
    InteractiveDescendant = 8202,
    BadAttributeValue = 8203,
    BadAttributeValueWhy = 8204,
    MissingRequiredAttribute = 8205,
    ObsoleteAttribute = 8206,
    ObsoleteElement = 8207,
    MissingAncestor = 8208,
    TooManyDescendants = 8209,
    FigureCaptionInside = 8210,
    FigureSecondCaption = 8211,
    IframeNotEmpty = 8212,
    MissingRequiredChild = 8213,
    ListItemTextNotAllowed = 8214,
    // Attribute microsyntaxes and references by id.
    RoleTokensUnknown = 8250,
    XmlLangWithoutLang = 8251,
    LabelForNoControl = 8252,
    ListNoDatalist = 8253,
    FormNoForm = 8254,
    HeadersNoHeaderCell = 8255,
    UsemapNoMap = 8256,
    IdReferenceNoElement = 8257,
    LabelControlNotNamed = 8258,
    // Values whose grammar needs the element at hand, and picture's children.
    ValueLikelyMistaken = 8270,
    AttributeNotAllowedHere = 8271,
    AttributeNeedsAnother = 8272,
    ImageWithoutSource = 8273,
    PictureWithoutImg = 8274,
    PictureHoldsText = 8275,
    SourceWithoutCondition = 8276,
    CustomDataNameNotXml = 8277,
    // URLs in attribute values.
    UrlInvalid = 8290,
    UrlEmpty = 8291,
    UrlNotAbsolute = 8292,
    UrlNotHttp = 8293,
    // The character encoding declaration.
    MetaCharsetNotInHead = 8301,
    MetaCharsetAfter1024Bytes = 8302,
    SecondCharsetDeclaration = 8303,
    CharsetNotUtf8 = 8304,
    BomDisagreesWithDeclaration = 8305,
    // Where an element may stand beyond what the parser enforces.
    StyleRuleInBody = 8401,
    StyleImportInBody = 8402,
    StyleScopeStartInBody = 8403,
    LinkInBody = 8404,
    MetaInBody = 8405,
    ForbiddenDescendant = 8406,
    MainForbiddenDescendant = 8407,
    // Inline SVG and MathML, by their own rules.
    ForeignUnknownElement = 8701,
    ForeignChildNotAllowed = 8702,
    ForeignAttributeNotAllowed = 8703,
    ForeignMissingAttribute = 8704,
    ForeignChildRepeated = 8705,
    ForeignTextNotAllowed = 8706,
    ForeignObsoleteValue = 8707,
    TooManyMessages = 9001,
    NestingTooDeep = 9002,
    TooManyAttributes = 9003,
    TooManyElements = 9004,
    CheckTimeUp = 9005,
    CheckStopped = 9006,
    EncodingNotAllowed = 9007,
    CheckOutOfMemory = 9008,
    ParserReportsWithoutEnd = 9009,
};

/// The largest number of messages one check keeps.
inline constexpr size_t kMaxMessages = 100000;

class MessageSink {
public:
    MessageSink(const CheckOptions &options, const TextMap &map, std::vector<CheckMessage> &out);

    /// Decides whether a message with this id and default kind is reported;
    /// kind becomes the overridden kind. False once the message cap is hit.
    bool accept(int id, MessageKind &kind);
    /// accept() for an own message of its default kind.
    bool accepts(OwnMessage which);
    /// Adds a message that accept() let through (its kind already final).
    void add(CheckMessage &&message);
    /// Adds an own message at a UTF-16 offset of the document; %1, %2, %3 in
    /// its text are replaced by args.
    void add(OwnMessage which, size_t offset, int span, std::initializer_list<std::u16string_view> args = {});
    /// Adds an own message the first time only (faults of the whole check).
    void addOnce(OwnMessage which, size_t offset);

    /// Drops every later message (checks run for their links only).
    void mute() { reportKinds_ = 0; }

    const TextMap &map() const { return map_; }
    const CheckOptions &options() const { return options_; }

private:
    const CheckOptions &options_;
    const TextMap &map_;
    std::vector<CheckMessage> &out_;
    uint32_t reportKinds_;
    bool capped_ = false;
    std::vector<OwnMessage> once_;
};

/// An own message tied to no place, always shown (about the check itself).
CheckMessage unplacedMessage(OwnMessage which, std::initializer_list<std::u16string_view> args = {});

/// A number in decimal ("C" locale).
std::u16string toDecimal(long long value);

/// Replaces %1..%9 in format by args.
std::u16string formatText(std::u16string_view format, std::initializer_list<std::u16string_view> args);

} // namespace qx::engine
