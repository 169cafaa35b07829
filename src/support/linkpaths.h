/*
 * Text-level operations on local paths and simple URLs that need no full URL
 * parser: resolving a link (an "href") against the path or URL of the
 * document that holds it, removing "." and ".." segments, turning "file:"
 * URLs into paths, and small tests on drive letters, separators and
 * file-name parts.
 *
 * They are pure text functions with either the backslash or the slash as
 * separator, chosen by the caller, so lists and reports made on Windows
 * (drive letters, backslashes) still work. POSIX paths: isAbsoluteFilePath
 * accepts "/..." as a local absolute path, stripFileURLPrefix turns a
 * "file:///..." URL without a drive back into "/...", and resolveLink and
 * expandToFullPath treat "/..." as local; resolve against a POSIX base with
 * the slash (kResolveSlash) or kResolveSeparatorFromBase.
 */
#pragma once

#include <cstdint>

class StrStoreW;

// Flags of resolveLink.
inline constexpr uint32_t kResolveBackslash = 0x1;
inline constexpr uint32_t kResolveSlash = 0x2;
inline constexpr uint32_t kResolveDocumentBase = 0x4;      // drop the base's file name
inline constexpr uint32_t kResolveRelativeAsBackslash = 0x8;
inline constexpr uint32_t kResolveRelativeGivesBase = 0x10;
inline constexpr uint32_t kResolveFragmentKeepsBase = 0x20;
inline constexpr uint32_t kResolveSeparatorFromBase = 0x80;

// Results of resolveLink and removeDotSegments.
inline constexpr int kResolveAboveRoot = -1;
inline constexpr int kDotSegmentsAboveRoot = -2;
inline constexpr int kResolveDotSegmentsFailed = -3;

// Modes of removeDotSegments.
inline constexpr int kDotSegmentsBackslash = 1;
inline constexpr int kDotSegmentsSlash = 2;

// Flags of getURLFileNamePart and hasDriveLetter.
inline constexpr uint32_t kUrlFileNameNoFragment = 2;
inline constexpr uint32_t kDriveWithBackslash = 1;  // "X:\"
inline constexpr uint32_t kDriveLetterColon = 2;    // "X:"

// Resolves href against base into out: 0 on success, kResolveAboveRoot (-1)
// when the href climbs above the base's root, kResolveDotSegmentsFailed (-3)
// when dot-segment removal failed; out is empty on failure. Needs
// kResolveBackslash or kResolveSlash (or kResolveSeparatorFromBase), else
// raises JyxException "2012121100: flag 1 or 2 is required".
int resolveLink(StrStoreW &out, const StrStoreW &base, const StrStoreW &href, uint32_t flags);

// Copies text into out with "<sep>..<sep>" and "<sep>.<sep>" segments
// resolved (mode kDotSegmentsBackslash or kDotSegmentsSlash, else raises
// "2012121102"). result: 0, or kDotSegmentsAboveRoot with out empty when a
// ".." has nothing left to remove. A final "..", "." without a separator
// after it stays.
void removeDotSegments(StrStoreW &out, const StrStoreW &text, int mode, int &result);

// For an href beginning with "//": "file:" + href for a local base (a drive
// or a POSIX absolute path), else the base's scheme ("http:") + href; "/" is
// added when the href has no "/" after its host; dot segments are removed
// (result 0, or kResolveDotSegmentsFailed with out empty).
void resolveNetworkPathReference(StrStoreW &out, const StrStoreW &base, const StrStoreW &href, int &result);

// out receives the part after the last "/" or ":" (slashMode) or the last
// "\" or ":"; false, with the whole text in out, when there is none.
bool getFileNamePart(StrStoreW &out, const StrStoreW &text, bool slashMode);

// out receives the last path segment of url without its query; with
// kUrlFileNameNoFragment also without its fragment.
void getURLFileNamePart(StrStoreW &out, const StrStoreW &url, uint32_t flags);

// text receives url cut at its first "#" / its first "?".
void setWithoutFragment(StrStoreW &text, const StrStoreW &url);
void setWithoutQuery(StrStoreW &text, const StrStoreW &url);

// After trimming, a ":" comes before any "/" or "\" (or the end).
bool hasSchemeOrDrivePrefix(const StrStoreW &text);
// The path, without a query from "?" on, ends with "\".
bool endsWithBackslash(const StrStoreW &path);
// Not empty, not ending with the separator, and beginning with a letter,
// ":" and "\", or with "\\", or (POSIX) with "/" followed by a name.
bool isAbsoluteFilePath(const StrStoreW &path);
// kDriveWithBackslash requires a letter, ":" and "\"; kDriveLetterColon
// accepts a letter and ":".
bool hasDriveLetter(const StrStoreW &text, uint32_t flags);
// For a text beginning with "file:/" (without regard to case): drops "file:"
// and every following "/" and turns the other "/" into "\" (a path with a
// drive); a POSIX file URL ("file:///home/x") becomes "/home/x". False,
// text unchanged, for any other text.
bool stripFileURLPrefix(StrStoreW &text);
// A name that begins neither with "http:" nor "https:" (without regard to
// case) is replaced by its full path in the current folder; a Windows
// absolute path, or a full path of 4096 units or more, is left unchanged.
void expandToFullPath(StrStoreW &name);
