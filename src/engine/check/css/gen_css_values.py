#!/usr/bin/env python3
"""Writes css_values.inc: the value definition syntax of every CSS property,
named type and function, the names of the descriptors that stand in
declaration blocks of at-rules, and the names of the at-rules, for the CSS
value check and the known-names lookups.

    python3 gen_css_values.py <@webref/css folder> <mdn-data folder>

scripts/gen-css-values fetches the pinned packages and runs this. The
grammar comes from @webref/css, the extract of the CSS specifications
themselves (with their numeric ranges). The MDN data fills in only what the
specifications no longer define: legacy properties browsers still take,
and types that the specifications' syntaxes name without defining.
Vendor-prefixed properties and custom properties are left out: their values
are not checked. The rows are sorted by kind and name; syntax texts are
ASCII only ("inf" for the infinity sign), with the mends below and the
newer syntaxes of css_newer_syntaxes.py. The descriptors of the at-rules in
CHECKED_AT_RULES carry their syntax and their at-rule, for the value check;
the others only their names. The Obsolete rows give the values (and a
descriptor) that older standards define and today's CSS dropped, which the
check calls obsolete, not invalid.
"""
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "css_values.inc")
sys.dont_write_bytecode = True  # no cache folder among the sources
sys.path.insert(0, HERE)
from css_newer_syntaxes import NEWER_SYNTAXES  # noqa: E402

# At-rules whose descriptors' values are checked. Only @page takes
# properties beside its descriptors; in the others a name that is not one of
# their descriptors does nothing.
CHECKED_AT_RULES = ("@color-profile", "@counter-style", "@font-face", "@font-feature-values", "@font-palette-values",
                    "@page", "@property", "@view-transition")

# Descriptors that stand for another under an older name: (at-rule, name)
# takes the syntax of the descriptor named.
DESCRIPTOR_ALIASES = {
    # CSS Fonts keeps font-stretch as the legacy name of font-width.
    ("@font-face", "font-stretch"): "font-width",
}

# Types the matcher reads itself (CssGrammar's builtin names); they need no row.
BUILTIN_TYPES = {
    "length", "percentage", "length-percentage", "number", "number-token", "integer", "angle",
    "angle-percentage", "time", "time-percentage", "frequency", "frequency-percentage", "resolution",
    "flex", "dimension", "dimension-token", "zero", "string", "string-token", "url", "ident",
    "ident-token", "custom-ident", "dashed-ident", "custom-property-name", "hex-color", "hash-token",
    "calc-sum", "any-value", "declaration-value", "declaration", "declaration-list", "unicode-range-token",
}

# Types no data defines, and which the matcher does not know on its own.
MISSING_TYPES = {
    "x": "<number>",
    "y": "<number>",
    "top": "<length> | auto",
    "right": "<length> | auto",
    "bottom": "<length> | auto",
    "left": "<length> | auto",
    "autospace": "no-autospace | [ ideograph-alpha || ideograph-numeric || punctuation ] || [ insert | replace ]",
    "intrinsic-size-keyword": "min-content | max-content | fit-content",
    # A cursor's image-set() of URLs.
    "url-set": "<image-set()>",
    # CSS Fonts gives the list in prose: sources separated by commas.
    "font-src-list": "<font-src>#",
}

# SVG 1.1's properties that neither data defines any more, and which
# drawing programs still write into the SVG they export (Illustrator's
# "enable-background:new 0 0 512 512"), with SVG 1.1's own syntaxes.
SVG11_PROPERTIES = {
    "color-profile": "auto | <custom-ident> | <url>",
    "color-rendering": "auto | optimizeSpeed | optimizeQuality",
    "enable-background": "accumulate | new [ <number> <number> <number> <number> ]?",
    "glyph-orientation-horizontal": "<angle>",
    "kerning": "auto | <length>",
}

# Rules the specifications state in prose beside a syntax, and syntaxes
# browsers read otherwise. "<custom-ident except a b>" is a name of the
# author's that may not be one of the words a, b (in any case).
MENDS = {
    # The SVG 1.1 values that CSS Writing Modes keeps for SVG content.
    "property:writing-mode": "horizontal-tb | vertical-rl | vertical-lr | sideways-rl | sideways-lr | "
                             "lr | lr-tb | rl | rl-tb | tb | tb-rl",
    # The legacy clip rectangle is written with or without commas.
    "property:clip": "<shape> | auto",
    "type:shape": "rect( <top> , <right> , <bottom> , <left> ) | rect( <top> <right> <bottom> <left> )",
    # SVG's paint, which browsers take, beside the image paint of the
    # fill and stroke draft, whose colour is a property of its own there.
    "type:paint": "none | <color> | <url> [ none | <color> ]? | context-fill | context-stroke | <image> | <svg-paint>",
    # Written with a lone function token and its ")", which no grammar of
    # ours reads: a function or a parenthesised run of anything.
    "type:general-enclosed": "<any-value>",
    "type:pseudo-class-selector": "<any-value>",
    # Negative amounts of a filter are not allowed, nor a negative blur.
    "type:blur()": "blur( <length [0,inf]>? )",
    "type:brightness()": "brightness( [ <number [0,inf]> | <percentage [0,inf]> ]? )",
    "type:contrast()": "contrast( [ <number [0,inf]> | <percentage [0,inf]> ]? )",
    "type:grayscale()": "grayscale( [ <number [0,inf]> | <percentage [0,inf]> ]? )",
    "type:invert()": "invert( [ <number [0,inf]> | <percentage [0,inf]> ]? )",
    "type:opacity()": "opacity( [ <number [0,inf]> | <percentage [0,inf]> ]? )",
    "type:saturate()": "saturate( [ <number [0,inf]> | <percentage [0,inf]> ]? )",
    "type:sepia()": "sepia( [ <number [0,inf]> | <percentage [0,inf]> ]? )",
    "type:drop-shadow()": "drop-shadow( [ <color>? && [ <length>{2} <length [0,inf]>? ] ] )",
    # A step count is a positive integer (two or more with jump-none: the
    # matcher's own rule).
    "type:steps()": "steps( <integer [1,inf]> , <step-position>? )",
    # SVG 1.1's "baseline", which browsers take and drawing programs write
    # into their text styles; the extract of CSS Inline 3 left it out.
    "property:baseline-shift": "<length-percentage> | sub | super | baseline | top | center | bottom",
}

# Values that older standards (SVG 1.1, CSS Fonts 3, CSS2) define and
# today's CSS dropped: a value that fails the property's grammar but fits
# one of these is obsolete, a warning, not an error. A descriptor's row
# ("@font-face/font-variant") stands for a descriptor today's at-rule no
# longer has, with its older syntax.
OBSOLETE = {
    # CSS2's display types, kept by SVG 1.1.
    "display": "compact | marker",
    # SVG 1.1's baselines, which CSS Inline 3 dropped or renamed.
    "alignment-baseline": "auto | before-edge | text-before-edge | after-edge | text-after-edge",
    "dominant-baseline": "use-script | no-change | reset-size | text-before-edge | text-after-edge",
    # CSS2's relative widths.
    "font-stretch": "wider | narrower",
    # SVG 1.1's hints, which CSS Images 3 keeps as deprecated aliases.
    "image-rendering": "optimizeSpeed | optimizeQuality",
    # SVG 1.1's ICC colour after the sRGB fallback.
    "fill": "<url>? <color> icc-color( <ident> , <number># )",
    "stroke": "<url>? <color> icc-color( <ident> , <number># )",
    "stop-color": "<color> icc-color( <ident> , <number># )",
    "flood-color": "<color> icc-color( <ident> , <number># )",
    "lighting-color": "<color> icc-color( <ident> , <number># )",
    # CSS Fonts 3's font-variant descriptor, which CSS Fonts 4 took out.
    "@font-face/font-variant":
        "normal | none | [ <common-lig-values> || <discretionary-lig-values> || <historical-lig-values> || "
        "<contextual-alt-values> || stylistic( <font-feature-value-name> ) || historical-forms || "
        "styleset( <font-feature-value-name># ) || character-variant( <font-feature-value-name># ) || "
        "swash( <font-feature-value-name> ) || ornaments( <font-feature-value-name> ) || "
        "annotation( <font-feature-value-name> ) || [ small-caps | all-small-caps | petite-caps | all-petite-caps | "
        "unicase | titling-caps ] || <numeric-figure-values> || <numeric-spacing-values> || "
        "<numeric-fraction-values> || ordinal || slashed-zero || <east-asian-variant-values> || "
        "<east-asian-width-values> || ruby ]",
}

# Words the specifications reserve where a name of the author's stands
# (beside the CSS-wide keywords, which no name may be): each <custom-ident>
# of these syntaxes becomes "<custom-ident except ...>", read by the
# matcher as a name that is none of these words in any case.
RESERVED = {
    "type:counter-name": "none",
    "type:counter-style-name": "none",
    "type:keyframes-name": "none",
    "type:single-transition-property": "none",
    "type:animateable-feature": "will-change none all auto scroll-position contents",
    "type:grid-line": "span auto",
    "type:line-names": "span auto",
    "type:container-name": "none and not or",
    "property:container-name": "none and not or",
    "property:color-scheme": "normal light dark only",
}

NAMED_REFERENCE = re.compile(r"<([a-zA-Z0-9-]+(?:\(\))?)(?: \[[^\]]*\])?>")
PROPERTY_REFERENCE = re.compile(r"<'([a-zA-Z0-9-]+)'>")
KEYWORD = re.compile(r"(?<![<'\w-])[a-zA-Z][a-zA-Z0-9-]*(?![\w(-])")


def keywords(syntax, props, types, seen=None):
    """The keywords a syntax takes, with those of the types and properties it names."""
    seen = set() if seen is None else seen
    words = set(KEYWORD.findall(re.sub(r"<[^>]*>", " ", syntax)))
    for name in NAMED_REFERENCE.findall(syntax) + ["'%s'" % p for p in PROPERTY_REFERENCE.findall(syntax)]:
        if name in seen:
            continue
        seen.add(name)
        inner = props.get(name[1:-1]) if name.startswith("'") else types.get(name)
        if inner:
            words |= keywords(inner, props, types, seen)
    return words


def ascii_syntax(text):
    text = " ".join(text.replace("\u221e", "inf").split())
    # A generic type with an argument (<boolean-expr[ ... ]>) is read as anything.
    text = re.sub(r"<boolean-expr\[[^\]]*\]>", "<any-value>", text)
    if any(ord(c) > 0x7E for c in text):
        raise SystemExit("non-ASCII character left in syntax: %r" % text)
    return text


def cxx_literal(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def pick(entries):
    """The syntax of a type or function defined more than once: the one
    without a scope, else the first."""
    with_syntax = [e for e in entries if e.get("syntax")]
    if not with_syntax:
        return None
    unscoped = [e for e in with_syntax if not e.get("for")]
    return (unscoped or with_syntax)[0]["syntax"]


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    webref_root, mdn_root = sys.argv[1], sys.argv[2]
    webref = load(os.path.join(webref_root, "css.json"))
    webref_version = load(os.path.join(webref_root, "package.json"))["version"]
    mdn_version = load(os.path.join(mdn_root, "package.json"))["version"]
    mdn_properties = load(os.path.join(mdn_root, "css", "properties.json"))
    mdn_types = {name: e["syntax"] for name, e in load(os.path.join(mdn_root, "css", "syntaxes.json")).items()}
    for name, e in load(os.path.join(mdn_root, "css", "functions.json")).items():
        mdn_types.setdefault(name, e["syntax"])

    props = {p["name"]: p["syntax"] for p in webref["properties"]
             if p.get("syntax") and not p["name"].startswith("-")}
    from_mdn = sorted(name for name in mdn_properties
                      if not name.startswith("-") and name not in props and
                      not any(p["name"] == name for p in webref["properties"]))
    for name in from_mdn:
        props[name] = mdn_properties[name]["syntax"]
    for name, syntax in SVG11_PROPERTIES.items():
        if name in props:
            raise SystemExit("%s is defined by the data now: drop its SVG 1.1 row" % name)
        props[name] = syntax

    grouped = {}
    for entry in webref["types"] + webref["functions"]:
        grouped.setdefault(entry["name"], []).append(entry)
    types = {}
    for name, entries in grouped.items():
        syntax = pick(entries)
        if syntax:
            types[name] = syntax

    for key, syntax in NEWER_SYNTAXES.items():
        kind, name = key.split(":", 1)
        table = props if kind == "property" else types
        if table.get(name) is not None and " ".join(table[name].split()) == " ".join(syntax.split()):
            raise SystemExit("%s: the extract says the same now: drop its row from css_newer_syntaxes.py" % key)
        table[name] = syntax
    for key, syntax in MENDS.items():
        kind, name = key.split(":", 1)
        (props if kind == "property" else types)[name] = syntax
    for key, words in RESERVED.items():
        kind, name = key.split(":", 1)
        table = props if kind == "property" else types
        if "<custom-ident>" not in table[name]:
            raise SystemExit("%s no longer names <custom-ident>: look at its reserved words again" % key)
        table[name] = table[name].replace("<custom-ident>", "<custom-ident except %s>" % words)
    # A family name of identifiers may not begin with a generic family's
    # keyword: those are the keywords themselves.
    generic = " ".join(types["generic-font-complete"].split(" | ") + types["generic-font-incomplete"].split(" | "))
    if types["font-family-name"] != "<string> | <custom-ident>+" or not re.fullmatch(r"[a-z -]+", generic):
        raise SystemExit("font-family-name or the generic families changed: look at their mend again")
    types["font-family-name"] = "<string> | <custom-ident except %s> <custom-ident>*" % generic

    checked = sorted((rule["name"], d["name"], d["syntax"]) for rule in webref["atrules"]
                     if rule["name"] in CHECKED_AT_RULES for d in rule["descriptors"])
    for (at_rule, alias), name in DESCRIPTOR_ALIASES.items():
        if any(a == at_rule and n == alias for a, n, _ in checked):
            raise SystemExit("%s %s is defined by the data now: drop its alias" % (at_rule, alias))
        checked += [(a, alias, syntax) for a, n, syntax in checked if a == at_rule and n == name]
    checked.sort()

    obsolete = []
    for key, syntax in OBSOLETE.items():
        at_rule, _, name = key.rpartition("/")
        if at_rule:
            if any(a == at_rule and n == name for a, n, _ in checked):
                raise SystemExit("%s %s is defined by the data now: drop its obsolete row" % (at_rule, name))
        else:
            if name not in props:
                raise SystemExit("obsolete values of the unknown property %s" % name)
            own = set(KEYWORD.findall(re.sub(r"<[^>]*>", " ", syntax)))
            taken = {w.lower() for w in own} & {w.lower() for w in keywords(props[name], props, types)}
            if taken:
                raise SystemExit("%s takes %s again: drop them from its obsolete row"
                                 % (name, ", ".join(sorted(taken))))
        obsolete.append((at_rule, name, syntax))
    obsolete.sort()

    # Types named but not defined: the MDN data's definition, then ours.
    filled = []
    while True:
        wanted = set()
        for syntax in list(props.values()) + list(types.values()) + [c[2] for c in checked + obsolete]:
            wanted.update(NAMED_REFERENCE.findall(syntax))
        missing = sorted(n for n in wanted if n not in types and n not in BUILTIN_TYPES)
        added = [n for n in missing if n in mdn_types or n in MISSING_TYPES]
        if not added:
            break
        for name in added:
            types[name] = mdn_types.get(name) or MISSING_TYPES[name]
            filled.append(name)
    unknown = missing

    for name, syntax in list(props.items()):
        for referenced in PROPERTY_REFERENCE.findall(syntax):
            if referenced not in props:
                raise SystemExit("property %s names the unknown property %s" % (name, referenced))

    descriptors = sorted({d["name"] for rule in webref["atrules"] if rule["name"] not in ("@media", "@container")
                          for d in rule["descriptors"]} - set(props) - {name for _, name, _ in checked})

    rows = [("Property", name, ascii_syntax(props[name]), "") for name in sorted(props)]
    rows += [("Type", name, ascii_syntax(types[name]), "") for name in sorted(types)]
    rows += [("Descriptor", name, ascii_syntax(syntax), at_rule) for at_rule, name, syntax in checked]
    rows += [("Descriptor", name, "", "") for name in descriptors]
    rows += [("Obsolete", name, ascii_syntax(syntax), at_rule) for at_rule, name, syntax in obsolete]
    rows += [("AtRule", name, "", "") for name in sorted({rule["name"] for rule in webref["atrules"]})]
    with open(TABLE, "w", encoding="ascii", newline="\n") as out:
        out.write("// Generated by gen_css_values.py from @webref/css %s and mdn-data %s; do not edit.\n"
                  % (webref_version, mdn_version))
        out.write("// Kind, name, value definition syntax; a checked or obsolete descriptor's at-rule.\n")
        for kind, name, syntax, at_rule in rows:
            extra = ", " + cxx_literal(at_rule) if at_rule else ""
            out.write("{CssGrammarRow::%s, %s, %s%s},\n" % (kind, cxx_literal(name), cxx_literal(syntax), extra))
    print("%d properties (%d from mdn-data: %s), %d types (%d from mdn-data or our own), %d descriptors"
          " (%d checked), %d at-rules, %d obsolete syntaxes"
          % (len(props), len(from_mdn), ", ".join(from_mdn), len(types), len(filled), len(descriptors) + len(checked),
             len(checked), len({rule["name"] for rule in webref["atrules"]}), len(obsolete)))
    if unknown:
        print("named but defined nowhere, matched as anything: " + ", ".join(unknown))


if __name__ == "__main__":
    main()
