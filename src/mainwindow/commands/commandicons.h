/*
 * The icons of the main window's commands: names of the desktop's icon
 * theme (the freedesktop.org names, and a few of the themes that Kate uses
 * too). A desktop without a theme, or with one that lacks a name, gets the
 * Breeze theme the set-up script installs.
 */
#pragma once

// Makes the Breeze theme the fallback of the desktop's icon theme, or the
// theme where the desktop names none, and lets it be found where the
// platform names no icon folders (a session without a desktop, the
// offscreen platform).
void setupIconTheme();

// The theme icon name of a command, or null when it has none.
const char *commandIconName(const char *command);
