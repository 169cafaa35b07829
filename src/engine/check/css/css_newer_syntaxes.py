"""Syntaxes whose extract in @webref/css lags the current text of the CSS
standard that defines them: the standard's text wins. gen_css_values.py
puts each row in place of the extract's, and stops when the extract says
the same as the row, so that a row is dropped once the extract catches up.

Keys are "property:name" or "type:name", as in the generator's MENDS.
"""

NEWER_SYNTAXES = {
    # CSS Shapes 1: a circle has one radius and an ellipse two, each a
    # non-negative length-percentage or a side keyword; the extract still
    # gives the radial gradients' <radial-size> (one length or two).
    "type:circle()": "circle( <shape-radius>? [ at <position> ]? )",
    "type:ellipse()": "ellipse( [ <shape-radius>{2} ]? [ at <position> ]? )",
    "type:shape-radius": "<length-percentage [0,inf]> | closest-side | farthest-side",
    # CSS Counter Styles 3: the symbols of symbols() are strings; images
    # were taken out.
    "type:symbols()": "symbols( <symbols-type>? <string>+ )",
}
