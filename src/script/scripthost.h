/*
 * ScriptHost: what the interpreter asks of the program that runs it. The
 * batch run implements it (progress lines, the current target and its
 * engine results, stop requests); tests and the command-line runner use
 * their own. Every member has a default that works without a batch run, so
 * an interpreter without a host (or with this base class) runs scripts that
 * touch nothing outside the interpreter.
 */
#pragma once

#include "support/datetimetexts.h"
#include "support/strstorew.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class ScriptHost {
public:
    virtual ~ScriptHost();

    // ---- progress lines ----
    // Whether progress lines of that level (1 always, 2 normal, 3 maximum)
    // are shown.
    virtual bool isMessageLevelEnabled(int level);
    // Adds a progress line of the batch run.
    virtual void addMessage(int level, const StrStoreW &text, uint32_t flags);

    // ---- the current target ----
    virtual bool hasCurrentTarget();
    // Its display name / its final address after redirection.
    virtual void getCurrentTargetName(StrStoreW &out);
    virtual void getCurrentTargetWithRedirect(StrStoreW &out);
    // An engine integer of the current target's result (errors 6000,
    // warnings 6001, ...); -1 without a target.
    virtual int32_t getResultInteger(int32_t id);
    // An engine text of the current target's job (8000: the document name
    // it was validated under); false without a target.
    virtual bool getJobString(int32_t id, StrStoreW &out);

    // ---- the engine ----
    // A flag word of an engine configuration (PYXGetFlag with mask 0).
    virtual uint32_t getEngineFlags(int32_t configurationHandle, int32_t id);
    // The engine's answer for a text (PYXGetInteger5W): the string check
    // asks it with id 25012.
    virtual int32_t getEngineAnswer(int32_t id, const StrStoreW &text);
    // Drops every cookie of the engine's cookie store.
    virtual void clearCookies();

    // ---- run control ----
    // Asked every few hundred statements and during sleeps: true ends the
    // run with a script error.
    virtual bool isStopRequested();
    // Waits up to ms milliseconds, returning early when a stop is
    // requested.
    virtual void sleep(int32_t ms);
    // The current local time (tests inject a fixed one).
    virtual SYSTEMTIME localTime();

    // ---- the outside world ----
    // Opens file (a program with its arguments in directory, or a document
    // or address with the desktop). Returns a value above 32 on success, a
    // platform error code otherwise (2 file not found, 31 no association).
    virtual int shellExecute(const QString &file, const QStringList &arguments, const QString &directory);
    // Plays a sound file (or starts the sound helper with flag 2); true
    // when it started.
    virtual bool playSound(const QString &file, int32_t flags);
    // Sets the process priority class (1 idle, 2 normal, 3 high).
    virtual void setPriority(int32_t priorityClass);
};
