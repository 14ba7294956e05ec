/*
 * Builds the message boxes and file dialogs without running them and hands each to the caller as a
 * unique_ptr. Both file dialogs start from one shared set-up, then differ in accept mode, file
 * mode and starting name. Icon, default button and escape button are settled here, so a caller
 * only has to run exec() and read the result.
 */
#include "ui/PromptDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace pravik {

namespace {

// Shown as "jpg(*.jpg,*.jpeg)"; the trailing group holds the patterns Qt matches, without case.
const QString kPhotoFilter = QStringLiteral("jpg(*.jpg,*.jpeg) (*.jpg *.jpeg)");

QMessageBox::Icon IconFor(MessageBoxKind kind)
{
    switch (kind) {
    case MessageBoxKind::Dialog: return QMessageBox::NoIcon;
    case MessageBoxKind::FileError: return QMessageBox::Critical;
    case MessageBoxKind::Application:
    case MessageBoxKind::None: break;
    }
    // Application and None leave the switch and get the warning icon, as would a value outside the
    // enum.
    return QMessageBox::Warning;
}

std::unique_ptr<QFileDialog> MakePhotoDialog(QWidget* owner)
{
    auto dialog = std::make_unique<QFileDialog>(owner);
    dialog->setNameFilter(kPhotoFilter);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    return dialog;
}

} // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, MessageBoxKind kind, const QString& text,
                                            const QString& details)
{
    auto box = std::make_unique<QMessageBox>(IconFor(kind), kApplicationTitle, text, QMessageBox::Ok, owner);
    box->setDefaultButton(QMessageBox::Ok);
    if (!details.isEmpty())
        box->setDetailedText(details);
    return box;
}

std::unique_ptr<QMessageBox> MakeExitQuestion(QWidget* owner)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, QStringLiteral("提示"), kExitQuestion,
                                             QMessageBox::Yes | QMessageBox::No, owner);
    // Enter confirms leaving, while Escape or closing the box counts as No and stays.
    box->setDefaultButton(QMessageBox::Yes);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QMessageBox> MakeMendQuestion(QWidget* owner, const QString& question)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, QStringLiteral("提示"), question,
                                             QMessageBox::Yes | QMessageBox::No, owner);
    // Unlike in the exit question, Enter declines too, so mending takes a deliberate Yes.
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

std::unique_ptr<QFileDialog> MakeOpenPhotoDialog(QWidget* owner)
{
    auto dialog = MakePhotoDialog(owner);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return dialog;
}

std::unique_ptr<QFileDialog> MakeSavePhotoDialog(QWidget* owner, const QString& folder)
{
    auto dialog = MakePhotoDialog(owner);
    if (!folder.isEmpty())
        dialog->setDirectory(folder);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Added when the chosen name has no suffix: the suggested 个人照片 is returned as 个人照片.JPG.
    dialog->setDefaultSuffix(QStringLiteral("JPG"));
    dialog->selectFile(QStringLiteral("个人照片"));
    return dialog;
}

} // namespace pravik
