/*
 * Numbered ids of the validator engine's ABI, shared by the engine library and
 * the editor that loads it. Every value an engine object keeps has an id; flag
 * words are an id plus a bit mask. The entry points themselves are declared in
 * pyxvalidator.h.
 *
 * Argument order where the callers decide it (the engine follows the callers):
 *  - PYXSetCookie(cookie text or null, URL): cookie first; (null, "*") clears all.
 *  - PYXGetString4W(handle, 20000, array id, index): the array is named by the
 *    id that PYXGetInteger4EZW(handle, 23000, name) gave, not by its name.
 *  - PYXGetString8W(handle, 42001, text): the link text to resolve against the
 *    result's base, not a number.
 *  - PYXDisplayHelp(owner, 35000, narrow text, flags): the narrow text is the
 *    flag number in decimal.
 */
#pragma once

#include <cstdint>

namespace qx::engine::id {

// ---- Handles -----------------------------------------------------------------
inline constexpr int32_t kNoHandle = -1;
/// PYXGetNewHandle kinds.
inline constexpr int32_t kKindConfiguration = 1;
inline constexpr int32_t kKindJob = 2;
inline constexpr int32_t kKindBatchConfiguration = 33;
/// Kind answered for result handles (PYXHandle); results come from PYXRunJob only.
inline constexpr int32_t kKindResult = 64;
/// PYXFreeHandle second argument: 0 frees one handle; (0, 1) frees every handle.
inline constexpr int32_t kFreeOne = 0;
inline constexpr int32_t kFreeAll = 1;

// ---- Common answers ----------------------------------------------------------
inline constexpr int32_t kFail = -1;          ///< generic failure
inline constexpr int32_t kBadHandle = -2;     ///< unknown handle or wrong kind
inline constexpr int32_t kUnknownId = -3;     ///< the object has no such id
inline constexpr int32_t kBadArgument = -4;   ///< null text, index out of range
inline constexpr int32_t kNotBuilt = -5;      ///< feature not available in this engine
/// PYXRunJob answers the editor keeps out of its failure report.
inline constexpr int32_t kRunBusy = -10;      ///< the link checker is already running
inline constexpr int32_t kRunNothingToDo = -20; ///< a link-check job found nothing queued

// ---- Program-wide integers (PYXGetInteger3EZ / PYXSetInteger3) ---------------
inline constexpr int32_t kVersion = 16000;             ///< engine version x 10000 (read only)
inline constexpr int32_t kLinksToCheck = 16001;        ///< links queued; set 0 resets the link cache
inline constexpr int32_t kLinkChecksRunning = 16002;   ///< above 0 while the link checker works
inline constexpr int32_t kBatchStarting = 16003;       ///< asked once before the first batch request
inline constexpr int32_t kValidateAllDone = 16006;     ///< set 1 after Validate All / a batch run
inline constexpr int32_t kApplicationWindow = 16008;   ///< the editor's main window handle
inline constexpr int32_t kHelpCookie = 16010;          ///< help-system cookie (0: none)
inline constexpr int32_t kTlsAvailable = 16011;        ///< nonzero when HTTPS can be used
inline constexpr int32_t kLinksChecked = 16012;        ///< links checked so far
inline constexpr int32_t kUpdateCheckNote = 16017;     ///< bit 16: a full update check was answered
inline constexpr int32_t kHandshake = 16025;           ///< the editor's handshake constant
inline constexpr int32_t kQuickCheckDone = 16026;      ///< set 1 after a quick update check
inline constexpr int32_t kUpdateCheckDay = 16027;      ///< day number of the last answered full check
inline constexpr int32_t kLinkCheckWaitStart = 16031;  ///< set 0 when a batch run waits for links

/// The fixed constant the editor hands over under kHandshake.
inline constexpr int32_t kHandshakeValue = 0x51580417;
/// The version this engine reports (17.0400); the editor refuses below 170350.
inline constexpr int32_t kEngineVersion = 170400;
inline constexpr int32_t kOldestAcceptedVersion = 170350;
/// Bit of kUpdateCheckNote.
inline constexpr int32_t kUpdateCheckAnswered = 16;

// ---- Program-wide texts (PYXGetString3W / PYXSetString3W) --------------------
inline constexpr int32_t kVersionText = 17000;     ///< engine version text
inline constexpr int32_t kEditorVersion = 17006;   ///< set by the editor ("17.0400")
inline constexpr int32_t kEditorEdition = 17007;   ///< set by the editor ("Pro")
inline constexpr int32_t kQueueLinkUrl = 17009;    ///< set: queue a URL for the link checker; answers its index
inline constexpr int32_t kNewHtml5Tip = 17013;     ///< tip for new HTML5 documents (may be empty)

// ---- Program-wide flag words (PYXGetFlag2 / PYXSetFlag2) ---------------------
inline constexpr int32_t kProgramFlags = 26000;
inline constexpr uint32_t kProgramAbortLinkCheck = 0x1;
inline constexpr uint32_t kProgramEditorPresent = 0x8;
inline constexpr uint32_t kProgramForceShutdown = 0x40;
inline constexpr uint32_t kProgramLinkCheckAborted = 0x200;
inline constexpr uint32_t kProgramUpdateFlag = 0x800;
inline constexpr int32_t kProgramFlags2 = 26002;
inline constexpr uint32_t kProgramJustUpdated = 0x1;

// ---- Program-wide texts by number (PYXGetString6W) ---------------------------
inline constexpr int32_t kMessageTypeName = 27000; ///< by message kind 1..4
inline constexpr int32_t kToolName = 27002;        ///< by tool kind
inline constexpr int32_t kGroupName = 27003;       ///< by group bits
/// By kKnown* kind: the names the checks know, as the tables write them
/// (SVG's in mixed case), each once, separated by spaces. A name ending in
/// "*" stands for every name it begins ("data-*"). Null for another kind.
inline constexpr int32_t kKnownNames = 27004;
inline constexpr int32_t kKnownElements = 1;      ///< HTML, SVG and MathML elements
inline constexpr int32_t kKnownAttributes = 2;    ///< the attributes of those elements
inline constexpr int32_t kKnownCssProperties = 3; ///< CSS properties and the descriptors of at-rules

// ---- Program-wide lookups by text (PYXGetString5W / PYXGetInteger5EZW / 5W) --
inline constexpr int32_t kLinkStatusText = 24000;    ///< checked URL -> status text
inline constexpr int32_t kLinkDetail = 24001;        ///< checked URL -> detail
inline constexpr int32_t kLinkContentType = 24004;   ///< checked URL -> delivered media type
inline constexpr int32_t kPathToUrl = 24006;         ///< local path -> mapped URL
inline constexpr int32_t kCssPropertyText = 24008;   ///< CSS property -> description
inline constexpr int32_t kHtmlElementText = 24009;   ///< HTML element -> description
inline constexpr int32_t kRootFolder = 24010;        ///< local path -> mapped root folder
inline constexpr int32_t kFunctionText = 24011;      ///< function name -> description
inline constexpr int32_t kLinkStatus = 25003;        ///< checked URL -> status (negative: not checked)
inline constexpr int32_t kLinkBytes = 25007;         ///< checked URL -> size in bytes
inline constexpr int32_t kIsJavaScriptType = 25009;
inline constexpr int32_t kIsCssType = 25010;
inline constexpr int32_t kScriptNameCheck = 25012;   ///< script built-in's name check
inline constexpr int32_t kIsBinaryType = 25013;
inline constexpr int32_t kIsImageType = 25014;
inline constexpr int32_t kIsAudioType = 25015;
inline constexpr int32_t kIsVideoType = 25016;
inline constexpr int32_t kLinkResponseTime = 25017;  ///< checked URL -> milliseconds (negative: none)
inline constexpr int32_t kIsJsonType = 25018;
inline constexpr int32_t kIsXmlType = 25019;
inline constexpr int32_t kIsPngType = 25020;
/// Checked URL -> status once it is final, negative until then: a fragment of
/// a web page is judged only once that page was checked in the run.
inline constexpr int32_t kLinkFinalStatus = 25021;

// ---- Link-checker queue (PYXSetString7W / PYXSetFlag6, by queue index) ------
inline constexpr int32_t kQueueUserName = 28000;
inline constexpr int32_t kQueuePassword = 28001;
inline constexpr int32_t kQueueUserAgent = 28002;
inline constexpr int32_t kQueueAcceptLanguage = 28003;
inline constexpr int32_t kQueueLinkType = 28004;
inline constexpr int32_t kQueueFlags = 39000;
inline constexpr uint32_t kQueueFlagHold = 0x800;
/// Answer of kQueueLinkUrl for a URL that gets no index of its own: the same
/// address is queued or checked already (the link takes that result), or it is
/// not a link the checker checks. A normal answer, not a failure; the calls by
/// queue index refuse it.
inline constexpr int32_t kQueueNoIndex = 0x7FFFFFFF;

// ---- Callbacks (PYXSetPointer) ------------------------------------------------
inline constexpr int32_t kSpellingCallback = 30002;   ///< SpellingCallback
inline constexpr int32_t kDictionaryCallback = 30003; ///< DictionaryNameCallback
/// Requests of the spelling callback.
inline constexpr int32_t kSpellIsWordOk = 1;
inline constexpr int32_t kSpellConfigChanged = 2;
inline constexpr int32_t kSpellIgnoreTest = 4;
inline constexpr int32_t kSpellParseStart = 8;
inline constexpr int32_t kSpellParseFree = 16;
inline constexpr int32_t kSpellParseNext = 32;
inline constexpr int32_t kSpellParseStartCounting = 72;
inline constexpr int32_t kSpellNonLetters = 128;
inline constexpr int32_t kSpellHyphens = 256;
inline constexpr int32_t kSpellClearDictionaries = 512;
inline constexpr int32_t kSpellDictionaryCount = 1024;
inline constexpr int32_t kSpellAddDictionary = 2048;
inline constexpr int32_t kSpellRemoveDictionary = 4096;
inline constexpr int32_t kSpellIsDictionary = 8192;

// ---- Engine windows -------------------------------------------------------------
inline constexpr int32_t kSpellingOptions = 31000;   ///< PYXSpellCheckW
inline constexpr int32_t kMessageQuickHelp = 34000;  ///< PYXDisplayMessage
inline constexpr int32_t kMessageAbout = 34001;
inline constexpr int32_t kMessageAskToolOnOtherType = 34003; ///< answer 1 = go on
inline constexpr int32_t kHelpOnFlag = 35000;        ///< PYXDisplayHelp: flag number as text
inline constexpr int32_t kHelpOpenUrl = 35001;       ///< PYXDisplayHelpW: open a URL or file
inline constexpr int32_t kHelpTopic = 35002;         ///< PYXDisplayHelpW: help topic file
/// PYXDisplayHelpW flags bit: open with the external viewer.
inline constexpr int32_t kHelpFlagViewer = 16;

// ---- Configuration (kinds 1 and 33) -----------------------------------------------
/// PYXHTMLConfiguration operation bits.
inline constexpr uint32_t kCfgLoad = 0x1;
inline constexpr uint32_t kCfgSaveAs = 0x10;        ///< asks for the file: 1 saved, 0 cancelled
inline constexpr uint32_t kCfgSave = 0x20;
inline constexpr uint32_t kCfgClean = 0x40;
inline constexpr uint32_t kCfgLoadAsk = 0x80;       ///< asks for the file: 1 loaded, 0 cancelled
inline constexpr uint32_t kCfgAskAtExit = 0x100;
inline constexpr uint32_t kCfgExportTagPrograms = 0x8000;
inline constexpr uint32_t kCfgImportTagPrograms = 0x10000;
inline constexpr uint32_t kCfgReset = 0x40004;      ///< asks first: 1 reset, 0 cancelled
inline constexpr uint32_t kCfgReloadMessageIds = 0x100000;
inline constexpr uint32_t kCfgReloadTidyProfiles = 0x200000;

/// Configuration integers (PYXGetIntegerEZ / PYXSetInteger).
inline constexpr int32_t kCfgProgressBar = 4004;      ///< set 10 by the batch link-check phase
inline constexpr int32_t kCfgModeCount = 4005;        ///< number of validation modes
inline constexpr int32_t kCfgModeFeatures = 4006;     ///< bit 1: link-check-only mode available
inline constexpr int32_t kCfgMessageIdsUsable = 4008; ///< 1 when the message-ID configuration is usable
inline constexpr int32_t kCfgLinkCheckStart = 4016;   ///< set 0 before links are queued (a new round)
inline constexpr int32_t kCfgProxyMode = 4003;        ///< kProxy* bits (kProxySystem wins)
inline constexpr uint32_t kProxyConfigured = 0x1;     ///< use kCfgProxyHost/Port
inline constexpr uint32_t kProxySystem = 0x4;         ///< use the system's proxy (the environment)
inline constexpr int32_t kCfgFastResponseMs = 4017;   ///< response time below which a link is fast
inline constexpr int32_t kCfgSlowResponseMs = 4018;   ///< response time above which a link is slow
inline constexpr int32_t kModeFeatureLinkCheckOnly = 0x1;
inline constexpr int32_t kCfgConvertLineBreak = 4030; ///< kLineBreak* the Convert tool writes (default LF)
inline constexpr int32_t kCfgCheckSeconds = 4031;     ///< seconds one check may take (default 60, 0 none)
inline constexpr int32_t kCfgLinkCheckSeconds = 4032; ///< seconds one link's check may take (0: the checker's own limits); not stored

/// Configuration texts (PYXGetStringW / PYXSetStringW).
inline constexpr int32_t kCfgFilePath = 7000;        ///< configuration file
inline constexpr int32_t kCfgVersionText = 7001;     ///< version text of the loaded configuration
inline constexpr int32_t kCfgProxyHost = 7002;
inline constexpr int32_t kCfgProxyPort = 7003;
inline constexpr int32_t kCfgProxyUser = 7006;
inline constexpr int32_t kCfgProxyPassword = 7007;
inline constexpr int32_t kCfgLogPath = 7008;         ///< the engine's log file
inline constexpr int32_t kCfgTimePicture = 7013;     ///< template tool's time picture
inline constexpr int32_t kCfgDatePicture = 7014;     ///< template tool's date picture
inline constexpr int32_t kCfgLinkCheckerFile = 7073;
inline constexpr int32_t kCfgTidyProfilesFile = 7080; ///< HTML Tidy profiles file (made on first use)
inline constexpr int32_t kCfgMessageIdFile = 7090;   ///< message-ID configuration file
inline constexpr int32_t kCfgCallerName = 7091;      ///< "PYXEditor", "PYXBatchWizard"
inline constexpr int32_t kCfgTidyProfile = 7092;     ///< current HTML Tidy profile
inline constexpr int32_t kCfgImportOptions = 7114;   ///< set: import an options (.veo) file and store the options
inline constexpr int32_t kCfgBatchFilePath = 7115;   ///< set: a batch run's options (.veo) file (not stored)

/// Configuration texts by index (PYXGetString2W).
inline constexpr int32_t kCfgModeName = 11000;        ///< name of validation mode i (0 "Full")
inline constexpr int32_t kCfgTidyProfileName = 11002;
inline constexpr int32_t kCfgTidyProfileHint = 11003;
inline constexpr int32_t kCfgMessageFlagText = 11004; ///< description of message flag n (a bit of word 1007)

/// Message-ID configuration by id (PYXGetInteger2EZ / PYXSetInteger2).
inline constexpr int32_t kCfgMessageType = 13000;    ///< kType* override
inline constexpr int32_t kCfgMessageEnabled = 13001; ///< 0 disabled
inline constexpr int32_t kTypeError = 1;
inline constexpr int32_t kTypeWarning = 2;
inline constexpr int32_t kTypeComment = 3;
inline constexpr int32_t kTypeMessage = 4;
inline constexpr int32_t kTypeDefault = 5;

/// Configuration lookups by name (PYXGetInteger4EZW / PYXSetInteger4W).
inline constexpr int32_t kCfgTakesEndTag = 21003;
inline constexpr int32_t kCfgExactTextEnabled = 21004; ///< 0: messages with this text are disabled
inline constexpr int32_t kCfgKnownCssProperty = 21006;
inline constexpr int32_t kCfgKnownHtmlElement = 21007;
inline constexpr int32_t kCfgKnownColonName = 21008;
inline constexpr int32_t kCfgKnownFunction = 21010;
inline constexpr int32_t kCfgModeByName = 21011;       ///< mode number of a name, negative when none

/// The validation modes every configuration has, in order.
inline constexpr const char16_t *kModeFull = u"Full";
inline constexpr const char16_t *kModeErrorsOnly = u"Errors only";
inline constexpr const char16_t *kModeErrorsAndWarnings = u"Errors and warnings only";

/// Configuration flag words (PYXGetFlag / PYXSetFlag) and the bits callers use.
inline constexpr int32_t kFlagsGeneral = 1001;
inline constexpr uint32_t kGeneralExtendedMessages = 0x200;
inline constexpr uint32_t kGeneralOpenInEditor = 0x8000000;
inline constexpr int32_t kFlagsDrop = 1003;
inline constexpr uint32_t kDropNoPause = 0x1;
inline constexpr int32_t kFlagsNetwork = 1004;
inline constexpr uint32_t kNetworkOffline = 0x20000;
inline constexpr int32_t kFlagsLogging = 1006;
inline constexpr uint32_t kLoggingOn = 0x8;
inline constexpr int32_t kFlagsMessages = 1007;     ///< message flags: a message with bit n shows only while n is set
/// Bits of word 1007; a message carries at most two (kMsgFirstFlag, kMsgSecondFlag).
inline constexpr uint32_t kMessageFlagProprietary = 0x1;
inline constexpr uint32_t kMessageFlagObsolete = 0x2;
inline constexpr uint32_t kMessageFlagEmpty = 0x4;
inline constexpr uint32_t kMessageFlagReferences = 0x8;   ///< character references and encodings
inline constexpr uint32_t kMessageFlagUnknownCss = 0x10;
inline constexpr uint32_t kMessageFlagRepeatedCss = 0x20;
inline constexpr uint32_t kMessageFlagScript = 0x40;
inline constexpr uint32_t kMessageFlagSpelling = 0x80;
inline constexpr int32_t kFlagsAccessibility = 1021;
inline constexpr uint32_t kAccessibilityOn = 0x100000;
inline constexpr int32_t kFlagsCss = 1022;
inline constexpr uint32_t kCssOn = 0x1;
inline constexpr int32_t kFlagsTidy = 1029;
inline constexpr uint32_t kTidyMessagesOn = 0x1;
inline constexpr int32_t kFlagsNsgmls = 1030;
inline constexpr uint32_t kNsgmlsOn = 0x1;
inline constexpr int32_t kFlagsPhp = 1031;
inline constexpr uint32_t kPhpOn = 0x1;
inline constexpr int32_t kFlagsJavaScriptLint = 1032;
inline constexpr uint32_t kJavaScriptLintOn = 0x10000;
inline constexpr int32_t kFlagsLinkChecker = 1033;
inline constexpr uint32_t kLinkCheckRecheckBad = 32;
inline constexpr int32_t kFlagsSpelling = 1035;
inline constexpr uint32_t kSpellingRepeatedWords = 0x20;
inline constexpr int32_t kFlagsJsLint = 1037;
inline constexpr uint32_t kJsLintOn = 0x1;
inline constexpr int32_t kFlagsScriptFunctions = 1039; ///< mask 0: file-changing script functions allowed
inline constexpr uint32_t kScriptFunctionsAllowed = 0x1;
inline constexpr int32_t kFlagsMobile = 1040;
inline constexpr uint32_t kMobileOn = 0x10000;
inline constexpr int32_t kFlagsBatchLinks = 1041;
inline constexpr uint32_t kBatchLinksCheck = 0x1;
inline constexpr uint32_t kBatchLinksNoMediaType = 0x2;
inline constexpr int32_t kFlagsJsHint = 1042;
inline constexpr uint32_t kJsHintOn = 0x1;
inline constexpr int32_t kFirstFlagWord = 1001;
inline constexpr int32_t kLastFlagWord = 1042;

// ---- Jobs (kind 2) -------------------------------------------------------------------
/// Job integers (PYXSetInteger / PYXGetIntegerEZ).
inline constexpr int32_t kJobInputKind = 5000;    ///< kInput*
inline constexpr int32_t kJobKind = 5001;         ///< document kind (kDoc*) or tool kind (kTool*)
inline constexpr int32_t kJobReset = 5003;        ///< set 0 before a text is handed over
inline constexpr int32_t kJobMode = 5004;         ///< validation mode number
inline constexpr int32_t kJobCodePage = 5008;     ///< code page of the text, -1 none
inline constexpr int32_t kJobRelease = 5009;      ///< release hint: the job will only be read
inline constexpr int32_t kJobLineBreak = 5011;    ///< kLineBreak*
inline constexpr int32_t kJobDiskMark = 5013;     ///< byte-order-mark kind of the file on disk
inline constexpr int32_t kJobStop = 5014;         ///< set 1 from any thread: a running check stops soon
inline constexpr int32_t kInputFile = 1;          ///< the engine reads the file named by 8000
inline constexpr int32_t kInputLines = 2;         ///< lines handed in through 8002
inline constexpr int32_t kLineBreakCr = 1;
inline constexpr int32_t kLineBreakLf = 2;
inline constexpr int32_t kLineBreakCrLf = 3;

/// Document kinds of kJobKind.
inline constexpr int32_t kDocLinkCheck = 7;       ///< start the background link checker
inline constexpr int32_t kDocHtml = 6;
inline constexpr int32_t kDocLinksOnly = 8;
inline constexpr int32_t kDocSpelling = 9;
inline constexpr int32_t kDocCss = 10;
inline constexpr int32_t kDocJavaScript = 14;
inline constexpr int32_t kDocText = 20;
/// Tool kinds of kJobKind.
inline constexpr int32_t kToolLowerCase = 1;
inline constexpr int32_t kToolUpperCase = 2;
inline constexpr int32_t kToolRemoveTags = 3;
inline constexpr int32_t kToolTemplate = 4;
inline constexpr int32_t kToolConvert = 5;
inline constexpr int32_t kToolQuoteValues = 11;
inline constexpr int32_t kToolTidyDialog = 12;
inline constexpr int32_t kToolTidy = 13;
inline constexpr int32_t kToolMapLinks = 16;

/// Job texts (PYXSetStringW / PYXGetStringW).
inline constexpr int32_t kJobName = 8000;         ///< document name, or path with kInputFile
inline constexpr int32_t kJobLine = 8002;         ///< appends one line per call
/// In a line of kJobLine, stands for U+0000, which a NUL-terminated text
/// cannot carry (a lone surrogate no decoded text holds).
inline constexpr char16_t kJobLineNul = 0xDC00;
inline constexpr int32_t kJobUrl = 8004;          ///< URL of a document without a file
inline constexpr int32_t kJobCharset = 8006;      ///< response charset
inline constexpr int32_t kJobFailureText = 8007;  ///< why the last run failed
inline constexpr int32_t kJobContentType = 8008;  ///< response content type
inline constexpr int32_t kJobHeaderLine = 8009;   ///< appends one response header line per call
inline constexpr int32_t kJobSourceLine = 10000;  ///< PYXGetString2W: line i (0-based) of the document

/// Job flag words.
inline constexpr int32_t kJobFlags = 2000;
inline constexpr uint32_t kJobByPath2 = 0x2;
inline constexpr uint32_t kJobByPath16 = 0x10;
inline constexpr uint32_t kJobByPath2048 = 0x800;
inline constexpr uint32_t kJobAsText = 0x2000;
inline constexpr uint32_t kJobValidate4000 = 0x4000;
inline constexpr uint32_t kJobValidate8000 = 0x8000;
inline constexpr uint32_t kJobBatch = 0x10000;
inline constexpr uint32_t kJobProgress = 0x20000;
inline constexpr uint32_t kJobOption40000 = 0x40000;
inline constexpr uint32_t kJobLinkCheckOption = 0x80000;
inline constexpr uint32_t kJobUnicodeCodePage = 0x800000;
inline constexpr uint32_t kJobOption40000000 = 0x40000000;
inline constexpr int32_t kJobFlags2 = 2002;
inline constexpr uint32_t kJob2Option32 = 0x20;
inline constexpr int32_t kJobMarkFlags = 2003;    ///< byte-order mark of handed bytes
inline constexpr uint32_t kMarkUtf8 = 0x1;
inline constexpr uint32_t kMarkUtf16Be = 0x2;
inline constexpr uint32_t kMarkUtf16Le = 0x4;
inline constexpr uint32_t kMarkNone = 0x8;
inline constexpr uint32_t kMarkHttps = 0x100;

/// Tool output on a finished job.
inline constexpr int32_t kJobOutputLineCount = 6002; ///< -1 when there is no output
inline constexpr int32_t kJobOutputCodePage = 6023;
inline constexpr int32_t kJobOutputHasMark = 6024;
inline constexpr int32_t kJobOutputLine = 12000;     ///< PYXGetString2W, 0-based

// ---- Results (from PYXRunJob) ------------------------------------------------------
inline constexpr int32_t kResErrors = 6000;
inline constexpr int32_t kResWarnings = 6001;
inline constexpr int32_t kResMessageCount = 6003;   ///< messages are numbered 1..n
inline constexpr int32_t kResStructureCount = 6004; ///< structure lines 0..n-1
inline constexpr int32_t kResPrepareElements = 6005;///< set 1 before reading element statistics
inline constexpr int32_t kResElementCount = 6006;   ///< element statistics 0..n-1
inline constexpr int32_t kResMessages = 6007;
inline constexpr int32_t kResComments = 6008;
inline constexpr int32_t kResMisspellings = 6009;
inline constexpr int32_t kResRepeatedWords = 6020;
inline constexpr int32_t kResRelease = 6021;        ///< release hint: the result will only be read
/// Set 1 once the links were read: the result lets go of them (its link
/// arrays are empty from then on). The caller reads them no more meanwhile.
inline constexpr int32_t kResLinksRead = 6025;

/// Per message (index 1..n).
inline constexpr int32_t kMsgText = 12001;
inline constexpr int32_t kMsgCategory = 12004;
inline constexpr int32_t kMsgExactText = 12006;     ///< null when the message has none
inline constexpr int32_t kMsgKind = 15000;          ///< kMsgKind*
inline constexpr int32_t kMsgLine = 15001;          ///< settable; below 1 none
inline constexpr int32_t kMsgCharacter = 15002;
inline constexpr int32_t kMsgSpan = 15003;
inline constexpr int32_t kMsgFirstFlag = 15005;     ///< a bit of word 1007, 0 none
inline constexpr int32_t kMsgGroup = 15013;         ///< kGroup* bits
inline constexpr int32_t kMsgSecondFlag = 15014;
inline constexpr int32_t kMsgId = 15015;            ///< negative: none
inline constexpr int32_t kMsgQuotedCount = 15016;   ///< index 0 after the quoting tool
inline constexpr int32_t kMsgCanDisable = 15017;
inline constexpr int32_t kMsgCombined = 15018;      ///< further occurrences combined into this one
inline constexpr int32_t kMsgKindError = 1;
inline constexpr int32_t kMsgKindWarning = 2;
inline constexpr int32_t kMsgKindMessage = 3;
inline constexpr int32_t kMsgKindComment = 4;
inline constexpr uint32_t kGroupStyles = 0x1;
inline constexpr uint32_t kGroupAccessibility = 0x2;
inline constexpr uint32_t kGroupNote = 0x40;        ///< kResNote is added to such messages
/// Every per-message integer (PYXGetInteger2EZ) and text (PYXGetString2W);
/// the engine answers each of them for every message, and no other 12xxx/15xxx id.
inline constexpr int32_t kMsgIntegerIds[] = {kMsgKind,  kMsgLine,       kMsgCharacter, kMsgSpan,     kMsgFirstFlag,
                                             kMsgGroup, kMsgSecondFlag, kMsgId,        kMsgCanDisable, kMsgCombined};
inline constexpr int32_t kMsgTextIds[] = {kMsgText, kMsgCategory, kMsgExactText};

/// Structure outline (index 0..n-1).
inline constexpr int32_t kStructText = 12002;
inline constexpr int32_t kStructLine = 15010;       ///< document line of structure line i
inline constexpr int32_t kStructCharacter = 15011;
/// Element statistics (index 0..n-1).
inline constexpr int32_t kElemName = 12003;
inline constexpr int32_t kElemUsed = 15009;
inline constexpr int32_t kElemStarted = 15006;
inline constexpr int32_t kElemEnded = 15007;
/// Message exports, lines 0.. until null.
inline constexpr int32_t kExportXmlLine = 12005;
inline constexpr int32_t kExportCsvLine = 12007;

/// Result texts.
inline constexpr int32_t kResBase = 9004;           ///< set: the base links are resolved against
inline constexpr int32_t kResNote = 9005;
inline constexpr int32_t kResBaseError = 9006;      ///< why the base is unusable, null when it is fine

/// Result flag words.
inline constexpr int32_t kResFlags = 3000;
inline constexpr uint32_t kResNoOutput = 0x1;
inline constexpr uint32_t kResUnchanged = 0x10;
inline constexpr int32_t kResToolFlags = 3001;
inline constexpr uint32_t kResToolFailed = 0x2;
inline constexpr int32_t kResInfoFlags = 3002;
inline constexpr uint32_t kResPhpSyntax = 0x20;

/// Named result arrays.
inline constexpr int32_t kArrayIdByName = 23000;    ///< PYXGetInteger4EZW: id, negative when absent
inline constexpr int32_t kArrayCount = 15008;       ///< PYXGetInteger2EZ(h, 15008, array id)
inline constexpr int32_t kArrayText = 20000;        ///< PYXGetString4W(h, 20000, array id, i)
inline constexpr int32_t kArrayNumber = 45000;      ///< PYXGetInteger7EZ(h, 45000, array id, i)
inline constexpr int32_t kAbsoluteUrl = 42001;      ///< PYXGetString8W(h, 42001, link text)
inline constexpr const char16_t *kArrLinks = u"links";
inline constexpr const char16_t *kArrLinkTypes = u"linkstypes";
inline constexpr const char16_t *kArrLinkLine = u"links_line";
inline constexpr const char16_t *kArrLinkChar = u"links_char";
inline constexpr const char16_t *kArrLinkComments = u"linkscomments";
inline constexpr const char16_t *kArrLinkFlags = u"links_flags";
inline constexpr const char16_t *kArrLinkIsLocal = u"links_islocal";
inline constexpr const char16_t *kArrLinkStatus = u"links_statusint_loc";
inline constexpr const char16_t *kArrLinkStatusText = u"links_statusstring_loc";
inline constexpr const char16_t *kArrLinkMediaType = u"links_expmediatype";
inline constexpr const char16_t *kArrBaseHref = u"basehref";
inline constexpr const char16_t *kArrTitle = u"documenttitletext";
inline constexpr const char16_t *kArrMetaDescription = u"metadesctext";
/// The status text of a link whose fragment names no anchor of its page
/// (a "#name" link of the page itself, or a link to another page).
inline constexpr const char16_t *kLinkAnchorNotFound = u"Anchor not found";
/// Bits of "links_flags".
inline constexpr uint32_t kLinkLocal = 0x1;
inline constexpr uint32_t kLinkNoReferenceDecoding = 0x20;
inline constexpr uint32_t kLinkScript = 0x40;
inline constexpr uint32_t kLinkStyleSheet = 0x80;
inline constexpr uint32_t kLinkNoAbsoluteUrl = 0x100;
inline constexpr uint32_t kLinkImage = 0x200;
inline constexpr uint32_t kLinkAudio = 0x800;
inline constexpr uint32_t kLinkVideo = 0x1000;
inline constexpr uint32_t kLinkXml = 0x2000;
inline constexpr uint32_t kLinkPng = 0x4000;
/// Link status values (shared with the editor's link store).
inline constexpr int32_t kLinkNotChecked = 1;
inline constexpr int32_t kLinkGood = 2;
inline constexpr int32_t kLinkBad = 3;
inline constexpr int32_t kLinkWarning = 4;

} // namespace qx::engine::id
