/*
 * Runs the program's window: it takes a photo from the open prompt or a drop, and turns the
 * workflow's answers into preview, messages and button states. Both entrances lead to
 * CheckPhoto(), whose result ShowCheck() displays; a refusal may branch into OfferMending(), which
 * feeds a confirmed result back to ShowCheck(). A pass enables the save button, and a successful
 * export or the next check disables it again. Questions and messages go through m_prompts,
 * checking and exporting through m_workflow, so the handlers mainly keep the steps in order.
 */
#include "ui/PravikDlg.h"

#include "files/PathText.h"
#include "ui/FormButton.h"
#include "ui/PreviewArea.h"
#include "ui/Prompts.h"
#include "ui/WindowLayout.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>

namespace pravik {

namespace {

// Qt's names are Unicode, as Windows' are; POSIX takes their UTF-8 bytes, as Qt 6 encodes names.
std::filesystem::path LocalPath(const QString& path)
{
    return PathFromText(path.toStdString());
}

// One local file, whatever its name: the check decides what it is.
std::optional<QString> DroppedFile(const QMimeData* data)
{
    // Nothing is returned for several files at once or for a web address, so neither a drag nor a
    // drop of those is accepted.
    if (!data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return std::nullopt;
    return data->urls().constFirst().toLocalFile();
}

} // namespace

CPravikDlg::CPravikDlg(Prompts& prompts, std::string programDirectory)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                           | Qt::WindowCloseButtonHint),
      m_prompts(prompts),
      m_workflow(std::move(programDirectory)),
      m_background(QStringLiteral("background")),
      m_preview(new PreviewArea(this)),
      m_btnOpenPhoto(new FormButton(QStringLiteral("打开照片文件"), Artwork(QStringLiteral("open")), this)),
      m_btnSavePhoto(new FormButton(QStringLiteral("保存照片文件"), Artwork(QStringLiteral("save")), this)),
      m_btnExit(new FormButton(QStringLiteral("退 出 操 作"), Artwork(QStringLiteral("exit")), this))
{
    setWindowTitle(QStringLiteral("Pravik v" PRAVIK_VERSION));
    for (int side : kIconSizes)
        m_hIcon.addFile(QStringLiteral(":/res/icon-%1.png").arg(side), QSize(side, side));
    setWindowIcon(m_hIcon);
    setFixedSize(kClientSize);
    setAcceptDrops(true);

    m_preview->setObjectName(QStringLiteral("IDC_PREVIEW"));
    m_preview->move(kPreviewRect.topLeft());
    const std::pair<FormButton*, QRect> buttons[] = {
        {m_btnOpenPhoto, kOpenButtonRect}, {m_btnSavePhoto, kSaveButtonRect}, {m_btnExit, kExitButtonRect}};
    for (auto [button, rect] : buttons)
        button->setGeometry(rect);
    m_btnOpenPhoto->setObjectName(QStringLiteral("IDC_OPEN_PHOTO"));
    m_btnSavePhoto->setObjectName(QStringLiteral("IDC_SAVE_PHOTO"));
    m_btnExit->setObjectName(QStringLiteral("IDC_EXIT"));
    setTabOrder(m_btnOpenPhoto, m_btnSavePhoto);
    setTabOrder(m_btnSavePhoto, m_btnExit);
    // There is nothing to export until a check has passed.
    m_btnSavePhoto->setEnabled(false);
    m_btnOpenPhoto->setFocus();

    connect(m_btnOpenPhoto, &QPushButton::clicked, this, &CPravikDlg::OnBnClickedOpenPhoto);
    connect(m_btnSavePhoto, &QPushButton::clicked, this, &CPravikDlg::OnBnClickedSavePhoto);
    connect(m_btnExit, &QPushButton::clicked, this, &CPravikDlg::OnBnClickedExit);
}

CPravikDlg::~CPravikDlg() = default;

void CPravikDlg::OnBnClickedOpenPhoto()
{
    if (auto path = m_prompts.AskOpenPath(this))
        CheckPhoto(*path);
}

// Saving and the old preview are switched off before the check, so a refused photo cannot leave
// the previous one on show or ready to save. The folder is remembered whatever the outcome, for
// the save prompt.
void CPravikDlg::CheckPhoto(const QString& path)
{
    EnableSave(false);
    ResetPreview();
    m_photoFolder = QFileInfo(path).absolutePath();
    ShowCheck(m_workflow.Check(LocalPath(path)), true);
}

void CPravikDlg::ShowCheck(const CheckStep& step, bool offerMending)
{
    // No value means the earlier photo stays, as for a missing file; an empty image does replace
    // it, as for a file that cannot be decoded.
    if (step.photo)
        m_pPhoto = *step.photo;
    // A message means the photo did not pass, so the preview stays on its placeholder and saving
    // stays off.
    if (step.message) {
        Show(*step.message);
        if (offerMending && (step.offer.frame || step.offer.whiten))
            OfferMending(step.offer);
        return;
    }
    ShowPreview(step.preview);
    EnableSave(true);
}

// Declining either question leaves the window as the refusal left it. The mended photo is shown to
// the user before UseMended() takes it, and its result goes to ShowCheck() with offerMending
// false, so one check leads to at most one offer.
void CPravikDlg::OfferMending(const MendOptions& offer)
{
    if (!m_prompts.AskToMend(this, QString::fromStdString(MendQuestion(offer))))
        return;
    MendStep mended = m_workflow.Mend();
    if (mended.refusal)
        return Show(*mended.refusal);
    if (m_prompts.ConfirmMended(this, mended.before, mended.after))
        ShowCheck(m_workflow.UseMended(), false);
}

void CPravikDlg::OnBnClickedSavePhoto()
{
    auto target = m_prompts.AskSavePath(this, m_photoFolder);
    if (!target)
        return;
    ExportStep step = m_workflow.Export(LocalPath(*target));
    // Only a successful export resets the window; after a failed one the preview and the save
    // button stay, so the user can try another place.
    if (step.saved) {
        EnableSave(false);
        ResetPreview();
        m_pPhoto.release();
    }
    Show(step.message);
}

// The user is asked only while a passed photo is still unexported, and declining keeps the window
// open.
void CPravikDlg::OnBnClickedExit()
{
    if (m_workflow.HasUnexportedPass() && !m_prompts.ConfirmExit(this))
        return;
    done(kExitResult);
}

void CPravikDlg::ShowPreview(const cv::Mat& image)
{
    m_preview->ShowPhoto(image);
}

void CPravikDlg::ResetPreview()
{
    m_preview->ShowPlaceholder();
}

void CPravikDlg::EnableSave(bool enable)
{
    // Qt would hand the focus to the next button; here no button keeps it, so Enter ends the dialog.
    if (!enable && focusWidget() == m_btnSavePhoto)
        setFocus(Qt::OtherFocusReason);
    // Comes after the focus has been taken away, because Qt moves the focus on as soon as a
    // focused button is disabled.
    m_btnSavePhoto->setEnabled(enable);
}

void CPravikDlg::Show(const WindowMessage& message)
{
    m_prompts.ShowMessage(this, message.box, QString::fromStdString(message.text),
                          QString::fromStdString(message.details));
}

void CPravikDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform); // only used between 1x and 2x screens
    painter.drawPixmap(rect(), Background());
}

// Enter clicks the focused button and, when no button has the focus, ends the dialog; Qt's
// default-button rules would click a button that once had the focus instead.
void CPravikDlg::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Enter carries KeypadModifier, which is masked out so that it counts as plain
    // Enter; with Shift, Ctrl or Alt the key goes to QDialog.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::keyPressEvent(event);
    // The cast gives null both when nothing has the focus and when the focused widget is no
    // button; either way the dialog is accepted.
    auto* button = qobject_cast<QAbstractButton*>(focusWidget());
    if (button && button->isEnabled())
        button->click();
    else
        accept();
}

void CPravikDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (DroppedFile(event->mimeData()))
        event->acceptProposedAction();
}

void CPravikDlg::dropEvent(QDropEvent* event)
{
    // The path is copied into the queued call because the event and its data are gone by the time
    // that runs. With the dialog as context, Qt drops the call if the dialog is destroyed first.
    auto path = DroppedFile(event->mimeData());
    if (!path)
        return;
    event->acceptProposedAction();
    // After the drop has finished: the check may show a modal message box.
    QMetaObject::invokeMethod(
        this, [this, file = *path] { CheckPhoto(file); }, Qt::QueuedConnection);
}

} // namespace pravik
