/*
 * The hints the first idle stage gives the items of the Tags menu and a few
 * others: one row per command, by object name.
 */
#pragma once

#include "mainwindow/commands/commandtable.h"

#include <span>

// Every row of the table.
std::span<const CommandHint> commandHints();
