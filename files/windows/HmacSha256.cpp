/*
 * Computes an HMAC-SHA-256 through Windows CNG. One shared provider, opened in HMAC mode, serves a
 * hash object made for each call, which takes the key when created, then the message, and is
 * finished once. A failing status in these steps becomes a runtime_error, so no partial result is
 * returned.
 */
#include "files/HmacSha256.h"

#include <windows.h>

#include <bcrypt.h>

#include <limits>
#include <stdexcept>

namespace pravik {

namespace {

void Require(NTSTATUS status)
{
    if (!BCRYPT_SUCCESS(status))
        throw std::runtime_error("HMAC-SHA-256 failed");
}

// Opened once: a provider takes long to open, and one handle serves every thread.
BCRYPT_ALG_HANDLE HmacProvider()
{
    // Initialisation of a static local runs once even when threads meet here; if it throws, the
    // next call tries again.
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        Require(::BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr,
                                              BCRYPT_ALG_HANDLE_HMAC_FLAG));
        return handle;
    }();
    return provider;
}

class Hash {
public:
    explicit Hash(std::span<const unsigned char> key)
    {
        // With no buffer given, CNG allocates the hash object itself and BCryptDestroyHash frees
        // it.
        Require(::BCryptCreateHash(HmacProvider(), &m_handle, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                   Length(key.size()), 0));
    }
    ~Hash() { ::BCryptDestroyHash(m_handle); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    void Add(std::span<const unsigned char> data)
    {
        // ULONG counts the bytes a call takes.
        while (!data.empty()) {
            // With a 64-bit size_t, 5 GiB goes in as 4294967295 bytes and then 1073741825.
            const std::size_t part = std::min<std::size_t>(data.size(), std::numeric_limits<ULONG>::max());
            Require(::BCryptHashData(m_handle, const_cast<PUCHAR>(data.data()), static_cast<ULONG>(part), 0));
            data = data.subspan(part);
        }
    }

    std::array<unsigned char, kHmacSha256Bytes> Finish()
    {
        std::array<unsigned char, kHmacSha256Bytes> mac{};
        // Finishing ends the hash, so it comes after the last Add and only once.
        Require(::BCryptFinishHash(m_handle, mac.data(), static_cast<ULONG>(mac.size()), 0));
        return mac;
    }

private:
    static ULONG Length(std::size_t size)
    {
        // The key goes in by one call and cannot be split as the message is, so one too long is
        // refused, not cut short.
        if (size > std::numeric_limits<ULONG>::max())
            throw std::runtime_error("HMAC-SHA-256 failed");
        return static_cast<ULONG>(size);
    }

    BCRYPT_HASH_HANDLE m_handle = nullptr;
};

} // namespace

std::array<unsigned char, kHmacSha256Bytes> HmacSha256(std::span<const unsigned char> key,
                                                       std::span<const unsigned char> message)
{
    Hash hash(key);
    hash.Add(message);
    return hash.Finish();
}

} // namespace pravik
