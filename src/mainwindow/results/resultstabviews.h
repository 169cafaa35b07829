/*
 * The views of the results tabs that are not shown at start (the message
 * lists and trees but Main's, Structure, Scratch) and of the Document
 * Structure panel are built on first need.
 * Every lookup of them goes through resultsTabView: it builds the tab's
 * views and applies the stored settings to them, so a view built late is
 * the same as one built at start. Code that only applies settings asks with
 * IfBuilt: a view built later gets them when it is built.
 */
#pragma once

#include <functional>

class QObject;
class QTreeView;
class QWidget;
class TPYXQEForm;

enum class TabViewLookup { Build, IfBuilt };

// The form's view of that name; a late tab's view is built first unless
// IfBuilt (then null while it is not built).
QWidget *resultsTabView(TPYXQEForm &form, const char16_t *name, TabViewLookup how = TabViewLookup::Build);
// Builds the views of a late tab's sheet (the sheet being shown).
void buildResultsTabViews(QWidget *sheet);
// Runs then (while owner lives) when the late tab's views are built, or at
// once when they already are.
void whenResultsTabBuilt(QWidget *sheet, QObject *owner, std::function<void()> then);

// New list and tree views of the results, named and set up as every one of
// them is, whether built at start or late.
QTreeView *newResultsListView(const char16_t *name);
QTreeView *newResultsTreeView(const char16_t *name);
