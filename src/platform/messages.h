#pragma once

#include <QString>
#include <QStringList>
#include <deque>

class QWidget;

// Every message box and question of the program goes through this interface,
// so that logic which must ask (a shortage inside a posting) can be driven by
// tests with scripted answers.
class Messages {
public:
    virtual ~Messages() = default;

    // The standard captions, one text each for the whole program.
    static QString SystemInfo() { return QStringLiteral("系统信息"); }   // refusals, results, errors
    static QString SystemPrompt() { return QStringLiteral("系统提示"); } // questions
    static QString SaveFailed() { return QStringLiteral("保存失败"); }   // a write that failed
    static QString Prompt() { return QStringLiteral("提示"); }           // the no-permission box

    // Information icon, one OK button.
    virtual void information(const QString& caption, const QString& text) = 0;
    // Yes/No question whose default answer is No. Returns true for Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // Yes/No/Cancel question whose default answer is No; Esc cancels. Where
    // no Cancel can be offered, the Yes/No question answers.
    enum class Answer { Yes, No, Cancel };
    virtual Answer questionWithCancel(const QString& caption, const QString& text) {
        return question(caption, text) ? Answer::Yes : Answer::No;
    }
    // Error icon, one OK button.
    virtual void error(const QString& caption, const QString& text) = 0;
    // The shared no-permission dialog ("提示" / "您没有权限操作该功能！").
    virtual void noPermission() = 0;
    // Information icon and one button for each of `buttons`, left to right:
    // the index of the button pressed. `escape` is the answer of Esc and of
    // closing the box; a Messages that offers no choices shows the text as
    // information and answers `escape`.
    virtual int choose(const QString& caption, const QString& text, const QStringList& buttons, int escape);
};

// Modal Qt message boxes with Chinese button texts.
class QtMessages : public Messages {
public:
    explicit QtMessages(QWidget* parent = nullptr) : parent_(parent) {}
    void information(const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    Answer questionWithCancel(const QString& caption, const QString& text) override;
    void error(const QString& caption, const QString& text) override;
    void noPermission() override;
    int choose(const QString& caption, const QString& text, const QStringList& buttons, int escape) override;

private:
    QWidget* parent_;
};

// Records every message and answers questions from a queue (No when empty;
// a Cancel answers a Yes/No question No) and choices from another (the
// escape answer when empty).
class ScriptedMessages : public Messages {
public:
    struct Entry {
        QString kind; // "information", "question", "questionWithCancel", "error", "noPermission", "choice"
        QString caption;
        QString text;
        QStringList buttons; // of a choice
    };
    void information(const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text) override;
    Answer questionWithCancel(const QString& caption, const QString& text) override;
    void error(const QString& caption, const QString& text) override;
    void noPermission() override;
    int choose(const QString& caption, const QString& text, const QStringList& buttons, int escape) override;

    void answer(bool yes) { answers.push_back(yes ? Answer::Yes : Answer::No); }
    void answer(Answer a) { answers.push_back(a); }
    // The next choice presses the button of that text.
    void choice(const QString& button) { choices.push_back(button); }

    std::deque<Answer> answers;
    std::deque<QString> choices;
    std::vector<Entry> log;
};
