# libtidy, built here as a static library (qx_libtidy) from Debian's own
# source package of the installed version, Debian's patches applied;
# scripts/setup fetches it into build/sources.
#
# Debian's shared library keeps one table of element definitions for the
# whole process, and every document rewrites entries of it: each parse starts
# by setting the table to HTML5, and a legacy doctype (HTML 4, XHTML 1.0)
# turns "a" into an inline element, with "caption", "button" and "object"
# changed too. Documents parsed at once on other threads then read a table in
# another document's mode. Here each thread reads its own copy of the table
# (src/engine/check/tidy/threadtags.c), as later libtidy versions keep it per
# thread (a document is parsed on one thread from start to end); so is the
# indent character of pretty printing, set per save from the document's
# options. The character class map, which every new document
# writes again with the same bits, is written only where a bit is missing, so
# that once filled it is only read.

set(QX_LIBTIDY_SOURCE "${PROJECT_SOURCE_DIR}/build/sources/tidy-html5" CACHE PATH
    "Debian's tidy-html5 source with its patches applied (scripts/setup fetches it)")
if(NOT EXISTS "${QX_LIBTIDY_SOURCE}/src/tags.c" OR NOT EXISTS "${QX_LIBTIDY_SOURCE}/version.txt")
  message(FATAL_ERROR "libtidy's source is not in ${QX_LIBTIDY_SOURCE}: run scripts/setup")
endif()

# qx_libtidy_patch(<file> <old> <new> [<old> <new>]...): <file> of libtidy's
# src/ with each <old> replaced by the <new> after it, written beside the
# build (and only when it changes, so that an unchanged source is not
# compiled again).
set(qx_libtidy_patched "${CMAKE_BINARY_DIR}/libtidy/src")
function(qx_libtidy_patch file)
  set(from "${QX_LIBTIDY_SOURCE}/src/${file}")
  file(READ "${from}" text)
  # ARGV<n> one by one, not ARGN: a list would split the texts at ";".
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last} 2)
    math(EXPR j "${i} + 1")
    set(old "${ARGV${i}}")
    set(new "${ARGV${j}}")
    string(FIND "${text}" "${old}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "libtidy's ${file} has no \"${old}\": the source is not the one this build patches")
    endif()
    string(REPLACE "${old}" "${new}" text "${text}")
  endforeach()
  set(to "${qx_libtidy_patched}/${file}")
  set(written "")
  if(EXISTS "${to}")
    file(READ "${to}" written)
  endif()
  if(NOT written STREQUAL text)
    file(WRITE "${to}" "${text}")
  endif()
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${from}")
endfunction()

qx_libtidy_patch(tags.c "static Dict tag_defs[] =" [=[
void *qxTidyThreadTags(const void *initial, size_t bytes);
#define tag_defs ((Dict *)qxTidyThreadTags(tag_defs_initial, sizeof tag_defs_initial))
static Dict tag_defs_initial[] =]=])
qx_libtidy_patch(pprint.c "static uint indent_char = ' ';" "static _Thread_local uint indent_char = ' ';")
qx_libtidy_patch(lexer.c "lexmap[i] |= code;" "if ((lexmap[i] & code) != code) lexmap[i] |= code;"
                 # A doctype's name is read without regard to case:
                 # "<!DOCTYPE HTML>" names HTML5 as "<!DOCTYPE html>" does,
                 # custom elements and all.
                 [=[TY_(tmbstrcmp)(doctype->element,"html") == 0]=]
                 [=[TY_(tmbstrcasecmp)(doctype->element,"html") == 0]=]
                 # An ASCII character, most of any page, goes into the
                 # lexer's buffer as the byte it is, instead of through the
                 # UTF-8 encoder's table, which gives that byte back.
                 "tmbchar buf[10] = {0};"
                 [=[tmbchar buf[10] = {0};
    if ( c < 0x80 && lexer->lexsize + 2 < lexer->lexlength )
    {
        lexer->lexbuf[ lexer->lexsize++ ] = (tmbchar) c;
        lexer->lexbuf[ lexer->lexsize ] = '\0';
        return;
    }
    if ( c < 0x80 ) { AddByte( lexer, (tmbchar) c ); return; }]=])
# An ASCII byte is the character it is, without the UTF-8 decoder's table
# walk (a tenth of a check's time). And every input source gives
# EndOfStream at its end: a byte is read without first asking the source
# whether it has one.
qx_libtidy_patch(streamio.c "if ( in->encoding == UTF8 )" [=[if ( in->encoding == UTF8 && c < 0x80 )
        return c;
    if ( in->encoding == UTF8 )]=]
                 [=[    if ( TY_(IsEOF)(in) )
        return EndOfStream;
    
    c = ReadByte( in );]=]
                 [=[    c = ReadByte( in );]=])
# A start tag of the inline element that is open, after text, is the
# element nested in itself, which every DTD and HTML allow ("<var>[<var>a
# </var>]</var>", as texinfo writes it), not a mistyped end tag: only
# "label" and "button", which may not hold themselves, are still taken for
# one ("a" has its own rule). The nesting then has libtidy's warning, as it
# has after a space.
qx_libtidy_patch(parser.c [=[            if (element->content != NULL && node->attributes == NULL
                && TY_(nodeIsText)(element->last)]=]
                 [=[            if ((nodeIsLABEL(node) || nodeIsBUTTON(node))
                && element->content != NULL && node->attributes == NULL
                && TY_(nodeIsText)(element->last)]=]
                 # A page read with output-html (as the engine reads an HTML
                 # page) stays HTML with the XHTML namespace on its html
                 # element: libtidy read it as XHTML otherwise, where "</br>"
                 # ends a "br" and a processing instruction runs to "?>".
                 "doc->lexer->isvoyager = yes;                  /* Unless plain HTML */"
                 "doc->lexer->isvoyager = !htmlOut;")
# So does a page with "xml:lang" or "xml:space" on an element.
qx_libtidy_patch(attrs.c [=[            doc->lexer->isvoyager = yes;
            if (!cfgBool(doc, TidyHtmlOut))
            {]=]
                 [=[            if (!cfgBool(doc, TidyHtmlOut))
            {
                doc->lexer->isvoyager = yes;]=]
                 # The dictionary of attribute names goes to tidyinternals.c,
                 # which picks those an element of a standard takes for the
                 # editor's highlighter.
                 "static uint AttributeVersions(Node* node, AttVal* attval)"
                 [=[const Attribute *qxTidyAttributeDefs(void) { return attribute_defs; }

static uint AttributeVersions(Node* node, AttVal* attval)]=])
set(qx_libtidy_patched_files tags.c pprint.c lexer.c streamio.c parser.c attrs.c)

file(GLOB qx_libtidy_sources "${QX_LIBTIDY_SOURCE}/src/*.c")
foreach(file IN LISTS qx_libtidy_patched_files)
  list(REMOVE_ITEM qx_libtidy_sources "${QX_LIBTIDY_SOURCE}/src/${file}")
  list(APPEND qx_libtidy_sources "${qx_libtidy_patched}/${file}")
endforeach()

# The public headers as <tidy/...>, the way Debian installs them.
foreach(header tidy.h tidyenum.h tidyplatform.h tidybuffio.h)
  configure_file("${QX_LIBTIDY_SOURCE}/include/${header}" "${CMAKE_BINARY_DIR}/libtidy/include/tidy/${header}" COPYONLY)
endforeach()

# version.txt: the version, then the release date (year.month.day).
file(STRINGS "${QX_LIBTIDY_SOURCE}/version.txt" qx_libtidy_version_lines)
list(GET qx_libtidy_version_lines 0 qx_libtidy_version)
list(GET qx_libtidy_version_lines 1 qx_libtidy_date)
string(REPLACE "." "/" qx_libtidy_date "${qx_libtidy_date}")
set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${QX_LIBTIDY_SOURCE}/version.txt")

add_library(qx_libtidy STATIC ${qx_libtidy_sources} ${PROJECT_SOURCE_DIR}/src/engine/check/tidy/threadtags.c
            ${PROJECT_SOURCE_DIR}/src/engine/check/tidy/tidyinternals.c)
target_include_directories(qx_libtidy PRIVATE "${QX_LIBTIDY_SOURCE}/include" "${QX_LIBTIDY_SOURCE}/src")
# As a system library's: the headers' own warnings are not the includer's.
target_include_directories(qx_libtidy SYSTEM PUBLIC "${CMAKE_BINARY_DIR}/libtidy/include")
# The definitions of Debian's build of the library (debian/rules with
# libtidy's CMakeLists.txt).
target_compile_definitions(qx_libtidy PRIVATE
  LIBTIDY_VERSION="${qx_libtidy_version}" RELEASE_DATE="${qx_libtidy_date}"
  SUPPORT_LOCALIZATIONS=1 SUPPORT_CONSOLE_APP=1 SUPPORT_GETPWNAM=1 HAVE_CONFIG_H
  TIDY_ENABLE_CONFIG_FILES TIDY_CONFIG_FILE="/etc/tidy.conf" TIDY_USER_CONFIG_FILE="~/.tidyrc")
# Another project's code: its warnings are not ours to act on, nor is the
# undefined behaviour its C has always had (a 1 shifted into the sign bit of
# an enumeration, for one), which the sanitizer builds would stop at.
target_compile_options(qx_libtidy PRIVATE -w)
if(QX_SANITIZE OR QX_BUILD_FUZZ)
  target_compile_options(qx_libtidy PRIVATE -fno-sanitize=undefined)
endif()
# Linked into the engine, whose version script keeps its functions inside:
# hidden from the start, the compiler may also call and inline them directly
# instead of through the procedure linkage table.
set_target_properties(qx_libtidy PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF C_VISIBILITY_PRESET hidden)
