/*
 * Models a photo's backdrop as a smooth surface, a second-degree polynomial in x and y for each
 * colour channel, and measures how far pixels lie from it. FitSmoothBackdrop fits twice, the
 * second time without outliers, and returns a float field of the photo's size. ColourDistance
 * compares a photo with such a field; CorrectLocally adjusts one in place. Photos must be 8-bit
 * with three channels.
 */
#include "check/BackdropModel.h"

#include <opencv2/imgproc.hpp>

#include <array>
#include <cmath>
#include <vector>

namespace pravik {

namespace {

constexpr int kTerms = 6;
constexpr int kMinSamples = 64;
constexpr int kSampleStep = 2; // every other pixel each way: the surface has six terms
constexpr double kOutlierFactor = 3.0;
constexpr double kMinOutlierDistance = 6.0;

std::array<float, kTerms> Terms(int x, int y, cv::Size size)
{
    // Maps pixels to -1..1, so that the squares stay on the scale of the constant term: at width
    // 400, x = 0 gives -1 and x = 200 gives 0.
    const float u = 2.0f * x / size.width - 1, v = 2.0f * y / size.height - 1;
    return {1, u, v, u * u, u * v, v * v};
}

struct Samples {
    std::vector<cv::Point> points;
    std::vector<cv::Vec3f> colours;
};

Samples Collect(const cv::Mat& photo, const cv::Mat& mask)
{
    Samples s;
    for (int y = 0; y < photo.rows; y += kSampleStep)
        for (int x = 0; x < photo.cols; x += kSampleStep)
            if (mask.at<unsigned char>(y, x)) {
                s.points.emplace_back(x, y);
                s.colours.push_back(cv::Vec3f(photo.at<cv::Vec3b>(y, x)));
            }
    return s;
}

// Coefficients (terms x channels), least squares over the samples that `keep` lets through.
cv::Mat Solve(const Samples& s, const std::vector<bool>& keep, cv::Size size)
{
    cv::Mat a(0, kTerms, CV_32F), b(0, 3, CV_32F);
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        if (!keep[i])
            continue;
        auto t = Terms(s.points[i].x, s.points[i].y, size);
        a.push_back(cv::Mat(1, kTerms, CV_32F, t.data()));
        cv::Vec3f c = s.colours[i];
        b.push_back(cv::Mat(1, 3, CV_32F, c.val));
    }
    // Too few samples give an empty matrix: the first fit then fails as a whole, while a failed
    // refit leaves the first coefficients in use.
    if (a.rows < kMinSamples)
        return {};
    cv::Mat coefficients;
    cv::solve(a, b, coefficients, cv::DECOMP_QR);
    return coefficients;
}

cv::Vec3f Evaluate(const cv::Mat& coefficients, int x, int y, cv::Size size)
{
    auto t = Terms(x, y, size);
    cv::Vec3f c(0, 0, 0);
    for (int k = 0; k < kTerms; ++k)
        for (int ch = 0; ch < 3; ++ch)
            c[ch] += t[k] * coefficients.at<float>(k, ch);
    return c;
}

} // namespace

cv::Mat FitSmoothBackdrop(const cv::Mat& photo, const cv::Mat& samples)
{
    const Samples s = Collect(photo, samples);
    std::vector<bool> keep(s.points.size(), true);
    cv::Mat coefficients = Solve(s, keep, photo.size());
    if (coefficients.empty())
        return {};

    std::vector<double> distances(s.points.size());
    double sum = 0;
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        cv::Vec3f d = s.colours[i] - Evaluate(coefficients, s.points[i].x, s.points[i].y, photo.size());
        distances[i] = cv::norm(d);
        sum += distances[i] * distances[i];
    }
    // Three times the root mean square distance, but at least 6: an RMS of 4 gives 12, an RMS of 1
    // gives 6 and not 3, so an even backdrop keeps its ordinary noise.
    const double limit = std::max(kMinOutlierDistance, kOutlierFactor * std::sqrt(sum / s.points.size()));
    for (std::size_t i = 0; i < s.points.size(); ++i)
        keep[i] = distances[i] <= limit;
    if (cv::Mat refit = Solve(s, keep, photo.size()); !refit.empty())
        coefficients = refit;

    cv::Mat field(photo.size(), CV_32FC3);
    for (int y = 0; y < photo.rows; ++y)
        for (int x = 0; x < photo.cols; ++x)
            field.at<cv::Vec3f>(y, x) = Evaluate(coefficients, x, y, photo.size());
    return field;
}

cv::Mat ColourDistance(const cv::Mat& photo, const cv::Mat& field)
{
    cv::Mat photoF, difference, squared, distance;
    photo.convertTo(photoF, CV_32FC3);
    cv::subtract(photoF, field, difference);
    cv::multiply(difference, difference, squared);
    // Adds the three channels into one: differences of 3, 4 and 0 give 25, and the root below 5.
    cv::transform(squared, distance, cv::Matx13f(1, 1, 1));
    cv::sqrt(distance, distance);
    return distance;
}

void CorrectLocally(cv::Mat& field, const cv::Mat& photo, const cv::Mat& backdrop, double sigma)
{
    cv::Mat photoF, residual, weight;
    photo.convertTo(photoF, CV_32FC3);
    cv::subtract(photoF, field, residual);
    backdrop.convertTo(weight, CV_32F, 1.0 / 255);
    cv::Mat weight3;
    cv::merge(std::vector<cv::Mat>(3, weight), weight3);
    // Pixels outside the backdrop become 0, so the blur does not carry the person's colours into
    // the correction.
    residual = residual.mul(weight3);
    cv::GaussianBlur(residual, residual, cv::Size(), sigma);
    cv::GaussianBlur(weight3, weight3, cv::Size(), sigma);
    // Where hardly any backdrop is near, the correction fades out instead of amplifying a few pixels.
    cv::Mat scale = cv::max(weight3, 0.05);
    // Dividing by the equally blurred weight gives the mean residual of the backdrop pixels
    // nearby: 5 at weight 0.5 gives 10. At weight 0.01 the divisor stays 0.05 and the fade is 0.2.
    cv::Mat correction = residual / scale;
    cv::Mat fade = cv::min(weight3 / 0.05, 1.0);
    field += correction.mul(fade);
}

} // namespace pravik
