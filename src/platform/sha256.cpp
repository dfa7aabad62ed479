/*
 * Hashes data piece by piece through an OpenSSL digest context, and whole files on top of that.
 * The constructor starts the hash, Update may follow repeatedly, and Finish ends it. The ready
 * flag guards these steps, so after a failed start the later calls return false without touching
 * the context.
 */
#include "platform/sha256.hpp"

#include <unistd.h>

#include <cerrno>

#include <openssl/evp.h>

#include <string>

namespace platform {

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
    bool ready = false;
};

Sha256::Sha256() : state_(std::make_unique<State>())
{
    state_->context = EVP_MD_CTX_new();
    state_->ready = state_->context && EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) == 1;
}

Sha256::~Sha256()
{
    EVP_MD_CTX_free(state_->context);
}

bool Sha256::Ready() const
{
    return state_->ready;
}

bool Sha256::Update(const void* data, size_t size)
{
    return state_->ready && EVP_DigestUpdate(state_->context, data, size) == 1;
}

bool Sha256::Finish(Sha256Digest& digest)
{
    unsigned int length = 0;
    bool ok =
        state_->ready && EVP_DigestFinal_ex(state_->context, digest.data(), &length) == 1 && length == digest.size();
    // Finishing spends the context, so a later Update or second Finish returns false, whether or
    // not this one succeeded.
    state_->ready = false;
    return ok;
}

std::string Sha256DigestHex(const Sha256Digest& digest)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(digest.size() * 2);
    for (uint8_t byte : digest) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}

std::string Sha256OfFile(int fd)
{
    Sha256 hash;
    char buffer[65536];
    for (off_t offset = 0;;) {
        // pread takes its own offset, so the descriptor's position neither matters nor moves.
        const ssize_t count = pread(fd, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) continue;
        // At the end of the file count is 0 and the update adds nothing; an empty file therefore
        // still gets a digest.
        if (count < 0 || !hash.Update(buffer, static_cast<size_t>(count))) return {};
        if (count == 0) break;
        offset += count;
    }
    Sha256Digest digest{};
    return hash.Finish(digest) ? Sha256DigestHex(digest) : std::string();
}

}  // namespace platform
