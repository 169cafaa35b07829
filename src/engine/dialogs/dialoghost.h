/*
 * Where the engine's own windows live: inside the editor's QApplication, on
 * its thread, modal to the window the caller names. A window handle at the
 * ABI is the owner's QWidget::winId(); a handle that names no live widget is
 * treated as none, so a stale or made-up number can never be dereferenced.
 */
#pragma once

#include "engine/engineprivate.h"

#include <QString>

#include <cstdint>

class QDialog;
class QPushButton;
class QWidget;

namespace qx::engine {

/// The live widget whose winId() is owner; for 0 or an unknown handle the
/// editor's main window (program value 16008) when that names one; else null.
QWidget *ownerWidget(intptr_t owner);

/// True when a dialog can be shown now: a QApplication exists and this is
/// its thread. Engine windows refuse (kFail) otherwise.
bool canShowDialogs();

/// Runs dialog modally; 1 when accepted, 0 when cancelled.
int32_t runModal(QDialog &dialog);

/// A push button owned by parent, named so tests and callers can find it.
QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent);

/// The version word shown in the engine's window titles ("17.04").
QString shortVersionText();

} // namespace qx::engine
