#pragma once

#include <string>
#include <vector>

namespace pravik {

// libjpeg's own messages (such as "Corrupt JPEG data: premature end of data segment") from the
// decoding of a photo (check/JpegDecode.cpp) never reach stderr. While an object of this class
// lives, those of its thread are kept for it instead; the others are dropped.
class DecoderMessages {
public:
    DecoderMessages();
    ~DecoderMessages();
    DecoderMessages(const DecoderMessages&) = delete;
    DecoderMessages& operator=(const DecoderMessages&) = delete;

    std::vector<std::string> Take() { return std::move(m_messages); }

private:
    std::vector<std::string> m_messages;
    std::vector<std::string>* m_outer;
};

// Called by the decoding for each message.
void KeepDecoderMessage(const char* text) noexcept;

} // namespace pravik
