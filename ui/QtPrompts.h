#pragma once

#include "ui/Prompts.h"

namespace pravik {

// The prompts as the user sees them: Qt's file dialogs and message boxes, run modally.
class QtPrompts : public Prompts {
public:
    std::optional<QString> AskOpenPath(QWidget* owner) override;
    std::optional<QString> AskSavePath(QWidget* owner, const QString& folder) override;
    void ShowMessage(QWidget* owner, MessageBoxKind kind, const QString& text,
                     const QString& details) override;
    bool AskToMend(QWidget* owner, const QString& question) override;
    bool ConfirmMended(QWidget* owner, const cv::Mat& before, const cv::Mat& after) override;
    bool ConfirmExit(QWidget* owner) override;
};

} // namespace pravik
