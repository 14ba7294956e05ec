/*
 * Paints the fixed backdrop for the window's widgets: header band, sheet with a divider,
 * requirements on the left, and steps, preview frame and button tray on the right. drawBackground
 * opens the canvas through paintCanvas and calls the section painters from back to front on one
 * shared painter. Positions are logical pixels of an 810 x 608 area, so scale never enters their
 * arithmetic. Pen and brush carry over from one section to the next, so a section sets what it
 * needs before drawing.
 */
#include "res/artwork/artwork.h"

#include "check/PhotoRules.h"
#include "res/artwork/artwork_style.h"
#include "res/artwork/motifs.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QStringList>

#include <cmath>
#include <numbers>

namespace {

// Geometry the window's widgets are placed on; the picture frames them.
constexpr QRectF kPreview{299, 290, 160, 210};
constexpr QRectF kButtonColumn{544, 278, 178, 261};

constexpr qreal kHeaderHeight = 96;
constexpr QRectF kSheet{16, 112, 778, 480};
constexpr qreal kDivider = 268;

void paintHeader(QPainter& p)
{
    QLinearGradient band(0, 0, 810, 0);
    band.setColorAt(0, palette::inkDeep);
    band.setColorAt(1, palette::inkLight);
    p.fillRect(QRectF(0, 0, 810, kHeaderHeight), band);

    // Faint interlaced waves, the kind printed on official forms.
    p.save();
    p.setClipRect(QRectF(0, 0, 810, kHeaderHeight));
    p.setBrush(Qt::NoBrush);
    // Nine waves, the main sine shifted by 0.7 radian from one to the next, so that they cross.
    // Along a wave t runs from 0 at x = 420 to 1 at x = 810 and the main swing grows from 18 to
    // 28; with the ripple of 6 around y = 48 the curve stays between 14 and 82, inside the
    // 96-pixel band.
    for (int line = 0; line < 9; ++line) {
        QPainterPath wave;
        const qreal phase = line * 0.7;
        for (int x = 420; x <= 810; x += 3) {
            const qreal t = (x - 420) / 390.0;
            const qreal y =
                48 + (18 + 10 * t) * std::sin(x / 34.0 + phase) + 6 * std::sin(x / 11.0 - phase * 2);
            x == 420 ? wave.moveTo(x, y) : wave.lineTo(x, y);
        }
        p.setPen(QPen(QColor(255, 255, 255, 10 + 3 * (line % 3)), 1.0));
        p.drawPath(wave);
    }
    p.restore();

    paintEmblem(p, QRectF(28, 18, 60, 60));
    drawText(p, QRectF(104, 14, 500, 42), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("考试报名照片检测"), cjkFont(30), palette::sheet);
    drawText(p, QRectF(106, 56, 640, 24), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("请选用白色背景、正面免冠、仅有一人的 JPEG 照片，检测通过后即可保存为报名照片"),
             cjkFont(14), QColor(206, 228, 242));
    p.fillRect(QRectF(0, kHeaderHeight, 810, 2), QColor(110, 176, 212));
}

void paintSectionTitle(QPainter& p, qreal x, qreal y, const QString& title)
{
    p.fillRect(QRectF(x, y + 2, 4, 18), palette::ink);
    drawText(p, QRectF(x + 12, y, 200, 22), Qt::AlignLeft | Qt::AlignVCenter, title, cjkFont(17),
             palette::ink);
}

void paintNumberDisc(QPainter& p, const QPointF& centre, int number, qreal radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(palette::inkWash);
    p.drawEllipse(centre, radius, radius);
    drawText(p, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
             QString::number(number), cjkFont(int(radius * 1.2)), palette::ink);
}

void paintRequirements(QPainter& p)
{
    const qreal left = kSheet.left() + 20;
    paintSectionTitle(p, left, 132, QStringLiteral("照片要求"));

    using namespace pravik;
    // The figures come from the rule constants, so the printed text follows a changed limit.
    // Chained arg calls fill the lowest-numbered marker still left, and a % with no digit after it
    // stays as a percent sign.
    const QStringList items{
        QStringLiteral("JPEG 格式，文件小于 %1 KB").arg(kPhotoFileSizeLimit / 1024),
        QStringLiteral("尺寸不小于 %1 × %2 像素").arg(kMinPhotoWidth).arg(kMinPhotoHeight),
        QStringLiteral("白色背景，占比不少于 %1%").arg(kMinBackgroundPercent),
        QStringLiteral("照片中只有一张正面人脸"),
        QStringLiteral("脸宽为照片宽度的 %1%～%2%").arg(kFaceWidthPercent.min).arg(kFaceWidthPercent.max),
        QStringLiteral("脸高为照片高度的 %1%～%2%").arg(kFaceHeightPercent.min).arg(kFaceHeightPercent.max),
    };
    // Rows start at 172 and step by 50: the sixth begins at 422 and ends at 444, clear of the note
    // box at 496. A seventh would end at 494 and just fit; an eighth would run into the note.
    qreal y = 172;
    for (int i = 0; i < items.size(); ++i) {
        paintNumberDisc(p, QPointF(left + 11, y + 11), i + 1, 11);
        drawText(p, QRectF(left + 30, y, kDivider - left - 36, 22), Qt::AlignLeft | Qt::AlignVCenter,
                 items[i], cjkFont(14), palette::textBody);
        y += 50;
    }

    const QRectF note(left, 496, kDivider - left - 18, 76);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(243, 247, 251));
    p.drawRoundedRect(note, 6, 6);
    p.fillRect(QRectF(note.left(), note.top() + 12, 3, note.height() - 24), palette::inkLight);
    drawText(p, note.adjusted(16, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("照片未通过检测时，\n将提示第一项不符合的要求。"), cjkFont(13),
             palette::textMuted);
}

void paintSteps(QPainter& p)
{
    const QStringList steps{QStringLiteral("打开照片"), QStringLiteral("自动检测"),
                            QStringLiteral("保存照片")};
    const qreal centreY = 170;
    const qreal radius = 17;
    const qreal span = kSheet.right() - kDivider;
    // Centres of three equal columns between the divider and the sheet's right edge: with a span
    // of 526 they fall at about 355.7, 531 and 706.3. The 6 is twice the number of steps, so a
    // fourth step needs it changed, along with centreX(2) below.
    auto centreX = [&](int i) { return kDivider + span * (1 + 2 * i) / 6.0; };

    // One line joins the first disc to the last; the middle disc is painted afterwards and covers
    // it.
    p.setPen(QPen(palette::rule, 2, Qt::DashLine));
    p.drawLine(QPointF(centreX(0) + radius + 8, centreY), QPointF(centreX(2) - radius - 8, centreY));
    for (int i = 0; i < steps.size(); ++i) {
        const QPointF c(centreX(i), centreY);
        p.setPen(Qt::NoPen);
        p.setBrush(palette::ink);
        p.drawEllipse(c, radius, radius);
        drawText(p, QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter,
                 QString::number(i + 1), cjkFont(18), palette::sheet);
        drawText(p, QRectF(c.x() - 60, c.y() + radius + 8, 120, 22), Qt::AlignCenter, steps[i], cjkFont(15),
                 palette::textBody);
    }
}

void paintCornerMarks(QPainter& p, const QRectF& r, qreal length)
{
    p.setPen(QPen(palette::ink, 2, Qt::SolidLine, Qt::SquareCap));
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (const QPointF& c : corners) {
        // Points both strokes into the rectangle: a left corner gets +length, a right corner
        // -length, and likewise for top and bottom.
        const qreal dx = c.x() < r.center().x() ? length : -length;
        const qreal dy = c.y() < r.center().y() ? length : -length;
        p.drawLine(c, c + QPointF(dx, 0));
        p.drawLine(c, c + QPointF(0, dy));
    }
}

void paintPreviewFrame(QPainter& p)
{
    const QRectF outer = kPreview.adjusted(-10, -10, 10, 10);
    p.setPen(QPen(palette::rule, 1));
    p.setBrush(QColor(247, 249, 252));
    p.drawRect(outer);
    // A 1-pixel pen centred 1.5 outside the preview covers the strip from 1 to 2 pixels out, so a
    // 160 x 210 widget placed on kPreview leaves the line visible.
    p.setPen(QPen(QColor(176, 190, 206), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(kPreview.adjusted(-1.5, -1.5, 1.5, 1.5));
    paintCornerMarks(p, outer, 14);
    drawText(p, QRectF(outer.left() - 20, outer.bottom() + 8, outer.width() + 40, 22), Qt::AlignCenter,
             QStringLiteral("报名照片 · %1 × %2 像素")
                 .arg(pravik::kRegistrationWidth)
                 .arg(pravik::kRegistrationHeight),
             cjkFont(13), palette::textMuted);
}

void paintButtonTray(QPainter& p)
{
    p.setPen(QPen(QColor(220, 226, 234), 1));
    p.setBrush(QColor(245, 247, 250));
    p.drawRoundedRect(kButtonColumn.adjusted(-12, -12, 12, 12), 8, 8);
}

} // namespace

QImage drawBackground(qreal scale)
{
    return paintCanvas(
        810, 608, palette::paper,
        [](QPainter& p) {
            paintHeader(p);

            // The sheet is opaque, so it must go down before the sections that lie on it. At scale
            // 1 the half-pixel inset puts the 1-pixel pen on whole pixels instead of smearing it
            // over two.
            p.setPen(QPen(palette::rule, 1));
            p.setBrush(palette::sheet);
            p.drawRoundedRect(kSheet.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
            p.setPen(QPen(palette::rule, 1, Qt::DotLine));
            p.drawLine(QPointF(kDivider + 0.5, kSheet.top() + 20),
                       QPointF(kDivider + 0.5, kSheet.bottom() - 20));

            paintRequirements(p);
            paintSteps(p);
            paintPreviewFrame(p);
            paintButtonTray(p);
        },
        scale);
}
