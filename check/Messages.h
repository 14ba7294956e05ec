#pragma once

#include "check/Verdict.h"

#include <string>

namespace pravik {

// Which box a message is shown in.
enum class MessageBoxKind {
    None,        // accepted: no message
    Application, // caption the application title, warning icon
    Dialog,      // caption the application title, no icon
    FileError,   // the file error report: stop icon, names the file
};

struct UserMessage {
    MessageBoxKind box = MessageBoxKind::None;
    std::string text; // UTF-8
};

// The message for a verdict. `path` fills the file error reports, which name the file.
UserMessage MessageFor(Verdict verdict, const std::string& path = {});

} // namespace pravik
