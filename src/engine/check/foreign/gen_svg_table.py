#!/usr/bin/env python3
"""Writes svg_table.inc: every SVG element with the children and the
attributes it takes, for the check of inline SVG. Read from the SVG
definitions files (SVG 2 with its filter, masking and compositing parts,
and SVG 1.1), whose elements list their content model, element categories
and attribute categories. A name defined in several files takes the union
of what each says, so that SVG 1.1's fonts, glyphs and xlink attributes
stay valid beside SVG 2.

    python3 gen_svg_table.py [<folder of definitions*.xml>]

The folder defaults to shared/standards/svg2 beside the repository.
"""
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "svg_table.inc")
DEFAULT = os.path.join(HERE, "..", "..", "..", "..", "..", "shared", "standards", "svg2")
FILES = ["definitions.xml", "definitions-filters.xml", "definitions-masking.xml",
         "definitions-compositing.xml", "definitions-SVG11.xml"]
NS = "{http://mcc.id.au/ns/local}"

# Content models the files give in prose: (model, element categories, elements).
PROSE = {
    "a": ("transparent", [], []),
    "altGlyphDef": ("anyof", [], ["glyphRef", "altGlyphItem"]),
    "altGlyphItem": ("anyof", [], ["glyphRef"]),
    "animateMotion": ("anyof", ["descriptive"], ["mpath"]),
    "feDiffuseLighting": ("anyof", ["descriptive", "light source"], ["script"]),
    "feSpecularLighting": ("anyof", ["descriptive", "light source"], ["script"]),
    "font-face": ("anyof", ["descriptive"], ["font-face-src"]),
}

# The files do not say which attributes an element cannot go without:
# these are SVG 1.1's required attributes that SVG 2 did not make optional.
REQUIRED = {
    "animate": ["attributeName"],
    "animateColor": ["attributeName"],
    "animateTransform": ["attributeName"],
    "set": ["attributeName"],
    "color-profile": ["name"],
    "feBlend": ["in2"],
    "feComposite": ["in2"],
    "feConvolveMatrix": ["order", "kernelMatrix"],
    "feDisplacementMap": ["in2"],
    "feFuncA": ["type"],
    "feFuncB": ["type"],
    "feFuncG": ["type"],
    "feFuncR": ["type"],
    "font": ["horiz-adv-x"],
    "hkern": ["k"],
    "vkern": ["k"],
}


# The ARIA attributes the files list are ARIA 1.1's; these came after it.
LATER_ARIA = ["aria-braillelabel", "aria-brailleroledescription", "aria-colindextext", "aria-description",
              "aria-rowindextext"]

# SVG Tiny 1.2's "focusable", which icon sets still write for older
# browsers, on the elements that are rendered.
FOCUSABLE_ON = "renderable"


def names(text):
    return [n.strip() for n in (text or "").split(",") if n.strip()]


def group_id(name):
    return "".join(part.capitalize() for part in name.replace("-", " ").split())


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else DEFAULT
    roots = [ET.parse(os.path.join(folder, f)).getroot() for f in FILES]

    member = {}  # element category -> elements in it
    groups = {}  # attribute category -> attributes
    shared = {}  # attribute defined once for the elements listing it, or listed in 'elements'
    for root in roots:
        for c in root.findall(NS + "elementcategory"):
            member.setdefault(c.get("name"), set()).update(names(c.get("elements")))
        for c in root.findall(NS + "attributecategory"):
            found = groups.setdefault(c.get("name"), set())
            found.update(a.get("name") for a in c.findall(NS + "attribute"))
            found.update(names(c.get("attributes")))
            found.update(names(c.get("presentationattributes")))
        for a in root.findall(NS + "attribute"):
            shared.setdefault(a.get("name"), set()).update(names(a.get("elements")))

    groups["aria"].update(LATER_ARIA)

    elements = {}
    for root in roots:
        for e in root.findall(NS + "element"):
            name = e.get("name")
            row = elements.setdefault(name, {"models": set(), "children": set(), "groups": set(), "own": set()})
            model, categories, listed = e.get("contentmodel"), names(e.get("elementcategories")), names(e.get("elements"))
            if model is None:
                model, categories, listed = PROSE.get(name, ("empty", [], []))
            row["models"].add(model)
            if model not in ("anyof", "textoranyof", "oneormoreof"):
                categories, listed = [], []  # a script's categories are its own, not its children's
            for category in categories:
                row["children"].update(member.get(category, ()))
            row["children"].update(listed)
            row["groups"].update(names(e.get("attributecategories")))
            row["own"].update(names(e.get("attributes")))
            row["own"].update(names(e.get("geometryproperties")))
            row["own"].update(a.get("name") for a in e.findall(NS + "attribute"))
    for attribute, listed in shared.items():
        for name in listed:
            if name in elements:
                elements[name]["own"].add(attribute)
    for name in member[FOCUSABLE_ON]:
        elements[name]["own"].add("focusable")
    # SVG 2 replaced xlink:href by href on every element that had it (the
    # animation elements among them, whose SVG 2 definitions are not here).
    for row in elements.values():
        linked = row["own"].union(*(groups.get(g, set()) for g in row["groups"]))
        if "xlink:href" in linked:
            row["own"].add("href")

    used = sorted({g for row in elements.values() for g in row["groups"] if g in groups})
    assert len(used) <= 64, "more attribute groups than bits"
    out = ["// Generated by gen_svg_table.py from the SVG definitions files; do not edit.",
           "// QX_SVG_GROUP(id, attributes): an attribute category.",
           "// QX_SVG_ELEMENT(name, content, children, groups, attributes, required)."]
    for g in used:
        out.append('QX_SVG_GROUP(%s, "%s")' % (group_id(g), " ".join(sorted(groups[g]))))
    for name in sorted(elements):
        row = elements[name]
        models = row["models"]
        # The loosest model any version gives wins.
        content = next(m for m in ["any", "transparent", "textoranyof", "anyof", "oneormoreof", "text", "empty"]
                       if m in models)
        content = {"any": "Any", "transparent": "Transparent", "textoranyof": "TextAndListed", "text": "TextOnly",
                   "empty": "Empty"}.get(content, "Listed")
        bits = " | ".join(group_id(g) for g in sorted(row["groups"]) if g in groups) or "0"
        own = sorted(row["own"] - set().union(*(groups[g] for g in row["groups"] if g in groups)))
        out.append('QX_SVG_ELEMENT("%s", %s, "%s", %s, "%s", "%s")' % (
            name, content, " ".join(sorted(row["children"])), bits, " ".join(own), " ".join(REQUIRED.get(name, []))))
    with open(TABLE, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
