#include "check/WhitenBackdrop.h"

#include "check/BackdropModel.h"
#include "check/FaceDetection.h"
#include "check/FaceRules.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/edge_filter.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pravik {

namespace {

constexpr int kAnalysisSide = 240;          // the person is found on a copy this long at most
constexpr double kBorderBand = 0.06;        // of the photo's side: the borders the backdrop is read from
constexpr double kOffBackdropDistance = 18; // levels from the smooth colour: not the backdrop
constexpr double kStandsOutDistance = 30;   // levels: a pixel that stands out from the backdrop
constexpr double kAlikeDistance = 40;       // person and backdrop nearer: the outline from the filter
constexpr int kGrabCutIterations = 2;
constexpr std::uint64_t kGrabCutSeed = 0x5072617669ULL;
constexpr double kLocalSigma = 0.08; // of the copy's width: how far the local correction reaches
constexpr int kGuidedRadius = 4;
constexpr double kGuidedEpsilon = 0.01 * 255 * 255;

WhitenOutcome Refuse(WhitenRefusalReason reason, double figure)
{
    return {std::nullopt, WhitenRefusal{reason, figure}};
}

cv::Rect Scaled(const cv::Rect& r, double f)
{
    return {static_cast<int>(std::lround(r.x * f)), static_cast<int>(std::lround(r.y * f)),
            static_cast<int>(std::lround(r.width * f)), static_cast<int>(std::lround(r.height * f))};
}

// The head with its hair.
cv::Mat HeadZone(cv::Size size, const cv::Rect& face)
{
    cv::Mat head = cv::Mat::zeros(size, CV_8U);
    cv::ellipse(head, cv::Point(face.x + face.width / 2, face.y + face.height * 45 / 100),
                cv::Size(face.width * 75 / 100, face.height * 90 / 100), 0, 0, 360, 255, cv::FILLED);
    return head;
}

// Where the person may be: the head with its hair, the neck and the shoulders widening below.
cv::Mat PersonZone(cv::Size size, const cv::Rect& face)
{
    cv::Mat zone = cv::Mat::zeros(size, CV_8U);
    const double cx = face.x + face.width / 2.0, fw = face.width, fh = face.height;
    zone |= HeadZone(size, face);
    const double neck = face.y + 0.9 * fh, shoulders = face.y + 1.7 * fh;
    std::vector<cv::Point> body{
        {cvRound(cx - 0.6 * fw), cvRound(neck)},      {cvRound(cx + 0.6 * fw), cvRound(neck)},
        {cvRound(cx + 2.5 * fw), cvRound(shoulders)}, {cvRound(cx + 2.5 * fw), size.height},
        {cvRound(cx - 2.5 * fw), size.height},        {cvRound(cx - 2.5 * fw), cvRound(shoulders)}};
    cv::fillConvexPoly(zone, body, 255);
    return zone;
}

// The face itself within the detector's rectangle, which reaches past the cheeks onto the backdrop.
cv::Mat FaceRegion(cv::Size size, const cv::Rect& face)
{
    cv::Mat region = cv::Mat::zeros(size, CV_8U);
    cv::ellipse(region, cv::Point(face.x + face.width / 2, face.y + face.height / 2),
                cv::Size(face.width * 40 / 100, face.height / 2), 0, 0, 360, 255, cv::FILLED);
    return region;
}

// Surely the person: the middle of the face and the neck under it.
cv::Mat PersonCore(cv::Size size, const cv::Rect& face)
{
    cv::Mat core = cv::Mat::zeros(size, CV_8U);
    const cv::Rect inner(face.x + face.width * 15 / 100, face.y + face.height * 15 / 100,
                         face.width * 70 / 100, face.height * 75 / 100);
    core(inner & cv::Rect({}, size)).setTo(255);
    const int cx = face.x + face.width / 2, half = face.width / 5;
    const cv::Rect neck(cx - half, face.y + face.height, 2 * half, face.height / 4);
    core(neck & cv::Rect({}, size)).setTo(255);
    return core;
}

// The photo's top band and its side bands down to the chin, less where the person may be.
cv::Mat BorderSamples(cv::Size size, const cv::Rect& face, const cv::Mat& zone)
{
    cv::Mat border = cv::Mat::zeros(size, CV_8U);
    const int band = std::max(3, cvRound(kBorderBand * std::min(size.width, size.height)));
    const int chin = std::clamp(face.y + face.height, band, size.height);
    border(cv::Rect(0, 0, size.width, band)).setTo(255);
    border(cv::Rect(0, 0, band, chin)).setTo(255);
    border(cv::Rect(size.width - band, 0, band, chin)).setTo(255);
    border.setTo(0, zone);
    return border;
}

double SharePercent(const cv::Mat& part, const cv::Mat& whole)
{
    const int total = cv::countNonZero(whole);
    return total == 0 ? 0 : 100.0 * cv::countNonZero(part & whole) / total;
}

// The components of `mask` that `seeds` touch.
cv::Mat ConnectedTo(const cv::Mat& mask, const cv::Mat& seeds, cv::Mat& labels, int& count)
{
    count = cv::connectedComponents(mask, labels, 8, CV_32S);
    std::vector<bool> touched(count, false);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (seeds.at<unsigned char>(y, x) && labels.at<int>(y, x) > 0)
                touched[labels.at<int>(y, x)] = true;
    cv::Mat connected = cv::Mat::zeros(mask.size(), CV_8U);
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (touched[labels.at<int>(y, x)])
                connected.at<unsigned char>(y, x) = 255;
    return connected;
}

// Separate parts that stand out from the backdrop, each over kMinFigureShare of the photo.
// Parts that stand out from the backdrop, apart from the person and mostly outside where the person
// may be, each over kMinFigureShare of the photo.
int SeparateFigures(const cv::Mat& standsOut, const cv::Mat& core, const cv::Mat& zone)
{
    cv::Mat labels;
    int count = 0;
    const cv::Mat own = ConnectedTo(standsOut, core, labels, count);
    std::vector<int> outside(count, 0), inside(count, 0);
    for (int y = 0; y < labels.rows; ++y)
        for (int x = 0; x < labels.cols; ++x)
            if (!own.at<unsigned char>(y, x))
                ++(zone.at<unsigned char>(y, x) ? inside : outside)[labels.at<int>(y, x)];
    const double minArea = kMinFigureShare / 100 * labels.total();
    int figures = 0;
    for (int i = 1; i < count; ++i)
        figures += outside[i] > inside[i] && outside[i] + inside[i] > minArea;
    return figures;
}

cv::Mat RunGrabCut(const cv::Mat& small, cv::Mat& mask, int iterations, const cv::Mat& core)
{
    cv::Mat bgdModel, fgdModel;
    cv::theRNG().state = kGrabCutSeed; // the models start from k-means: the result is the photo's alone
    cv::grabCut(small, mask, cv::Rect(), bgdModel, fgdModel, iterations, cv::GC_INIT_WITH_MASK);
    cv::Mat person = (mask == cv::GC_FGD) | (mask == cv::GC_PR_FGD);
    cv::Mat labels;
    int count = 0;
    return ConnectedTo(person, core, labels, count);
}

// The person, by grabCut from the zone and the border; then again with the backdrop's colour read
// from everything around that first outline, which follows a wall that darkens towards the bottom.
cv::Mat SegmentPerson(const cv::Mat& small, const cv::Mat& zone, const cv::Mat& core, cv::Mat& field)
{
    cv::Mat distance = ColourDistance(small, field);
    cv::Mat mask(small.size(), CV_8U, cv::Scalar(cv::GC_PR_BGD));
    mask.setTo(cv::GC_PR_FGD, zone & (distance > kStandsOutDistance));
    mask.setTo(cv::GC_BGD, ~zone & (distance <= kOffBackdropDistance));
    mask.setTo(cv::GC_FGD, core);
    const cv::Mat first = RunGrabCut(small, mask, kGrabCutIterations, core);

    cv::Mat around;
    cv::dilate(first, around, cv::Mat(), {-1, -1}, 3);
    around = ~around;
    if (cv::Mat refit = FitSmoothBackdrop(small, around); !refit.empty())
        field = refit;
    CorrectLocally(field, small, around, kLocalSigma * small.cols);
    distance = ColourDistance(small, field);
    mask.setTo(cv::GC_PR_BGD);
    mask.setTo(cv::GC_PR_FGD, first & (distance > kOffBackdropDistance));
    mask.setTo(cv::GC_BGD, around & (distance <= kOffBackdropDistance));
    mask.setTo(cv::GC_FGD, core);
    return RunGrabCut(small, mask, kGrabCutIterations, core);
}

// How wide what stands out from the backdrop is along the bottom edge, in face widths: the columns
// where it does in the bottom band.
double BottomWidth(const cv::Mat& standsOut, const cv::Rect& face)
{
    const int band = std::max(1, cvRound(kBorderBand * standsOut.rows));
    cv::Mat columns;
    cv::reduce(standsOut.rowRange(standsOut.rows - band, standsOut.rows), columns, 0, cv::REDUCE_MAX);
    return static_cast<double>(cv::countNonZero(columns)) / face.width;
}

cv::Mat MeanColourOver(const cv::Mat& photo, const cv::Mat& mask, double sigma)
{
    cv::Mat photoF, weight, sum, total;
    photo.convertTo(photoF, CV_32FC3);
    mask.convertTo(weight, CV_32F, 1.0 / 255);
    cv::Mat weight3;
    cv::merge(std::vector<cv::Mat>(3, weight), weight3);
    cv::GaussianBlur(photoF.mul(weight3), sum, cv::Size(), sigma);
    cv::GaussianBlur(weight3, total, cv::Size(), sigma);
    return sum / cv::max(total, 1e-3);
}

// Alpha of the person: 1 inside, 0 on the backdrop, and on the outline by where the pixel's colour
// lies between the person's nearby colour and the backdrop's; the guided filter where those two are
// too alike to tell.
cv::Mat PersonAlpha(const cv::Mat& photo, const cv::Mat& person, const cv::Mat& field)
{
    const int radius = std::max(2, std::max(photo.cols, photo.rows) / 200);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, {2 * radius + 1, 2 * radius + 1});
    cv::Mat inner, outer;
    cv::erode(person, inner, kernel);
    cv::dilate(person, outer, kernel);
    const cv::Mat personColour = MeanColourOver(photo, inner, 3.0 * radius);

    cv::Mat personF, guided;
    person.convertTo(personF, CV_32F, 1.0 / 255);
    cv::ximgproc::guidedFilter(photo, personF, guided, kGuidedRadius, kGuidedEpsilon);

    cv::Mat alpha;
    inner.convertTo(alpha, CV_32F, 1.0 / 255);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            if (!outer.at<unsigned char>(y, x) || inner.at<unsigned char>(y, x))
                continue;
            const cv::Vec3f c(photo.at<cv::Vec3b>(y, x));
            const cv::Vec3f b = field.at<cv::Vec3f>(y, x), f = personColour.at<cv::Vec3f>(y, x);
            const cv::Vec3f span = f - b;
            const double spanSquared = span.dot(span);
            const double a = spanSquared < kAlikeDistance * kAlikeDistance ? guided.at<float>(y, x)
                                                                           : (c - b).dot(span) / spanSquared;
            alpha.at<float>(y, x) = static_cast<float>(std::clamp(a, 0.0, 1.0));
        }
    return alpha;
}

} // namespace

bool WhiteningAvailable()
{
    return true;
}

WhitenOutcome WhitenBackdrop(const cv::Mat& photo, cv::CascadeClassifier& cascade)
{
    const std::vector<cv::Rect> faces = FindFaces(photo, cascade, kDetectionScale);
    if (faces.empty())
        return Refuse(WhitenRefusalReason::NoFace, 0);
    if (faces.size() > 1)
        return Refuse(WhitenRefusalReason::SecondFace, static_cast<double>(faces.size()));
    const cv::Rect face = FaceToPhotoCoordinates(faces.front()) & cv::Rect({}, photo.size());

    const double f = std::min(1.0, static_cast<double>(kAnalysisSide) / std::max(photo.cols, photo.rows));
    cv::Mat small;
    cv::resize(photo, small, cv::Size(cvRound(photo.cols * f), cvRound(photo.rows * f)), 0, 0,
               cv::INTER_AREA);
    const cv::Rect smallFace = Scaled(face, f) & cv::Rect({}, small.size());

    const cv::Mat zone = PersonZone(small.size(), smallFace);
    const cv::Mat core = PersonCore(small.size(), smallFace);
    const cv::Mat border = BorderSamples(small.size(), smallFace, zone);
    cv::Mat field = FitSmoothBackdrop(small, border);
    if (field.empty())
        return Refuse(WhitenRefusalReason::BackdropNotPlain, 100);
    cv::Mat distance = ColourDistance(small, field);
    const double offShare = SharePercent(distance > kOffBackdropDistance, border);
    if (offShare > kMaxOffBackdropShare)
        return Refuse(WhitenRefusalReason::BackdropNotPlain, offShare);

    const cv::Rect innerFace(smallFace.x + smallFace.width / 4, smallFace.y + smallFace.height / 4,
                             smallFace.width / 2, smallFace.height / 2);
    const cv::Scalar faceColour = cv::mean(small(innerFace));
    const cv::Scalar faceBackdrop = cv::mean(field(innerFace));
    const double faceContrast = cv::norm(faceColour - faceBackdrop);
    if (faceContrast < kMinFaceContrast)
        return Refuse(WhitenRefusalReason::FaceLikeBackdrop, faceContrast);

    cv::Mat standsOut = distance > kStandsOutDistance;
    cv::morphologyEx(standsOut, standsOut, cv::MORPH_OPEN, cv::Mat());
    const int others = SeparateFigures(standsOut, core, zone);
    if (others > 0)
        return Refuse(WhitenRefusalReason::SeveralFigures, others + 1);
    const double bottomWidth = BottomWidth(standsOut, smallFace);
    if (bottomWidth < kMinBottomReach)
        return Refuse(WhitenRefusalReason::NotAtBottom, bottomWidth);

    const cv::Mat person = SegmentPerson(small, zone, core, field);
    distance = ColourDistance(small, field);

    // Clothes as pale as the backdrop leave the person narrower at the bottom than the shoulders.
    if (bottomWidth < kMinBottomWidth)
        return Refuse(WhitenRefusalReason::ClothesLikeBackdrop, bottomWidth);
    // What stands out beyond the outline's own blend: a part of the person the backdrop would take.
    cv::Mat near, taken;
    cv::dilate(person, near, cv::Mat(), {-1, -1}, 2);
    cv::morphologyEx(zone & ~near & (distance > kStandsOutDistance), taken, cv::MORPH_OPEN, cv::Mat());
    taken |= FaceRegion(small.size(), smallFace) & ~person;
    const double takenShare = 100.0 * cv::countNonZero(taken) / std::max(1, cv::countNonZero(person));
    if (takenShare > kMaxTakenShare)
        return Refuse(WhitenRefusalReason::TakesPerson, takenShare);

    cv::Mat fullPerson, fullField;
    cv::resize(person, fullPerson, photo.size(), 0, 0, cv::INTER_LINEAR);
    fullPerson = fullPerson >= 128;
    const cv::Mat faceRegion = FaceRegion(photo.size(), face);
    fullPerson |= faceRegion;
    cv::resize(field, fullField, photo.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat alpha = PersonAlpha(photo, fullPerson, fullField);
    alpha.setTo(1.0f, faceRegion);

    Whitening w;
    w.image = photo.clone();
    int changed = 0;
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x) {
            const float a = alpha.at<float>(y, x);
            if (a >= 1.0f)
                continue;
            cv::Vec3b& out = w.image.at<cv::Vec3b>(y, x);
            const cv::Vec3f b = fullField.at<cv::Vec3f>(y, x);
            const cv::Vec3b before = out;
            for (int ch = 0; ch < 3; ++ch)
                out[ch] = cv::saturate_cast<unsigned char>(out[ch] + (1.0f - a) * (255.0f - b[ch]));
            changed += out != before;
        }
    w.changedShare = 100.0 * changed / photo.total();
    cv::Mat notPerson = ~fullPerson;
    const cv::Scalar backdropMean = cv::mean(photo, notPerson);
    w.backdrop = cv::Vec3b(cv::saturate_cast<unsigned char>(backdropMean[0]),
                           cv::saturate_cast<unsigned char>(backdropMean[1]),
                           cv::saturate_cast<unsigned char>(backdropMean[2]));
    return {std::move(w), std::nullopt};
}

} // namespace pravik
