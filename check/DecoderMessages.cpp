#include "check/DecoderMessages.h"

#include <cstdio>

#include <jpeglib.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace pravik {

namespace {

// A corrupt file can warn once per damaged segment; a few tell what happened.
constexpr std::size_t kKeptMessages = 8;

thread_local std::vector<std::string>* t_messages = nullptr;

[[maybe_unused]] void KeepMessage(j_common_ptr info) // unused where libjpeg is linked in statically
{
    std::vector<std::string>* messages = t_messages;
    if (!messages || messages->size() >= kKeptMessages)
        return;
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    messages->emplace_back(text);
}

} // namespace

DecoderMessages::DecoderMessages() : m_outer(t_messages)
{
    t_messages = &m_messages;
}

DecoderMessages::~DecoderMessages()
{
    t_messages = m_outer;
}

} // namespace pravik

#ifndef _WIN32
// OpenCV's decoder leaves libjpeg's message output as it comes, which prints to stderr. Every
// error manager is set up here, so that this program's own output takes its place; the rest is
// libjpeg's.
extern "C" jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* manager)
{
    using StdError = jpeg_error_mgr* (*)(jpeg_error_mgr*);
    static const auto libjpeg = reinterpret_cast<StdError>(dlsym(RTLD_NEXT, "jpeg_std_error"));
    libjpeg(manager);
    manager->output_message = pravik::KeepMessage;
    return manager;
}
#endif
