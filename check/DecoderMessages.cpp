#include "check/DecoderMessages.h"

namespace pravik {

namespace {

// A corrupt file can warn once per damaged segment; a few tell what happened.
constexpr std::size_t kKeptMessages = 8;

thread_local std::vector<std::string>* t_messages = nullptr;

} // namespace

void KeepDecoderMessage(const char* text) noexcept
{
    std::vector<std::string>* messages = t_messages;
    if (!messages || messages->size() >= kKeptMessages)
        return;
    try {
        messages->emplace_back(text);
    } catch (...) { // std::bad_alloc: the message is lost, the decode goes on
    }
}

DecoderMessages::DecoderMessages() : m_outer(t_messages)
{
    t_messages = &m_messages;
}

DecoderMessages::~DecoderMessages()
{
    t_messages = m_outer;
}

} // namespace pravik
