/*
 * The hints the first idle stage gives the items of the Tags menu and a few
 * others: one row per command, by object name.
 */
#pragma once

struct CommandHint {
    const char *command;
    const char16_t *hint;
};

// Every row of the table.
const CommandHint *commandHints(int &count);
