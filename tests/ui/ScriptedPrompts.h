#pragma once

#include "ui/Prompts.h"

#include <deque>
#include <vector>

namespace pravik::test {

struct ShownMessage {
    MessageBoxKind kind;
    QString text;
    QString details;
};

// Answers the window's questions from a script and records what it was asked and shown. An
// unscripted file dialog is cancelled; an unscripted exit question is answered No.
class ScriptedPrompts : public Prompts {
public:
    std::optional<QString> AskOpenPath(QWidget* owner) override;
    std::optional<QString> AskSavePath(QWidget* owner, const QString& folder) override;
    void ShowMessage(QWidget* owner, MessageBoxKind kind, const QString& text,
                     const QString& details) override;
    bool AskToMend(QWidget* owner, const QString& question) override;
    bool ConfirmMended(QWidget* owner, const cv::Mat& before, const cv::Mat& after) override;
    bool ConfirmExit(QWidget* owner) override;

    std::deque<std::optional<QString>> openAnswers;
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<bool> exitAnswers;
    std::deque<bool> mendAnswers;   // unscripted: No
    std::deque<bool> mendedAnswers; // unscripted: 取消
    std::vector<QString> mendQuestions;
    std::vector<std::pair<cv::Mat, cv::Mat>> mendedShown; // before and after

    int openAsked = 0;
    int saveAsked = 0;
    QString saveFolder; // where the last save dialog started
    int exitAsked = 0;
    std::vector<ShownMessage> messages;
};

} // namespace pravik::test
