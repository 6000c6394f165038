/*
 * Keeps secret bytes in a vector that is wiped with OPENSSL_cleanse whenever bytes are dropped,
 * the buffer moves to a bigger block, or it is destroyed. Append and Resize call Reserve before
 * growing, and Reserve copies into a new block and wipes the old one, so the vector's own growth
 * never runs.
 */
#include "ftp/SecretBytes.h"

#include <openssl/crypto.h>

void WipeMemory(void* data, std::size_t size) {
    if (data && size) OPENSSL_cleanse(data, size);
}

TSecretBytes::TSecretBytes(QByteArrayView bytes) {
    Append(reinterpret_cast<const unsigned char*>(bytes.data()),
           static_cast<std::size_t>(bytes.size()));
}

TSecretBytes& TSecretBytes::operator=(TSecretBytes&& other) noexcept {
    if (this != &other) {
        Wipe();
        FData = std::move(other.FData);
        // A moved-from vector is only valid, not surely empty; clearing it leaves `other` holding
        // nothing.
        other.FData.clear();
    }
    return *this;
}

void TSecretBytes::Reserve(std::size_t capacity) {
    if (capacity <= FData.capacity()) return;
    std::vector<unsigned char> bigger;
    bigger.reserve(capacity);
    bigger.assign(FData.begin(), FData.end());
    Wipe();
    FData = std::move(bigger);
}

void TSecretBytes::Append(const unsigned char* bytes, std::size_t count) {
    if (FData.size() + count > FData.capacity())
        Reserve(std::max<std::size_t>(64, 2 * (FData.size() + count)));
    FData.insert(FData.end(), bytes, bytes + count);
}

void TSecretBytes::Resize(std::size_t size) {
    if (size < FData.size()) {
        WipeMemory(FData.data() + size, FData.size() - size);
        FData.resize(size);
    } else {
        Reserve(size);
        FData.resize(size, 0);
    }
}

void TSecretBytes::Wipe() {
    WipeMemory(FData.data(), FData.size());
    FData.clear();
}
