#pragma once

#include "files/ProgramDirectory.h"
#include "ui/Artwork.h"
#include "workflow/PhotoWorkflow.h"

#include <opencv2/core.hpp>

#include <QDialog>
#include <QIcon>

#include <string>

namespace pravik {

class FormButton;
class PreviewArea;
class Prompts;

// The main window: background, preview and the open, save and exit buttons. It shows what the
// workflow decides; the rules live in the check.
class CPravikDlg : public QDialog {
    Q_OBJECT
public:
    // The exit button ends the modal loop with this result.
    static constexpr int kExitResult = -1;

    explicit CPravikDlg(Prompts& prompts, std::string programDirectory = GetProgramDirectory());
    ~CPravikDlg() override;

    void OnBnClickedOpenPhoto();
    void OnBnClickedSavePhoto();
    void OnBnClickedExit();

    void ShowPreview(const cv::Mat& image);
    void ResetPreview();

    const cv::Mat& Photo() const { return m_pPhoto; }
    // The background drawing that suits the screen the window is on.
    const QPixmap& Background() const { return m_background.For(devicePixelRatioF()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CheckPhoto(const QString& path);
    // Shows a check's outcome; a rejection that mending may help is followed by the offer.
    void ShowCheck(const CheckStep& step, bool offerMending);
    void OfferMending(const MendOptions& offer);
    void EnableSave(bool enable);
    void Show(const WindowMessage& message);

    Prompts& m_prompts;
    PhotoWorkflow m_workflow;
    cv::Mat m_pPhoto;      // the photo as last loaded; empty when none
    QString m_photoFolder; // where the last photo was opened from, for the save dialog
    QIcon m_hIcon;
    Artwork m_background;
    PreviewArea* m_preview;
    FormButton* m_btnOpenPhoto;
    FormButton* m_btnSavePhoto;
    FormButton* m_btnExit;
};

} // namespace pravik
