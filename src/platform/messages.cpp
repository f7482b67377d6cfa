/*
 * Scripted answers for tests: every call appends its kind, caption and text (and a choice's
 * buttons) to log before answering. Messages::choose gives the default for implementations that
 * offer no choice boxes.
 */
#include "messages.h"

void ScriptedMessages::information(const QString& caption, const QString& text) {
    log.push_back({QStringLiteral("information"), caption, text});
}

bool ScriptedMessages::question(const QString& caption, const QString& text) {
    log.push_back({QStringLiteral("question"), caption, text});
    // An empty queue answers No. Only a queued Yes gives true, so a queued Cancel also reads as
    // No.
    if (answers.empty()) return false;
    const Answer a = answers.front();
    answers.pop_front();
    return a == Answer::Yes;
}

Messages::Answer ScriptedMessages::questionWithCancel(const QString& caption, const QString& text) {
    log.push_back({QStringLiteral("questionWithCancel"), caption, text});
    // Shares the answers queue with question, so both take turns from one script; here a queued
    // Cancel is returned as it is.
    if (answers.empty()) return Answer::No;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

void ScriptedMessages::error(const QString& caption, const QString& text) {
    log.push_back({QStringLiteral("error"), caption, text});
}

void ScriptedMessages::noPermission() {
    log.push_back({QStringLiteral("noPermission"), Prompt(), QStringLiteral("您没有权限操作该功能！")});
}

int ScriptedMessages::choose(const QString& caption, const QString& text, const QStringList& buttons,
                             int escape) {
    log.push_back({QStringLiteral("choice"), caption, text, buttons});
    if (choices.empty()) return escape;
    const QString pressed = choices.front();
    choices.pop_front();
    // A queued text that names none of the buttons answers escape, as an empty queue does.
    const int index = static_cast<int>(buttons.indexOf(pressed));
    return index >= 0 ? index : escape;
}

// Shows the text as information, ignores the buttons and answers escape.
int Messages::choose(const QString& caption, const QString& text, const QStringList&, int escape) {
    information(caption, text);
    return escape;
}
