/*
 * Answers each prompt by building a dialog, running it modally and reducing its result to a path
 * or a yes or no.
 */
#include "ui/QtPrompts.h"

#include "ui/MendPreviewDialog.h"
#include "ui/PromptDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pravik {

namespace {

std::optional<QString> ChosenFile(QFileDialog& dialog)
{
    // Accepted without a selection counts as a cancel, which also keeps constFirst() off an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtPrompts::AskOpenPath(QWidget* owner)
{
    // The temporary unique_ptr lives to the end of the full expression, so the dialog outlasts
    // both exec() and the reading of its selection.
    return ChosenFile(*MakeOpenPhotoDialog(owner));
}

std::optional<QString> QtPrompts::AskSavePath(QWidget* owner, const QString& folder)
{
    return ChosenFile(*MakeSavePhotoDialog(owner, folder));
}

void QtPrompts::ShowMessage(QWidget* owner, MessageBoxKind kind, const QString& text, const QString& details)
{
    MakeMessageBox(owner, kind, text, details)->exec();
}

bool QtPrompts::AskToMend(QWidget* owner, const QString& question)
{
    return MakeMendQuestion(owner, question)->exec() == QMessageBox::Yes;
}

bool QtPrompts::ConfirmMended(QWidget* owner, const cv::Mat& before, const cv::Mat& after)
{
    return MendPreviewDialog(owner, before, after).exec() == QDialog::Accepted;
}

bool QtPrompts::ConfirmExit(QWidget* owner)
{
    return MakeExitQuestion(owner)->exec() == QMessageBox::Yes;
}

} // namespace pravik
