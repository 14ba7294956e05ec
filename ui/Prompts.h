#pragma once

#include "check/Messages.h"

#include <opencv2/core.hpp>

#include <QString>

#include <optional>

class QWidget;

namespace pravik {

// The modal questions the window asks. Behind an interface so that tests can answer them.
class Prompts {
public:
    virtual ~Prompts() = default;

    // The photo file to check; nothing when the user cancels.
    virtual std::optional<QString> AskOpenPath(QWidget* owner) = 0;
    // Where to export, starting in `folder` (the opened photo's); nothing when the user cancels.
    virtual std::optional<QString> AskSavePath(QWidget* owner, const QString& folder) = 0;
    // `details`, when not empty, goes into the box's "show details" part.
    virtual void ShowMessage(QWidget* owner, MessageBoxKind kind, const QString& text,
                             const QString& details) = 0;
    // True when the candidate takes up the offer to mend the photo the rules rejected.
    virtual bool AskToMend(QWidget* owner, const QString& question) = 0;
    // True when the candidate chose 使用 after looking at the photo before and after.
    virtual bool ConfirmMended(QWidget* owner, const cv::Mat& before, const cv::Mat& after) = 0;
    // True when the user still wants to leave with a passed photo not exported.
    virtual bool ConfirmExit(QWidget* owner) = 0;
};

} // namespace pravik
