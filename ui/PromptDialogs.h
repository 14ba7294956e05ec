#pragma once

#include "check/Messages.h"

#include <QString>

#include <memory>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace pravik {

// Caption of the program's messages, also its application name.
inline const QString kApplicationTitle = QStringLiteral("提示信息");
inline const QString kExitQuestion = QStringLiteral("您还未保存的检测通过照片文件，是否继续退出？");

// The dialogs as shown, built apart from running them so that their set-up can be inspected.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, MessageBoxKind kind, const QString& text,
                                            const QString& details = {});
std::unique_ptr<QMessageBox> MakeExitQuestion(QWidget* owner);
// Yes or No to mending the photo that was just rejected; No keeps things as they are.
std::unique_ptr<QMessageBox> MakeMendQuestion(QWidget* owner, const QString& question);
std::unique_ptr<QFileDialog> MakeOpenPhotoDialog(QWidget* owner);
// The save dialog starts in `folder` when it is given, not in the working folder: the program's own
// when started from a shortcut, where a photo would then be saved unseen.
std::unique_ptr<QFileDialog> MakeSavePhotoDialog(QWidget* owner, const QString& folder = {});

} // namespace pravik
