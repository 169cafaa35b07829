#!/usr/bin/env python3
"""Writes doctype_table.inc: the elements and attributes that the W3C's
document type definitions of HTML 2.0 to 4.01 and XHTML 1.0 and 1.1
declare, for the check of a page against the document type it declares.

    python3 gen_doctype_table.py [dtd folder]

The folder is Debian's w3c-sgml-lib (/usr/share/xml/w3c-sgml-lib/schema/dtd
by default), whose catalog.xml maps public identifiers to files. The DTDs
are read as a validating parser reads them: parameter entities (internal,
and external ones through the catalog) expanded, marked sections included
or ignored, SGML comments inside declarations skipped. Only what a
declaration names is kept: the element names, and per element its
attributes with whether one is #REQUIRED. Content models are not.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "doctype_table.inc")
DEFAULT_FOLDER = "/usr/share/xml/w3c-sgml-lib/schema/dtd"

# Public identifier, the name messages give, and whether names are XML's
# (case-sensitive) rather than SGML's. The other identifiers the catalogs
# give the same file (such as "-//W3C//DTD HTML 3.2//EN") are aliases.
DOCTYPES = [
    ("-//W3C//DTD HTML 4.01//EN", "HTML 4.01 Strict", False),
    ("-//W3C//DTD HTML 4.01 Transitional//EN", "HTML 4.01 Transitional", False),
    ("-//W3C//DTD HTML 4.01 Frameset//EN", "HTML 4.01 Frameset", False),
    ("-//W3C//DTD HTML 4.0//EN", "HTML 4.0 Strict", False),
    ("-//W3C//DTD HTML 4.0 Transitional//EN", "HTML 4.0 Transitional", False),
    ("-//W3C//DTD HTML 4.0 Frameset//EN", "HTML 4.0 Frameset", False),
    ("-//W3C//DTD HTML 3.2 Final//EN", "HTML 3.2", False),
    ("-//IETF//DTD HTML 2.0//EN", "HTML 2.0", False),
    ("-//W3C//DTD XHTML 1.0 Strict//EN", "XHTML 1.0 Strict", True),
    ("-//W3C//DTD XHTML 1.0 Transitional//EN", "XHTML 1.0 Transitional", True),
    ("-//W3C//DTD XHTML 1.0 Frameset//EN", "XHTML 1.0 Frameset", True),
    ("-//W3C//DTD XHTML 1.1//EN", "XHTML 1.1", True),
]

NAME = re.compile(r"[A-Za-z_:][-A-Za-z0-9._:]*")


class Dtd:
    """One document type definition as a validating parser reads it."""

    def __init__(self, folder, catalog, xml):
        self.folder = folder
        self.catalog = catalog
        self.xml = xml
        self.entities = {}  # parameter entity name -> (text, base folder)
        self.elements = set()
        self.attributes = {}  # element -> {attribute: required}

    def fold(self, name):
        return name if self.xml else name.lower()

    def resolve(self, public, system, base):
        if public and public in self.catalog:
            return self.catalog[public]
        if system:
            path = os.path.join(base, system)
            if os.path.exists(path):
                return path
            if system in self.catalog:
                return self.catalog[system]
        return None

    def read(self, path):
        with open(path, encoding="latin-1") as f:
            self.process(f.read(), os.path.dirname(path))

    def reference_end(self, text, at):
        """The end of a parameter entity reference "%name;" at at, and its name."""
        m = NAME.match(text, at + 1)
        if not m:
            return None, None
        end = m.end()
        if end < len(text) and text[end] == ";":
            end += 1
        return end, m.group(0)

    def expand(self, text, pad=True, depth=0):
        """text with its parameter entity references replaced, quoted literals included.
        A reference in a declaration stands for its text with a space on either side
        (pad); one in an entity's literal for its text alone."""
        if depth > 50:
            raise ValueError("parameter entities nest too deep")
        out = []
        at = 0
        while True:
            i = text.find("%", at)
            if i < 0:
                out.append(text[at:])
                return "".join(out)
            end, name = self.reference_end(text, i)
            if name is None or name not in self.entities:
                out.append(text[at:i + 1])
                at = i + 1
                continue
            out.append(text[at:i])
            space = " " if pad else ""
            out.append(space + self.expand(self.entities[name][0], pad, depth + 1) + space)
            at = end

    def declaration_end(self, text, at):
        """Where the declaration starting at "<!" at at ends (after ">"), SGML comments and literals skipped."""
        i = at + 2
        while i < len(text):
            c = text[i]
            if c in "\"'":
                i = text.index(c, i + 1) + 1
            elif text.startswith("--", i) and not self.xml:
                i = text.index("--", i + 2) + 2
            elif c == ">":
                return i + 1
            else:
                i += 1
        raise ValueError("declaration not closed")

    def marked_section_end(self, text, at):
        depth = 0
        i = at
        while True:
            open_at = text.find("<![", i)
            close_at = text.find("]]>", i)
            if close_at < 0:
                raise ValueError("marked section not closed")
            if 0 <= open_at < close_at:
                depth += 1
                i = open_at + 3
                continue
            depth -= 1
            i = close_at + 3
            if depth == 0:
                return close_at, i

    def process(self, text, base):
        i = 0
        while i < len(text):
            if text.startswith("<!--", i):
                i = text.index("-->", i + 4) + 3
            elif text.startswith("<![", i):
                bracket = text.index("[", i + 3)
                keyword = self.expand(text[i + 3:bracket]).split()
                inner_end, end = self.marked_section_end(text, i)
                if keyword and keyword[-1].upper() == "INCLUDE":
                    self.process(text[bracket + 1:inner_end], base)
                i = end
            elif text.startswith("<?", i):
                i = text.index("?>", i) + 2
            elif text.startswith("<!", i):
                end = self.declaration_end(text, i)
                self.declaration(text[i + 2:end - 1], base)
                i = end
            elif text[i] == "%":
                end, name = self.reference_end(text, i)
                if name in self.entities:
                    value, entity_base = self.entities[name]
                    self.process(value, entity_base)
                i = end if end else i + 1
            else:
                i += 1

    def strip_comments(self, text):
        if self.xml:
            return text
        out, i = [], 0
        while i < len(text):
            c = text[i]
            if c in "\"'":
                end = text.index(c, i + 1) + 1
                out.append(text[i:end])
                i = end
            elif text.startswith("--", i):
                i = text.index("--", i + 2) + 2
            else:
                out.append(c)
                i += 1
        return "".join(out)

    def declaration(self, text, base):
        text = self.strip_comments(text)
        m = NAME.match(text)
        if not m:
            return
        keyword = m.group(0).upper()
        rest = text[m.end():]
        if keyword == "ENTITY":
            self.entity(rest, base)
        elif keyword == "ELEMENT":
            self.element(self.strip_comments(self.expand(rest)))
        elif keyword == "ATTLIST":
            self.attlist(self.strip_comments(self.expand(rest)))

    def entity(self, text, base):
        tokens = tokenize(text)
        if len(tokens) < 3 or tokens[0] != "%":
            return  # a general entity: no markup of the page
        name = tokens[1]
        if name in self.entities:
            return  # the first declaration holds
        kind = tokens[2]
        if kind.upper() in ("PUBLIC", "SYSTEM"):
            literals = [t[1:-1] for t in tokens[3:] if t[:1] in "\"'"]
            public = literals[0] if kind.upper() == "PUBLIC" and literals else None
            system = literals[-1] if literals and (kind.upper() == "SYSTEM" or len(literals) > 1) else None
            path = self.resolve(public, system, base)
            if not path:
                return
            with open(path, encoding="latin-1") as f:
                self.entities[name] = (f.read(), os.path.dirname(path))
            return
        if kind[:1] in "\"'":
            self.entities[name] = (self.expand(kind[1:-1], pad=False), base)

    def names_of(self, token):
        if token.startswith("("):
            return [self.fold(n) for n in NAME.findall(token)]
        return [self.fold(token)]

    def element(self, text):
        tokens = tokenize(text)
        if tokens:
            for name in self.names_of(tokens[0]):
                self.elements.add(name)

    def attlist(self, text):
        tokens = tokenize(text)
        if not tokens:
            return
        elements = self.names_of(tokens[0])
        i = 1
        while i + 2 <= len(tokens):
            name = self.fold(tokens[i])
            kind = tokens[i + 1]
            i += 2
            if kind.upper() == "NOTATION":
                i += 1
            default = tokens[i] if i < len(tokens) else "#IMPLIED"
            i += 1
            if default.upper() == "#FIXED":
                i += 1
            for element in elements:
                attributes = self.attributes.setdefault(element, {})
                if name not in attributes:  # the first definition of an attribute holds
                    attributes[name] = default.upper() == "#REQUIRED"


def tokenize(text):
    """Names, quoted literals, "%" and whole bracketed groups, in order."""
    tokens, i = [], 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif c in "\"'":
            end = text.index(c, i + 1) + 1
            tokens.append(text[i:end])
            i = end
        elif c == "(":
            depth, j = 0, i
            while True:
                if text[j] == "(":
                    depth += 1
                elif text[j] == ")":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            j += 1
            while j < len(text) and text[j] in "?*+":
                j += 1
            tokens.append(text[i:j])
            i = j
        elif c == "%":
            tokens.append("%")
            i += 1
        else:
            j = i
            while j < len(text) and not text[j].isspace() and text[j] not in "\"'()":
                j += 1
            tokens.append(text[i:j])
            i = j
    return tokens


def read_catalog(folder):
    """Public and system identifiers to files, from the XML catalog and the SGML one."""
    tree = ET.parse(os.path.join(folder, "catalog.xml"))
    catalog = {}
    for entry in tree.getroot().iter():
        tag = entry.tag.split("}")[-1]
        key = entry.get("publicId") if tag == "public" else entry.get("systemId") if tag == "system" else None
        if key and entry.get("uri"):
            catalog.setdefault(key, os.path.normpath(os.path.join(folder, entry.get("uri"))))
    with open(os.path.join(folder, "sgml.soc"), encoding="latin-1") as f:
        soc = re.sub(r"--.*?--", " ", f.read(), flags=re.S)
    for _, key, path in re.findall(r'\b(PUBLIC|SYSTEM)\s+"([^"]*)"\s+"([^"]*)"', soc):
        catalog.setdefault(key, os.path.normpath(os.path.join(folder, path)))
    return catalog


def c_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_FOLDER
    catalog = read_catalog(folder)
    sets = {}  # attribute set text -> index
    doctypes = []
    for public, shown, xml in DOCTYPES:
        dtd = Dtd(folder, catalog, xml)
        dtd.read(catalog[public])
        rows = []
        for element in sorted(dtd.elements):
            attributes = dtd.attributes.get(element, {})
            text = " ".join(("!" if attributes[a] else "") + a for a in sorted(attributes))
            rows.append((element, sets.setdefault(text, len(sets))))
        doctypes.append((public, shown, xml, rows))
    aliases = {}
    for public, _, _ in DOCTYPES:
        for key, path in catalog.items():
            if key.startswith("-//") and path == catalog[public] and key not in (d[0] for d in DOCTYPES):
                aliases[key] = public
    with open(TABLE, "w", encoding="utf-8") as out:
        out.write("// Generated by gen_doctype_table.py from Debian's w3c-sgml-lib; do not edit.\n")
        out.write("// QX_ATTRIBUTE_SET(index, names): the attributes of an element, \"!\" before a required one.\n")
        out.write("// QX_DOCTYPE(public identifier, name, xml) then its QX_DECLARED(element, attribute set) rows,\n")
        out.write("// sorted by name; QX_ALIAS(public identifier, the identifier it stands for).\n")
        for text, index in sorted(sets.items(), key=lambda item: item[1]):
            out.write("QX_ATTRIBUTE_SET(%d, %s)\n" % (index, c_string(text)))
        for public, shown, xml, rows in doctypes:
            out.write("QX_DOCTYPE(%s, %s, %s)\n" % (c_string(public), c_string(shown), "true" if xml else "false"))
            for element, index in rows:
                out.write("QX_DECLARED(%s, %d)\n" % (c_string(element), index))
        for alias, public in sorted(aliases.items()):
            out.write("QX_ALIAS(%s, %s)\n" % (c_string(alias), c_string(public)))


if __name__ == "__main__":
    main()
