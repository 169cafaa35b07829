// Answers the next modal window of a type while a modal loop runs: the test
// arms it, then starts the command that shows the window; the answer runs
// once, from inside the window's own loop.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace qxtest {

template <class Window>
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(Window *)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *window = dynamic_cast<Window *>(QApplication::activeModalWidget());
            if (!window || !window->isVisible() || m_answered)
                return;
            m_answered = true;
            m_poll.stop();
            m_answer(window);
        });
        m_poll.start(10);
    }
    bool answered() const { return m_answered; }

private:
    std::function<void(Window *)> m_answer;
    QTimer m_poll;
    bool m_answered = false;
};

} // namespace qxtest
