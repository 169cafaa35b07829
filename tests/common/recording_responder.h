// Answers message boxes in tests: while one exists, every box goes to it
// instead of a window. It records each box and answers with the scripted
// answers in order, then with each box's default button. Suites that use it
// link qx_core.
#pragma once

#include "core/windows/jyxtaskdialog.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace qxtest {

class RecordingResponder {
public:
    // Scripted button that stands for pressing Escape (the box's escape answer).
    static constexpr int32_t kEscape = -2;

    RecordingResponder()
    {
        setBoxResponderForTests([this](const BoxDescription &d) { return respond(d); });
    }
    ~RecordingResponder() { setBoxResponderForTests({}); }
    RecordingResponder(const RecordingResponder &) = delete;
    RecordingResponder &operator=(const RecordingResponder &) = delete;

    // Queues the answer of the next unanswered box; checked and input replace
    // the box's own check-box state and input text.
    void script(int32_t button, std::optional<bool> checked = {}, std::optional<QString> input = {},
                std::optional<bool> secondChecked = {})
    {
        std::lock_guard lock(m_mutex);
        m_script.append({button, checked, input, secondChecked});
    }

    // The boxes seen so far, oldest first.
    QList<BoxDescription> boxes() const
    {
        std::lock_guard lock(m_mutex);
        return m_boxes;
    }
    BoxDescription last() const
    {
        std::lock_guard lock(m_mutex);
        return m_boxes.isEmpty() ? BoxDescription{} : m_boxes.last();
    }
    qsizetype count() const
    {
        std::lock_guard lock(m_mutex);
        return m_boxes.size();
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_boxes.clear();
    }

private:
    struct Scripted {
        int32_t button;
        std::optional<bool> checked;
        std::optional<QString> input;
        std::optional<bool> secondChecked;
    };

    BoxAnswer respond(const BoxDescription &d)
    {
        std::lock_guard lock(m_mutex);
        m_boxes.append(d);
        BoxAnswer a;
        a.button = d.defaultButton;
        a.verificationChecked = d.verificationChecked;
        a.secondCheckChecked = d.secondCheckChecked;
        a.inputText = d.inputText;
        if (m_script.isEmpty())
            return a;
        const Scripted s = m_script.takeFirst();
        a.button = s.button == kEscape ? d.escapeAnswer : s.button;
        if (s.checked)
            a.verificationChecked = *s.checked;
        if (s.input)
            a.inputText = *s.input;
        if (s.secondChecked)
            a.secondCheckChecked = *s.secondChecked;
        return a;
    }

    mutable std::mutex m_mutex;
    QList<BoxDescription> m_boxes;
    QList<Scripted> m_script;
};

} // namespace qxtest
