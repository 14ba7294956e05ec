/*
 * Plays the user for the tests: each question records that it was asked and takes its answer from
 * the front of its own queue, while ShowMessage just records.
 */
#include "tests/ui/ScriptedPrompts.h"

namespace pravik::test {

namespace {

// Takes the next scripted answer off the front, so answers are used once and in order; an empty
// queue gives the fallback passed in.
template <typename T>
T Next(std::deque<T>& answers, T unscripted)
{
    if (!answers.empty()) {
        unscripted = std::move(answers.front());
        answers.pop_front();
    }
    return unscripted;
}

} // namespace

std::optional<QString> ScriptedPrompts::AskOpenPath(QWidget*)
{
    ++openAsked;
    return Next(openAnswers, std::optional<QString>());
}

std::optional<QString> ScriptedPrompts::AskSavePath(QWidget*, const QString& folder)
{
    ++saveAsked;
    saveFolder = folder;
    return Next(saveAnswers, std::optional<QString>());
}

void ScriptedPrompts::ShowMessage(QWidget*, MessageBoxKind kind, const QString& text, const QString& details)
{
    messages.push_back({kind, text, details});
}

bool ScriptedPrompts::AskToMend(QWidget*, const QString& question)
{
    mendQuestions.push_back(question);
    return Next(mendAnswers, false);
}

bool ScriptedPrompts::ConfirmMended(QWidget*, const cv::Mat& before, const cv::Mat& after)
{
    // Copying a cv::Mat shares its pixels, so the record shows later writes to them.
    mendedShown.emplace_back(before, after);
    return Next(mendedAnswers, false);
}

bool ScriptedPrompts::ConfirmExit(QWidget*)
{
    ++exitAsked;
    return Next(exitAnswers, false);
}

} // namespace pravik::test
