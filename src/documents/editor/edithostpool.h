/*
 * EditHostPool: the hidden editors through which every EditDocument's
 * Scintilla document is read and changed. Scintilla reaches a document only
 * through an editor attached to it; a hidden editor per document cost about
 * as much again as a small document's text, so the documents share a few.
 *
 * A host serves one document at a time and is moved to another one
 * (SCI_SETDOCPOINTER) on demand. A host is never moved while
 *  - a call through it runs (its edit may notify listeners that reach other
 *    documents), or
 *  - its document is shown in a view: a view's edit notifies every editor
 *    of the document from one list, which must not change under it, and the
 *    host is the one that reports the document's changes.
 * Any other request gets a free host, or a new one when none is free, so
 * the pool holds about one host per shown document, plus one.
 *
 * The pool lives while any document does (each holds a share of it).
 * UI thread only.
 */
#pragma once

#include <map>
#include <memory>
#include <vector>

class EditDocument;
class QsciScintilla;

class EditHostPool {
    struct Host;

public:
    // The pool of the documents, made when the first one needs it.
    static std::shared_ptr<EditHostPool> shared();

    EditHostPool() = default;
    ~EditHostPool();
    EditHostPool(const EditHostPool &) = delete;
    EditHostPool &operator=(const EditHostPool &) = delete;

    // Makes a new, empty Scintilla document owned by `doc` (a reference of
    // its own) and returns it; its changes are reported to `doc`.
    long createDocument(EditDocument *doc);
    // Takes the document off its host and gives up the owner's reference.
    void releaseDocument(long pointer);

    // A host attached to the document for the length of a call.
    class Use {
    public:
        Use(EditHostPool &pool, long pointer);
        ~Use();
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;
        QsciScintilla *host() const;

    private:
        Host *m_slot;
    };

    // A host attached to the document, for calls that notify nobody.
    QsciScintilla *hostFor(long pointer);
    // Attaches a host now (a document just shown keeps it while shown).
    void keepHost(long pointer) { hostFor(pointer); }
    // Whether a host serves the document now. A document no host serves is
    // shown nowhere and reached by no editor, so nothing changes it.
    bool isServed(long pointer) const;

    int hostCount() const { return int(m_hosts.size()); }

private:
    Host *slotFor(long pointer);
    bool isFree(const Host &host) const;
    // A host that may move, or a new one.
    Host *freeHost();
    Host &newHost();
    // Moves the host to `pointer` (0: a new document of its own).
    void attach(Host &host, long pointer);

    std::vector<std::unique_ptr<Host>> m_hosts;
    std::map<long, EditDocument *> m_documents;
};
